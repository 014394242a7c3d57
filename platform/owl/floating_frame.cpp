/*
 * Replaces the style, place and size that TFrameWindow's constructor chose, before Create uses
 * them.
 */
#include "platform/owl/floating_frame.h"

#include "platform/win/window_styles.h"

TFloatingFrame::TFloatingFrame(TWindow* parent, const char* title, TWindow* clientWnd, bool shrinkToClient,
                               int captionHeight, bool, TModule* module)
    : TFrameWindow(parent, title, clientWnd, shrinkToClient, module), CaptionHeight(captionHeight) {
  Attr.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_CLIPCHILDREN;
  Attr.ExStyle |= WS_EX_TOOLWINDOW;
  // CW_USEDEFAULT works only for overlapped windows, so this pop-up needs real numbers.
  Attr.X = Attr.Y = 0;
  Attr.W = Attr.H = 0;
}
