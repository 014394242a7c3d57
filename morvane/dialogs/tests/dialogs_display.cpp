// The logging dialog, photographed.
//
//   dialogs_display --out DIR   writes DIR/logging.png, then DIR/ready
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "morvane/dialogs/logging_dialog.h"
#include "platform/owl/application.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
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
    std::fprintf(stderr, "dialogs_display: %s failed\n", what);
    failed = true;
  }
}

void Settle() { present_test::Settle(presenter->kind() == present::PresenterKind::kSdl); }

void Photograph(TDialog& dialog, const char* name) {
  Check(dialog.Create(), name);
  dialog.ShowWindow(SW_SHOW);
  Settle();
  Check(present::Screenshot(dialog.GetHandle(), out / name), name);
  dialog.Destroy(IDCANCEL);
  present_test::Drain();
}

// A configuration object of the test kit in a folder of its own.
class Bench : public morvane_test::ConfigTest {
 public:
  void TestBody() override {}
  std::unique_ptr<morvane_test::TestConfig> Make() { return MakeConfig(); }
};

}  // namespace

int main(int argc, char** argv) {
  out = present_test::StartPhotographing(argc, argv, "dialogs_display");
  if (out.empty()) return 2;
  presenter = present::StartPresenter(present::KindFromEnvironment());
  winlayer::RegisterStringTable(nullptr, LoggingDialogStrings());
  RegisterLoggingDialog();
  {
    TApplication app("");
    Bench bench;
    auto config = bench.Make();
    LoggingStruct logging = config->GetLogging();
    logging.ResultsLogging = 1;
    std::snprintf(logging.ResultsFileName, sizeof logging.ResultsFileName,
                  "C:\\ZEV\\Measurements\\2026-12-15\\beam results.RLG");
    logging.ResultsFormat = 1;
    config->SetLogging(logging);
    LoggingDialog dialog(nullptr, config.get());
    Photograph(dialog, "logging.png");
  }
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
