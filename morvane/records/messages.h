// The numbers of Morvane's own messages, the stages they carry and the
// notifications of the settings groups, in one place: every window and object
// that relays or answers them includes this header, so two of them can never
// define the same number twice.
//
// The computations post kResultsReady to the MDI client with wParam
// kResultsReady and the stage in lParam; the configuration object posts each
// settings notification N as (N, N, 0).
//
//   PostMessage(client, morvane::kResultsReady, morvane::kResultsReady, morvane::kStageWidths);
#pragma once

#include "platform/win/windef.h"

namespace morvane {

// The frame store's display colours changed (the colour-scale bar).
inline constexpr UINT kColorScaleChanged = 0x1400;
// Posted once the MDI client has built its objects.
inline constexpr UINT kInitDone = 0x1410;

// A result stage of the computations; lParam is the stage.
inline constexpr UINT kResultsReady = 0x1440;
inline constexpr LPARAM kStageQuant = 0x1441;
inline constexpr LPARAM kStageRoundness = 0x1442;
inline constexpr LPARAM kStageWidths = 0x1443;
inline constexpr LPARAM kStageGauss = 0x1444;
inline constexpr LPARAM kStageTophat = 0x1445;
inline constexpr LPARAM kStageDivergence = 0x1446;
inline constexpr LPARAM kStageHistogram = 0x1447;
// The frame is complete (or its measurement was abandoned).
inline constexpr LPARAM kStageComplete = 0x1449;

// The notifications of the settings groups, posted to the MDI client.
inline constexpr UINT kApertureChanged = 0x1450;
inline constexpr UINT kCameraChanged = 0x1451;
inline constexpr UINT kCameraSpecialChanged = 0x1452;
inline constexpr UINT kCaptureChanged = 0x1453;
inline constexpr UINT kComputationsChanged = 0x1455;
inline constexpr UINT kDisplayChanged = 0x1456;
inline constexpr UINT kLoggingChanged = 0x1458;
inline constexpr UINT kM2Changed = 0x1459;
inline constexpr UINT kMiscChanged = 0x145A;
inline constexpr UINT kPassFailChanged = 0x145B;

}  // namespace morvane
