/*
 * Computes the view's rectangles, projection box and drag results as plain numbers, and sends them
 * to OpenGL in separate calls. BeamProjectionFor and AxisCrossPlaceFor return structs that
 * ApplyBeamProjection and DrawAxisCross later consume, so the arithmetic needs no GL context. The
 * GL calls work on the current context and its matrix stacks, so their order matters: the
 * projection is set before the rotation, and the axis cross replaces the viewport and both
 * matrices. The two drag functions work from values saved at the press, not from the previous
 * mouse move, so rounding does not add up.
 */
#include "components/display/beam3d/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gl/gl.h"

namespace components::display {
namespace {

// Gap between the right edge of the axis-cross square and the right edge of the image.
constexpr int kAxisCrossInset = 144;

double Diagonal(double width, double height) { return std::sqrt(width * width + height * height); }

}  // namespace

BeamProjection BeamProjectionFor(const vcl::TRect& image_rect, int panel_height, const vcl::TRect& zoom_rect,
                                 int frame_width, int frame_height) {
  BeamProjection p;
  const int image_width = image_rect.right - image_rect.left;
  const int image_height = image_rect.bottom - image_rect.top;
  p.viewport_x = image_rect.left;
  // GL counts y from the bottom, so a 480-high image in a 600-high panel starts at 120 and ends
  // flush with the panel's top.
  p.viewport_y = panel_height - image_height;
  p.viewport_width = image_width;
  p.viewport_height = image_height;
  p.diagonal = Diagonal(zoom_rect.right - zoom_rect.left, zoom_rect.bottom - zoom_rect.top);
  p.frame_diagonal = Diagonal(frame_width, frame_height);
  // A 300 by 400 zoom rectangle gives D = 500, hence x from -250 to 250 and y from about -166.7 to
  // 333.3.
  p.left = -p.diagonal / 2;
  p.right = p.diagonal / 2;
  p.bottom = -p.diagonal / 3;
  p.top = 2 * p.diagonal / 3;
  p.z_near = -p.frame_diagonal;
  p.z_far = p.frame_diagonal;
  return p;
}

void ApplyBeamProjection(const BeamProjection& p) {
  glViewport(p.viewport_x, p.viewport_y, p.viewport_width, p.viewport_height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(p.left, p.right, p.bottom, p.top, p.z_near, p.z_far);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void ApplyViewRotation(int tilt, int rotate) {
  // GL multiplies on the right, so vertices are turned about z first and tilted afterwards. At
  // tilt 90 the first call does nothing and the view looks straight along z.
  glRotated(tilt - 90, 1, 0, 0);
  glRotated(rotate, 0, 0, 1);
}

AxisCrossPlace AxisCrossPlaceFor(const vcl::TRect& image_rect, int panel_height) {
  const int h = image_rect.bottom - image_rect.top;
  AxisCrossPlace place;
  const int left = image_rect.right - kAxisCrossInset - h / 8;
  // With right = 640 and h = 480 the side is 60 and left is 436, giving the square (436, 420) to
  // (496, 480).
  place.square = {left, h - h / 8, left + h / 8, h};
  place.viewport_x = left;
  place.viewport_y = panel_height - h - h / 32;
  place.viewport_size = h / 8;
  return place;
}

void ApplyViewLighting() {
  const GLfloat indexes[] = {11, 139, 139};
  glMaterialfv(GL_FRONT, GL_COLOR_INDEXES, indexes);
  glMaterialf(GL_FRONT, GL_SHININESS, 50);
  const GLfloat light0[] = {0.5f, 0.5f, 0.5f, 1.0f};
  const GLfloat position0[] = {0, 0, 10000, 1};
  // GL transforms a light position by the model view current at this call, so the matrix must be
  // set up beforehand. The last component, 1, makes it a point and not a direction.
  const GLfloat light1[] = {0.35f, 0.35f, 0.35f, 1.0f};
  const GLfloat position1[] = {0, 10000, 0, 1};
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

void DrawAxisCross(const AxisCrossPlace& place, int tilt, int rotate) {
  glViewport(place.viewport_x, place.viewport_y, place.viewport_size, place.viewport_size);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Lines of length 1 from the origin stay inside this box at whatever angle they are turned.
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  ApplyViewRotation(tilt, rotate);
  // Lit, the lines would take the lighting's index instead of their own.
  glDisable(GL_LIGHTING);
  glBegin(GL_LINES);
  glIndexi(128);
  glVertex3d(0, 0, 0);
  glVertex3d(1, 0, 0);
  glIndexi(96);
  glVertex3d(0, 0, 0);
  glVertex3d(0, 1, 0);
  glIndexi(64);
  glVertex3d(0, 0, 0);
  glVertex3d(0, 0, 1);
  glEnd();
}

ViewAngles RotateDragAngles(ViewAngles saved, vcl::TPoint press, vcl::TPoint point, int image_width, int image_height) {
  // Both sizes are divisors below; without an image the drag leaves the angles as they were.
  if (image_width <= 0 || image_height <= 0) return saved;
  ViewAngles angles;
  const double turn = -static_cast<double>(press.x - point.x) / image_width * 180;
  // Dragging 100 to the right over a width of 400 turns 45 degrees, so a saved 350 becomes 395 and
  // then 35.
  angles.rotate = (saved.rotate + static_cast<int>(std::trunc(turn))) % 360;
  const double tilt = -static_cast<double>(press.y - point.y) / image_height * 90;
  angles.tilt = std::clamp(saved.tilt + static_cast<int>(std::trunc(tilt)), 0, 90);
  return angles;
}

vcl::TPoint PanOffset(const PanDrag& d, const std::array<int, 4>& sign) {
  if (d.image_width <= 0 || d.image_height <= 0) return {0, 0};
  // The room is what the frame has beyond the zoom rectangle; when both are equally wide,
  // horizontal dragging yields dx = 0.
  const double room_x = d.frame_width - (d.saved_zoom.right - d.saved_zoom.left);
  const double room_y = d.frame_height - (d.saved_zoom.bottom - d.saved_zoom.top);
  const double dx = std::trunc(room_x * (d.press.x - d.point.x) / d.image_width);
  const double dy = std::trunc(room_y * (d.press.y - d.point.y) / d.image_height);
  const double phi = d.rotate * std::numbers::pi / 180;
  auto part = [](double v) { return static_cast<int>(std::trunc(v)); };
  // Each product is truncated before the sum. With dx = dy = 10, 45 degrees and signs 1, -1, 1, 1,
  // each part is 7, so the result is (0, 14).
  return {part(dx * std::cos(phi)) * sign[0] + part(dy * std::sin(phi)) * sign[1],
          part(dx * std::sin(phi)) * sign[2] + part(dy * std::cos(phi)) * sign[3]};
}

}  // namespace components::display
