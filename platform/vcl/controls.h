// Controls: TControl (bounds, visibility, text, mouse events), TWinControl
// (a window of the layer, its handle a 32-bit value other processes can
// reach, its messages dispatched to the component), TGraphicControl (drawn on
// its parent's window) and TCustomControl (a window that paints itself).
//
// A windowed control makes its window when the handle is first needed (a
// form when shown), and its windowed children with it. Every message of the
// window goes to Dispatch: overrides take what they want and pass the rest to
// the base, which ends in DefaultHandler, the window class's own procedure.
// Notifications a child control sends its parent (WM_COMMAND, scrolling,
// WM_NOTIFY, WM_DRAWITEM) come back to the child as Notify. An exception
// thrown by a handler goes to the application's exception box.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/component.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/screen.h"
#include "platform/win/message.h"

namespace vcl {

class TWinControl;

struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// Messages of the class library's own.
inline constexpr UINT CM_BASE = 0xB000;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  std::string ClassName() const override { return "TControl"; }

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
  // A point of this control's client area in screen coordinates, and back.
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  // Caption and Text are one text.
  virtual std::string Text() const { return text_; }
  virtual void SetText(const std::string& text);
  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& text) { SetText(text); }

  TColor Color = clBtnFace;
  // The mouse cursor over the control (a Screen->Cursors number); crDefault
  // leaves the window class's.
  TCursor Cursor = crDefault;
  TFont Font;
  int HelpContext = 0;
  std::string Hint;

  virtual void Invalidate();
  // Paints what is invalid now.
  virtual void Update();
  void Repaint() {
    Invalidate();
    Update();
  }
  // Mouse capture: the mouse's messages come here until let go.
  bool MouseCapture() const;
  void SetMouseCapture(bool capture);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnResize;

  // The control's messages: mouse, text changes; the rest to DefaultHandler.
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message) { Message.Result = 0; }
  // Sends a message to the control (its window's procedure for a windowed
  // one).
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void Resize();
  // After the text changed (CM_TEXTCHANGED).
  virtual void TextChanged() { Invalidate(); }
  bool MouseMessage(TMessage& Message);

  std::string text_;

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
};

// The parameters a windowed control's window is made with.
struct TCreateParams {
  std::string WinClassName;  // empty: a class of the library's own, named after the control class
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  std::string ClassName() const override { return "TWinControl"; }

  // The window, made when first asked.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded() { Handle(); }
  void DestroyHandle();

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }

  void SetBounds(int left, int top, int width, int height) override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  std::string Text() const override;
  void SetText(const std::string& text) override;
  void Invalidate() override;
  void Update() override;
  void SetFocus();
  bool Focused() const;
  int TabOrder = 0;
  bool TabStop = false;

  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  // The control whose window this is, or null.
  static TWinControl* FromHandle(HWND hwnd);

 protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  // The window exists: set what it holds (ranges, lists, styles).
  virtual void HandleCreated() {}
  // A notification this control sent its parent (WM_COMMAND, WM_HSCROLL,
  // WM_VSCROLL, WM_NOTIFY, WM_DRAWITEM).
  virtual void Notify(TMessage& Message) { Message.Result = 0; }
  // Painting of a window of the library's own class: the background in
  // Color, PaintWindow, then the graphic children.
  virtual void PaintWindow(HDC dc) { (void)dc; }
  void PaintControls(HDC dc);

 private:
  friend class TControl;
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void MainWndProc(TMessage& message);
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  TControl* ControlAtPos(int x, int y);
  void Paint(TMessage& message);
  bool ChooseCursor(const TMessage& message);

  HWND handle_ = nullptr;
  WNDPROC default_proc_ = nullptr;
  bool own_class_ = false;
  std::vector<TControl*> controls_;
  TControl* mouse_control_ = nullptr;  // the graphic child that has the mouse captured
};

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
  std::string ClassName() const override { return "TGraphicControl"; }
  // Valid while the control paints.
  TCanvas Canvas;

 protected:
  friend class TWinControl;
  virtual void Paint() {}
};

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
  std::string ClassName() const override { return "TCustomControl"; }
  // The window's canvas: valid while the control paints.
  TCanvas Canvas;

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;
};

}  // namespace vcl
