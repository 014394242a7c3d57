// An application object with its main frame made (not shown) around a
// client that records what reaches its window, the program's resources
// registered and Morvane's process-wide state put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "morvane/config/neighbours.h"
#include "morvane/shell/application.h"
#include "morvane/shell/main_frame.h"
#include "morvane/shell/resources.h"
#include "morvane/shell/shell_client.h"
#include "morvane/shell/shell_values.h"
#include "platform/ui/ui.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/windows.h"
#include "testing/morvane/morvane_fakes.h"

namespace shell_test {

// The client: records the messages of Morvane's own range (0x1000 up).
class RecordingClient : public TMDIClient, public morvane::ShellClientServices {
 public:
  explicit RecordingClient(TModule* module) : TMDIClient(module) {}
  TMDIClient& ClientWindow() override { return *this; }
  void Init(TBottomStatusBar*, const char*) override { ++inits; }
  TConfig* GetConfig() const override { return nullptr; }
  void BeamNew() override { calls.push_back("BeamNew"); }
  void ResultsNew() override { calls.push_back("ResultsNew"); }
  void TiltRotateNew() override { calls.push_back("TiltRotateNew"); }
  void MakeLUT() override { calls.push_back("MakeLUT"); }
  void LoadFiles(TIBagAsVector<TFileDroplet>& files) override {
    for (unsigned i = 0; i < files.GetItemsInContainer(); ++i) loaded.push_back(files[i]->GetName());
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg >= 0x1000 && msg < 0xC000) received.push_back(MSG{GetHandle(), msg, wParam, lParam, 0, {0, 0}});
    return TMDIClient::WindowProc(msg, wParam, lParam);
  }

  int inits = 0;
  std::vector<std::string> calls;
  std::vector<std::string> loaded;
  std::vector<MSG> received;
};

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : neighbours_(WithClient()) { morvane::shell::RegisterProgramResources({}); }
  ~ShellTest() override {
    for (UINT key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_F1}) winlayer::SetKeyDown(key, false);
    app_.reset();
    // The main window's end posted WM_QUIT; nothing of this test reaches the next.
    MSG left;
    while (PeekMessage(&left, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // The application object with its (hidden) main frame made.
  DORUVAro& MakeApp(int cmdShow = SW_SHOWNORMAL) {
    app_ = std::make_unique<DORUVAro>();
    app_->SetCmdShow(cmdShow);
    app_->InitMainWindow();
    EXPECT_TRUE(app_->GetMainWindow()->Create());
    return *app_;
  }

  // Hands the message to the application object; true when it was consumed.
  bool Offer(UINT message, WPARAM wParam, LPARAM lParam = 0) {
    MSG msg{app_->GetMainWindow()->GetHandle(), message, wParam, lParam, 0, {0, 0}};
    return app_->ProcessAppMsg(msg);
  }

  // Dispatches what waits, through the application object.
  void Pump() { app_->PumpWaitingMessages(); }

  // What reached the client with this number: the second parameters.
  std::vector<LPARAM> Received(UINT message) const {
    std::vector<LPARAM> values;
    for (const MSG& msg : client_->received) {
      if (msg.message == message) values.push_back(msg.lParam);
    }
    return values;
  }

  RecordingClient* client_ = nullptr;
  std::unique_ptr<DORUVAro> app_;

 private:
  morvane::Neighbours WithClient() {
    morvane::Neighbours neighbours = morvane::InstalledNeighbours();
    neighbours.make_mdi_client = [this](TModule* module) {
      client_ = new RecordingClient(module);
      return client_;
    };
    return neighbours;
  }

  testing_kit::ScopedMorvaneState state_;
  morvane::ScopedNeighbours neighbours_;
};

}  // namespace shell_test
