/*
 * Sets up and tears down the GL context a test draws with, and reads the canvas back as text rows.
 * The constructor follows the WGL order: choose and set the format, create the context, make it
 * current.
 */
#include "platform/gl/tests/gl_scene.h"

#include <gtest/gtest.h>

namespace gl_test {

PIXELFORMATDESCRIPTOR ViewDescriptor() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
  pfd.iPixelType = PFD_TYPE_COLORINDEX;
  pfd.cColorBits = 8;
  pfd.cDepthBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

Scene::Scene(int width, int height) : canvas_(width, height) {
  const PIXELFORMATDESCRIPTOR pfd = ViewDescriptor();
  const int format = ChoosePixelFormat(canvas_.dc(), &pfd);
  EXPECT_EQ(format, 1);
  EXPECT_TRUE(SetPixelFormat(canvas_.dc(), format, &pfd));
  context_ = wglCreateContext(canvas_.dc());
  EXPECT_NE(context_, nullptr);
  EXPECT_TRUE(wglMakeCurrent(canvas_.dc(), context_));
}

Scene::~Scene() {
  // Released before deletion; canvas_ is destroyed after this body, so its DC outlives the
  // context.
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context_);
}

std::vector<std::string> Scene::Picture(int background) const {
  std::vector<std::string> rows;
  for (int y = canvas_.height() - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < canvas_.width(); ++x) {
      const int v = At(x, y);
      // Background is tested first, so index 0 prints as '0' only under another background.
      row += v == background ? '.' : v < 16 ? "0123456789abcdef"[v] : '#';
    }
    rows.push_back(row);
  }
  return rows;
}

void Scene::PixelProjection() const {
  glViewport(0, 0, canvas_.width(), canvas_.height());
  glMatrixMode(GL_PROJECTION);
  // glOrtho multiplies the current matrix, so without this reset repeated calls would compound.
  glLoadIdentity();
  glOrtho(0, canvas_.width(), 0, canvas_.height(), -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

}  // namespace gl_test
