// TMotor: what the table motor (table_motor.h) and the filter-wheel motor
// (wheel_motor.h) share. It finds the axis's motor controller (the serial
// controllers or the Motor1 library, controller_choice.h) under a search
// dialog whose caption follows the library's kMotorSearching messages, owns that
// controller, and keeps the state of the please-wait dialog that the long
// initialisations show (please_wait.h).
//
// The motor owns its controller, and the controller owns its move watcher:
// finding a new controller or ending the motor ends the old controller, whose
// watcher stops and is joined before it goes, so no watcher outlives what it
// asks or posts to.
//
// GUI thread only, but the please-wait dialog's own thread, which shares the
// cancel flag alone.
#pragma once

#include <atomic>
#include <memory>

#include "morvane/m2/motor/motor_controller.h"
#include "morvane/m2/motor/please_wait.h"
#include "platform/owl/event_handler.h"

class TMessageDialog;
class TWindow;

class TMotor : public TEventHandler {
 public:
  explicit TMotor(TWindow* parent) : Parent(parent) {}
  ~TMotor() override;  // closes an installed controller
  TMotor(const TMotor&) = delete;
  TMotor& operator=(const TMotor&) = delete;

  // Forgets the controller and finds one; never leaves the motor without
  // (one that is not installed when none was found).
  virtual void FindController();

  bool isInstalled() const { return MotorController && MotorController->isInstalled(); }
  bool wasPowerOff() const { return MotorController && MotorController->wasPowerOff(); }

  // Message kMotorSearching during the search: `lp` is the device searched, a
  // zero-terminated text; the search dialog's caption shows it.
  LRESULT OnSearchDevice(WPARAM, LPARAM lp);

  std::unique_ptr<TMotorController> MotorController;
  TWindow* Parent;  // the control bar; not owned
  MessageDialogThreadParamStruct MessageDialogThreadParam;

 protected:
  // Starts the please-wait dialog on its thread, offering Cancel when asked,
  // with the mouse captured and `message` shown; the motor goes on without
  // it when it cannot be had.
  void StartPleaseWait(bool can_cancel, const char* message);
  void SetPleaseWaitCaption(const char* caption);
  // Closes it as its OK does and waits for its thread; nothing when none runs.
  void ClosePleaseWait();
  // The cancel flag of a running please-wait dialog; null when none runs.
  const std::atomic<bool>* CancelFlag() const;

 private:
  std::unique_ptr<PleaseWaitThread> please_wait_;
  TMessageDialog* search_dialog_ = nullptr;  // while FindController searches

  DECLARE_RESPONSE_TABLE(TMotor);
};
