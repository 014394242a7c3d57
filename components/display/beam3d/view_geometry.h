// The 3-D view's projection, lighting, axis-cross placement and mouse drags:
// plain arithmetic on the view's rectangles and angles, and the GL calls
// that apply them.
#pragma once

#include <array>

#include "platform/vcl/graphics.h"

namespace components::display {

// Viewport (window y up from the panel's bottom edge) and orthographic box
// of the surface: the zoom rectangle's diagonal D spans the width, a third of
// it below the centre and two thirds above; depth spans the frame's diagonal.
struct BeamProjection {
  int viewport_x = 0, viewport_y = 0, viewport_width = 0, viewport_height = 0;
  double left = 0, right = 0, bottom = 0, top = 0, z_near = 0, z_far = 0;
  double diagonal = 0;        // D
  double frame_diagonal = 0;  // F
};
BeamProjection BeamProjectionFor(const vcl::TRect& image_rect, int panel_height, const vcl::TRect& zoom_rect,
                                 int frame_width, int frame_height);
// glViewport, glOrtho on a fresh projection matrix; the model view is left
// selected and reset.
void ApplyBeamProjection(const BeamProjection& projection);
// The model view's two turns: tilt - 90 about x, then rotate about z.
void ApplyViewRotation(int tilt, int rotate);
// The solid surface's material (colour indexes 11, 139, 139, shininess 50)
// and its two lights (0.5 grey at z 10000, 0.35 grey at y 10000), placed
// under the current model view; lighting on.
void ApplyViewLighting();

// The axis cross: the canvas square it sits on (h = image height, side h/8)
// and its GL viewport (window coordinates).
struct AxisCrossPlace {
  vcl::TRect square{};
  int viewport_x = 0, viewport_y = 0, viewport_size = 0;
};
AxisCrossPlace AxisCrossPlaceFor(const vcl::TRect& image_rect, int panel_height);
// Three unit lines from the origin: x in index 128, y in 96, z in 64, in a
// -1..1 box under the view's turns. Lighting is left off.
void DrawAxisCross(const AxisCrossPlace& place, int tilt, int rotate);

// A right-button drag from `press` to `point` over an image of the given
// size, from the angles saved at the press: a full width turns 180 degrees
// (remainder 360, sign of the dividend), a full height tilts 90 (kept in
// 0..90).
struct ViewAngles {
  int tilt = 0, rotate = 0;
};
ViewAngles RotateDragAngles(ViewAngles saved, vcl::TPoint press, vcl::TPoint point, int image_width, int image_height);

// A left-button pan: how far the zoom rectangle saved at the press moves, the
// mouse offset scaled by the frame's room around the rectangle and turned by
// `rotate` degrees: x = dx cos s0 + dy sin s1, y = dx sin s2 + dy cos s3 with
// the view's signs s (1, -1, 1, 1).
struct PanDrag {
  vcl::TPoint press{}, point{};
  int frame_width = 0, frame_height = 0;
  vcl::TRect saved_zoom{};
  int image_width = 0, image_height = 0;
  int rotate = 0;
};
vcl::TPoint PanOffset(const PanDrag& drag, const std::array<int, 4>& sign);

}  // namespace components::display
