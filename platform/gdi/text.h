// Fonts and text, through FreeType with the DejaVu fonts.
//
// Face names map to DejaVu families: fixed-pitch names ("Courier New",
// "Courier", "Lucida Console", "Fixedsys", "Terminal", or FIXED_PITCH asked)
// to DejaVu Sans Mono, serif names ("Times New Roman", "Times", "MS Serif",
// "Georgia") to DejaVu Serif, everything else ("MS Sans Serif", "Arial",
// "System", ...) to DejaVu Sans; weights of 600 and above take the bold file and
// italic the oblique one. A negative height is the character (em) height in
// pixels, a positive one the cell height (ascent + descent), 0 means 11 pixels
// of character height. Text is code page 1252 and becomes Unicode at the font.
// Widths are the fonts' advance widths rounded to whole pixels, with no
// kerning, so a string's extent is the sum of its characters' widths on every
// surface. Glyphs are drawn anti-aliased on 32-bit surfaces and as plain pixels
// on 8-bit ones.
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

inline constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTA;
static_assert(sizeof(LOGFONTA) == 60);

struct TEXTMETRICA {
  LONG tmHeight;  // ascent + descent
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;  // tmHeight minus the character height
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE OEM_CHARSET = 255;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;

HFONT CreateFontIndirectA(const LOGFONTA* font);
inline HFONT CreateFontIndirect(const LOGFONTA* font) { return CreateFontIndirectA(font); }
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCSTR face);
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision,
                        DWORD quality, DWORD pitch_and_family, LPCSTR face) {
  return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strike_out, charset,
                     out_precision, clip_precision, quality, pitch_and_family, face);
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
inline BOOL GetTextMetrics(HDC dc, TEXTMETRICA* metrics) { return GetTextMetricsA(dc, metrics); }
// Width of the text and the font's tmHeight.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
inline BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, SIZE* size) {
  return GetTextExtentPoint32A(dc, text, length, size);
}
inline BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int length, SIZE* size) {
  return GetTextExtentPoint32A(dc, text, length, size);
}

inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// Returns the previous alignment, GDI_ERROR for a bad DC.
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// Draws the text at (x, y) by the text alignment (with TA_UPDATECP at the
// current position, which then moves past the text). In OPAQUE background mode
// the text's cell box is filled with the background colour first.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
inline BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length) { return TextOutA(dc, x, y, text, length); }

inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x4000;

// Lays the text out in the rectangle: lines end at "\n" (a "\r" before it is
// dropped) unless DT_SINGLELINE, and with DT_WORDBREAK also where the next word
// would pass the right edge; "&x" underlines x and "&&" draws "&" unless
// DT_NOPREFIX; tabs advance to multiples of 8 average character widths with
// DT_EXPANDTABS. DT_VCENTER and DT_BOTTOM act on single lines only. Without
// DT_NOCLIP nothing is drawn outside the rectangle. DT_CALCRECT draws nothing
// and sets the rectangle's right and bottom to fit the text. DT_PATH_ELLIPSIS
// shortens a line wider than the rectangle to fit by putting "..." in place
// of the end of what comes before its last '/' or '\\' (a path keeps its
// last name). Returns the text's
// height (with DT_VCENTER or DT_BOTTOM, its bottom's offset from rect->top).
int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format);
inline int DrawText(HDC dc, LPCSTR text, int length, RECT* rect, UINT format) {
  return DrawTextA(dc, text, length, rect, format);
}
