// A GL scene for the tests: an 8-bit canvas (grey-ramp table, every pixel
// index 0) with the layer's pixel format, and a context current on it for the
// life of the scene.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/tests/canvas.h"
#include "platform/gl/gl.h"
#include "platform/gl/wgl.h"

namespace gl_test {

// The 3-D view's pixel-format request.
PIXELFORMATDESCRIPTOR ViewDescriptor();

class Scene {
 public:
  Scene(int width, int height);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  gdi_test::Canvas& canvas() { return canvas_; }
  HGLRC context() const { return context_; }

  // Index at window pixel (x, y), y counted up from the bottom row.
  int At(int x, int y) const { return static_cast<int>(canvas_.At(x, canvas_.height() - 1 - y)); }
  // Window rows from the top one down: '.' for `background`, the index's hex
  // digit below 16, '#' otherwise.
  std::vector<std::string> Picture(int background = 0) const;

  // Window coordinates as vertex coordinates: viewport on the whole canvas,
  // x and y in pixels, z from -1 (far) to 1 (near), identity model view.
  void PixelProjection() const;

 private:
  gdi_test::Canvas canvas_;
  HGLRC context_ = nullptr;
};

}  // namespace gl_test
