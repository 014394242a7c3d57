// Overlay tests draw into a real 8-bit drawing surface (a memory DC holding a
// top-down DIB section) and read its raw bytes back. The surface's colour
// table and the active beam window's palette hold the same colours, as the
// beam window keeps them: a grey ramp (entry i is i, i, i) with light red and
// yellow at two known entries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/frame_store/frame.h"
#include "platform/gdi/colour.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/frame_store_fake.h"

namespace overlay_test {

inline constexpr unsigned char kBlack = 0;
inline constexpr unsigned char kLightRed = 250;  // RGB(255, 0, 0)
inline constexpr unsigned char kYellow = 251;    // RGB(255, 255, 0)
inline constexpr unsigned char kWhite = 255;

class Surface {
 public:
  Surface(int width, int height);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HDC dc() const { return dc_; }
  unsigned char* bits() const { return bits_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }
  RECT rect() const { return RECT{0, 0, width_, height_}; }
  HPALETTE palette() const { return palette_; }

  unsigned char At(int x, int y) const { return bits_[y * stride_ + x]; }
  // Every byte of the surface, padding included.
  std::vector<unsigned char> Bytes() const { return {bits_, bits_ + stride_ * height_}; }
  void Fill(unsigned char value);
  // Values 1..249, never the colours the overlays draw in.
  void FillRandom(unsigned seed);
  // The points whose value is `value`.
  std::vector<POINT> PointsOf(unsigned char value) const;

 private:
  int width_;
  int height_;
  int stride_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  HPALETTE palette_ = nullptr;
  unsigned char* bits_ = nullptr;
};

// A configuration object with an active beam window that shows frame pixels
// at a 1:1 scale on a surface of the frame's size (zoom level 0), the
// computations' results, frame 1 of a frame store and the surface.
class OverlayTest : public morvane_test::ConfigTest {
 protected:
  explicit OverlayTest(int width = 64, int height = 48);

  // Frame `number` of the store: cols x rows pixels of 12 bits, pixel(x, y)
  // counts each.
  TFrame<short>& LoadFrame(int number, int cols, int rows, int (*pixel)(int x, int y));
  // Shows the frame region `region` on the whole surface at zoom `zoom`.
  void ShowRegion(RECT region, int zoom);
  // The cursor angle the objects read: the beam window's CursorAxis 1 and the
  // results' ellipse rotation.
  void FollowEllipse(double rotation);

  std::unique_ptr<morvane_test::TestConfig> config_;
  testing_kit::FakeComputations computations_;
  std::unique_ptr<testing_kit::FakeFrameStore> frames_;
  Surface surface_;
};

}  // namespace overlay_test
