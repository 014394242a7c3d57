/*
 * Stores descriptions of pictures by module and name and builds a new DIB section from one at each
 * load. LoadBitmap copies the description out under the mutex, checks it, and reads colours and
 * pixels after the lock is released, straight from the registrant's tables. The module is part of
 * the key just as given, so registering and loading must pass the same value.
 */
#include "platform/ui/bitmap_resource.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/win/kernel/last_error.h"

namespace {

std::mutex mutex;
std::map<std::pair<HINSTANCE, ui::ResourceName>, ui::BitmapTemplate>& Bitmaps() {
  static auto* bitmaps = new std::map<std::pair<HINSTANCE, ui::ResourceName>, ui::BitmapTemplate>;  // until exit
  return *bitmaps;
}

}  // namespace

namespace ui {

void RegisterBitmap(HINSTANCE module, LPCSTR name, const BitmapTemplate& bitmap) {
  std::lock_guard lock(mutex);
  Bitmaps()[{module, ResourceName::Of(name)}] = bitmap;
}

}  // namespace ui

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
  ui::BitmapTemplate found{};
  {
    std::lock_guard lock(mutex);
    const auto at = Bitmaps().find({instance, ui::ResourceName::Of(name)});
    if (at == Bitmaps().end()) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    found = at->second;
  }
  if (found.width <= 0 || found.height <= 0 || (found.bits_per_pixel != 8 && found.bits_per_pixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Room for the header and a full table of 256 colours; it starts zeroed, so indices beyond a
  // shorter table are black.
  std::vector<unsigned char> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = found.width;
  // A negative height makes the section top-down, like the source rows.
  info->bmiHeader.biHeight = -found.height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = static_cast<WORD>(found.bits_per_pixel);
  info->bmiHeader.biCompression = BI_RGB;
  if (found.bits_per_pixel == 8) {
    const std::size_t count = std::min<std::size_t>(found.colours.size(), 256);
    std::memcpy(info->bmiColors, found.colours.data(), count * sizeof(RGBQUAD));
  }
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  const int bytes = found.bits_per_pixel / 8;
  // DIB rows are padded to 4 bytes and source rows are not: at 8 bits a width of 18 gives a stride
  // of 20.
  const int stride = (found.width * bytes + 3) / 4 * 4;
  for (int y = 0; y < found.height; ++y) {
    std::memcpy(static_cast<unsigned char*>(bits) + static_cast<std::size_t>(y) * stride,
                static_cast<const unsigned char*>(found.pixels) + static_cast<std::size_t>(y) * found.width * bytes,
                static_cast<std::size_t>(found.width) * bytes);
  }
  return bitmap;
}
