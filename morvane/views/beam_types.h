// The plain records the beam windows share with the MDI client: the positions
// a re-created beam window takes over (BeamDataStruct) and what the mouse of the
// 2-D view is over or dragging (DRAGGING_MODE, also the selector of what the
// 2-D view draws).
#pragma once

#include "platform/win/kernel/windef.h"

// Cursor and cross-hair in frame pixels, the capture geometry they belong to,
// and the intensity scroll state. Copied by value.
struct BeamDataStruct {
  POINT CursorPosition{};     // frame pixels
  POINT CrossHairPosition{};  // frame pixels
  POINT CaptureLoc{};         // sensor pixels of the geometry the positions belong to
  POINT CaptureSize{};        // columns, rows of that geometry
  int CaptureResolution = 0;  // one frame pixel covers 2^CaptureResolution sensor pixels
  bool Lens = false;
  int ScaleBase = 0;  // scroll position, counted from the top of the range
  int ScaleMax = 0;   // top of the intensity scroll range
};

enum DRAGGING_MODE {
  DRAGGING_NONE = 0,
  DRAGGING_TILTROTATE = 1,
  DRAGGING_CROSSHAIR = 2,
  DRAGGING_CURSOR = 3,
  DRAGGING_APERTURE_CENTER = 4,
  DRAGGING_APERTURE_MAJORAXIS = 5,
  DRAGGING_APERTURE_MINORAXIS = 6,
  DRAGGING_APERTURE_ROTATION = 7,
  DRAW_AUTOAPERTURE = 8,
  DRAW_DISPLAYAPERTURE = 9,
};
