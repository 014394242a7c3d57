/*
 * Turns the layer's cursor and icon handles into SDL ones and puts them on the display. A cursor's
 * own picture is tried first, then the matching standard shape, and DisplayCursor falls back to an
 * arrow when both fail. DisplayCursor keeps each result by handle until it is destroyed, which has
 * to happen while SDL video is still up.
 */
#include "platform/present/internal/sdl_images.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/icon.h"
#include "platform/win/cursor.h"

namespace present::internal {
namespace {

// The display's own shape for a standard cursor; false for another one.
bool SystemCursorOf(int id, SDL_SystemCursor& shape) {
  switch (id) {
    case 32512:  // IDC_ARROW
    case 32516:  // IDC_UPARROW
    case 32651:  // IDC_HELP
      shape = SDL_SYSTEM_CURSOR_ARROW;
      return true;
    case 32513:
      shape = SDL_SYSTEM_CURSOR_IBEAM;
      return true;
    case 32514:
      shape = SDL_SYSTEM_CURSOR_WAIT;
      return true;
    case 32515:
      shape = SDL_SYSTEM_CURSOR_CROSSHAIR;
      return true;
    case 32642:
      shape = SDL_SYSTEM_CURSOR_SIZENWSE;
      return true;
    case 32643:
      shape = SDL_SYSTEM_CURSOR_SIZENESW;
      return true;
    case 32644:
      shape = SDL_SYSTEM_CURSOR_SIZEWE;
      return true;
    case 32645:
      shape = SDL_SYSTEM_CURSOR_SIZENS;
      return true;
    case 32646:
      shape = SDL_SYSTEM_CURSOR_SIZEALL;
      return true;
    case 32648:
      shape = SDL_SYSTEM_CURSOR_NO;
      return true;
    case 32649:
      shape = SDL_SYSTEM_CURSOR_HAND;
      return true;
    case 32650:
      shape = SDL_SYSTEM_CURSOR_WAITARROW;
      return true;
    default:
      return false;
  }
}

}  // namespace

SDL_Cursor* MakeSdlCursor(HCURSOR cursor) {
  SDL_SystemCursor shape{};
  winlayer::CursorPicture picture;
  if (winlayer::CursorPictureOf(cursor, picture)) {
    // Checked before SDL gets the bare pointer, since it cannot know the buffer's length: a 32 by
    // 32 picture needs 1024 pixels. The product is taken in size_t so that large sides do not
    // overflow int.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
      return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), picture.width, picture.height, 32,
                                                              picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    // SDL refuses a hot spot outside the surface, so 40 in a picture 32 wide becomes 31. The size
    // check above keeps the upper bound from falling below 0.
    SDL_Cursor* made = SDL_CreateColorCursor(surface, std::clamp(picture.hot_x, 0, picture.width - 1),
                                             std::clamp(picture.hot_y, 0, picture.height - 1));
    SDL_FreeSurface(surface);  // the cursor holds its own copy
    return made;
  }
  if (SystemCursorOf(winlayer::CursorResource(cursor), shape)) return SDL_CreateSystemCursor(shape);
  return nullptr;
}

void ShowIcon(SDL_Window* window, HICON icon) {
  std::vector<std::uint32_t> pixels;
  int size = 0;
  // On failure the window keeps the icon it had.
  if (!ui::IconPixels(icon, pixels, size)) return;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  // The surface only borrows pixels, so it is freed before the vector goes; SDL keeps its own copy
  // for the window.
  SDL_FreeSurface(surface);
}

DisplayCursor::~DisplayCursor() {
  for (auto& [handle, cursor] : made_) {
    if (cursor) SDL_FreeCursor(cursor);
  }
  if (arrow_) SDL_FreeCursor(arrow_);
}

void DisplayCursor::Show(HCURSOR wanted) {
  // once_ lets the first call through whatever shown_ holds, even for a null cursor.
  if (once_ && wanted == shown_) return;
  once_ = true;
  shown_ = wanted;
  if (!wanted) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  auto [it, fresh] = made_.try_emplace(wanted, nullptr);
  // A null result is kept too, so a handle that failed is not tried again.
  if (fresh) it->second = MakeSdlCursor(wanted);
  if (!it->second) {
    if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    SDL_SetCursor(arrow_);
  } else {
    SDL_SetCursor(it->second);
  }
  // Undoes the hiding done by an earlier null cursor.
  SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace present::internal
