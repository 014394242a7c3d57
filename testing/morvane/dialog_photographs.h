// What the programs that photograph Morvane's dialogs share: the picture
// program's frame (testing/picture_program.h) with the photograph of a
// dialog, and a configuration object of the test kit in a folder of its own.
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

#include <filesystem>

#include "platform/owl/dialog.h"
#include "platform/present/tests/display_program.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"
#include "testing/picture_program.h"

namespace morvane_test {

class DialogPhotographs : public testing_kit::PictureProgram {
 public:
  // Empty of a presenter (and Started() false) without `--out DIR`.
  DialogPhotographs(int argc, char** argv, const char* program) { Begin(argc, argv, program); }

  bool Started() const { return !Out().empty(); }

  // The dialog as it stands, into DIR/`name`.
  void Shoot(TDialog& dialog, const char* name) { Photograph(dialog.GetHandle(), name); }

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
  using PictureProgram::Photograph;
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
