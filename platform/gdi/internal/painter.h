// Writes spans and single pixels into a surface through a ROP2 mix and a clip
// list. Each primitive makes one Painter, picks its colour and mix once, and
// then hands it spans or points in surface pixels; the format and mix are
// decided in Use(), never per pixel.
//
// Every ROP2 mode is a truth table over one pen bit and one destination bit,
// so it reduces to two masks fixed by the pen value:
//   result = (dest & on_set) | (~dest & on_clear)
// On 8-bit surfaces this acts on the index byte, on 32-bit ones on the 24
// colour bits.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/internal/rect_list.h"
#include "platform/gdi/surface.h"

namespace gdi::internal {

class Painter {
 public:
  Painter(Surface& surface, const RectList& clip);

  // Pixel value and R2_* mode for what follows.
  void Use(std::uint32_t pixel, int rop2);

  // Pixels x0 .. x1 - 1 of row y.
  void Span(int y, int x0, int x1);
  void Plot(int x, int y);

  // A filled rectangle, as spans.
  void Fill(const RECT& rect);

  // The rows a shape needs to visit: [top, bottom) cut to the clip, so that a
  // shape far larger than the surface costs no more than the surface.
  int FirstRow(int top) const { return top > bounds_.top ? top : bounds_.top; }
  int EndRow(int bottom) const { return bottom < bounds_.bottom ? bottom : bounds_.bottom; }

 private:
  template <class P>
  void Write(P* row, int x0, int x1) const;

  Surface& surface_;
  const std::vector<RECT>& clip_;
  RECT bounds_;
  bool indexed_;
  std::uint32_t mask_;
  std::uint32_t on_set_ = 0;
  std::uint32_t on_clear_ = 0;
  bool constant_ = true;  // the result does not depend on the destination
};

}  // namespace gdi::internal
