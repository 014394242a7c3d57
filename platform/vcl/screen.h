// Screen: the display's size and the program's cursor. The layer has no
// cursor shapes, so Cursor is kept for the program to read back.
#pragma once

#include "platform/vcl/object.h"

namespace vcl {

using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;

class TScreen : public TObject {
 public:
  std::string ClassName() const override { return "TScreen"; }
  TCursor Cursor = crDefault;
  int Width() const;
  int Height() const;
};

extern TScreen* Screen;

}  // namespace vcl
