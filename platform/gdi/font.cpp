// Creating fonts and measuring text.
#include <algorithm>
#include <cstring>

#include "platform/gdi/internal/dc.h"
#include "platform/gdi/internal/font_engine.h"
#include "platform/gdi/text.h"
#include "platform/win/kernel/last_error.h"

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The caller's structure is const and its name may fill the whole array, so a copy is given a
  // terminator before the name is used.
  LOGFONTA copy = *font;
  copy.lfFaceName[LF_FACESIZE - 1] = '\0';
  auto face = gdi::internal::FontFace::Open(copy);
  // The font object is created whether or not a face was opened. A missing face shows up later,
  // when the measuring calls fail with ERROR_FILE_NOT_FOUND.
  return gdi::internal::InsertAs<HFONT>(std::make_shared<gdi::internal::FontObject>(copy, std::move(face)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCSTR face) {
  // Zeroing the structure also supplies the terminator, since strncpy below writes at most
  // LF_FACESIZE - 1 characters and adds none to a longer name. A null face leaves the name zeroed.
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strike_out);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  if (face != nullptr) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

BOOL GetTextMetricsA(HDC handle, TEXTMETRICA* metrics) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc || metrics == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const gdi::internal::FontObject& font = *dc->font.object;
  // Under a scaling mapping this is a face opened at the device size, so its measurements are in
  // device pixels and are turned back into logical units below. With a viewport twice the window,
  // a height of 28 is reported as 14.
  const std::shared_ptr<const gdi::internal::FontFace> face = dc->TextFace();
  if (!face) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  TEXTMETRICA tm = face->metrics();
  if (dc->mapping.Scales()) {
    const gdi::internal::Mapping& m = dc->mapping;
    for (LONG* height : {&tm.tmHeight, &tm.tmAscent, &tm.tmDescent, &tm.tmInternalLeading, &tm.tmExternalLeading}) {
      *height = m.LogicalHeight(*height);
    }
    tm.tmAveCharWidth = m.LogicalWidth(tm.tmAveCharWidth);
    tm.tmMaxCharWidth = m.LogicalWidth(tm.tmMaxCharWidth);
  }
  // The style fields come from the font as requested, not from the opened face, with the two
  // "don't care" values replaced by concrete ones.
  tm.tmWeight = font.logfont.lfWeight == FW_DONTCARE ? FW_NORMAL : font.logfont.lfWeight;
  tm.tmItalic = font.logfont.lfItalic;
  tm.tmUnderlined = font.logfont.lfUnderline;
  tm.tmStruckOut = font.logfont.lfStrikeOut;
  tm.tmCharSet = font.logfont.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : font.logfont.lfCharSet;
  *metrics = tm;
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC handle, LPCSTR text, int length, SIZE* size) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Null text is accepted with a length of zero. A negative length must be refused here, because
  // the cast to size_t below would make it huge.
  if (size == nullptr || length < 0 || (text == nullptr && length > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::shared_ptr<const gdi::internal::FontFace> face = dc->TextFace();
  if (!face) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // The length alone bounds the text, so it needs no terminator.
  size->cx = face->TextWidth(std::string_view(text == nullptr ? "" : text, static_cast<std::size_t>(length)));
  // The height is that of the font, whatever the characters are, so even an empty string reports a
  // full line.
  size->cy = face->metrics().tmHeight;
  if (dc->mapping.Scales()) {
    size->cx = dc->mapping.LogicalWidth(size->cx);
    size->cy = dc->mapping.LogicalHeight(size->cy);
  }
  return TRUE;
}
