#include "platform/vcl/application.h"

#include "platform/ui/message_box.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/synchronize.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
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

// Escape in a form presses its visible, enabled Cancel button, as a
// dialog's keys do; false when the form has none.
bool CancelKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
  TForm* form = nullptr;
  for (HWND hwnd = msg.hwnd; hwnd && !form; hwnd = GetParent(hwnd))
    form = dynamic_cast<TForm*>(TWinControl::FromHandle(hwnd));
  if (!form) return false;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    auto* button = dynamic_cast<TButton*>(form->Components(i));
    if (button && button->Cancel && button->Visible() && button->Enabled()) {
      GuardedCall(button, [button] { button->Click(); });
      return true;
    }
  }
  return false;
}

}  // namespace

bool TApplication::ProcessMessage() {
  MSG msg;
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  if (CancelKey(msg)) return true;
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
  return ::MessageBox(GetActiveWindow(), text, caption ? caption : Title.c_str(), flags);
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
