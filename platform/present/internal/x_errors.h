// X errors on windows that are gone. Another client may destroy one of the
// presenter's X windows (a window manager's kill, `xdotool windowclose`);
// the calls on it that were already under way then fail with BadWindow or
// BadDrawable, and Xlib's default handler would end the whole program. While
// a guard lives, those errors are told on stderr and ignored; any other
// error goes to the handler that was there before.
#pragma once

namespace present::internal {

class XErrorGuard {
 public:
  XErrorGuard();   // installs the handler
  ~XErrorGuard();  // puts the one before back
  XErrorGuard(const XErrorGuard&) = delete;
  XErrorGuard& operator=(const XErrorGuard&) = delete;
};

}  // namespace present::internal
