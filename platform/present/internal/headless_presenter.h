// The headless back-end: nothing is shown; read-back is the window surface.
#pragma once

#include <memory>

#include "platform/present/presenter.h"

namespace present::internal {

std::unique_ptr<Presenter> MakeHeadlessPresenter();

// The window surface of the top-level window of `hwnd`, frames painted, as a
// copy; null for an unknown window.
std::shared_ptr<gdi::Surface32> CopyOfWindowSurface(HWND hwnd);

}  // namespace present::internal
