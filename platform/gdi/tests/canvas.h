// Test canvases: a memory DC holding a fresh DIB section, with helpers to read
// pixels back and to draw the surface as text for exact comparisons.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/wingdi.h"

namespace gdi_test {

// An 8-bit canvas whose colour table is a grey ramp (entry i is i, i, i) unless
// told otherwise; every pixel starts at index 0.
class Canvas {
 public:
  enum class Format { k8, k32 };
  Canvas(int width, int height, Format format = Format::k8, bool top_down = true);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  std::uint8_t* bits() const { return bits_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }

  // Raw pixel value at (x, y) counted from the top (an index, or 0x00RRGGBB).
  std::uint32_t At(int x, int y) const;
  void Clear(std::uint32_t value);
  // Points whose value is not `background`.
  std::set<std::pair<int, int>> Marked(std::uint32_t background = 0) const;
  // Rows as text: '.' for `background`, '#' for anything else, or the value's
  // hex digit when `digits` (values below 16).
  std::vector<std::string> Picture(std::uint32_t background = 0, bool digits = false) const;
  // Bounding box of the points not equal to `background`; empty when none.
  RECT Box(std::uint32_t background = 0) const;

 private:
  int width_;
  int height_;
  int stride_;
  bool top_down_;
  bool indexed_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint8_t* bits_ = nullptr;
};

// A pen or brush that deletes itself after being selected out of the canvas.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
  ~Selected() {
    SelectObject(dc_, previous_);
    DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ previous_;
};

}  // namespace gdi_test
