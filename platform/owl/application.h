// TApplication: the program's module and its message loop.
//
//   class TDemoApp : public TApplication {
//     void InitMainWindow() override { SetMainWindow(new TDecoratedMDIFrame(...)); }
//   };
//   int main() { return TDemoApp().Run(); }
//
// Run calls InitApplication and InitInstance (which calls InitMainWindow,
// then creates and shows the main window), runs MessageLoop until WM_QUIT
// (the main window's WM_DESTROY posts it) and returns TermInstance's answer.
// The loop hands every message to ProcessAppMsg first (accelerators and
// modeless dialogs, through PreProcessMsg of the message's window and its
// parents; an override may consume or rewrite messages), then translates
// and dispatches it. When the queue is empty it calls IdleAction with a
// count that grows with each idle call and starts again at 0 once messages
// came; while IdleAction asks for more it is called again, else the loop
// waits for the next message. BeginModal runs the same loop nested until
// EndModal. What the layer's own loops hand to the program (CallMsgFilter:
// a menu's WM_ENTERIDLE) goes to ProcessAppMsg too, on the thread that made
// the application. The application owns its main window.
#pragma once

#include "platform/owl/event_handler.h"
#include "platform/owl/module.h"
#include "platform/win/message.h"
#include "platform/win/message_filter.h"

class TFrameWindow;
class TWindow;

class TApplication : public TModule, virtual public TEventHandler {
 public:
  explicit TApplication(const char* name = nullptr);
  ~TApplication() override;

  virtual int Run();
  virtual void InitApplication();
  virtual void InitInstance();
  virtual void InitMainWindow();
  virtual int TermInstance(int status);

  TFrameWindow* GetMainWindow() const { return MainWindow; }
  // Takes ownership; returns the previous main window (no longer owned).
  TFrameWindow* SetMainWindow(TFrameWindow* window);
  // Forgets the main window (its object is going away).
  void ClearMainWindow() { MainWindow = nullptr; }

  virtual bool CanClose();
  // True when the message was dealt with and must not be dispatched.
  virtual bool ProcessAppMsg(MSG& msg);
  // True asks to be called again before the loop waits.
  virtual bool IdleAction(long idleCount);
  // Dispatches every message waiting now; true when there were any. A WM_QUIT
  // ends the innermost loop.
  bool PumpWaitingMessages();
  virtual int MessageLoop();

  // Runs `window` (or nothing particular) modally: the main window takes no
  // input until EndModal, which makes BeginModal return `result`.
  int BeginModal(TWindow* window, int flags = 0);
  void EndModal(int result);

  // The show command the main window is shown with (SW_SHOWNORMAL unless
  // changed, as by a start-up that shows the window itself).
  int nCmdShow = 1;
  void SetCmdShow(int cmdShow) { nCmdShow = cmdShow; }
  int GetCmdShow() const { return nCmdShow; }

  // Borland's custom controls: recorded only, this layer's controls look the
  // same either way.
  void EnableBWCC(bool enable = true, unsigned language = 0);
  bool BWCCEnabled() const { return bwcc_; }

  int Status = 0;
  TFrameWindow* MainWindow = nullptr;

 private:
  struct Loop {
    bool done = false;
    int result = 0;
    bool modal = false;  // a WM_QUIT ends it as cancelled and goes on to the loop outside
  };
  int RunLoop(Loop& loop);
  Loop* loop_ = nullptr;                         // the innermost loop running
  winlayer::MessageFilterProc previous_filter_;  // the thread's filter before this application's
  bool bwcc_ = false;
};

// The application object of the process (the last one made), or null.
TApplication* GetApplicationObject();
