/*
 * Builds the measurement objects on Init, links them through the configuration object and passes
 * posted notifications on to them. The configuration object comes first because the others take it
 * in their constructors; it is also given raw pointers to them, which teardown clears before
 * deleting anything. Until Init has run, the loading and results calls do nothing and messages go
 * straight to the base class.
 */
#include "morvane/shell/program/stand_in_client.h"

#include "morvane/records/messages.h"
#include "platform/owl/application.h"
#include "platform/owl/frame_window.h"
#include "platform/win/window_state.h"

StandInClient::StandInClient(TModule* module) : TMDIClient(module) {}

StandInClient::~StandInClient() {
  if (config_) {
    config_->SetResultsWin(nullptr);
    config_->SetPassFail(nullptr);
    config_->SetComputations(nullptr);
    config_->SetFrameBuffer(nullptr);
  }
  // The rest goes in reverse order of building, so no object outlives one it was constructed with.
  delete results_;
  pass_fail_.reset();
  compute_.reset();
  frames_.reset();
  config_.reset();
}

void StandInClient::Init(TBottomStatusBar* statusBar, const char* exePath) {
  bar_ = statusBar;
  TApplication* app = GetApplicationObject();
  config_ = std::make_unique<TRemote>(this, app ? app->GetMainWindow() : nullptr, statusBar, exePath);
  frames_ = std::make_unique<TFrameBuffer>(config_.get());
  config_->SetFrameBuffer(frames_.get());
  compute_ = std::make_unique<TComputations>(config_.get(), frames_.get());
  config_->SetComputations(compute_.get());
  pass_fail_ = std::make_unique<TPassFail>(config_.get(), frames_.get());
  config_->SetPassFail(pass_fail_.get());
  if (bar_) bar_->SetConfig(config_.get(), frames_.get());
}

void StandInClient::ResultsNew() {
  // A second call leaves the existing window alone.
  if (!config_ || results_) return;
  results_ = new TResults(*this, config_.get(), frames_.get());
  // Create reads the placement from Attr, so it is set first.
  results_->Attr = results_->GetMaxSizeAndPosition();
  results_->Create();
  results_->ShowWindow(SW_SHOWNORMAL);
  config_->SetResultsWin(results_);
}

void StandInClient::MakeLUT() {
  if (frames_) frames_->MakeLUT();
}

void StandInClient::LoadFiles(TIBagAsVector<TFileDroplet>& files) {
  if (frames_) frames_->Load(files);
}

LRESULT StandInClient::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The notifications (N, N, value): offered to each object whose table lists them.
  if (config_ && msg >= morvane::kColorScaleChanged && msg <= 0x14FF && wParam == msg) {
    TApplication* app = GetApplicationObject();
    TEventHandler* main = app ? app->GetMainWindow() : nullptr;
    for (TEventHandler* receiver :
         std::initializer_list<TEventHandler*>{bar_, frames_.get(), main, compute_.get(), config_.get(), results_}) {
      if (!receiver) continue;
      // Find fills in the entry it matched, so each receiver gets a fresh info.
      TEventHandler::TEventInfo info(msg);
      if (receiver->Find(info)) receiver->Dispatch(info, wParam, lParam);
    }
    // The message ends here even when no receiver lists it.
    return 0;
  }
  return TMDIClient::WindowProc(msg, wParam, lParam);
}
