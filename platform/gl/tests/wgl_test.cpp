// Pixel formats and contexts on DCs: what is offered, what fails with which
// error, and that each thread has its own current context.
#include <gtest/gtest.h>

#include <thread>

#include "platform/gl/tests/gl_scene.h"
#include "platform/win/kernel/last_error.h"

namespace {

using gdi_test::Canvas;
using gl_test::Scene;
using gl_test::ViewDescriptor;

TEST(GlPixelFormat, ChoosingRefusesWhatTheLayerCannotDraw) {
  Canvas canvas(4, 4);
  const struct {
    const char* what;
    void (*change)(PIXELFORMATDESCRIPTOR&);
    int format;
    DWORD error;
  } kCases[] = {
      {"the view's request", [](PIXELFORMATDESCRIPTOR&) {}, 1, 0},
      {"fewer colour bits", [](PIXELFORMATDESCRIPTOR& p) { p.cColorBits = 4; }, 1, 0},
      {"32 depth bits", [](PIXELFORMATDESCRIPTOR& p) { p.cDepthBits = 32; }, 1, 0},
      {"wrong size", [](PIXELFORMATDESCRIPTOR& p) { p.nSize = 36; }, 0, ERROR_INVALID_PARAMETER},
      {"wrong version", [](PIXELFORMATDESCRIPTOR& p) { p.nVersion = 2; }, 0, ERROR_INVALID_PARAMETER},
      {"RGBA", [](PIXELFORMATDESCRIPTOR& p) { p.iPixelType = PFD_TYPE_RGBA; }, 0, ERROR_INVALID_PIXEL_FORMAT},
      {"double buffer", [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags |= PFD_DOUBLEBUFFER; }, 0, ERROR_INVALID_PIXEL_FORMAT},
      {"to a window", [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags |= PFD_DRAW_TO_WINDOW; }, 0, ERROR_INVALID_PIXEL_FORMAT},
      {"16 colour bits", [](PIXELFORMATDESCRIPTOR& p) { p.cColorBits = 16; }, 0, ERROR_INVALID_PIXEL_FORMAT},
      {"stencil", [](PIXELFORMATDESCRIPTOR& p) { p.cStencilBits = 8; }, 0, ERROR_INVALID_PIXEL_FORMAT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    PIXELFORMATDESCRIPTOR pfd = ViewDescriptor();
    c.change(pfd);
    SetLastError(0);
    EXPECT_EQ(ChoosePixelFormat(canvas.dc(), &pfd), c.format);
    EXPECT_EQ(GetLastError(), c.error);
  }
  const PIXELFORMATDESCRIPTOR pfd = ViewDescriptor();
  EXPECT_EQ(ChoosePixelFormat(canvas.dc(), nullptr), 0);
  // A memory DC with only its 1 x 1 monochrome bitmap has pixels; the display
  // DC has none.
  HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(ChoosePixelFormat(display, &pfd), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  DeleteDC(display);
}

TEST(GlPixelFormat, SettingNeedsAnEightBitSurfaceAndAContextNeedsTheFormat) {
  const PIXELFORMATDESCRIPTOR pfd = ViewDescriptor();
  Canvas rgb(4, 4, Canvas::Format::k32);
  EXPECT_EQ(ChoosePixelFormat(rgb.dc(), &pfd), 1);
  EXPECT_FALSE(SetPixelFormat(rgb.dc(), 1, &pfd));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
  EXPECT_EQ(wglCreateContext(rgb.dc()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);

  Canvas indexed(4, 4);
  EXPECT_FALSE(SetPixelFormat(indexed.dc(), 2, &pfd));
  EXPECT_EQ(wglCreateContext(indexed.dc()), nullptr);
  EXPECT_TRUE(SetPixelFormat(indexed.dc(), 1, &pfd));
  EXPECT_TRUE(SetPixelFormat(indexed.dc(), 1, &pfd));  // again: the same format
  HGLRC context = wglCreateContext(indexed.dc());
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(wglMakeCurrent(rgb.dc(), context));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
  EXPECT_TRUE(wglMakeCurrent(indexed.dc(), context));
  // The first DC sets the viewport to its size.
  glIndexi(9);
  glBegin(GL_QUADS);
  glVertex3d(-1, -1, 0);
  glVertex3d(1, -1, 0);
  glVertex3d(1, 1, 0);
  glVertex3d(-1, 1, 0);
  glEnd();
  EXPECT_EQ(indexed.Marked(0).size(), 16u);
  EXPECT_TRUE(wglDeleteContext(context));
  EXPECT_FALSE(wglDeleteContext(context));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(wglMakeCurrent(indexed.dc(), context));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(GlContext, ADeletedOrReleasedContextDrawsNothing) {
  Scene scene(4, 4);
  glClearIndex(3);
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(scene.At(0, 0), 0);
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
  EXPECT_TRUE(wglMakeCurrent(scene.canvas().dc(), scene.context()));
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(scene.At(0, 0), 3);
  // Deleting the current context makes it not current first.
  EXPECT_TRUE(wglDeleteContext(scene.context()));
  glClearIndex(5);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(scene.At(0, 0), 3);
}

TEST(GlContext, EachThreadHasItsOwnCurrentContextAndListsBelongToOneContext) {
  Scene scene(4, 4);
  glNewList(1, GL_COMPILE);
  glClearIndex(7);
  glClear(GL_COLOR_BUFFER_BIT);
  glEndList();

  // Another thread may neither take nor delete it while it is current here.
  std::thread([&] {
    EXPECT_FALSE(wglMakeCurrent(scene.canvas().dc(), scene.context()));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_FALSE(wglDeleteContext(scene.context()));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    glCallList(1);  // no context on this thread
  }).join();
  EXPECT_EQ(scene.At(0, 0), 0);

  // Released here, it is the other thread's; a thread that ends gives it up.
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  std::thread([&] {
    EXPECT_TRUE(wglMakeCurrent(scene.canvas().dc(), scene.context()));
    glCallList(1);
  }).join();
  EXPECT_EQ(scene.At(0, 0), 7);
  EXPECT_TRUE(wglMakeCurrent(scene.canvas().dc(), scene.context()));

  // A second context does not know the first one's lists.
  HGLRC other = wglCreateContext(scene.canvas().dc());
  EXPECT_TRUE(wglMakeCurrent(scene.canvas().dc(), other));
  glClearIndex(2);
  glClear(GL_COLOR_BUFFER_BIT);
  glCallList(1);
  EXPECT_EQ(scene.At(0, 0), 2);
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_TRUE(wglDeleteContext(other));
}

}  // namespace
