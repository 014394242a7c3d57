// The OpenGL 1.1 calls the 3-D beam view makes, in colour-index mode, drawn in
// software into the 8-bit surface of the DC the current context is bound to
// (wgl.h). No OpenGL library is involved.
//
// What this subset offers: clear index and depth, display lists, the
// projection and model-view matrices (glOrtho, glRotated, the viewport), points,
// lines, quads and quad strips, polygon modes, polygon offset for filled
// polygons, flat and smooth shading, the depth test (GL_LESS, 24-bit fixed
// point depth) and colour-index lighting with up to eight lights. A fragment's
// index is the interpolated index rounded to the nearest integer and masked to
// the 8 bits of the surface. Other primitive modes and capabilities raise
// GL_INVALID_ENUM, as an enumerant the implementation does not know would.
// Calls without a current context do nothing.
#pragma once

#include <cstdint>

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLsizei = int;
using GLuint = unsigned int;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;

inline constexpr GLboolean GL_FALSE = 0;
inline constexpr GLboolean GL_TRUE = 1;

// Errors (glGetError).
inline constexpr GLenum GL_NO_ERROR = 0;
inline constexpr GLenum GL_INVALID_ENUM = 0x0500;
inline constexpr GLenum GL_INVALID_VALUE = 0x0501;
inline constexpr GLenum GL_INVALID_OPERATION = 0x0502;

// Primitives (glBegin).
inline constexpr GLenum GL_POINTS = 0x0000;
inline constexpr GLenum GL_LINES = 0x0001;
inline constexpr GLenum GL_QUADS = 0x0007;
inline constexpr GLenum GL_QUAD_STRIP = 0x0008;

// glClear masks.
inline constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
inline constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;

// Faces, polygon modes, front-face winding, shading.
inline constexpr GLenum GL_FRONT = 0x0404;
inline constexpr GLenum GL_BACK = 0x0405;
inline constexpr GLenum GL_FRONT_AND_BACK = 0x0408;
inline constexpr GLenum GL_POINT = 0x1B00;
inline constexpr GLenum GL_LINE = 0x1B01;
inline constexpr GLenum GL_FILL = 0x1B02;
inline constexpr GLenum GL_CW = 0x0900;
inline constexpr GLenum GL_CCW = 0x0901;
inline constexpr GLenum GL_FLAT = 0x1D00;
inline constexpr GLenum GL_SMOOTH = 0x1D01;

// Capabilities (glEnable, glDisable).
inline constexpr GLenum GL_LIGHTING = 0x0B50;
inline constexpr GLenum GL_DEPTH_TEST = 0x0B71;
inline constexpr GLenum GL_POLYGON_OFFSET_FILL = 0x8037;
inline constexpr GLenum GL_LIGHT0 = 0x4000;  // GL_LIGHT0 + i for light i, i < 8
inline constexpr GLenum GL_LIGHT1 = 0x4001;

// Light and material parameters.
inline constexpr GLenum GL_DIFFUSE = 0x1201;
inline constexpr GLenum GL_SPECULAR = 0x1202;
inline constexpr GLenum GL_POSITION = 0x1203;
inline constexpr GLenum GL_SHININESS = 0x1601;
inline constexpr GLenum GL_COLOR_INDEXES = 0x1603;

// Display lists and matrices.
inline constexpr GLenum GL_COMPILE = 0x1300;
inline constexpr GLenum GL_COMPILE_AND_EXECUTE = 0x1301;
inline constexpr GLenum GL_MODELVIEW = 0x1700;
inline constexpr GLenum GL_PROJECTION = 0x1701;

void glClearIndex(GLfloat c);
void glClearDepth(GLclampd depth);
void glClear(GLbitfield mask);

void glEnable(GLenum cap);
void glDisable(GLenum cap);
void glShadeModel(GLenum mode);
void glFrontFace(GLenum mode);
void glPolygonMode(GLenum face, GLenum mode);
void glPolygonOffset(GLfloat factor, GLfloat units);

// Material: GL_COLOR_INDEXES (ambient, diffuse, specular index) and
// GL_SHININESS (0..128). Only front faces are lit, so GL_BACK is stored but
// never read.
void glMaterialf(GLenum face, GLenum pname, GLfloat param);
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params);
// Light: GL_DIFFUSE, GL_SPECULAR (RGBA) and GL_POSITION (transformed by the
// model-view matrix of the moment, as GL does).
void glLightfv(GLenum light, GLenum pname, const GLfloat* params);

void glNewList(GLuint list, GLenum mode);
void glEndList();
void glCallList(GLuint list);

void glBegin(GLenum mode);
void glEnd();
void glVertex3d(GLdouble x, GLdouble y, GLdouble z);
void glNormal3d(GLdouble nx, GLdouble ny, GLdouble nz);
void glIndexi(GLint c);

void glMatrixMode(GLenum mode);
void glLoadIdentity();
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble z_near, GLdouble z_far);
void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);

// Drawing is done when each call returns, so glFinish only keeps the shape.
void glFinish();
// The first error since the last call, then cleared.
GLenum glGetError();
