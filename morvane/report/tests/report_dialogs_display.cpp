// The frame comment dialog, the about box (with Morvane's version resource)
// and the print dialog, photographed.
//
//   report_dialogs_display --out DIR   writes DIR/frame_comment.png, DIR/about.png,
//                                      DIR/print.png, DIR/print_current.png, then DIR/ready
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "morvane/controls/validators.h"
#include "morvane/records/ranges_output.h"
#include "morvane/report/about_dialog.h"
#include "morvane/report/frame_comment.h"
#include "morvane/report/install.h"
#include "morvane/report/print_dialog.h"
#include "platform/owl/application.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/button.h"
#include "platform/ui/ui.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"

namespace {

std::filesystem::path out;
std::unique_ptr<present::Presenter> presenter;
bool failed = false;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "report_dialogs_display: %s failed\n", what);
    failed = true;
  }
}

void Settle() { present_test::Settle(presenter->kind() == present::PresenterKind::kSdl); }

void Shoot(TDialog& dialog, const char* name) {
  Settle();
  Check(present::Screenshot(dialog.GetHandle(), out / name), name);
}

void Open(TDialog& dialog, const char* name) {
  Check(dialog.Create(), name);
  dialog.ShowWindow(SW_SHOW);
  Shoot(dialog, name);
}

class Bench : public morvane_test::ConfigTest {
 public:
  void TestBody() override {}
  std::unique_ptr<morvane_test::TestConfig> Make() { return MakeConfig(); }
};

}  // namespace

int main(int argc, char** argv) {
  out = present_test::StartPhotographing(argc, argv, "report_dialogs_display");
  if (out.empty()) return 2;
  presenter = present::StartPresenter(present::KindFromEnvironment());
  winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings());
  RegisterReportDialogs();
  morvane::report::RegisterMorvaneVersion();
  {
    TApplication app("");
    Bench bench;
    auto config = bench.Make();
    {
      char line[128] = "Beam after the second telescope";
      int sticky = 2;
      TFrameComment ask(nullptr, "Frame Comment", "Comment for frames 1 to 20:", line, sizeof line, &sticky);
      Open(ask, "frame_comment.png");
      ask.Destroy(IDCANCEL);
      present_test::Drain();
    }
    {
      AboutDialog about(nullptr, 1234);
      Open(about, "about.png");
      about.Destroy(IDCANCEL);
      present_test::Drain();
    }
    {
      PrintRange.StartFrame.MAX = 20;
      PrintRange.NumberFrames.MAX = 20;
      PrintDialog dialog(nullptr, nullptr, config.get(), kPrintDialogResourceId);
      Open(dialog, "print.png");
      ::SendMessage(dialog.GetDlgItem(kPrintResults), BM_CLICK, 0, 0);
      ::SendMessage(dialog.GetDlgItem(kPrintBeamImage), BM_CLICK, 0, 0);
      ::SendMessage(dialog.GetDlgItem(kPrintCurrentOnly), BM_CLICK, 0, 0);
      Shoot(dialog, "print_current.png");
      dialog.Destroy(IDCANCEL);
      present_test::Drain();
    }
  }
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
