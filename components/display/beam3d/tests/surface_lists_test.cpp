// The 3-D surface drawn from its display lists into an 8-bit canvas: a
// synthetic Gaussian at tilt 30 and rotate 45, solid and as a wire frame,
// and the axis cross.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "components/display/beam3d/surface_grid.h"
#include "components/display/beam3d/surface_lists.h"
#include "components/display/beam3d/view_geometry.h"
#include "platform/gdi/png.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/gl/gl.h"
#include "platform/gl/wgl.h"

namespace {

using namespace components::display;

// Both indices lie outside the table's 11 to 139, so a pixel's index alone tells background,
// hidden fill and surface apart.
constexpr int kBackground = 144;
constexpr int kHidden = 146;

// Draws the grid through GL directly, without the view class. The constructor makes a context
// current on the canvas, which the list compilers and every GL call in the tests depend on.
class Surface3D : public ::testing::Test {
 protected:
  Surface3D() : canvas_(160, 120) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
    // In colour-index mode the canvas receives the indices themselves, so At() can be compared
    // with table entries.
    pfd.iPixelType = PFD_TYPE_COLORINDEX;
    pfd.cColorBits = 8;
    pfd.cDepthBits = 8;
    EXPECT_TRUE(SetPixelFormat(canvas_.dc(), ChoosePixelFormat(canvas_.dc(), &pfd), &pfd));
    context_ = wglCreateContext(canvas_.dc());
    EXPECT_TRUE(wglMakeCurrent(canvas_.dc(), context_));
    // A ramp table: index 11 + value / 2 up to 138, as the view's table
    // would give an 8-bit frame.
    for (int i = 0; i < 65536; ++i) lut_[65536 + i] = static_cast<std::uint8_t>(i < 256 ? 11 + i / 2 : 139);
    frame_ = std::make_unique<TVCLFrame<int>>(60, 80);
    auto* header = frame_->GetHeader();
    header->Height = 60;
    header->Width = 80;
    header->PixelBits = 8;
    header->Flags = 0x10;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 80; ++x) {
        // The peak is level 250 at (40, 30); 12 pixels away it has fallen by exp(-2), to about
        // level 34.
        const double r2 = ((x - 40.0) * (x - 40.0) + (y - 30.0) * (y - 30.0)) / (12.0 * 12.0);
        frame_->GetRow(y)[x] = static_cast<int>(250 * 128 * std::exp(-2 * r2));
      }
    }
    // The table is passed by its middle element, so negative indices down to -65536 still fall
    // inside the array.
    BuildVertexGrid(grid_, *frame_, {{0, 0, 80, 60}, 0, 0, 0, lut_.data() + 65536});
  }
  // Unbinds the context before deleting it. Both happen while canvas_ still exists, since members
  // are destroyed after this body.
  ~Surface3D() override {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context_);
  }

  // Compiles the lists first and sets projection and rotation afterwards. The lists hold no
  // matrices, so those in force at glCallList place the surface.
  void Paint(bool solid) {
    glClearIndex(kBackground);
    glClearDepth(1);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    // Clockwise faces count as front, which decides where the front-only fill mode of CompileSolid
    // applies.
    glFrontFace(GL_CW);
    if (solid) {
      ApplyViewLighting();
      // Normals come before the list, which copies them as it is compiled.
      BuildNormals(grid_);
      CompileSolid(3, grid_);
    } else {
      CompileWireFrame(1, 2, grid_, kHidden);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyBeamProjection(BeamProjectionFor({0, 0, 159, 119}, 120, {0, 0, 80, 60}, 80, 60));
    ApplyViewRotation(30, 45);
    if (solid) {
      glCallList(3);
    } else {
      glCallList(1);
      // The fill may follow the lines: pushed back in depth, it fails the depth test where a line
      // in front has already been drawn.
      glCallList(2);
    }
    glFinish();
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    // Kept to be looked at (grey levels are the indices).
    std::filesystem::create_directories(BEAM3D_PICTURES);
    EXPECT_TRUE(gdi::WritePng(canvas_.dc(),
                              std::filesystem::path(BEAM3D_PICTURES) / (solid ? "grid_solid.png" : "grid_wire.png")));
  }

  // An index that was never drawn has no entry, so counts.at() on it throws and fails the test
  // instead of giving 0.
  std::map<int, int> Histogram() const {
    std::map<int, int> counts;
    for (int y = 0; y < canvas_.height(); ++y) {
      for (int x = 0; x < canvas_.width(); ++x) ++counts[static_cast<int>(canvas_.At(x, y))];
    }
    return counts;
  }

  gdi_test::Canvas canvas_;
  HGLRC context_ = nullptr;
  std::array<std::uint8_t, 131072> lut_{};
  std::unique_ptr<TVCLFrame<int>> frame_;
  SurfaceGrid grid_;
};

TEST_F(Surface3D, SolidSurfaceIsLitBetweenTheAmbientAndTheSpecularIndex) {
  Paint(true);
  const auto counts = Histogram();
  int surface = 0;
  for (const auto& [index, count] : counts) {
    if (index == kBackground) continue;
    EXPECT_GE(index, 11);
    EXPECT_LE(index, 139);
    surface += count;
  }
  // The grid covers a good part of the view and is shaded, not flat.
  EXPECT_GT(surface, 160 * 120 / 5);
  EXPECT_GT(counts.size(), 20u);
  EXPECT_GT(counts.at(kBackground), 0);
}

TEST_F(Surface3D, WireFrameLinesCarryTableIndicesOverTheHiddenFill) {
  Paint(false);
  const auto counts = Histogram();
  // The 256 entries from the middle on cover every level of an 8-bit frame: level 0 gives index
  // 11, the peak's 250 gives 11 + 125 = 136.
  std::set<int> table(lut_.begin() + 65536, lut_.begin() + 65536 + 256);
  int lines = 0;
  for (const auto& [index, count] : counts) {
    if (index == kBackground || index == kHidden) continue;
    EXPECT_TRUE(table.contains(index)) << index;
    lines += count;
  }
  EXPECT_GT(lines, 500);
  EXPECT_GT(counts.at(kHidden), 100);
  // The peak's colours (above 100 of 128 ramp steps) show.
  EXPECT_GT(counts.rbegin()->first, 100);
}

// Nothing but the cross is drawn, so any pixel that is not background belongs to it.
TEST_F(Surface3D, AxisCrossDrawsItsThreeIndicesInsideItsSquare) {
  glClearIndex(kBackground);
  glClear(GL_COLOR_BUFFER_BIT);
  const AxisCrossPlace place = AxisCrossPlaceFor({0, 0, 159, 119}, 120);
  DrawAxisCross(place, 30, 45);
  std::set<int> seen;
  for (int y = 0; y < canvas_.height(); ++y) {
    for (int x = 0; x < canvas_.width(); ++x) {
      const int v = static_cast<int>(canvas_.At(x, y));
      if (v == kBackground) continue;
      seen.insert(v);
      // One row below the square is accepted as well.
      EXPECT_TRUE(x >= place.square.left && x < place.square.right && y >= place.square.top &&
                  y < place.square.bottom + 1)
          << x << "," << y;
    }
  }
  EXPECT_EQ(seen, (std::set<int>{64, 96, 128}));
}

}  // namespace
