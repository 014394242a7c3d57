// Colour-index lighting with the 3-D view's material (ambient 11, diffuse and
// specular 139, shininess 50) and lights (0.5 grey overhead at z 10000, 0.35
// grey at y 10000), worked out by hand for known normals.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gl/tests/gl_scene.h"

namespace {

using gl_test::Scene;

void ViewLighting() {
  const GLfloat indexes[] = {11, 139, 139};
  glMaterialfv(GL_FRONT, GL_COLOR_INDEXES, indexes);
  glMaterialf(GL_FRONT, GL_SHININESS, 50);
  const GLfloat light0[] = {0.5f, 0.5f, 0.5f, 1};
  const GLfloat position0[] = {0, 0, 10000, 1};
  const GLfloat light1[] = {0.35f, 0.35f, 0.35f, 1};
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

// A 16 x 16 view of -8..8 with a 4 x 4 quad at the origin, all its corners
// with one normal; the index at the centre.
int LitQuadIndex(double nx, double ny, double nz) {
  Scene scene(16, 16);
  glMatrixMode(GL_PROJECTION);
  glOrtho(-8, 8, -8, 8, -8, 8);
  glMatrixMode(GL_MODELVIEW);
  ViewLighting();
  glNormal3d(nx, ny, nz);
  glBegin(GL_QUADS);
  glVertex3d(-2, -2, 0);
  glVertex3d(2, -2, 0);
  glVertex3d(2, 2, 0);
  glVertex3d(-2, 2, 0);
  glEnd();
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
  return scene.At(8, 8);
}

TEST(GlLighting, LitQuadIndicesAtKnownNormals) {
  const double r = std::sqrt(0.5);
  const struct {
    const char* what;
    double nx, ny, nz;
    int index;
  } kCases[] = {
      // Light 0 head-on: d' = 0.5, s' = 0.5; 11 + 128 (0.5 x 0.5 + 0.5) = 107.
      {"facing the viewer", 0, 0, 1, 107},
      // Light 1 head-on, its highlight 45 degrees off the eye: d' = 0.35,
      // s' = 0.35 x cos(45)^50 ~ 1e-8; 11 + 128 x 0.35 = 55.8.
      {"facing up", 0, 1, 0, 56},
      // Both lights at 45 degrees, light 1's highlight head-on: d' = 0.6010,
      // s = 0.35; 11 + 128 (0.6010 x 0.65 + 0.35) = 105.8.
      {"between them", 0, r, r, 106},
      // No light reaches a face turned away: the ambient index.
      {"facing away", 0, 0, -1, 11},
      {"facing sideways", 1, 0, 0, 11},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LitQuadIndex(c.nx, c.ny, c.nz), c.index);
  }
}

TEST(GlLighting, SmoothShadingCarriesTheVertexIndicesAcross) {
  // Left corners face the viewer (107), right ones away (11): pixel k of 16
  // gets 107 - 96 (k + 1/2) / 16 = 104 - 6k.
  Scene scene(16, 4);
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, 16, 0, 4, -8, 8);
  glMatrixMode(GL_MODELVIEW);
  ViewLighting();
  glBegin(GL_QUAD_STRIP);
  glNormal3d(0, 0, 1);
  glVertex3d(0, 0, 0);
  glVertex3d(0, 4, 0);
  glNormal3d(0, 0, -1);
  glVertex3d(16, 0, 0);
  glVertex3d(16, 4, 0);
  glEnd();
  for (int k = 0; k < 16; ++k) EXPECT_EQ(scene.At(k, 1), 104 - 6 * k) << k;
}

TEST(GlLighting, TheIndexNeverPassesTheSpecularIndex) {
  // Diffuse index 255 above specular 50: 0.25 x 255 + 0.5 x 50 = 88.75 is cut
  // to 50.
  Scene scene(4, 4);
  ViewLighting();
  const GLfloat indexes[] = {0, 255, 50};
  glMaterialfv(GL_FRONT, GL_COLOR_INDEXES, indexes);
  glNormal3d(0, 0, 1);
  glBegin(GL_QUADS);
  glVertex3d(-1, -1, 0);
  glVertex3d(1, -1, 0);
  glVertex3d(1, 1, 0);
  glVertex3d(-1, 1, 0);
  glEnd();
  EXPECT_EQ(scene.At(2, 2), 50);
}

TEST(GlLighting, LightPositionsAndNormalsFollowTheModelView) {
  // The light is placed while the model view turns +z to -y, so it shines
  // from below; a normal given under the same turn faces it.
  Scene scene(4, 4);
  glRotated(90, 1, 0, 0);
  ViewLighting();
  glDisable(GL_LIGHT1);
  glNormal3d(0, 0, 1);  // after the turn: (0, -1, 0), towards the light
  glBegin(GL_QUADS);
  glVertex3d(-1, 0, -1);
  glVertex3d(1, 0, -1);
  glVertex3d(1, 0, 1);
  glVertex3d(-1, 0, 1);
  glEnd();
  // d' = 0.5 and the highlight 45 degrees off the eye: 11 + 64 = 75.
  EXPECT_EQ(scene.At(2, 2), 75);
}

}  // namespace
