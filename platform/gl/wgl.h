// The pixel-format and rendering-context calls of the GL layer on a DC.
//
// The layer has one pixel format (number 1): colour index, 8 colour bits, a
// depth buffer, drawing to a bitmap with GDI and OpenGL on it. It is offered
// for a DC whose selected bitmap is an 8-bit palettised surface; the depth
// buffer has 24 bits whatever depth a request names, as a generic format with
// more depth bits than asked would. A context draws into the surface of the DC
// it was last made current with, at the moment of each call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/kernel/windef.h"

struct HGLRC__;
using HGLRC = HGLRC__*;

inline constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
inline constexpr DWORD PFD_STEREO = 0x00000002;
inline constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
inline constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
inline constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
inline constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
inline constexpr BYTE PFD_TYPE_RGBA = 0;
inline constexpr BYTE PFD_TYPE_COLORINDEX = 1;
inline constexpr BYTE PFD_MAIN_PLANE = 0;

// A pixel format for a surface.
inline constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;

#pragma pack(push, 1)
struct PIXELFORMATDESCRIPTOR {
  WORD nSize;            // 0: sizeof the record, 40
  WORD nVersion;         // 2: 1
  DWORD dwFlags;         // 4: PFD_* bits
  BYTE iPixelType;       // 8: PFD_TYPE_RGBA or PFD_TYPE_COLORINDEX
  BYTE cColorBits;       // 9: bits per colour (index) value
  BYTE cRedBits;         // 10
  BYTE cRedShift;        // 11
  BYTE cGreenBits;       // 12
  BYTE cGreenShift;      // 13
  BYTE cBlueBits;        // 14
  BYTE cBlueShift;       // 15
  BYTE cAlphaBits;       // 16
  BYTE cAlphaShift;      // 17
  BYTE cAccumBits;       // 18
  BYTE cAccumRedBits;    // 19
  BYTE cAccumGreenBits;  // 20
  BYTE cAccumBlueBits;   // 21
  BYTE cAccumAlphaBits;  // 22
  BYTE cDepthBits;       // 23
  BYTE cStencilBits;     // 24
  BYTE cAuxBuffers;      // 25
  BYTE iLayerType;       // 26: PFD_MAIN_PLANE
  BYTE bReserved;        // 27
  DWORD dwLayerMask;     // 28
  DWORD dwVisibleMask;   // 32
  DWORD dwDamageMask;    // 36
};
#pragma pack(pop)
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, iPixelType) == 8);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, cDepthBits) == 23);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, iLayerType) == 26);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, dwLayerMask) == 28);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, dwDamageMask) == 36);

// 1 when the layer's format serves the request on `dc`, else 0: a record that
// is not size 40 version 1 (ERROR_INVALID_PARAMETER), a DC without pixels
// (ERROR_INVALID_HANDLE), or a request for RGBA, double buffering, stereo,
// drawing to a window, more than 8 colour bits, accumulation, stencil or
// auxiliary buffers (ERROR_INVALID_PIXEL_FORMAT).
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);

// Gives `dc` the format. FALSE with ERROR_INVALID_PIXEL_FORMAT for a format
// other than 1 or a DC whose surface is not 8-bit palettised, and with
// ERROR_INVALID_HANDLE for a DC without pixels. Setting the format a DC already
// has succeeds.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);

// A context for DCs of the format of `dc`; null with
// ERROR_INVALID_PIXEL_FORMAT when `dc` has no format set.
HGLRC wglCreateContext(HDC dc);

// Makes `context` the calling thread's current context, drawing into `dc`
// (which must have the format); a null context makes the thread's current one
// not current. FALSE with ERROR_INVALID_HANDLE for an unknown context,
// ERROR_BUSY for one current on another thread, ERROR_INVALID_PIXEL_FORMAT for
// a DC without the format.
BOOL wglMakeCurrent(HDC dc, HGLRC context);

// Deletes a context with its display lists; one current on this thread stops
// being current first. FALSE with ERROR_INVALID_HANDLE for an unknown context
// and ERROR_BUSY for one current on another thread.
BOOL wglDeleteContext(HGLRC context);
