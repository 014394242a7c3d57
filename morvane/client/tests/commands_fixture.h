// The program's application object with its main frame (menu, status bar)
// around a real MDI client, whose Init built the measurement objects on a
// configuration file of the test's own; the settings dialogs, the printout and
// the export progress window come from the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "morvane/client/mdi_client.h"
#include "morvane/config/neighbours.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/remote/remote.h"
#include "morvane/shell/application.h"
#include "morvane/shell/resources.h"
#include "morvane/shell/shell_values.h"
#include "platform/gdi/printer_dc.h"
#include "platform/owl/frame_window.h"
#include "platform/owl/printer.h"
#include "platform/win/message_queue.h"
#include "platform/win/send.h"
#include "platform/win/user_defaults.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/temp_dir.h"

namespace client_test {

// What the printouts were made for: the job's title and whether the page was
// a frame page, with the display's background at that moment.
struct Printed {
  std::string title;
  bool frame_page;
  bool light_background;
};

// A page that prints nothing.
class BlankPrintout : public TPrintout {
 public:
  using TPrintout::TPrintout;
  bool HasPage(int page) override { return page == 1; }
  void PrintPage(int, TRect&, unsigned) override {}
};

// The logging object's export, recorded with the export settings it found.
class RecordingLogging : public morvane::LoggingServices {
 public:
  explicit RecordingLogging(TConfig* config) : config_(config) {}
  int NumberFramesLeft() override { return 0; }
  void Export(TDialog*, bool mode) override {
    modes.push_back(mode);
    seen.push_back(config_->GetExport());
  }
  std::vector<bool> modes;
  std::vector<ExportStruct> seen;

 private:
  TConfig* config_;
};

class ClientTest : public ::testing::Test {
 protected:
  // With `allocations` the frame store gets that many frames (its special
  // frames counted), and no more.
  explicit ClientTest(int allocations = -1)
      : folder_("client"), allocations_(allocations), neighbours_([this](morvane::Neighbours& n) { Install(n); }) {
    std::ofstream(folder_.path() / "zevm2.cfg", std::ios::binary) << "[Misc]\r\nYorl=0\r\n";
    // The PDF printer writes into the test's folder, not the user's documents.
    std::filesystem::create_directories(pdf_folder());
    EXPECT_TRUE(gdi::SetPdfPrinterFolder(pdf_folder()));
    state_.vxd = std::make_unique<testing_kit::FakeVxDCall>();
    morvane::shell::RegisterProgramResources({});
    app_ = std::make_unique<DORUVAro>();
    app_->InitMainWindow();
    EXPECT_TRUE(app_->GetMainWindow()->Create());
    const std::string exe = folder_.path().string() + "/";
    client_->Init(app_->StatusBar, exe.c_str());
    config_ = client_->GetConfig();
    Pump();
  }

  ~ClientTest() override {
    if (config_) config_->SetLoggingObj(nullptr);
    app_.reset();
    MSG left;
    while (PeekMessage(&left, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Dispatches what waits.
  static void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }

  // Takes the waiting messages of this number off the client's queue: their
  // second parameters.
  std::vector<LPARAM> Take(UINT message) const {
    std::vector<LPARAM> values;
    MSG msg;
    while (PeekMessage(&msg, client_->GetHandle(), message, message, PM_REMOVE)) values.push_back(msg.lParam);
    return values;
  }

  // A command as the menu sends it.
  void Command(UINT id) const { SendMessage(client_->GetHandle(), WM_COMMAND, id, 0); }

  HMENU Menu() const { return GetMenu(app_->GetMainWindow()->GetHandle()); }

  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  std::filesystem::path pdf_folder() const { return folder_.path() / "printed"; }

  testing_kit::TempDir folder_;
  testing_kit::ScopedMorvaneState state_;
  // Settings dialogs: the next answers, by resource; each request recorded.
  std::vector<int> dialog_answers_;
  std::vector<morvane::DialogRequest> dialogs_;
  std::vector<Printed> printed_;
  int printouts_left_ = 1000;  // then the maker fails: a print that failed
  std::unique_ptr<DORUVAro> app_;
  ZEVPCMDIClient* client_ = nullptr;
  TConfig* config_ = nullptr;

 private:
  class AnsweredDialog : public morvane::ModalDialogServices {
   public:
    explicit AnsweredDialog(int answer) : answer_(answer) {}
    int Execute() override { return answer_; }

   private:
    int answer_;
  };

  void Install(morvane::Neighbours& n) {
    if (allocations_ >= 0) {
      n.frame_memory.may_allocate = [this] { return allocations_-- > 0; };
    }
    n.make_mdi_client = [this](TModule* module) {
      client_ = new ZEVPCMDIClient(module);
      return client_;
    };
    n.make_dialog = [this](const morvane::DialogRequest& request) {
      dialogs_.push_back(request);
      int answer = IDCANCEL;
      if (!dialog_answers_.empty()) {
        answer = dialog_answers_.front();
        dialog_answers_.erase(dialog_answers_.begin());
      }
      return std::make_unique<AnsweredDialog>(answer);
    };
    n.make_printout = [this](const morvane::PrintoutRequest& request) -> std::unique_ptr<TPrintout> {
      printed_.push_back(Printed{request.title, request.printFrame, config_->GetDisplay().LightBackground});
      if (printouts_left_-- <= 0) return nullptr;
      return std::make_unique<BlankPrintout>(request.title);
    };
  }

  int allocations_;
  testing_kit::ChangedNeighbours neighbours_;
};

}  // namespace client_test
