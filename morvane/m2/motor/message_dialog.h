// The please-wait dialog that the motor code shows while it searches for,
// opens and initialises a controller: a small captioned window with a message
// and a Cancel button that sets the waiting code's cancel flag. It is a
// modeless dialog made from template 18000 on the thread that creates it:
// the GUI thread for the short searches and openings, its own thread for the
// long initialisations (please_wait.h).
//
//   TMessageDialog dialog(nullptr, nullptr);     // no Cancel
//   if (dialog.Create()) dialog.SetCaption("Init COM3...");
//   ... work ...
//   dialog.Destroy();
//
// When set up it stands in the middle of the screen with the caption
// "Search..." and the message "Searching USB ports.  \n\nPlease Wait.", its
// Cancel button hidden when no cancel flag was given.
#pragma once

#include <atomic>

#include "platform/owl/event_handler.h"
#include "platform/win/message.h"
#include "platform/win/kernel/windef.h"

class TWindow;

inline constexpr int kMessageDialogResource = 18000;
inline constexpr int kMessageDialogText = 18001;  // the static text

// What another thread may send to the dialog's window, to be done by the
// dialog's own thread: set the message or the caption (lParam: the text),
// take the mouse capture. Sent to a dialog that has gone, they do nothing.
inline constexpr UINT kMessageDialogSetMessage = WM_APP + 0x140;
inline constexpr UINT kMessageDialogSetCaption = WM_APP + 0x141;
inline constexpr UINT kMessageDialogCapture = WM_APP + 0x142;

class TMessageDialog : public TEventHandler {
 public:
  // `cancelFlag`: set to true on Cancel; null offers no Cancel. `parent`
  // (may be null) owns the window.
  TMessageDialog(std::atomic<bool>* cancelFlag, TWindow* parent, int resId = kMessageDialogResource);
  ~TMessageDialog() override;  // Destroy
  TMessageDialog(const TMessageDialog&) = delete;
  TMessageDialog& operator=(const TMessageDialog&) = delete;

  // Makes, sets up and shows the window on the calling thread; false when it
  // cannot be made.
  bool Create();
  // Ends the window (once; later calls do nothing). The calling thread must be its own.
  void Destroy();
  HWND GetHandle() const { return Handle; }

  // Sets the message and paints the dialog at once.
  void SetMessage(const char* text);
  void SetCaption(const char* text);
  // Sets the cancel flag, then closes the dialog as Cancel does.
  void CmCancel();
  // Closes the dialog as OK does.
  void CmOk();

  HWND Message = nullptr;                   // the static text (control 18001)
  std::atomic<bool>* CancelFlag = nullptr;  // the flag Cancel sets, or null

 protected:
  virtual void SetupWindow();

 private:
  static INT_PTR Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  TWindow* parent_;
  int res_id_;
  HWND Handle = nullptr;

  DECLARE_RESPONSE_TABLE(TMessageDialog);
};
