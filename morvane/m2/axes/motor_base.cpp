/*
 * Runs the search for an axis's controller and the please-wait dialog shown around long moves.
 * FindController lends its local dialog to OnSearchDevice through search_dialog_, which is set
 * just for the search; StartPleaseWait and ClosePleaseWait bracket the time in which CancelFlag
 * returns a flag.
 */
#include "morvane/m2/axes/motor_base.h"

#include <cstdio>

#include "morvane/m2/motor/controller_choice.h"
#include "morvane/m2/motor/message_dialog.h"
#include "morvane/records/messages.h"

DEFINE_RESPONSE_TABLE1(TMotor, TEventHandler)
EV_MESSAGE(morvane::kMotorSearching, OnSearchDevice), END_RESPONSE_TABLE;

TMotor::~TMotor() {
  ClosePleaseWait();
  if (isInstalled()) MotorController->Close();
}

void TMotor::FindController() {
  // The old controller ends before the search begins, so the two never exist together.
  MotorController.reset();
  TMessageDialog search(nullptr, nullptr, kMessageDialogResource);
  if (search.Create()) search_dialog_ = &search;
  MotorController = morvane::m2::MakeMotorController(Parent);
  search_dialog_ = nullptr;
  search.Destroy();
}

LRESULT TMotor::OnSearchDevice(WPARAM, LPARAM lp) {
  const char* device = reinterpret_cast<const char*>(lp);
  if (search_dialog_ && device) {
    char caption[64];
    std::snprintf(caption, sizeof caption, "Search Step Vorn %s...", device);
    search_dialog_->SetCaption(caption);
  }
  return 0;
}

void TMotor::StartPleaseWait(bool can_cancel, const char* message) {
  ClosePleaseWait();
  // Cleared before the thread starts, or a Cancel from an earlier dialog would end the new wait at
  // once.
  MessageDialogThreadParam.CancelFlag.store(false, std::memory_order_release);
  MessageDialogThreadParam.CanCancel = can_cancel;
  please_wait_ = PleaseWaitThread::Start(MessageDialogThreadParam);
  if (!please_wait_) return;
  please_wait_->CaptureMouse();
  please_wait_->SetMessage(message);
}

void TMotor::SetPleaseWaitCaption(const char* caption) {
  if (please_wait_) please_wait_->SetCaption(caption);
}

void TMotor::ClosePleaseWait() { please_wait_.reset(); }

const std::atomic<bool>* TMotor::CancelFlag() const {
  return please_wait_ ? &MessageDialogThreadParam.CancelFlag : nullptr;
}
