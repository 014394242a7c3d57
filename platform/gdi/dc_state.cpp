// The DC state that primitives read: mix mode, background and text colours,
// and the capabilities of the emulated display.
#include <mutex>

#include "platform/gdi/internal/dc.h"
#include "platform/gdi/internal/printer_job.h"
#include "platform/win/kernel/last_error.h"

namespace {

// Guards screen_settings; the setter and the getter below copy the whole struct while holding it,
// so width, height and palette flag always belong together.
std::mutex screen_mutex;
gdi::ScreenSettings screen_settings;

// Runs `change` on the DC's state and returns what `read` gave before, or
// `failure` for an unknown DC.
template <class T, class Read, class Change>
T Exchange(HDC dc_handle, T failure, Read read, Change change) {
  // The old value is read into a local before `change` runs, so setters return what was there
  // before. The getters below use the same path with a change that does nothing.
  auto dc = gdi::internal::FindDc(dc_handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  T previous = read(*dc);
  change(*dc);
  return previous;
}

}  // namespace

int SetROP2(HDC dc, int mode) {
  // The mode is checked before the DC, so a bad mode returns 0 without touching the last error,
  // whereas an unknown DC sets it.
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return Exchange<int>(
      dc, 0, [](auto& c) { return c.rop2; }, [&](auto& c) { c.rop2 = mode; });
}
int GetROP2(HDC dc) {
  return Exchange<int>(
      dc, 0, [](auto& c) { return c.rop2; }, [](auto&) {});
}

// Any COLORREF is stored as given, with no range check; palette-relative and index forms are kept
// unresolved.
COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return Exchange<COLORREF>(
      dc, CLR_INVALID, [](auto& c) { return c.bk_colour; }, [&](auto& c) { c.bk_colour = colour; });
}
COLORREF GetBkColor(HDC dc) {
  return Exchange<COLORREF>(
      dc, CLR_INVALID, [](auto& c) { return c.bk_colour; }, [](auto&) {});
}

int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange<int>(
      dc, 0, [](auto& c) { return c.bk_mode; }, [&](auto& c) { c.bk_mode = mode; });
}
int GetBkMode(HDC dc) {
  return Exchange<int>(
      dc, 0, [](auto& c) { return c.bk_mode; }, [](auto&) {});
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return Exchange<COLORREF>(
      dc, CLR_INVALID, [](auto& c) { return c.text_colour; }, [&](auto& c) { c.text_colour = colour; });
}
COLORREF GetTextColor(HDC dc) {
  return Exchange<COLORREF>(
      dc, CLR_INVALID, [](auto& c) { return c.text_colour; }, [](auto&) {});
}

UINT SetTextAlign(HDC dc, UINT align) {
  // Failure is GDI_ERROR and not 0, because 0 is itself a valid alignment (left and top). The
  // flags are stored without a check.
  return Exchange<UINT>(
      dc, GDI_ERROR, [](auto& c) { return c.text_align; }, [&](auto& c) { c.text_align = align; });
}
UINT GetTextAlign(HDC dc) {
  return Exchange<UINT>(
      dc, GDI_ERROR, [](auto& c) { return c.text_align; }, [](auto&) {});
}

int SetStretchBltMode(HDC dc, int mode) {
  // The range test relies on the four modes being the consecutive values 1 to 4.
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return Exchange<int>(
      dc, 0, [](auto& c) { return c.stretch_mode; }, [&](auto& c) { c.stretch_mode = mode; });
}
int GetStretchBltMode(HDC dc) {
  return Exchange<int>(
      dc, 0, [](auto& c) { return c.stretch_mode; }, [](auto&) {});
}

int GetDeviceCaps(HDC dc, int index) {
  auto context = gdi::internal::FindDc(dc);
  if (!context) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Printer DCs answer from their own capabilities; every other kind of DC reports the screen
  // settings.
  if (context->dc_kind() == gdi::internal::DcKind::kPrinter) return gdi::internal::PrinterCaps(*context, index);
  // One copy is taken for the whole call, so a concurrent SetScreenSettings cannot mix old and new
  // values in an answer.
  const gdi::ScreenSettings screen = gdi::GetScreenSettings();
  const bool palette = screen.palette_device;
  switch (index) {
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case HORZSIZE:  // millimetres at 96 pixels per inch
      // An inch is 25.4 mm, so the size is width * 25.4 / 96, scaled by ten to stay in integers.
      // Multiplying first keeps the precision: 1024 * 254 / 960 gives 270, and a height of 768
      // gives 203.
      return screen.width * 254 / 960;
    case VERTSIZE:
      return screen.height * 254 / 960;
    case HORZRES:
      return screen.width;
    case VERTRES:
      return screen.height;
    case BITSPIXEL:
      return palette ? 8 : 32;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return palette ? 20 : -1;
    case RASTERCAPS:
      // RC_PALETTE is added only for the palette device; callers test this bit to choose their
      // palette code.
      return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case SIZEPALETTE:
      return palette ? 256 : 0;
    case NUMRESERVED:
      return palette ? 20 : 0;
    case COLORRES:
      return palette ? 18 : 24;
    // An index not listed here gives 0 without setting the last error, so it looks the same as a
    // capability that is absent.
    default:
      return 0;
  }
}

namespace gdi {

void SetScreenSettings(const ScreenSettings& settings) {
  std::lock_guard lock(screen_mutex);
  screen_settings = settings;
}

ScreenSettings GetScreenSettings() {
  std::lock_guard lock(screen_mutex);
  return screen_settings;
}

}  // namespace gdi
