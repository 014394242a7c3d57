/*
 * Records a built grid as display lists that a painter later replays with glCallList. A list keeps
 * the vertices, normals and colour indices read while it is compiled, so it must be compiled again
 * after the grid changes. CompileSolid reads the grid's normals, which have to be built before it
 * runs; CompileWireFrame needs vertices and colours only.
 */
#include "components/display/beam3d/surface_lists.h"

namespace components::display {
namespace {

void Emit(const GridPoint& p) { glVertex3d(p.x, p.y, p.z); }
void EmitNormal(const GridPoint& n) { glNormal3d(n.x, n.y, n.z); }

// Stops one short of the last row and column because a cell also reads its neighbours at i + 1 and
// j + 1: a 3 x 4 grid gives 2 x 3 = 6 cells, a single row none.
template <class Corner>
void EachCell(const SurfaceGrid& grid, Corner corner) {
  for (int i = 0; i + 1 < grid.grid_rows; ++i) {
    for (int j = 0; j + 1 < grid.grid_cols; ++j) {
      corner(i, j);
      corner(i, j + 1);
      corner(i + 1, j + 1);
      corner(i + 1, j);
    }
  }
}

}  // namespace

void CompileSolid(GLuint list, const SurfaceGrid& grid) {
  glNewList(list, GL_COMPILE);
  glPolygonMode(GL_FRONT, GL_FILL);
  for (int i = 0; i + 1 < grid.grid_rows; ++i) {
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j < grid.grid_cols; ++j) {
      EmitNormal(grid.Normal(i, j));
      Emit(grid.Vertex(i, j));
      EmitNormal(grid.Normal(i + 1, j));
      Emit(grid.Vertex(i + 1, j));
    }
    glEnd();
  }
  if (grid.grid_rows > 0) {
    glBegin(GL_POINTS);
    for (int j = 0; j < grid.grid_cols; ++j) {
      EmitNormal(grid.Normal(grid.grid_rows - 1, j));
      Emit(grid.Vertex(grid.grid_rows - 1, j));
    }
    glEnd();
  }
  glEndList();
}

void CompileWireFrame(GLuint wire, GLuint hidden, const SurfaceGrid& grid, int hidden_index) {
  glNewList(wire, GL_COMPILE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glBegin(GL_QUADS);
  EachCell(grid, [&](int i, int j) {
    glIndexi(grid.Colour(i, j));
    Emit(grid.Vertex(i, j));
  });
  glEnd();
  glEndList();

  glNewList(hidden, GL_COMPILE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // Outline and fill share the same vertices; without the offset their depths would tie and the
  // fill would break up the lines.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1, 1);
  glIndexi(hidden_index);
  glBegin(GL_QUADS);
  EachCell(grid, [&](int i, int j) { Emit(grid.Vertex(i, j)); });
  glEnd();
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEndList();
}

}  // namespace components::display
