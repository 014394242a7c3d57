// The MDI client until it has its own room: it builds the configuration
// object (which opens the frame grabber of the bench), the frame store, the
// computations and the pass/fail tests, binds the status bar, opens the
// results window, and relays the notifications posted to it to those
// objects and the main frame, each as its response table lists them.
#pragma once

#include <memory>

#include "morvane/compute/compute.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/remote/remote.h"
#include "morvane/results/pass_fail.h"
#include "morvane/results/results_window.h"
#include "morvane/shell/shell_client.h"
#include "morvane/status/status_bar.h"

class StandInClient : public TMDIClient, public morvane::ShellClientServices, public morvane::MDIClientServices {
 public:
  explicit StandInClient(TModule* module);
  ~StandInClient() override;

  TMDIClient& ClientWindow() override { return *this; }
  HWND ClientHandle() const override { return GetHandle(); }
  void Init(TBottomStatusBar* statusBar, const char* exePath) override;
  TConfig* GetConfig() const override { return config_.get(); }
  void BeamNew() override {}
  void ResultsNew() override;
  void TiltRotateNew() override {}
  void MakeLUT() override;
  void LoadFiles(TIBagAsVector<TFileDroplet>& files) override;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  TBottomStatusBar* bar_ = nullptr;
  std::unique_ptr<TRemote> config_;
  std::unique_ptr<TFrameBuffer> frames_;
  std::unique_ptr<TComputations> compute_;
  std::unique_ptr<TPassFail> pass_fail_;
  TResults* results_ = nullptr;  // a child window: deleted first
};
