// The 3-D view's display lists, compiled from its grid into the current GL
// context: the lit solid surface, and the wire frame with the filled copy
// that hides what lies behind it.
#pragma once

#include "components/display/beam3d/surface_grid.h"
#include "platform/gl/gl.h"

namespace components::display {

// Front faces filled; one quad strip per pair of neighbouring rows (normal and
// vertex of the upper row, then of the lower, column by column); then the last
// row as points with their normals.
void CompileSolid(GLuint list, const SurfaceGrid& grid);

// `wire`: every cell's outline through its corners upper left, upper right,
// lower right, lower left, each in its own colour. `hidden`: the same cells
// filled in `hidden_index`, pushed back by polygon offset (1, 1).
void CompileWireFrame(GLuint wire, GLuint hidden, const SurfaceGrid& grid, int hidden_index);

}  // namespace components::display
