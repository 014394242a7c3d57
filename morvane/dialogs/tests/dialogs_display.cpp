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
#include "testing/morvane/dialog_photographs.h"

int main(int argc, char** argv) {
  morvane_test::DialogPhotographs shots(argc, argv, "dialogs_display");
  if (!shots.Started()) return 2;
  winlayer::RegisterStringTable(nullptr, LoggingDialogStrings());
  RegisterLoggingDialog();
  {
    TApplication app("");
    morvane_test::ConfigBench bench;
    auto config = bench.Make();
    LoggingStruct logging = config->GetLogging();
    logging.ResultsLogging = 1;
    std::snprintf(logging.ResultsFileName, sizeof logging.ResultsFileName,
                  "C:\\ZEV\\Measurements\\2026-12-15\\beam results.RLG");
    logging.ResultsFormat = 1;
    config->SetLogging(logging);
    LoggingDialog dialog(nullptr, config.get());
    shots.Photograph(dialog, "logging.png");
  }
  return shots.Finish();
}
