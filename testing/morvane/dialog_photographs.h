// What the programs that photograph Morvane's dialogs share: the presenter
// started on the display, a check that marks the run failed, the photograph
// of a dialog, the end that writes DIR/ready, and a configuration object of
// the test kit in a folder of its own.
//
//   morvane_test::DialogPhotographs shots(argc, argv, "m2_dialogs_display");
//   if (!shots.Started()) return 2;
//   {
//     TApplication app("");
//     morvane_test::ConfigBench bench;
//     auto config = bench.Make();
//     M2Dialog dialog(nullptr, config.get());
//     shots.Photograph(dialog, "m2_setup.png");
//   }
//   return shots.Finish();
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/owl/dialog.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"

namespace morvane_test {

class DialogPhotographs {
 public:
  // Empty of a presenter (and Started() false) without `--out DIR`.
  DialogPhotographs(int argc, char** argv, const char* program)
      : program_(program), out_(present_test::StartPhotographing(argc, argv, program)) {
    if (!out_.empty()) presenter_ = present::StartPresenter(present::KindFromEnvironment());
  }

  bool Started() const { return presenter_ != nullptr; }
  const std::filesystem::path& Out() const { return out_; }

  void Check(bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "%s: %s failed\n", program_, what);
      failed_ = true;
    }
  }

  void Settle() { present_test::Settle(presenter_->kind() == present::PresenterKind::kSdl); }

  // The dialog as it stands, into DIR/`name`.
  void Shoot(TDialog& dialog, const char* name) {
    Settle();
    Check(present::Screenshot(dialog.GetHandle(), out_ / name), name);
  }

  // Created, shown and photographed; left open.
  void Open(TDialog& dialog, const char* name) {
    Check(dialog.Create(), name);
    dialog.ShowWindow(SW_SHOW);
    Shoot(dialog, name);
  }

  // Opened, photographed and closed again.
  void Photograph(TDialog& dialog, const char* name) {
    Open(dialog, name);
    dialog.Destroy(IDCANCEL);
    present_test::Drain();
  }

  // Writes DIR/ready (which presenter showed the pictures) and stops the
  // presenter; the program's exit status.
  int Finish() {
    std::ofstream(out_ / "ready") << (presenter_->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
    presenter_.reset();
    return failed_ ? 1 : 0;
  }

 private:
  const char* program_;
  std::filesystem::path out_;
  std::unique_ptr<present::Presenter> presenter_;
  bool failed_ = false;
};

// A configuration object of the test kit in a folder of its own, made inside
// the program's application object.
class ConfigBench : public ConfigTest {
 public:
  void TestBody() override {}
  std::unique_ptr<TestConfig> Make() { return MakeConfig(); }
  std::filesystem::path Folder() const { return folder_.path(); }
};

}  // namespace morvane_test
