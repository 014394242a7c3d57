// The SDL2 back-end (see presenter.h).
#pragma once

#include <memory>

#include "platform/present/presenter.h"

namespace present::internal {

// Null when SDL cannot open a display.
std::unique_ptr<Presenter> MakeSdlPresenter();

}  // namespace present::internal
