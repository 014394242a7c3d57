// Scenes small enough to work out by hand: which pixels a quad, a line or a
// point lights, which of two quads is in front, what polygon offset keeps, and
// where the viewport clips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/gl/tests/gl_scene.h"

namespace {

using gl_test::Scene;
using Rows = std::vector<std::string>;

void Quad(double x0, double y0, double x1, double y1, double z, int index) {
  glIndexi(index);
  glBegin(GL_QUADS);
  glVertex3d(x0, y0, z);
  glVertex3d(x1, y0, z);
  glVertex3d(x1, y1, z);
  glVertex3d(x0, y1, z);
  glEnd();
}

TEST(GlRaster, QuadLightsThePixelsWhoseCentresLieInside) {
  Scene scene(8, 6);
  scene.PixelProjection();
  // Centres 1.5..4.5 across and 1.5..3.5 up lie inside; 0.5 and 5.5 do not.
  Quad(1.2, 1.0, 5.5, 4.2, 0, 3);
  EXPECT_EQ(scene.Picture(), (Rows{"........",  //
                                   "........",  //
                                   ".3333...",  //
                                   ".3333...",  //
                                   ".3333...",  //
                                   "........"}));
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST(GlRaster, NeighbouringQuadsShareTheirEdgeWithoutGapsOrOverlap) {
  Scene scene(12, 10);
  scene.PixelProjection();
  // Two quads meeting on a slanted edge through pixel centres: each centre on
  // it goes to one side only, and the union is the whole outline.
  glShadeModel(GL_FLAT);
  glIndexi(1);
  glBegin(GL_QUAD_STRIP);
  glVertex3d(0.5, 0, 0);
  glVertex3d(0.5, 10, 0);
  glVertex3d(4.5, 0, 0);
  glVertex3d(8.5, 10, 0);
  glIndexi(2);
  glVertex3d(12, 0, 0);
  glVertex3d(12, 10, 0);
  glEnd();
  int blank = 0, ones = 0, twos = 0;
  for (int y = 0; y < 10; ++y) {
    for (int x = 1; x < 12; ++x) {
      const int v = scene.At(x, y);
      blank += v == 0;
      ones += v == 1;
      twos += v >= 2;
    }
  }
  EXPECT_EQ(blank, 0);
  // The left quad covers 4 + y·0.4 columns' worth of centres per row.
  int expected_left = 0;
  for (int y = 0; y < 10; ++y) {
    const double edge = 4.5 + (y + 0.5) * 0.4;
    for (int x = 1; x < 12; ++x) expected_left += x + 0.5 < edge;
  }
  // Centres exactly on the edge (rows 2 and 7) go to the quad on their left,
  // whose left edge it is.
  EXPECT_EQ(ones, expected_left);
  EXPECT_EQ(ones + twos, 110);
}

TEST(GlRaster, DepthTestKeepsTheNearerQuadWhateverTheOrder) {
  for (bool near_first : {true, false}) {
    SCOPED_TRACE(near_first);
    Scene scene(6, 4);
    scene.PixelProjection();
    glClearDepth(1);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    if (near_first) {
      Quad(0, 0, 4, 4, 0.5, 7);
      Quad(2, 0, 6, 4, -0.5, 9);
    } else {
      Quad(2, 0, 6, 4, -0.5, 9);
      Quad(0, 0, 4, 4, 0.5, 7);
    }
    EXPECT_EQ(scene.Picture(), (Rows{"777799", "777799", "777799", "777799"}));
  }
}

TEST(GlRaster, WithoutTheDepthTestTheLaterQuadWinsAndNoDepthIsWritten) {
  Scene scene(6, 4);
  scene.PixelProjection();
  glClear(GL_DEPTH_BUFFER_BIT);
  Quad(0, 0, 4, 4, 0.5, 7);
  Quad(2, 0, 6, 4, -0.5, 9);
  EXPECT_EQ(scene.Picture()[0], "779999");
  // The far quad wrote no depth, so with the test on a quad between the two
  // still shows everywhere.
  glEnable(GL_DEPTH_TEST);
  Quad(0, 0, 6, 4, 0, 5);
  EXPECT_EQ(scene.Picture()[0], "555555");
}

TEST(GlRaster, PolygonOffsetKeepsOutlinesOnTheFilledSurface) {
  // A quad sloping in depth, drawn first as an outline and then filled: the
  // fill's offset pushes it behind its own edges, so every edge pixel stays.
  // Without the offset a sloping fill takes some of them.
  for (double slope : {0.0, 0.05, 0.12}) {
    for (bool offset : {true, false}) {
      SCOPED_TRACE(testing::Message() << "slope " << slope << (offset ? " with" : " without") << " offset");
      Scene scene(20, 16);
      scene.PixelProjection();
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      auto sloped = [&](int index) {
        glIndexi(index);
        glBegin(GL_QUADS);
        glVertex3d(2.3, 2.6, -0.9);
        glVertex3d(17.6, 3.4, -0.9 + 15.3 * slope);
        glVertex3d(16.4, 13.2, -0.9 + 14.1 * slope);
        glVertex3d(3.1, 12.7, -0.9 + 0.8 * slope);
        glEnd();
      };
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      sloped(5);
      const Rows outline = scene.Picture();
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      if (offset) glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1, 1);
      sloped(9);
      const Rows filled = scene.Picture();
      int lost = 0, fill_pixels = 0;
      for (std::size_t y = 0; y < outline.size(); ++y) {
        for (std::size_t x = 0; x < outline[y].size(); ++x) {
          lost += outline[y][x] == '5' && filled[y][x] != '5';
          fill_pixels += filled[y][x] == '9';
        }
      }
      EXPECT_GT(fill_pixels, 80);
      if (offset) {
        EXPECT_EQ(lost, 0);
      } else if (slope > 0.1) {
        EXPECT_GT(lost, 0);
      }
    }
  }
}

TEST(GlRaster, ViewportClipsEverything) {
  Scene scene(10, 10);
  glViewport(2, 3, 4, 5);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A quad far larger than the volume fills the viewport and nothing else;
  // a line across it and a point outside stop at its edges.
  Quad(-50, -40, 60, 70, 0, 4);
  glIndexi(6);
  glBegin(GL_LINES);
  glVertex3d(-9, 0.1, 0);
  glVertex3d(9, 0.1, 0);
  glEnd();
  glBegin(GL_POINTS);
  glVertex3d(1.5, 0, 0);
  glVertex3d(0.1, -0.5, 0);
  glEnd();
  EXPECT_EQ(scene.Picture(), (Rows{"..........",  //
                                   "..........",  //
                                   "..4444....",  //
                                   "..4444....",  //
                                   "..6666....",  //
                                   "..4464....",  //
                                   "..4444....",  //
                                   "..........",  //
                                   "..........",  //
                                   ".........."}));
  // Beyond the far plane nothing is drawn.
  Quad(-1, -1, 1, 1, -1.5, 8);
  EXPECT_EQ(scene.Picture()[4], "..6666....");
}

TEST(GlRaster, LinesLeaveOutTheirLastPixelAndOutlinesCloseTheirCorners) {
  Scene scene(8, 6);
  scene.PixelProjection();
  glIndexi(2);
  glBegin(GL_LINES);
  glVertex3d(1.5, 0.5, 0);  // centres 1.5 .. 4.5, the end 5.5 left out
  glVertex3d(5.5, 0.5, 0);
  glVertex3d(7.5, 5.5, 0);  // steep, downwards: rows 5 .. 2
  glVertex3d(7.5, 1.5, 0);
  glEnd();
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  Quad(1.5, 2.5, 4.5, 4.5, 0, 3);
  EXPECT_EQ(scene.Picture(), (Rows{".......2",  //
                                   ".3333..2",  //
                                   ".3..3..2",  //
                                   ".3333..2",  //
                                   "........",  //
                                   ".2222..."}));
}

TEST(GlRaster, SmoothShadingInterpolatesAndFlatTakesTheLastVertex) {
  Scene scene(10, 2);
  scene.PixelProjection();
  auto line = [] {
    glBegin(GL_LINES);
    glIndexi(10);
    glVertex3d(0, 0.5, 0);
    glIndexi(20);
    glVertex3d(10, 0.5, 0);
    glEnd();
  };
  line();
  // Pixel k: 10 + (k + 1/2) rounded to the nearest index.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(scene.At(k, 0), 11 + k) << k;
  glShadeModel(GL_FLAT);
  line();
  for (int k = 0; k < 10; ++k) EXPECT_EQ(scene.At(k, 0), 20) << k;
}

TEST(GlRaster, PointsAndQuadStripsAndTheirLeftOverVertices) {
  Scene scene(6, 4);
  scene.PixelProjection();
  glIndexi(5);
  glBegin(GL_POINTS);
  glVertex3d(3.2, 2.7, 0);
  glEnd();
  glIndexi(1);
  glBegin(GL_QUAD_STRIP);  // two quads, and a fifth vertex that makes nothing
  glVertex3d(0, 0, 0);
  glVertex3d(0, 1, 0);
  glVertex3d(2, 0, 0);
  glVertex3d(2, 1, 0);
  glVertex3d(4, 0, 0);
  glVertex3d(4, 1, 0);
  glVertex3d(6, 4, 0);
  glEnd();
  EXPECT_EQ(scene.Picture(), (Rows{"......", "...5..", "......", "1111.."}));
}

TEST(GlRaster, FrontAndBackFacesTakeTheirOwnPolygonMode) {
  Scene scene(12, 5);
  scene.PixelProjection();
  glPolygonMode(GL_FRONT, GL_FILL);
  glPolygonMode(GL_BACK, GL_LINE);
  glFrontFace(GL_CW);
  Quad(0.5, 0.5, 4.5, 4.5, 0, 1);  // counter-clockwise: a back face
  glIndexi(2);
  glBegin(GL_QUADS);  // clockwise: the front
  glVertex3d(6, 0, 0);
  glVertex3d(6, 5, 0);
  glVertex3d(11, 5, 0);
  glVertex3d(11, 0, 0);
  glEnd();
  EXPECT_EQ(scene.Picture(), (Rows{"11111.22222.",  //
                                   "1...1.22222.",  //
                                   "1...1.22222.",  //
                                   "1...1.22222.",  //
                                   "11111.22222."}));
}

TEST(GlRaster, ClearWritesTheMaskedIndexOverTheWholeSurface) {
  Scene scene(5, 3);
  glViewport(1, 1, 1, 1);  // a clear ignores the viewport
  glClearIndex(300);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(scene.Picture(), Rows(3, std::string(5, '#')));
  EXPECT_EQ(scene.At(0, 0), 300 & 0xFF);
}

TEST(GlRaster, NumbersThatAreNotNumbersDrawNothing) {
  Scene scene(6, 4);
  scene.PixelProjection();
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  Quad(0, 0, nan, 4, 0, 3);  // a vertex that is no number: no quad
  glBegin(GL_LINES);
  glVertex3d(inf, 1, 0);
  glVertex3d(2, 1, 0);
  glEnd();
  EXPECT_EQ(scene.Picture(), Rows(4, "......"));
  // An index far outside 8 bits keeps its low byte.
  Quad(0, 0, 3, 4, 0, 0x7FFFFF05);
  EXPECT_EQ(scene.At(1, 1), 5);
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, inf, 0, 1, -1, 1);  // a matrix of no numbers
  Quad(3, 0, 6, 4, 0, 7);
  EXPECT_EQ(scene.Picture()[0], "555...");
}

TEST(GlDisplayLists, CompileRecordsCallReplaysAndANewListReplaces) {
  Scene scene(4, 1);
  scene.PixelProjection();
  glNewList(7, GL_COMPILE);
  Quad(0, 0, 2, 1, 0, 3);
  glEndList();
  EXPECT_EQ(scene.Picture()[0], "....");
  glCallList(7);
  EXPECT_EQ(scene.Picture()[0], "33..");
  glNewList(7, GL_COMPILE_AND_EXECUTE);
  Quad(2, 0, 4, 1, 0, 4);
  glEndList();
  EXPECT_EQ(scene.Picture()[0], "3344");
  glClear(GL_COLOR_BUFFER_BIT);
  glCallList(7);
  EXPECT_EQ(scene.Picture()[0], "..44");
  // State calls are recorded too, and a list may call lists (a list that
  // calls itself stops at the nesting limit).
  glNewList(8, GL_COMPILE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
  glCallList(8);
  glEndList();
  glCallList(8);
  glCallList(99);  // no such list: nothing
  glClear(GL_COLOR_BUFFER_BIT);
  Quad(0.5, 0.5, 2.5, 0.5, 0, 5);
  EXPECT_EQ(scene.Picture()[0], "5.5.");
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST(GlErrors, CallsOutOfPlaceOrWithUnknownValuesSetTheFirstError) {
  const struct {
    const char* what;
    void (*call)();
    GLenum error;
  } kCases[] = {
      {"end without begin", [] { glEnd(); }, GL_INVALID_OPERATION},
      {"triangles are not offered", [] { glBegin(0x0004); }, GL_INVALID_ENUM},
      {"state change inside begin",
       [] {
         glBegin(GL_POINTS);
         glEnable(GL_LIGHTING);
         glEnd();
       },
       GL_INVALID_OPERATION},
      {"list 0", [] { glNewList(0, GL_COMPILE); }, GL_INVALID_VALUE},
      {"end list without a list", [] { glEndList(); }, GL_INVALID_OPERATION},
      {"unknown capability", [] { glEnable(0x0BE2); }, GL_INVALID_ENUM},
      {"light 8", [] { glLightfv(GL_LIGHT0 + 8, GL_DIFFUSE, std::vector<GLfloat>(4).data()); }, GL_INVALID_ENUM},
      {"shininess above 128", [] { glMaterialf(GL_FRONT, GL_SHININESS, 129); }, GL_INVALID_VALUE},
      {"empty ortho box", [] { glOrtho(1, 1, 0, 1, 0, 1); }, GL_INVALID_VALUE},
      {"negative viewport", [] { glViewport(0, 0, -1, 4); }, GL_INVALID_VALUE},
      {"bad clear bits", [] { glClear(0x1); }, GL_INVALID_VALUE},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Scene scene(2, 2);
    c.call();
    glIndexi(1);
    glBegin(0x0009);  // a second error is not kept
    EXPECT_EQ(glGetError(), c.error);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
  }
}

}  // namespace
