/*
 * While an XErrorGuard lives, X errors about windows or drawables that are gone are logged and
 * dropped, where Xlib's default handler would end the program.
 */
#include "platform/present/internal/x_errors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace present::internal {
namespace {

using Handler = int (*)(Display*, XErrorEvent*);

std::atomic<Handler> previous{nullptr};

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    std::fprintf(stderr, "presenter: X request %d on window 0x%lx, which is gone (error %d); ignored\n",
                 error->request_code, error->resourceid, error->error_code);
    return 0;
  }
  // Other errors still go to the handler that was in place before the guard.
  if (const Handler before = previous.load()) return before(display, error);
  return 0;
}

}  // namespace

XErrorGuard::XErrorGuard() { previous = XSetErrorHandler(&OnXError); }

XErrorGuard::~XErrorGuard() { XSetErrorHandler(previous.exchange(nullptr)); }

}  // namespace present::internal
