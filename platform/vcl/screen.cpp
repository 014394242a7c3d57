#include "platform/vcl/screen.h"

#include "platform/win/system_info.h"

namespace vcl {

namespace {
TScreen the_screen;
}

TScreen* Screen = &the_screen;

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

}  // namespace vcl
