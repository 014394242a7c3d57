/*
 * Lays out bars round a frame's client window and shows menu hints in the status bar. Insert and
 * RemoveDecoration change the Decorations list, and LayoutClient walks it in order, cutting a
 * strip off the free area for each visible bar and giving the client what remains. Layout waits
 * until the frame has a window, so bars may be inserted earlier. Menu selections look up the first
 * status bar in the same list.
 */
#include "platform/owl/decorated_frame.h"

#include <algorithm>

#include "platform/owl/status_bar.h"
#include "platform/ui/menu.h"

TDecoratedFrame::TDecoratedFrame(TWindow* parent, const char* title, TWindow* clientWnd, bool trackMenuSelection,
                                 TModule* module) {
  TWindow::Init(parent, title, module);
  TFrameWindow::Init(clientWnd, false);
  Init(trackMenuSelection);
}

void TDecoratedFrame::Init(bool trackMenuSelection) {
  // A second call is ignored, so the first trackMenuSelection given stands.
  if (decorated_initialised_) return;
  decorated_initialised_ = true;
  TrackMenuSelection = trackMenuSelection;
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TDecoratedFrame, TFrameWindow)
  EV_WM_MENUSELECT,
  EV_WM_ENTERIDLE,
END_RESPONSE_TABLE;
// clang-format on

void TDecoratedFrame::Insert(TWindow& decoration, TLocation location) {
  // The parent and the child style must be right before Create makes the window below.
  if (decoration.GetParent() != this) decoration.SetParent(this);
  decoration.Attr.Style |= WS_CHILD | WS_VISIBLE;
  decoration.SetFlag(wfAutoCreate);
  Decorations.push_back(TDecoration{&decoration, location});
  if (GetHandle()) {
    if (!decoration.GetHandle()) decoration.Create();
    LayoutClient();
  }
}

void TDecoratedFrame::RemoveDecoration(TWindow& decoration) {
  // Takes the bar off the list without hiding or destroying its window, which stays with its
  // owner.
  Decorations.erase(std::remove_if(Decorations.begin(), Decorations.end(),
                                   [&](const TDecoration& d) { return d.Window == &decoration; }),
                    Decorations.end());
  if (GetHandle()) LayoutClient();
}

TStatusBar* TDecoratedFrame::GetStatusBar() const {
  for (const TDecoration& d : Decorations) {
    if (auto* status = dynamic_cast<TStatusBar*>(d.Window)) return status;
  }
  return nullptr;
}

void TDecoratedFrame::SetupWindow() {
  TFrameWindow::SetupWindow();
  LayoutClient();
}

void TDecoratedFrame::LayoutClient() {
  if (!GetHandle()) return;
  TRect area = GetClientRect();
  // Bars first, each at its wanted thickness; the client gets the rest.
  for (const TDecoration& d : Decorations) {
    TWindow* bar = d.Window;
    // A hidden bar takes no space, so after showing or hiding one, LayoutClient must run again.
    if (!bar->GetHandle() || !(bar->GetStyle() & WS_VISIBLE)) continue;
    TSize want(bar->Attr.W, bar->Attr.H);
    if (auto* gadgets = dynamic_cast<TGadgetWindow*>(bar)) {
      gadgets->GetDesiredSize(want);
    } else {
      const TRect now = bar->GetWindowRect();
      // A size that was not set in Attr falls back on the window's present one.
      if (want.cy <= 0) want.cy = now.Height();
      if (want.cx <= 0) want.cx = now.Width();
    }
    // List order matters, as earlier bars get the full edge. In a 400 by 300 area, a Top bar of 28
    // and then a Bottom bar of 20 leave y 28 to 280; a Left bar after them is 252 high.
    switch (d.Location) {
      case Top:
        bar->MoveWindow(area.left, area.top, area.Width(), want.cy, true);
        area.top += want.cy;
        break;
      case Bottom:
        bar->MoveWindow(area.left, area.bottom - want.cy, area.Width(), want.cy, true);
        area.bottom -= want.cy;
        break;
      case Left:
        bar->MoveWindow(area.left, area.top, want.cx, area.Height(), true);
        area.left += want.cx;
        break;
      case Right:
        bar->MoveWindow(area.right - want.cx, area.top, want.cx, area.Height(), true);
        area.right -= want.cx;
        break;
    }
  }
  if (ClientWnd && ClientWnd->GetHandle()) {
    // Bars thicker than the frame would turn the area inside out, so it is cut to zero size
    // instead.
    if (area.bottom < area.top) area.bottom = area.top;
    if (area.right < area.left) area.right = area.left;
    ClientWnd->MoveWindow(area, true);
  }
}

void TDecoratedFrame::EvMenuSelect(UINT menuItemId, UINT flags, HMENU menu) {
  TFrameWindow::EvMenuSelect(menuItemId, flags, menu);
  if (!TrackMenuSelection) return;
  TStatusBar* status = GetStatusBar();
  if (!status) return;
  // This pair, MF_MENUCLOSED with no menu, is how Windows reports that the menu has closed.
  if (flags == MF_MENUCLOSED && !menu) {
    status->SetHintText(nullptr);
    return;
  }
  // For a popup the id is a position in the menu, not a command, so no hint can be looked up by
  // it.
  if ((flags & (MF_POPUP | MF_SEPARATOR)) || menuItemId == 0) {
    status->SetHintText(nullptr);
    return;
  }
  char hint[256];
  GetHintText(Module, menuItemId, hint, sizeof hint, htStatus);
  status->SetHintText(hint);
}

void TDecoratedFrame::EvEnterIdle(UINT source, HWND hWndDlg) { TFrameWindow::EvEnterIdle(source, hWndDlg); }

TDecoratedMDIFrame::TDecoratedMDIFrame(const char* title, TResId menuResId, TMDIClient& clientWnd,
                                       bool trackMenuSelection, TModule* module) {
  TWindow::Init(nullptr, title, module);
  // The shared window and frame parts are set up first, then the MDI and decoration parts that
  // build on them.
  TFrameWindow::Init(&clientWnd, false);
  TMDIFrame::Init(menuResId);
  TDecoratedFrame::Init(trackMenuSelection);
}

void TDecoratedMDIFrame::SetupWindow() {
  TMDIFrame::SetupWindow();
  // Runs after the MDI setup so that the client is placed inside the bars once its window exists.
  TDecoratedFrame::LayoutClient();
}

// clang-format off
DEFINE_RESPONSE_TABLE2(TDecoratedMDIFrame, TMDIFrame, TDecoratedFrame)
END_RESPONSE_TABLE;
// clang-format on
