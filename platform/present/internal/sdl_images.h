// The layer's cursors and window icons as SDL shows them.
#pragma once

#include <SDL2/SDL.h>

#include <unordered_map>

#include "platform/win/kernel/windef.h"

namespace present::internal {

// A new SDL cursor for a layer cursor; null when SDL cannot make one.
SDL_Cursor* MakeSdlCursor(HCURSOR cursor);

// The window manager's icon of a window: the layer window's own icon.
void ShowIcon(SDL_Window* window, HICON icon);

// The display's one pointer: shows a layer cursor, each made once (the arrow
// where SDL cannot make it); null hides the pointer. Ended before SDL is.
class DisplayCursor {
 public:
  DisplayCursor() = default;
  ~DisplayCursor();
  DisplayCursor(const DisplayCursor&) = delete;
  DisplayCursor& operator=(const DisplayCursor&) = delete;

  void Show(HCURSOR wanted);
  HCURSOR shown() const { return shown_; }

 private:
  std::unordered_map<HCURSOR, SDL_Cursor*> made_;
  SDL_Cursor* arrow_ = nullptr;
  HCURSOR shown_ = nullptr;
  bool once_ = false;
};

}  // namespace present::internal
