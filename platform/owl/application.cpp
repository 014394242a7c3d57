/*
 * Runs the program's message loops and keeps track of the current application object. Each running
 * loop has a Loop record on the stack of the function that started it, and loop_ points to the
 * innermost one. Handlers, EndModal and WM_QUIT end a loop by setting done in that record, which
 * RunLoop tests between steps. RunLoop restores the outer pointer when it leaves, so loops can
 * nest.
 */
#include "platform/owl/application.h"

#include <utility>

#include "platform/owl/frame_window.h"
#include "platform/owl/window.h"
#include "platform/win/message_filter.h"
#include "platform/win/message_queue.h"
#include "platform/win/post.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace {
TApplication* current_application = nullptr;
}  // namespace

TApplication* GetApplicationObject() { return current_application; }

TApplication::TApplication(const char* name) : TModule(name ? name : "", nullptr) {
  current_application = this;
  // What the layer's own loops offer the program (a menu's idle message)
  // comes to the application's message processing.
  previous_filter_ = winlayer::SetMessageFilter([this](MSG& msg, int) { return ProcessAppMsg(msg); });
}

TApplication::~TApplication() {
  // The installed filter captures this object, so the earlier one goes back before the main window
  // is torn down.
  winlayer::SetMessageFilter(std::move(previous_filter_));
  delete MainWindow;  // clears MainWindow through ClearMainWindow
  MainWindow = nullptr;
  // A later application may have taken the place meanwhile, and its pointer must stay.
  if (current_application == this) current_application = nullptr;
}

TFrameWindow* TApplication::SetMainWindow(TFrameWindow* window) {
  TFrameWindow* previous = MainWindow;
  if (previous) previous->ClearFlag(wfMainWindow);
  MainWindow = window;
  if (window) window->SetFlag(wfMainWindow);
  return previous;
}

int TApplication::Run() {
  // A main window set before Run skips both initialisation steps, including creating and showing
  // it.
  if (!MainWindow) {
    InitApplication();
    InitInstance();
  }
  // A failed InitInstance leaves -1 here, so no loop runs and TermInstance gets the -1.
  if (Status == 0) {
    Status = MessageLoop();
  }
  return TermInstance(Status);
}

void TApplication::InitApplication() {}

void TApplication::InitInstance() {
  InitMainWindow();
  if (!MainWindow) {
    Status = -1;
    return;
  }
  // MainWindow is a public member, so an InitMainWindow override can assign it directly; the flag
  // is then set here.
  MainWindow->SetFlag(wfMainWindow);
  if (!MainWindow->Create()) {
    Status = -1;
    return;
  }
  MainWindow->ShowWindow(nCmdShow);
}

void TApplication::InitMainWindow() { SetMainWindow(new TFrameWindow(nullptr, GetName())); }

int TApplication::TermInstance(int status) { return status; }

bool TApplication::CanClose() { return !MainWindow || MainWindow->CanClose(); }

bool TApplication::ProcessAppMsg(MSG& msg) {
  // The message's window and its parents (and owners) may pre-process it.
  for (HWND hwnd = msg.hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
    if (TWindow* window = TWindow::GetWindowPtr(hwnd); window && window->PreProcessMsg(msg)) return true;
  }
  return false;
}

bool TApplication::IdleAction(long idleCount) { return MainWindow && MainWindow->IdleAction(idleCount); }

bool TApplication::PumpWaitingMessages() {
  bool pumped = false;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    pumped = true;
    if (msg.message == WM_QUIT) {
      if (!loop_) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // for whatever loop runs later
        // Returning at once matters: another peek would fetch the WM_QUIT just posted, over and
        // over.
        return true;
      }
      loop_->done = true;
      // Peeking removed the WM_QUIT, so a modal loop posts it again with the same exit code, and
      // the loop outside ends in its turn.
      if (loop_->modal) {
        loop_->result = 2;  // IDCANCEL
        PostQuitMessage(static_cast<int>(msg.wParam));
      } else {
        loop_->result = static_cast<int>(msg.wParam);
      }
      return true;
    }
    if (!ProcessAppMsg(msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    // A handler may have ended the loop; the messages still waiting are left to the loop outside.
    if (loop_ && loop_->done) break;
  }
  return pumped;
}

int TApplication::RunLoop(Loop& loop) {
  Loop* const outer = loop_;
  loop_ = &loop;
  long idle_count = 0;
  while (!loop.done) {
    // The first idle call gets 0, and the loop blocks only once IdleAction wants no further call.
    if (!IdleAction(idle_count++)) WaitMessage();
    if (loop.done) break;
    if (PumpWaitingMessages()) idle_count = 0;
  }
  loop_ = outer;
  return loop.result;
}

int TApplication::MessageLoop() {
  Loop loop;
  return RunLoop(loop);
}

int TApplication::BeginModal(TWindow* window, int) {
  // The main window is not disabled when it is itself the modal one or has no handle yet.
  HWND main = MainWindow && MainWindow->GetHandle() && MainWindow != window ? MainWindow->GetHandle() : nullptr;
  // In a nested BeginModal the main window is already disabled, so the inner call leaves it so and
  // the outermost one enables it.
  const bool main_was_enabled = main && ::IsWindowEnabled(main);
  if (main) ::EnableWindow(main, FALSE);
  if (window) window->SetFlag(wfModalWindow);
  Loop loop;
  loop.modal = true;
  const int result = RunLoop(loop);
  // The main window may have been destroyed while the loop ran.
  if (main && main_was_enabled && ::IsWindow(main)) ::EnableWindow(main, TRUE);
  return result;
}

void TApplication::EndModal(int result) {
  if (!loop_) return;
  loop_->done = true;
  loop_->result = result;
}

void TApplication::EnableBWCC(bool enable, unsigned) { bwcc_ = enable; }
