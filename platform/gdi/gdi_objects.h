// GDI object handles and the calls every kind of object shares: stock objects,
// selecting an object into a device context and deleting it.
//
// Each handle type is a pointer to its own empty tag struct derived from
// HGDIOBJ's, so any of them converts implicitly to HGDIOBJ (as Win32 code
// expects of SelectObject and DeleteObject), while an HGDIOBJ goes back to a
// specific kind only by an explicit cast, and an HPEN is never accepted where an
// HBRUSH is asked for. The handle's value names an entry in the layer's object
// table; the tag structs are never dereferenced.
#pragma once

#include "platform/win/kernel/windef.h"

// windef.h only declares HGDIOBJ's tag; completing it here lets the other GDI
// handle tags derive from it.
struct HGDIOBJ__ {};
struct HBITMAP__ : HGDIOBJ__ {};
struct HPEN__ : HGDIOBJ__ {};
struct HBRUSH__ : HGDIOBJ__ {};
struct HFONT__ : HGDIOBJ__ {};
struct HPALETTE__ : HGDIOBJ__ {};
struct HRGN__ : HGDIOBJ__ {};
using HBITMAP = HBITMAP__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HPALETTE = HPALETTE__*;
using HRGN = HRGN__*;

// GetStockObject indexes.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;

// GetObjectType results.
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_PAL = 5;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
inline constexpr DWORD OBJ_MEMDC = 10;

// Region kinds, returned by SelectObject for a region and by the clip calls.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// The shared stock object; stock objects are never destroyed.
HGDIOBJ GetStockObject(int index);

// Selects a pen, brush, font or bitmap and returns the one it replaces (null on
// failure). A region is copied as the clip region instead, and the result is its
// kind cast to HGDIOBJ. A bitmap goes only into a memory DC, and into one DC at
// a time.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// Deletes the object. Stock objects ignore it. A bitmap selected into a DC is
// refused (FALSE); a pen, brush or font still selected lives on until the DC lets
// go of it, but its handle is gone at once.
BOOL DeleteObject(HGDIOBJ object);

// Copies the object's description: BITMAP for a bitmap, LOGFONT for a font, the
// WORD entry count for a palette. With a null buffer, returns the size needed.
int GetObject(HGDIOBJ object, int size, void* buffer);

// OBJ_* kind of the handle, 0 when it names nothing. DCs live in the same
// table, so a DC handle answers OBJ_DC or OBJ_MEMDC.
DWORD GetObjectType(HGDIOBJ object);
inline DWORD GetObjectType(HDC dc) { return GetObjectType(reinterpret_cast<HGDIOBJ>(dc)); }
