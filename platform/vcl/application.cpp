#include "platform/vcl/application.h"

#include <algorithm>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/synchronize.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/message_queue.h"
#include "platform/win/send.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"
#include "platform/win/activation.h"

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), window_([this](UINT m, WPARAM w, LPARAM l) { return WndProc(m, w, l); }) {
  SetMainThreadID(GetCurrentThreadId());
  internal::SetSyncWakeWindow(window_.Handle());
  Application = this;
}

TApplication::~TApplication() {
  DestroyComponents();  // the forms go while the loop's window still exists
  internal::SetSyncWakeWindow(nullptr);
  if (Application == this) Application = nullptr;
}

LRESULT TApplication::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == internal::kSyncMessage) {
    GuardedCall(this, [] { CheckSynchronize(); });
    return 0;
  }
  return window_.DefaultProc(message, wParam, lParam);
}

namespace {

// The form of the window that has the keyboard focus: its child windows up
// to it (an owned pop-up, such as a message box, is not the form's).
TForm* FormOf(HWND hwnd) {
  for (; hwnd; hwnd = GetParent(hwnd)) {
    if (auto* form = dynamic_cast<TForm*>(TWinControl::FromHandle(hwnd))) return form;
    if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return nullptr;
  }
  return nullptr;
}

// Shown and enabled, and so are its parents up to the form.
bool CanPress(const TControl* control) {
  for (; control; control = control->Parent()) {
    if (!control->Visible() || !control->Enabled()) return false;
    if (dynamic_cast<const TForm*>(control)) return true;
  }
  return false;
}

// The first button among the form's controls (at any depth) that `pick`
// takes and that can be pressed.
TButton* FindButton(const TWinControl& parent, bool (*pick)(const TButton&)) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    if (auto* button = dynamic_cast<TButton*>(control); button && pick(*button) && CanPress(button)) return button;
    if (auto* inner = dynamic_cast<TWinControl*>(control)) {
      if (TButton* found = FindButton(*inner, pick)) return found;
    }
  }
  return nullptr;
}

// The controls of the form that Tab visits, in order: tab stops that can take
// the focus, each parent's children by TabOrder (then as they were made).
void TabStops(const TWinControl& parent, std::vector<TWinControl*>& stops) {
  std::vector<TWinControl*> children;
  for (int i = 0; i < parent.ControlCount(); ++i) {
    if (auto* child = dynamic_cast<TWinControl*>(parent.Controls(i))) children.push_back(child);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->TabOrder < b->TabOrder; });
  for (TWinControl* child : children) {
    if (!child->Visible() || !child->Enabled()) continue;
    if (child->TabStop && child->HandleAllocated()) stops.push_back(child);
    TabStops(*child, stops);
  }
}

// Tab and Shift+Tab move the focus between the form's tab stops, as a
// form's keys do; a control that wants the Tab key keeps it.
bool TabKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  TForm* form = FormOf(msg.hwnd);
  if (!form) return false;
  if (SendMessage(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) &
      (DLGC_WANTTAB | DLGC_WANTALLKEYS)) {
    return false;
  }
  std::vector<TWinControl*> stops;
  TabStops(*form, stops);
  if (stops.empty()) return true;
  const int count = static_cast<int>(stops.size());
  int at = -1;
  for (HWND hwnd = GetFocus(); hwnd && at < 0; hwnd = GetParent(hwnd)) {
    for (int i = 0; i < count; ++i) {
      if (stops[static_cast<std::size_t>(i)]->Handle() == hwnd) at = i;
    }
    if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) break;
  }
  const int step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
  const int next = at < 0 ? (step > 0 ? 0 : count - 1) : ((at + step) % count + count) % count;
  TWinControl* target = stops[static_cast<std::size_t>(next)];
  GuardedCall(target, [target] { target->SetFocus(); });
  return true;
}

// Enter presses the form's Default button and Escape its Cancel button, as
// a dialog's keys do; Enter on a focused button presses that one. A control
// that handles the key itself keeps it: a dropped-down list, a memo's new
// line. False when nothing was pressed.
bool DialogKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)) return false;
  if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  TForm* form = FormOf(msg.hwnd);
  if (!form) return false;
  if (SendMessage(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) & DLGC_WANTALLKEYS) {
    return false;
  }
  TButton* button = nullptr;
  if (msg.wParam == VK_RETURN) {
    const auto style = static_cast<DWORD>(GetWindowLong(msg.hwnd, GWL_STYLE));
    if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) return false;
    button = dynamic_cast<TButton*>(TWinControl::FromHandle(msg.hwnd));
    if (!button) button = FindButton(*form, [](const TButton& b) { return b.Default; });
  } else {
    button = FindButton(*form, [](const TButton& b) { return b.Cancel; });
  }
  if (!button || !CanPress(button)) return false;
  GuardedCall(button, [button] { button->Click(); });
  return true;
}

}  // namespace

bool TApplication::ProcessMessage() {
  MSG msg;
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  if (DialogKey(msg) || TabKey(msg)) return true;
  TranslateMessage(&msg);
  DispatchMessage(&msg);
  return true;
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
  CheckSynchronize();
}

void TApplication::Idle() {
  bool done = true;
  GuardedCall(this, [&] {
    if (OnIdle) OnIdle(this, done);
  });
  if (CheckSynchronize()) done = false;
  if (done) WaitMessage();
}

void TApplication::HandleMessage() {
  if (!ProcessMessage()) Idle();
}

void TApplication::Run() {
  if (main_form_) main_form_->Show();
  while (!terminated_) HandleMessage();
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::HandleException(TObject* Sender) {
  try {
    throw;
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    if (OnException) {
      OnException(Sender, e);
    } else {
      ShowException(e);
    }
  } catch (const std::exception& e) {
    ShowException(Exception(e.what()));
  }
}

void TApplication::ShowException(const Exception& E) {
  std::string text = E.Message;
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  MessageBox(text.c_str(), Title.c_str(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const char* text, const char* caption, unsigned flags) {
  const HWND owner = GetActiveWindow();
  TTaskWindowsDisabled modal;
  return ::MessageBox(owner, text, caption ? caption : Title.c_str(), flags);
}

void GuardedCall(TObject* sender, const std::function<void()>& body) {
  try {
    body();
  } catch (...) {
    if (!Application) throw;
    Application->HandleException(sender);
  }
}

}  // namespace vcl
