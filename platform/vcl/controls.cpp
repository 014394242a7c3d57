/*
 * Joins controls to windows: makes and destroys them, turns their messages into virtual calls and
 * events, and paints. A message enters at Procedure, which finds the control by its handle, and
 * runs through MainWndProc and Dispatch to DefaultHandler unless something on the way ends it.
 * Graphic children have no window, so their parent hands them mouse messages in their own
 * coordinates and draws them during its Paint. Bounds, text and flags wait in fields until
 * CreateWnd builds a window from them, after the parent's. The handle map is shared by the threads
 * under map_mutex, while creating belongs to one thread.
 */
#include "platform/vcl/controls.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/gdi/wingdi.h"
#include "platform/ui/controls.h"
#include "platform/vcl/application.h"
#include "platform/win/windows.h"

namespace vcl {

namespace {

// Windows of the controls; only their GUI thread touches them, but several
// GUI threads may exist.
std::mutex map_mutex;
std::unordered_map<HWND, TWinControl*>& Windows() {
  static std::unordered_map<HWND, TWinControl*> windows;
  return windows;
}
// The control whose CreateWindowEx call is running on this thread; Procedure uses it for messages
// that come before the handle is in the map.
thread_local TWinControl* creating = nullptr;

void Map(HWND hwnd, TWinControl* control) {
  std::lock_guard lock(map_mutex);
  if (control) {
    Windows()[hwnd] = control;
  } else {
    Windows().erase(hwnd);
  }
}

// For example, Shift held with the left button is 4 + 1 = 5 in keys and becomes ssShift | ssLeft =
// 9. ssAlt is not set here, as mouse messages carry no flag for Alt.
TShiftState ShiftOf(WPARAM keys) {
  TShiftState shift = 0;
  if (keys & MK_SHIFT) shift |= ssShift;
  if (keys & MK_CONTROL) shift |= ssCtrl;
  if (keys & MK_LBUTTON) shift |= ssLeft;
  if (keys & MK_RBUTTON) shift |= ssRight;
  if (keys & MK_MBUTTON) shift |= ssMiddle;
  return shift;
}

}  // namespace

// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

// By now a windowed control is a plain TControl to dynamic_cast, so RemoveControl only unlinks it;
// ~TWinControl has already destroyed the window.
TControl::~TControl() {
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    // While parent_ is still set: the old parent has to repaint the area the control leaves.
    Invalidate();
    parent_->RemoveControl(this);
  }
  parent_ = nullptr;
  if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Invalidate();
  Resize();
}

// Climbs the parents, adding each position: in a control at (10, 20) on a parentless one at (100,
// 200), the point (1, 2) becomes (11, 22), then (111, 222).
TPoint TControl::ClientToScreen(TPoint p) const {
  if (parent_) return parent_->ClientToScreen(Point(p.x + left_, p.y + top_));
  return Point(p.x + left_, p.y + top_);
}

TPoint TControl::ScreenToClient(TPoint p) const {
  const TPoint origin = ClientToScreen(Point(0, 0));
  return Point(p.x - origin.x, p.y - origin.y);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // The whole parent, because Invalidate does nothing for a control that is already marked hidden.
  if (parent_ && parent_->HandleAllocated()) InvalidateRect(parent_->Handle(), nullptr, TRUE);
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Invalidate();
}

void TControl::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::Invalidate() {
  if (!visible_ || !parent_ || !parent_->HandleAllocated()) return;
  const TRect r = BoundsRect();
  InvalidateRect(parent_->Handle(), &r, TRUE);
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

bool TControl::MouseCapture() const {
  if (auto* windowed = dynamic_cast<const TWinControl*>(this)) {
    return windowed->handle_ && GetCapture() == windowed->handle_;
  }
  if (!parent_ || !parent_->HandleAllocated()) return false;
  // A graphic control has no window to capture with: the parent's window holds the system's
  // capture and mouse_control_ says for which child.
  return parent_->mouse_control_ == this && GetCapture() == parent_->handle_;
}

void TControl::SetMouseCapture(bool capture) {
  if (auto* windowed = dynamic_cast<TWinControl*>(this)) {
    if (capture) {
      SetCapture(windowed->Handle());
    } else if (MouseCapture()) {
      ReleaseCapture();
    }
    return;
  }
  if (!parent_) return;
  if (capture) {
    parent_->mouse_control_ = this;
    SetCapture(parent_->Handle());
  } else if (parent_->mouse_control_ == this) {
    parent_->mouse_control_ = nullptr;
    ReleaseCapture();
  }
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  Dispatch(message);
  return message.Result;
}

void TControl::Click() { Fire(OnClick, this); }
void TControl::DblClick() { Fire(OnDblClick, this); }
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Fire(OnMouseDown, this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) { Fire(OnMouseMove, this, Shift, X, Y); }
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Fire(OnMouseUp, this, Button, Shift, X, Y);
}
void TControl::Resize() { Fire(OnResize, this); }

bool TControl::MouseMessage(TMessage& m) {
  // The macros keep the sign: with the mouse captured, a point left of or above the control is
  // negative.
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  const TShiftState shift = ShiftOf(m.WParam);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      MouseDown(mbLeft, shift, x, y);
      return true;
    case WM_RBUTTONDOWN:
      MouseDown(mbRight, shift, x, y);
      return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      DblClick();
      // A double click arrives in place of the second button-down message, so MouseDown is called
      // for it here; a plain left one carries ssLeft | ssDouble = 72.
      MouseDown(m.Msg == WM_LBUTTONDBLCLK ? mbLeft : mbRight, shift | ssDouble, x, y);
      return true;
    case WM_MOUSEMOVE:
      MouseMove(shift, x, y);
      return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      const bool left = m.Msg == WM_LBUTTONUP;
      MouseUp(left ? mbLeft : mbRight, shift, x, y);
      // Standard controls tell their clicks themselves.
      const bool own = dynamic_cast<TGraphicControl*>(this) || dynamic_cast<TCustomControl*>(this);
      if (left && own && x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight()) Click();
      return true;
    }
    default:
      return false;
  }
}

void TControl::Dispatch(TMessage& Message) {
  if (enabled_ && MouseMessage(Message)) {
    // A windowed control goes on to DefaultHandler after its events, since a standard window's own
    // procedure needs the mouse messages to press, select or scroll.
    if (!dynamic_cast<TWinControl*>(this)) return;
  } else if (Message.Msg == CM_TEXTCHANGED) {
    TextChanged();
    return;
  }
  DefaultHandler(Message);
}

// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // The children are only unlinked, so that their destructors do not call RemoveControl on a dead
  // parent. Their windows go with this one's, and Procedure clears their handles on WM_NCDESTROY.
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
  DestroyHandle();
}

TWinControl* TWinControl::FromHandle(HWND hwnd) {
  std::lock_guard lock(map_mutex);
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second;
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  control->parent_ = this;
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
    // Without a window here the child waits: CreateWnd makes the windows of the windowed children
    // at its end.
    if (handle_) {
      if (windowed->handle_) {
        ::SetParent(windowed->handle_, handle_);
      } else {
        windowed->HandleNeeded();
      }
    }
  }
  control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
  if (mouse_control_ == control) mouse_control_ = nullptr;
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) windowed->DestroyHandle();
  control->parent_ = nullptr;
}

void TWinControl::CreateParams(TCreateParams& Params) {
  // An override that makes a top-level window has to drop WS_CHILD, or CreateWnd throws for want
  // of a parent.
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (Visible()) Params.Style |= WS_VISIBLE;
  if (!Enabled()) Params.Style |= WS_DISABLED;
  if (TabStop) Params.Style |= WS_TABSTOP;
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
}

HWND TWinControl::Handle() {
  if (!handle_) CreateWnd();
  return handle_;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  if (Parent()) {
    params.WndParent = Parent()->Handle();
    // Making the parent's window made its children's, this one's too.
    if (handle_) return;
  } else if (params.Style & WS_CHILD) {
    throw EInvalidOperation("Control '" + Name + "' has no parent window");
  }
  own_class_ = params.WinClassName.empty();
  std::string class_name = own_class_ ? ClassName() : params.WinClassName;
  if (own_class_) {
    // Registering a class name a second time fails, so the set remembers the names for the whole
    // process; controls with equal ClassName share one window class.
    static std::mutex mutex;
    static std::set<std::string> registered;
    std::lock_guard lock(mutex);
    if (registered.insert(class_name).second) {
      WNDCLASS window_class{};
      // Without it the window gets no double-click messages.
      window_class.style = CS_DBLCLKS;
      window_class.lpfnWndProc = &Procedure;
      window_class.lpszClassName = class_name.c_str();
      RegisterClass(&window_class);
    }
  }
  // Kept and put back, because a handler running during CreateWindowEx may make another control's
  // window.
  TWinControl* outer = creating;
  creating = this;
  const HWND hwnd = CreateWindowEx(params.ExStyle, class_name.c_str(), text_.c_str(), params.Style, params.X, params.Y,
                                   params.Width, params.Height, params.WndParent, nullptr, nullptr, nullptr);
  creating = outer;
  if (!hwnd) RaiseLastWin32Error();
  handle_ = hwnd;
  Map(hwnd, this);
  if (own_class_) {
    default_proc_ = &DefWindowProc;
  } else {
    // A class made elsewhere keeps its own procedure, reached through DefaultHandler; Procedure is
    // put in front only now, so messages sent during creation do not reach Dispatch.
    default_proc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
  }
  HandleCreated();
  for (TControl* child : std::vector<TControl*>(controls_)) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->HandleNeeded();
  }
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  for (TControl* child : controls_) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->DestroyHandle();
  }
  const HWND hwnd = handle_;
  // Read while the window still lives, since it holds the current text; a later CreateWnd starts
  // from text_.
  text_ = Text();
  // Out of the map before DestroyWindow, so the messages sent during destruction go to the window
  // class's procedure or DefWindowProc and no longer to this control.
  Map(hwnd, nullptr);
  if (default_proc_ && !own_class_) SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(default_proc_));
  handle_ = nullptr;
  DestroyWindow(hwnd);
}

LRESULT TWinControl::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TWinControl* control = FromHandle(hwnd);
  // Messages such as WM_CREATE are sent before CreateWindowEx returns. The first one ties the
  // window to the control being made; once its handle_ is set, no other unknown window is taken
  // for it.
  if (!control && creating && !creating->handle_) {
    control = creating;
    control->handle_ = hwnd;
    control->default_proc_ = &DefWindowProc;
    control->own_class_ = true;
    Map(hwnd, control);
  }
  if (!control) return DefWindowProc(hwnd, message, wParam, lParam);
  TMessage m{message, wParam, lParam, 0};
  control->MainWndProc(m);
  // The window can also go without DestroyHandle, for instance with its parent; WM_NCDESTROY is
  // its last message, and the stale handle must not stay.
  if (message == WM_NCDESTROY && control->handle_ == hwnd) {
    Map(hwnd, nullptr);
    control->handle_ = nullptr;
  }
  return m.Result;
}

void TWinControl::MainWndProc(TMessage& message) {
  try {
    Dispatch(message);
  } catch (...) {
    if (!Application) throw;
    Application->HandleException(this);
  }
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (!handle_) {
    Message.Result = 0;
    return;
  }
  Message.Result = default_proc_ ? CallWindowProc(default_proc_, handle_, Message.Msg, Message.WParam, Message.LParam)
                                 : DefWindowProc(handle_, Message.Msg, Message.WParam, Message.LParam);
}

TControl* TWinControl::ControlAtPos(int x, int y) {
  // Backwards, because PaintControls draws the list forwards and the last one drawn lies on top.
  // Windowed children are passed over, as the system sends them their own mouse messages.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!dynamic_cast<TGraphicControl*>(c) || !c->Visible()) continue;
    if (x >= c->Left() && y >= c->Top() && x < c->Left() + c->Width() && y < c->Top() + c->Height()) return c;
  }
  return nullptr;
}

void TWinControl::Paint(TMessage& message) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(handle_, &ps);
  HBRUSH background = CreateSolidBrush(ColorToRGB(Color));
  RECT client;
  GetClientRect(handle_, &client);
  FillRect(dc, &client, background);
  DeleteObject(background);
  PaintWindow(dc);
  PaintControls(dc);
  EndPaint(handle_, &ps);
  message.Result = 0;
}

void TWinControl::PaintControls(HDC dc) {
  for (TControl* child : std::vector<TControl*>(controls_)) {
    auto* graphic = dynamic_cast<TGraphicControl*>(child);
    if (!graphic || !graphic->Visible() || graphic->Width() <= 0 || graphic->Height() <= 0) continue;
    HRGN clip = CreateRectRgn(graphic->Left(), graphic->Top(), graphic->Left() + graphic->Width(),
                              graphic->Top() + graphic->Height());
    // The clip is in device units, and the origin moves after it: for a child at (30, 40) the clip
    // starts at (30, 40) and its Paint draws from (0, 0). SelectClipRgn takes a copy, so the
    // region can go at once.
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    SetViewportOrgEx(dc, graphic->Left(), graphic->Top(), nullptr);
    graphic->Canvas.SetHandle(dc);
    graphic->Canvas.Font = graphic->Font;
    try {
      graphic->Paint();
    } catch (...) {
      graphic->Canvas.SetHandle(nullptr);
      SetViewportOrgEx(dc, 0, 0, nullptr);
      SelectClipRgn(dc, nullptr);
      throw;
    }
    graphic->Canvas.SetHandle(nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
  }
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      if (own_class_) {
        Paint(Message);
        return;
      }
      break;
    case WM_ERASEBKGND:
      if (own_class_) {
        // Says the background is done, though Paint is what fills it; one fill instead of two
        // avoids flicker.
        Message.Result = 1;
        return;
      }
      break;
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_NOTIFY:
    case WM_DRAWITEM: {
      // For WM_COMMAND and the scroll messages lParam is the child's window, and 0 when a menu or
      // the window's own scroll bar sent it; those fall through to the default.
      HWND from = reinterpret_cast<HWND>(Message.LParam);
      if (Message.Msg == WM_NOTIFY && Message.LParam) from = reinterpret_cast<NMHDR*>(Message.LParam)->hwndFrom;
      if (Message.Msg == WM_DRAWITEM && Message.LParam) {
        from = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam)->hwndItem;
      }
      TWinControl* child = from && from != handle_ ? FromHandle(from) : nullptr;
      if (child) {
        child->Notify(Message);
        return;
      }
      break;
    }
    case WM_SIZE:
    case WM_MOVE: {
      RECT r;
      GetWindowRect(handle_, &r);
      POINT origin{r.left, r.top};
      // Screen to parent coordinates: with the parent's client area at (100, 200), a window at
      // (130, 240) gets Left 30 and Top 40. Without a parent they stay screen coordinates.
      if (Parent() && Parent()->HandleAllocated()) ::ScreenToClient(Parent()->handle_, &origin);
      const bool resized = r.right - r.left != Width() || r.bottom - r.top != Height();
      left_ = origin.x;
      top_ = origin.y;
      width_ = r.right - r.left;
      height_ = r.bottom - r.top;
      if (resized) Resize();
      break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      if (own_class_) {
        TControl* target = mouse_control_;
        const int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
        if (!target) target = ControlAtPos(x, y);
        if (target && target->Enabled()) {
          if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_RBUTTONDOWN) target->SetMouseCapture(true);
          // At x = 20 a captured child at Left 30 gets -10, stored as the WORD 65526 and read back
          // as -10 by GET_X_LPARAM.
          TMessage inner{Message.Msg, Message.WParam,
                         MAKELPARAM(static_cast<WORD>(x - target->Left()), static_cast<WORD>(y - target->Top())), 0};
          // Before Dispatch, so that a Click handler that opens another window does not run with
          // the mouse still captured.
          if (Message.Msg == WM_LBUTTONUP || Message.Msg == WM_RBUTTONUP) target->SetMouseCapture(false);
          target->Dispatch(inner);
          Message.Result = 0;
          return;
        }
      }
      break;
    default:
      break;
  }
  TControl::Dispatch(Message);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  const bool resized = width != Width() || height != Height();
  left_ = left;
  top_ = top;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // The window's WM_SIZE finds the new size already here, so the change is
  // told from here in either case.
  if (handle_) MoveWindow(handle_, left_, top_, width_, height_, TRUE);
  if (resized) Resize();
}

int TWinControl::ClientWidth() const {
  if (handle_) {
    RECT r;
    GetClientRect(handle_, &r);
    return r.right - r.left;
  }
  TCreateParams params;
  const_cast<TWinControl*>(this)->CreateParams(params);
  // Growing an empty rectangle yields the frame alone: with 2 on each side it runs from -2 to 2,
  // so a Width of 100 leaves 96.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, params.Style, FALSE, params.ExStyle);
  return Width() - (frame.right - frame.left);
}

int TWinControl::ClientHeight() const {
  if (handle_) {
    RECT r;
    GetClientRect(handle_, &r);
    return r.bottom - r.top;
  }
  TCreateParams params;
  const_cast<TWinControl*>(this)->CreateParams(params);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, params.Style, FALSE, params.ExStyle);
  return Height() - (frame.bottom - frame.top);
}

void TWinControl::SetVisible(bool visible) {
  if (visible == Visible()) return;
  visible_ = visible;
  // visible_ is set already, so CreateParams gives the new window WS_VISIBLE. Under a parent
  // without a window it waits for the parent's.
  if (!handle_ && visible && (!Parent() || Parent()->HandleAllocated())) CreateWnd();
  if (handle_) ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
}

void TWinControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (handle_) EnableWindow(handle_, enabled ? TRUE : FALSE);
}

std::string TWinControl::Text() const {
  if (!handle_) return text_;
  const int length = GetWindowTextLength(handle_);
  // One more for the terminating null that GetWindowText writes: "abc" takes 4 and is cut back to
  // 3.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int got = GetWindowText(handle_, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

void TWinControl::SetText(const std::string& text) {
  // Compares with the window's text, which the user may have changed since text_ was set.
  if (text == Text()) return;
  text_ = text;
  if (handle_) SetWindowText(handle_, text.c_str());
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TWinControl::Invalidate() {
  if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::SetFocus() { ::SetFocus(Handle()); }

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

// TCustomControl

void TCustomControl::PaintWindow(HDC dc) {
  Canvas.SetHandle(dc);
  Canvas.Font = Font;
  try {
    Paint();
  } catch (...) {
    // The device context ends with the paint, so the canvas lets go of it on a throw as well.
    Canvas.SetHandle(nullptr);
    throw;
  }
  Canvas.SetHandle(nullptr);
}

}  // namespace vcl
