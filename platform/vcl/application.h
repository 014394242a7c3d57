// TApplication: the program's message loop, its idle handler and the
// standard exception box. One application object per program, made on the
// GUI thread; `Application` points at it while it lives.
//
//   TApplication app;
//   app.Title = "Table Utility";
//   app.OnIdle = [&](TObject*, bool& Done) { Done = !Poll(); };
//   app.Run();                       // until Terminate or WM_QUIT
//
// HandleMessage takes one message; with none waiting it calls OnIdle
// (Done starts true) and, when Done stayed true, waits for the next message.
// ProcessMessages dispatches everything waiting and returns. Both may be
// called from inside a handler (nested pumping). Every message pumped here
// also runs the calls worker threads hand over (Synchronize).
#pragma once

#include <functional>
#include <string>

#include "platform/vcl/component.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/utility_window.h"

namespace vcl {

class TForm;

using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* AOwner = nullptr);
  ~TApplication() override;

  std::string ClassName() const override { return "TApplication"; }

  std::string Title;
  // The program's help file, for help asked by context.
  std::string HelpFile;
  TIdleEvent OnIdle;
  TExceptionEvent OnException;

  HWND Handle() const { return window_.Handle(); }
  TForm* MainForm() const { return main_form_; }
  void SetMainForm(TForm* form) { main_form_ = form; }

  void ProcessMessages();
  void HandleMessage();
  // Runs HandleMessage until Terminated; shows the main form first.
  void Run();
  // Ends Run: the loop sees WM_QUIT.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // The standard exception box for the exception being handled (call from a
  // catch block): OnException when assigned, else ShowException. EAbort is
  // silent.
  void HandleException(TObject* Sender);
  // "Message." in a box captioned with the title, with the error icon.
  void ShowException(const Exception& E);

  // MessageBox captioned `caption` (the title when null), owned by the active
  // form.
  int MessageBox(const char* text, const char* caption, unsigned flags = 0);

 private:
  bool ProcessMessage();
  void Idle();
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

  TUtilityWindow window_;
  TForm* main_form_ = nullptr;
  bool terminated_ = false;
};

// The application object, or null.
extern TApplication* Application;

// Runs `body` and hands an exception it throws to the application's
// exception box (or rethrows it when there is no application). What a window
// procedure of the library wraps each message in.
void GuardedCall(TObject* sender, const std::function<void()>& body);

}  // namespace vcl
