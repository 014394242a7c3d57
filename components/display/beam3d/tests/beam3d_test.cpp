// The 3-D view on a 640 x 480 8-bit panel: decimation with the zoom, the
// mouse's tilt, turn and pan, the zoom rule, trace lines, pixel-format
// failures, a frame of a new size, and the pictures it paints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "components/display/beam3d/beam3d.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/png.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/exceptions.h"
#include "components/shared/debug_log/debug_log.h"
#include "testing/temp_dir.h"

namespace components::display {
namespace {

// A Gaussian beam of 12 bits in the middle of a frame.
std::unique_ptr<TVCLFrame<int>> GaussianFrame(int rows = 480, int cols = 640) {
  auto frame = std::make_unique<TVCLFrame<int>>(rows, cols);
  VCLHeader& h = *frame->GetHeader();
  h.Height = rows;
  h.Width = cols;
  h.PixelBits = 12;
  h.Flags = kFlagComplete;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      const double dx = (x - cols / 2.0) / (cols / 7.0), dy = (y - rows / 2.0) / (rows / 6.0);
      // Frame values carry 128 steps per grey level, so the peak is level 3800 of the 4096 that 12
      // bits give. One seventh of the width beside the middle it has fallen by exp(-2), to about
      // level 514.
      frame->GetRow(y)[x] = static_cast<int>(3800 * 128 * std::exp(-2 * (dx * dx + dy * dy)));
    }
  }
  return frame;
}

// Joins a view to an 8-bit bitmap whose pixels the tests read back as palette indices. panel_ is
// declared before view_ and so outlives the pointers the view holds to the bitmap and its canvas.
class View3D : public ::testing::Test {
 protected:
  View3D() : view_(nullptr) {
    // The format has to be set before SetCanvas, which raises EInvalidGraphic for a 32-bit bitmap.
    panel_.SetPixelFormat(vcl::pf8bit);
    panel_.SetSize(640, 480);
    view_.FBitmap = &panel_;
    view_.FBackColor = vcl::TColor(RGB(144, 144, 144));  // grey ramp entries
    view_.FColor146 = vcl::TColor(RGB(146, 146, 146));
    view_.SetCanvas(&panel_.Canvas());
    view_.FActive = true;
    frame_ = GaussianFrame();
  }

  // Folds every pixel index into 64 bits by xor and multiply, in the manner of FNV-1a, wrapping on
  // overflow. Only Width() bytes of a row are read, so row padding has no effect. The kept picture
  // checksums depend on the start value, the multiplier and the row order: change one of these and
  // they no longer match.
  std::uint64_t Checksum() {
    std::uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < panel_.Height(); ++y) {
      const std::uint8_t* row = panel_.ScanLine(y);
      for (int x = 0; x < panel_.Width(); ++x) hash = (hash ^ row[x]) * 1099511628211ull;
    }
    return hash;
  }
  int At(int x, int y) { return panel_.ScanLine(y)[x]; }
  // A picture that cannot be written fails the test but does not stop it, so the pixel checks
  // still run.
  void Keep(const char* name) {
    std::filesystem::create_directories(BEAM3D_PICTURES);
    EXPECT_TRUE(gdi::WritePng(panel_.Handle(), std::filesystem::path(BEAM3D_PICTURES) / name));
  }

  vcl::TBitmap panel_;
  TBeam3D view_;
  std::unique_ptr<TVCLFrame<int>> frame_;
};

// Each zoom level halves the rows shown and the step with them: 480 / 4, 240 / 2 and 120 / 1 are
// all 120 grid rows.
TEST_F(View3D, A480RowFrameIsSampledEvery4Then2Then1PixelsAsTheZoomGrows) {
  view_.SetFrame(frame_.get());
  EXPECT_EQ(view_.FSkip, 4);
  EXPECT_EQ(view_.grid_rows, 120);
  // The image rectangle ends one pixel before the panel's 640 x 480, in both directions.
  EXPECT_EQ(view_.FImageRect.right, 639);
  EXPECT_EQ(view_.FImageRect.bottom, 479);
  view_.SetZoom(1);
  EXPECT_EQ(view_.FSkip, 2);
  EXPECT_EQ(view_.grid_rows, 120);
  view_.SetZoom(2);
  EXPECT_EQ(view_.FSkip, 1);
  EXPECT_EQ(view_.grid_rows, 120);
}

// The full width is worth 180 degrees, so 45 becomes 225 or -135; the rotation is not brought back
// into 0 to 360. The tilt stops at 0 and 90 however far the mouse goes.
TEST_F(View3D, RightDragTurnsAndTiltsWithinItsLimits) {
  view_.SetFrame(frame_.get());
  const int w = view_.FImageRect.right - view_.FImageRect.left;
  const int h = view_.FImageRect.bottom - view_.FImageRect.top;
  const struct {
    const char* what;
    int from_x, from_y, to_x, to_y;
    int tilt, rotate;
  } kCases[] = {
      {"the whole width to the right", 0, 100, w, 100, 30, 225},
      {"the whole width to the left", w, 100, 0, 100, 30, -135},
      {"far below the image", 100, 0, 100, 5 * h, 90, 45},
      {"far above the image", 100, h, 100, -5 * h, 0, 45},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The angles are set anew for each case, since a drag works from those the view has and the
    // case before has changed them.
    view_.FTilt = 30;
    view_.FRotate = 45;
    view_.MouseDown(vcl::mbRight, 0, c.from_x, c.from_y);
    EXPECT_EQ(view_.FCursor, 5);
    view_.MouseMove(0, c.to_x, c.to_y);
    EXPECT_EQ(view_.FTilt, c.tilt);
    EXPECT_EQ(view_.FRotate, c.rotate);
    view_.MouseUp(vcl::mbRight, 0, c.to_x, c.to_y);
  }
}

TEST_F(View3D, LeftDragPansOnlyFromZoomLevel2) {
  view_.SetFrame(frame_.get());
  // With no rotation a sideways drag moves the zoom rectangle along x alone, which lets the test
  // expect an unchanged top.
  view_.FRotate = 0;
  view_.SetZoom(1);
  const vcl::TRect zoom1 = view_.FZoomRect;
  view_.MouseDown(vcl::mbLeft, 0, 300, 200);
  EXPECT_FALSE(view_.FDragging);
  EXPECT_NE(view_.FCursor, 2);
  view_.MouseMove(0, 200, 200);
  EXPECT_EQ(view_.FZoomRect.left, zoom1.left);

  view_.SetZoom(2);
  const vcl::TRect zoom2 = view_.FZoomRect;
  view_.MouseDown(vcl::mbLeft, 0, 300, 200);
  EXPECT_EQ(view_.FCursor, 2);
  // Level 2 shows 160 of the 640 columns, which leaves 480 to move over. Dragging to the left
  // moves the rectangle to the right, as if the surface were pulled along.
  view_.MouseMove(0, 200, 200);
  // trunc((640 - 160) x 100 / 639) = 75 to the right, at rotate 0.
  EXPECT_EQ(view_.FZoomRect.left, zoom2.left + 75);
  EXPECT_EQ(view_.FZoomRect.top, zoom2.top);
  // The plot rectangle has followed the move; at step 1 no rounding to whole steps separates the
  // two.
  EXPECT_EQ(view_.FPlotRect.left, view_.FZoomRect.left);
}

TEST_F(View3D, APressWithoutAFrameEndsTheDrag) {
  // The flag is set by hand to stand for a drag left over from earlier; the press has to clear it
  // although there is no frame to turn.
  view_.FDragging = true;
  view_.MouseDown(vcl::mbRight, 0, 10, 10);
  EXPECT_FALSE(view_.FDragging);
}

TEST_F(View3D, AssignedFromAnotherViewItShowsItsFrame) {
  view_.SetFrame(frame_.get());
  view_.SetZoom(1);
  TBeam3D copy(nullptr);
  // The cast selects assignment from the base type. The step and the row count show that the copy
  // has a grid for zoom level 1, not just the frame and the level.
  copy = static_cast<const TBeam&>(view_);
  ASSERT_NE(copy.GetFFrame(), nullptr);
  EXPECT_EQ(copy.FZoom, 1);
  EXPECT_EQ(copy.FSkip, 2);
  EXPECT_EQ(copy.grid_rows, 120);
}

TEST_F(View3D, TheMouseZoomRuleBecomesTheCursorRule) {
  view_.SetFrame(frame_.get());
  view_.FShowCursor = true;
  view_.SetFrameCursor({400, 300});
  view_.SetZoomTo(ztMouse);
  view_.SetZoom(1);
  EXPECT_EQ(view_.FZoomTo, ztCursor);
  // Level 1 shows 320 x 240 pixels centred on the cursor at (400, 300): 400 - 160 = 240 and 300 -
  // 120 = 180.
  EXPECT_EQ(view_.FZoomRect.left, 240);
  EXPECT_EQ(view_.FZoomRect.top, 180);
  EXPECT_EQ(view_.FZoomRect.right, 560);
  EXPECT_EQ(view_.FZoomRect.bottom, 420);
}

TEST_F(View3D, TraceLinesGoToTheAttachedLogOnly) {
  testing_kit::TempDir folder("beam3d");
  components::shared::TDebugLog log(nullptr);
  log.Enabled = true;
  log.DebugLogFileName = (folder / "debug.log").string();
  log.FinishLoading();
  // Reads the whole log again on each call, so later checks search everything traced so far.
  auto text = [&] {
    std::ifstream in(folder / "debug.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  view_.SetFrame(frame_.get());
  view_.SetZoom(2);
  EXPECT_EQ(text(), "");  // nothing without a log attached

  view_.FDebugLog = &log;
  view_.SetZoom(2);
  const std::string trace = text();
  // rfind from position 0 matches only at the very start, so this line must be the first in the
  // log.
  EXPECT_EQ(trace.rfind("sSetZoom(2)\n", 0), 0u) << trace;
  // The level was already 2, yet the grid is built again. Its plot rectangle is the middle 160 x
  // 120 of the frame, from (240, 180) to (400, 300).
  EXPECT_NE(trace.find("CreateVertex\n\tFSkip=1\n\tFPlotRect=240,180,400,300\nCreateVertex\n"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("\tWIREFRAME=" + std::to_string(view_.FWireList) + "\n"), std::string::npos);
  view_.SetZoomRect(vcl::Rect(10, 20, 170, 140));
  EXPECT_NE(text().find("bSetZoomRect\n\tFZoomRect=10,20,170,140\n"), std::string::npos);
  view_.Paint();
  EXPECT_NE(text().find("sPaint\n"), std::string::npos);
  // The zoom rectangle of 160 x 120 has a diagonal of 200, the 640 x 480 frame one of 800.
  EXPECT_NE(text().find("\tDiagonal=200\n\tFrameDiagonal=800\n"), std::string::npos) << text();
  EXPECT_EQ(text().substr(text().size() - 7), "ePaint\n");
}

// The text tells which step failed: a 32-bit bitmap gets as far as setting the format, while a
// canvas without a device context already fails at choosing one.
TEST_F(View3D, RefusedPixelFormatsRaiseTheirTexts) {
  vcl::TBitmap rgb;
  rgb.SetPixelFormat(vcl::pf32bit);
  rgb.SetSize(8, 8);
  TBeam3D view(nullptr);
  try {
    view.SetCanvas(&rgb.Canvas());
    ADD_FAILURE() << "no exception";
  } catch (const vcl::EInvalidGraphic& e) {
    EXPECT_EQ(e.Message, "SetPixelFormat failed");
  }
  vcl::TCanvas no_dc;
  try {
    view.SetCanvas(&no_dc);
    ADD_FAILURE() << "no exception";
  } catch (const vcl::EInvalidGraphic& e) {
    EXPECT_EQ(e.Message, "ChoosePixelFormat failed");
  }
}

// A view's names follow one another as wire, hidden, solid. They are compared with those of view_
// and not with fixed numbers, so names given out earlier do not matter.
TEST_F(View3D, EachViewTakesTheNextThreeListNames) {
  TBeam3D second(nullptr);
  EXPECT_EQ(second.FWireList, view_.FSolidList + 1);
  EXPECT_EQ(second.FHiddenList, view_.FSolidList + 2);
  EXPECT_EQ(second.FSolidList, view_.FSolidList + 3);
  EXPECT_EQ(view_.FHiddenList, view_.FWireList + 1);
}

TEST_F(View3D, BackgroundAndHiddenFillTakeThePalettesNearestIndexes) {
  // A palette whose entries 200 and 201 hold the two colours.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  // LOGPALETTE already contains one entry, so room for 255 more makes 256.
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<BYTE>(i);
    logical->palPalEntry[i] = {v, v, v, 0};
  }
  logical->palPalEntry[200] = {10, 200, 30, 0};
  logical->palPalEntry[201] = {200, 20, 90, 0};
  HPALETTE palette = CreatePalette(logical);
  // Both colours miss their entries by one to three steps per channel, so an exact match would
  // find nothing; the other entries are greys and lie much farther away.
  view_.FBackColor = vcl::TColor(RGB(12, 198, 33));
  view_.FColor146 = vcl::TColor(RGB(199, 22, 88));
  view_.SetPalette(palette);
  view_.SetFrame(frame_.get());
  view_.Paint();
  EXPECT_EQ(At(5, 5), 200);
  int hidden = 0;
  // Stops at row 400 to leave out the bottom of the panel, where the axis cross begins at row 420.
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) hidden += At(x, y) == 201;
  }
  EXPECT_GT(hidden, 100);
  // The view lets go of the palette before the handle is deleted.
  view_.SetPalette(nullptr);
  DeleteObject(palette);
}

TEST_F(View3D, AFrameOfANewSizeKeepsAZoomLevelItCanShow) {
  view_.SetFrame(frame_.get());
  view_.SetZoom(3);
  EXPECT_EQ(view_.FZoom, 3);
  auto small = GaussianFrame(32, 40);
  view_.SetFrame(small.get());
  // At level 3 a 40 x 32 frame would show only 5 x 4 pixels, so the view goes back to the whole
  // frame, sampled at step 1 with all 32 rows.
  EXPECT_EQ(view_.FZoom, 0);
  EXPECT_EQ(view_.FZoomRect.right, 40);
  EXPECT_EQ(view_.grid_rows, 32);
  view_.Paint();  // and paints without an inset
  EXPECT_EQ(At(0, 0), 144);
}

TEST_F(View3D, SolidAndWirePicturesOfAGaussian) {
  view_.SetFrame(frame_.get());
  ASSERT_EQ(view_.FTilt, 30);
  ASSERT_EQ(view_.FRotate, 45);
  std::set<int> table;
  // Gathers every index the table can give over its signed range, so that a line pixel of any
  // other index is caught below.
  for (int i = -65536; i < 65536; ++i) table.insert(view_.LUT(i));

  view_.Paint();
  Keep("view3d_wire.png");
  // Taken now because the solid picture is painted over the same panel.
  const std::uint64_t wire = Checksum();
  EXPECT_EQ(At(5, 5), 144);  // the background: FBackColor's nearest index
  std::set<int> seen;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) seen.insert(At(x, y));
  }
  EXPECT_TRUE(seen.contains(146));  // the hidden fill
  for (int v : seen) {
    if (v != 144 && v != 146) {
      EXPECT_TRUE(table.contains(v)) << v;
    }
  }

  view_.SetSolid3D(true);
  view_.Paint();
  Keep("view3d_solid.png");
  const std::uint64_t solid = Checksum();
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int v = At(x, y);
      if (v != 144) {
        EXPECT_TRUE(v >= 11 && v <= 139) << v;
      }
    }
  }

  // The axis cross on its square of background: nothing else inside, and
  // all three of its indices.
  const int h = 479, side = h / 8, left = 639 - 144 - side;
  // With side 59 and left 436 this covers columns 436 to 494 and rows 420 to 478.
  std::set<int> square;
  for (int y = h - side; y < h; ++y) {
    for (int x = left; x < left + side; ++x) square.insert(At(x, y));
  }
  EXPECT_EQ(square, (std::set<int>{64, 96, 128, 144}));

  // Generated once, looked at (view3d_*.png), then kept.
  EXPECT_EQ(wire, 6277618049635224775u);
  EXPECT_EQ(solid, 15270065938325725127u);
}

}  // namespace
}  // namespace components::display
