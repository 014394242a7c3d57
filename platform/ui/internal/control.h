// What every control class of this layer shares: its state object behind the
// window, its font, telling the parent, and asking the parent for colours.
//
// A control class is a State type derived from ControlBase and the procedure
// ControlProc<State>. The state is made on WM_NCCREATE, kept in a table by
// window (the window's extra bytes stay free for classes that derive from a
// control) and let go after WM_NCDESTROY; it is held while a message is
// handled, so
// a handler whose notification makes the parent destroy the control finishes
// on live memory (it checks IsWindow before it touches the window again).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/controls.h"
#include "platform/win/message.h"
#include "platform/win/cursor.h"
#include "platform/win/window.h"

namespace ui::internal {

class ControlBase {
 public:
  ControlBase(HWND hwnd, const CREATESTRUCT& create);
  virtual ~ControlBase() = default;

  // The class's own handling; std::nullopt sends the message on to
  // DefWindowProc. WM_SETFONT and WM_GETFONT are handled before it is asked;
  // WM_PAINT calls Paint and WM_ERASEBKGND is answered (a control paints its
  // whole client area).
  virtual std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual void Paint(HDC dc) = 0;

  HWND hwnd() const { return hwnd_; }
  DWORD Style() const;
  int Id() const;
  HWND Parent() const;
  // The font given with WM_SETFONT, else the stock DEFAULT_GUI_FONT.
  HFONT Font() const;
  std::string Text() const;

  // WM_COMMAND to the parent with the control's id and `code`.
  void Notify(UINT code);
  // WM_NOTIFY to the parent; fills in the header's window, id and `code`.
  LRESULT NotifyWith(NMHDR& header, UINT code);

  // Sets the DC's default colours for the control kind of `ctlcolor_message`
  // (WM_CTLCOLORSTATIC, ...), asks the parent, and returns the brush to fill
  // with (the parent's, or the kind's default).
  HBRUSH ColoursFor(HDC dc, UINT ctlcolor_message);

 private:
  friend LRESULT HandleControlMessage(ControlBase& state, UINT message, WPARAM wParam, LPARAM lParam);
  const HWND hwnd_;
  HFONT font_ = nullptr;
};

// Handles the messages every control treats alike, then asks the state.
LRESULT HandleControlMessage(ControlBase& state, UINT message, WPARAM wParam, LPARAM lParam);

// The state of a control window of any class of this layer, or null.
std::shared_ptr<ControlBase> ControlState(HWND hwnd);

// The shared part of ControlProc: keeps `make`'s state behind the window.
LRESULT RunControl(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                   std::shared_ptr<ControlBase> (*make)(HWND, const CREATESTRUCT&));

template <class State>
std::shared_ptr<ControlBase> MakeState(HWND hwnd, const CREATESTRUCT& create) {
  return std::make_shared<State>(hwnd, create);
}

template <class State>
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(hwnd, message, wParam, lParam, &MakeState<State>);
}

// The state of `hwnd` when it is a control of class State.
template <class State>
std::shared_ptr<State> StateOf(HWND hwnd) {
  return std::dynamic_pointer_cast<State>(ControlState(hwnd));
}

// Registers a control class with the layer's defaults (double clicks,
// redrawn when sized).
// The class cursor is the arrow, or `cursor` (a standard shape: the edit's I-beam).
void RegisterControlClass(LPCSTR name, WNDPROC procedure, UINT extra_style = 0, LPCSTR cursor = nullptr);

// Runs `paint` with BeginPaint/EndPaint, or with the DC that WM_PAINT's
// wParam brings (a parent painting the control into its own DC).
template <class Paint>
void PaintWith(HWND hwnd, WPARAM wParam, Paint&& paint) {
  if (wParam) {
    paint(reinterpret_cast<HDC>(wParam));
    return;
  }
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  paint(dc);
  EndPaint(hwnd, &ps);
}

}  // namespace ui::internal
