// What the cross-process tests and the win_probe program agree on: message
// numbers, their parameters and the WM_COPYDATA blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/message.h"

namespace win_probe {

// From the client probe to the test's window.
inline constexpr UINT kPosted = WM_USER + 1;  // posted kPostCount times, wParam 0, 1, ..., lParam kPostedL
inline constexpr int kPostCount = 50;
inline constexpr LPARAM kPostedL = -22;
inline constexpr UINT kSent = WM_USER + 2;    // sent; the test answers wParam * lParam
inline constexpr UINT kNested = WM_USER + 3;  // sent, wParam = the client's window; the test sends
                                              // kAnswerBack to it and answers that result + 1
// From the test to the client probe's window, which answers wParam * 2.
inline constexpr UINT kAnswerBack = WM_USER + 7;

// From the server probe to the test's window: posted with its two windows in
// wParam and lParam once it is ready.
inline constexpr UINT kAnnounce = WM_USER + 9;
// To a server probe's window: it destroys itself and answers kDestroyed ...
inline constexpr UINT kDestroySelf = WM_USER + 10;
inline constexpr LRESULT kDestroyed = 5;
// ... or the whole probe process ends at once, without answering.
inline constexpr UINT kDie = WM_USER + 11;

// The WM_COPYDATA blocks the client sends (wParam = its window). The test
// answers the text's length when it arrived whole, and 1 for a whole block.
inline constexpr ULONG_PTR kTextKind = 1544;
inline constexpr char kText[] = "M\xB2 run 7";
inline constexpr ULONG_PTR kBlockKind = 2;
inline constexpr std::size_t kBlockSize = std::size_t{1} << 20;
inline std::uint8_t BlockByte(std::size_t i) { return static_cast<std::uint8_t>(i * 31 + i / 4096 + 7); }

// The registered message the client sends (lParam = its window); the test
// answers kRegisteredAnswer when the number is its own for this name.
inline constexpr char kRegisteredName[] = "GetQuorveldBuffers";
inline constexpr LRESULT kRegisteredAnswer = 0x5EED;

}  // namespace win_probe
