// The please-wait dialog in a thread of its own (MessageDialogThread), so that
// it stays responsive while the GUI thread is busy with the controller and its
// Cancel button can stop a long initialisation:
//
//   MessageDialogThreadParamStruct param;        // the motor keeps one
//   param.CanCancel = calibrate;
//   auto wait = PleaseWaitThread::Start(param);  // returns once the dialog is up
//   wait->SetMessage("Initializing Translation Table.\n\nPlease Wait.");
//   ... if (param.CancelFlag) stop ...
//   wait->CmOk();                                // or let the object go
//
// The waiting code reaches the dialog only through this object, whose calls
// are requests carried to the dialog's thread by window messages: once the
// dialog has closed (Cancel) they do nothing, so nothing can reach a dialog
// that is gone; closing twice is harmless. The object's end closes the dialog
// and waits for its thread, so none is left behind.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/win/kernel/windef.h"

// Shared by the waiting code and the dialog's thread; kept by the waiting object.
struct MessageDialogThreadParamStruct {
  std::atomic<bool> CancelFlag{false};  // set by Cancel; cleared when the thread starts
  bool CanCancel = false;               // set before the thread starts: offer Cancel
};

class PleaseWaitThread {
 public:
  // Starts the thread and waits until its dialog is up (kStartLimitMs at
  // most); null when no thread or dialog could be had.
  static std::unique_ptr<PleaseWaitThread> Start(MessageDialogThreadParamStruct& param);
  ~PleaseWaitThread();  // CmOk, then waits for the thread
  PleaseWaitThread(const PleaseWaitThread&) = delete;
  PleaseWaitThread& operator=(const PleaseWaitThread&) = delete;

  static constexpr DWORD kStartLimitMs = 10000;

  void SetMessage(const char* text);
  void SetCaption(const char* text);
  // Gives the dialog the mouse capture (taken by its own thread).
  void CaptureMouse();
  // Ends the dialog as its OK does.
  void CmOk();
  // The dialog's window; null once its thread is done with it.
  HWND dialog() const { return dialog_.load(std::memory_order_acquire); }

 private:
  PleaseWaitThread() = default;
  static void MessageDialogThread(MessageDialogThreadParamStruct* param, PleaseWaitThread* self, HANDLE ready);

  std::atomic<HWND> dialog_{nullptr};
  std::atomic<bool> closing_{false};
  std::thread thread_;
};
