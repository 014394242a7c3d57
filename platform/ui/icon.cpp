// The standard icons, drawn once with the drawing layer into 32 x 32 pixels.
#include "platform/ui/icon.h"

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/win/kernel/last_error.h"

namespace {

constexpr int kSize = 32;
// Render fills the bitmap with this key before drawing, so a program's drawing that uses exactly
// this colour is transparent there.
constexpr COLORREF kTransparent = RGB(255, 0, 255);  // never a colour of an icon

struct IconPicture {
  std::array<COLORREF, kSize * kSize> pixels;  // kTransparent where nothing is drawn
};

// The standard handles equal these numbers, and PictureOf indexes its table by the distance from
// the first.
constexpr WORD kFirstStandard = 32512;
constexpr WORD kLastStandard = 32516;

// The inner scope ends the selections before the pen and brush are deleted, since GDI does not
// delete an object still selected into a DC. `draw` is a plain function pointer, so the lambdas
// passed here cannot capture.
void WithPenAndBrush(HDC dc, COLORREF pen_colour, int width, COLORREF brush_colour, void (*draw)(HDC)) {
  HPEN pen = CreatePen(PS_SOLID, width, pen_colour);
  HBRUSH brush = CreateSolidBrush(brush_colour);
  {
    ui::internal::Selected p(dc, pen), b(dc, brush);
    draw(dc);
  }
  DeleteObject(pen);
  DeleteObject(brush);
}

void CentredGlyph(HDC dc, const char* glyph, COLORREF colour) {
  // A negative height asks for 24 pixels of character height, not of the whole cell.
  HFONT font = CreateFontA(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Arial");
  {
    ui::internal::Selected selected(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT all{0, 0, kSize, kSize};
    // The length 1 draws just the first character of `glyph`.
    DrawTextA(dc, glyph, 1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  DeleteObject(font);
}

// Coordinates are written for a 32 x 32 surface and do not follow kSize. Later shapes cover
// earlier ones, so the background of each icon comes first.
void DrawStandard(HDC dc, WORD id) {
  switch (id) {
    case 32513:  // stop: a red disc with a white cross
      WithPenAndBrush(dc, RGB(128, 0, 0), 1, RGB(224, 0, 0), [](HDC d) { Ellipse(d, 1, 1, 31, 31); });
      WithPenAndBrush(dc, RGB(255, 255, 255), 3, RGB(255, 255, 255), [](HDC d) {
        MoveToEx(d, 10, 10, nullptr);
        LineTo(d, 22, 22);
        MoveToEx(d, 22, 10, nullptr);
        LineTo(d, 10, 22);
      });
      return;
    case 32514:  // question: a white disc with a blue question mark
      WithPenAndBrush(dc, RGB(0, 0, 128), 1, RGB(255, 255, 255), [](HDC d) { Ellipse(d, 1, 1, 31, 31); });
      CentredGlyph(dc, "?", RGB(0, 0, 160));
      return;
    case 32515:  // warning: a yellow triangle with a black exclamation mark
      WithPenAndBrush(dc, RGB(0, 0, 0), 1, RGB(255, 255, 0), [](HDC d) {
        const POINT corners[3] = {{16, 2}, {30, 28}, {2, 28}};
        Polygon(d, corners, 3);
      });
      WithPenAndBrush(dc, RGB(0, 0, 0), 1, RGB(0, 0, 0), [](HDC d) {
        // Rectangle leaves out its right and bottom edges: the bar covers columns 15 to 17 and
        // rows 10 to 20, the dot below it rows 23 to 25.
        Rectangle(d, 15, 10, 18, 21);
        Rectangle(d, 15, 23, 18, 26);
      });
      return;
    case 32516:  // information: a white disc with a blue "i"
      WithPenAndBrush(dc, RGB(0, 0, 128), 1, RGB(255, 255, 255), [](HDC d) { Ellipse(d, 1, 1, 31, 31); });
      WithPenAndBrush(dc, RGB(0, 0, 192), 1, RGB(0, 0, 192), [](HDC d) {
        Ellipse(d, 14, 5, 19, 10);
        Rectangle(d, 14, 12, 19, 24);
        Rectangle(d, 12, 22, 21, 25);
      });
      return;
    default:  // application: a small window with a blue caption
      WithPenAndBrush(dc, RGB(0, 0, 0), 1, RGB(255, 255, 255), [](HDC d) { Rectangle(d, 2, 4, 30, 28); });
      WithPenAndBrush(dc, RGB(0, 0, 128), 1, RGB(0, 0, 128), [](HDC d) { Rectangle(d, 3, 5, 29, 10); });
      return;
  }
}

// Runs a drawing once on a temporary bitmap and copies the result into a plain array, so that
// later uses of the icon need no GDI object of their own.
IconPicture Render(const std::function<void(HDC)>& draw) {
  IconPicture picture{};
  BITMAPINFO info{};
  // The negative height makes the bitmap's rows run top first; 40 is the size of the header
  // itself.
  info.bmiHeader = BITMAPINFOHEADER{40, kSize, -kSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  {
    ui::internal::Selected selected(dc, bitmap);
    HBRUSH key = CreateSolidBrush(kTransparent);
    const RECT all{0, 0, kSize, kSize};
    // What `draw` leaves untouched still holds the key when the pixels are read back.
    FillRect(dc, &all, key);
    DeleteObject(key);
    draw(dc);
    for (int y = 0; y < kSize; ++y) {
      // Stored row by row: the pixel at x = 5, y = 2 goes to index 69.
      for (int x = 0; x < kSize; ++x) picture.pixels[static_cast<std::size_t>(y * kSize + x)] = GetPixel(dc, x, y);
    }
  }
  DeleteObject(bitmap);
  DeleteDC(dc);
  return picture;
}

// A program's own icons: handles apart from the standard numbers.
constexpr std::uintptr_t kProgramIcon = 0x10000;

// One table for all threads, used under the mutex. The pictures sit behind pointers so that their
// addresses stay the same while the map grows.
struct ProgramIcons {
  std::mutex mutex;
  std::map<WORD, std::unique_ptr<const IconPicture>> pictures;  // kept until exit: handles stay valid
};

ProgramIcons& Program() {
  static auto* icons = new ProgramIcons;  // lives until exit
  return *icons;
}

// A handle is a number, not an address: 0x10001 to 0x1FFFF stand for program icons 1 to 0xFFFF,
// and 32512 to 32516 for the standard ones. Null and other values give nullptr.
const IconPicture* PictureOf(HICON icon) {
  const auto id = reinterpret_cast<std::uintptr_t>(icon);
  if (id > kProgramIcon && id <= kProgramIcon + 0xFFFF) {
    ProgramIcons& program = Program();
    std::lock_guard lock(program.mutex);
    const auto it = program.pictures.find(static_cast<WORD>(id - kProgramIcon));
    // The pointer may be used after the lock is released, because entries are not removed and
    // RegisterIcon does not replace a picture.
    return it == program.pictures.end() ? nullptr : it->second.get();
  }
  if (id < kFirstStandard || id > kLastStandard) return nullptr;
  // The first request for a standard icon draws the whole set; another thread asking meanwhile
  // waits for the static's initialisation.
  static const std::array<IconPicture, kLastStandard - kFirstStandard + 1>* pictures = [] {
    auto* all = new std::array<IconPicture, kLastStandard - kFirstStandard + 1>;  // lives until exit
    for (WORD i = kFirstStandard; i <= kLastStandard; ++i)
      (*all)[i - kFirstStandard] = Render([i](HDC dc) { DrawStandard(dc, i); });
    return all;
  }();
  return &(*pictures)[id - kFirstStandard];
}

}  // namespace

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  const ui::ResourceName which = ui::ResourceName::Of(name);
  // Registered icons are looked up first, so a program's own 32513 wins over the standard one and
  // gets the handle 0x17F01.
  if (which.id != 0) {
    ProgramIcons& program = Program();
    std::lock_guard lock(program.mutex);
    if (program.pictures.count(static_cast<WORD>(which.id)))
      return reinterpret_cast<HICON>(kProgramIcon + static_cast<WORD>(which.id));
  }
  if (instance || which.id < kFirstStandard || which.id > kLastStandard) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // A standard icon's handle is its number.
  return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(which.id));
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT) {
  const IconPicture* picture = PictureOf(icon);
  if (!picture) return FALSE;
  if (width <= 0) width = kSize;
  if (height <= 0) height = kSize;
  for (int row = 0; row < height; ++row) {
    // Integer division picks the source row: at height 16, row 5 reads row 10; at height 64 it
    // reads row 2. As row is below height, the result stays below kSize.
    const int source_y = row * kSize / height;
    for (int column = 0; column < width; ++column) {
      const COLORREF colour = picture->pixels[static_cast<std::size_t>(source_y * kSize + column * kSize / width)];
      if (colour != kTransparent) SetPixel(dc, x + column, y + row, colour);
    }
  }
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

// Frees nothing; the answer just tells whether the handle is known.
BOOL DestroyIcon(HICON icon) { return PictureOf(icon) ? TRUE : FALSE; }

namespace ui {

SIZE IconSize(HICON icon) { return PictureOf(icon) ? SIZE{kSize, kSize} : SIZE{0, 0}; }

void RegisterIcon(WORD id, const std::function<void(HDC)>& draw) {
  // Drawn before the lock is taken, so a drawing that itself loads or registers an icon does not
  // block on the mutex.
  auto picture = std::make_unique<const IconPicture>(Render(draw));
  ProgramIcons& program = Program();
  std::lock_guard lock(program.mutex);
  // A new number gets an empty slot here; for a number already taken, the new picture is dropped
  // on return.
  auto& slot = program.pictures[id];
  if (!slot) slot = std::move(picture);  // handles given out keep their picture
}

// Turns a handle back into the number given to LoadIcon: 0x10005 gives 5, and 32513 gives itself.
int IconResource(HICON icon) {
  const auto id = reinterpret_cast<std::uintptr_t>(icon);
  if (!PictureOf(icon)) return 0;
  return static_cast<int>(id > kProgramIcon ? id - kProgramIcon : id);
}

bool IconPixels(HICON icon, std::vector<std::uint32_t>& pixels, int& size) {
  const IconPicture* picture = PictureOf(icon);
  // The outputs are left as they were when the icon is unknown.
  if (!picture) return false;
  size = kSize;
  pixels.resize(picture->pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const COLORREF c = picture->pixels[i];
    // COLORREF keeps red in the lowest byte, the output in bits 16 to 23, so red and blue trade
    // places: RGB(224, 0, 0), stored as 0x000000E0, becomes 0xFFE00000.
    pixels[i] = c == kTransparent ? 0u
                                  : 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                                        (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
  }
  return true;
}

}  // namespace ui
