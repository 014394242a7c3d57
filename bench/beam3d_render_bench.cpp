// One render of the display library's 3-D view: a 480 x 640 frame of a
// Gaussian beam as the solid lit surface and as the wire frame with its
// hidden-line fill, into a 640 x 480 8-bit canvas at tilt 30 and rotate 45.
// Each iteration rebuilds the grid and the display lists (as a new frame
// does) and paints them. Reported as renders per second.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "components/display/beam3d/surface_grid.h"
#include "components/display/beam3d/surface_lists.h"
#include "components/display/beam3d/view_geometry.h"
#include "platform/gdi/wingdi.h"
#include "platform/gl/gl.h"
#include "platform/gl/wgl.h"

namespace {

using namespace components::display;

struct Canvas {
  Canvas() {
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = 640;
    bmi->bmiHeader.biHeight = -480;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = 8;
    bmi->bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_COLORINDEX;
    pfd.cColorBits = 8;
    pfd.cDepthBits = 8;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
    context = wglCreateContext(dc);
    wglMakeCurrent(dc, context);
  }
  ~Canvas() {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  HGLRC context = nullptr;
};

std::unique_ptr<TVCLFrame<int>> GaussianFrame() {
  auto frame = std::make_unique<TVCLFrame<int>>(480, 640);
  auto* header = frame->GetHeader();
  header->Height = 480;
  header->Width = 640;
  header->PixelBits = 12;
  header->Flags = 0x10;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const double r2 = (x - 320.0) * (x - 320.0) / (90.0 * 90.0) + (y - 240.0) * (y - 240.0) / (70.0 * 70.0);
      frame->GetRow(y)[x] = static_cast<int>(4000 * 128 * std::exp(-2 * r2));
    }
  }
  return frame;
}

void Render(benchmark::State& state, bool solid) {
  Canvas canvas;
  auto frame = GaussianFrame();
  std::array<std::uint8_t, 131072> lut{};
  for (std::size_t i = 65536; i < lut.size(); ++i) lut[i] = static_cast<std::uint8_t>(11 + (i - 65536) % 128);
  const GridSource source{{0, 0, 640, 480}, 0, 0, 0, lut.data() + 65536};
  const BeamProjection projection = BeamProjectionFor({0, 0, 639, 479}, 480, {0, 0, 640, 480}, 640, 480);
  if (solid) {
    const GLfloat indexes[] = {11, 139, 139};
    glMaterialfv(GL_FRONT, GL_COLOR_INDEXES, indexes);
    glMaterialf(GL_FRONT, GL_SHININESS, 50);
    const GLfloat light0[] = {0.5f, 0.5f, 0.5f, 1}, position0[] = {0, 0, 10000, 1};
    const GLfloat light1[] = {0.35f, 0.35f, 0.35f, 1}, position1[] = {0, 10000, 0, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0);
    glLightfv(GL_LIGHT0, GL_SPECULAR, light0);
    glLightfv(GL_LIGHT0, GL_POSITION, position0);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light1);
    glLightfv(GL_LIGHT1, GL_SPECULAR, light1);
    glLightfv(GL_LIGHT1, GL_POSITION, position1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
  }
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glFrontFace(GL_CW);
  SurfaceGrid grid;
  for (auto _ : state) {
    BuildVertexGrid(grid, *frame, source);
    if (solid) {
      BuildNormals(grid);
      CompileSolid(3, grid);
    } else {
      CompileWireFrame(1, 2, grid, 146);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyBeamProjection(projection);
    ApplyViewRotation(30, 45);
    if (solid) {
      glCallList(3);
    } else {
      glCallList(1);
      glCallList(2);
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Beam3DRenderSolid(benchmark::State& state) { Render(state, true); }
void BM_Beam3DRenderWire(benchmark::State& state) { Render(state, false); }
BENCHMARK(BM_Beam3DRenderSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Beam3DRenderWire)->Unit(benchmark::kMillisecond);

}  // namespace
