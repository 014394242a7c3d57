// The File menu's dialogs and the export progress window, photographed.
//
//   dialogs_display --out DIR   writes DIR/logging.png, export.png, frog.png,
//                               load.png, save.png, export_progress.png, then DIR/ready
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "morvane/dialogs/export_dialog.h"
#include "morvane/dialogs/frog_dialog.h"
#include "morvane/dialogs/load_save_dialog.h"
#include "morvane/dialogs/logging_dialog.h"
#include "morvane/output/export_image.h"
#include "platform/owl/application.h"
#include "platform/owl/dialog.h"
#include "platform/owl/gauge.h"
#include "platform/owl/mdi_client.h"
#include "platform/owl/mdi_frame.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "testing/morvane/dialog_photographs.h"
#include "testing/morvane/frame_store_fake.h"
#include "testing/morvane/morvane_fakes.h"

// Each dialog reads its settings from the config, so they are stored there before the dialog is
// built. Each dialog also has a block of its own and is destroyed before the next settings go in.
// The exit code is 2 when the photographs cannot start, otherwise whatever Finish returns.
int main(int argc, char** argv) {
  morvane_test::DialogPhotographs shots(argc, argv, "dialogs_display");
  if (!shots.Started()) return 2;
  // The strings and the dialog templates are registered before the first dialog is constructed.
  winlayer::RegisterStringTable(nullptr, LoggingDialogStrings());
  RegisterLoggingDialog();
  RegisterExportDialog();
  RegisterFROGDialog();
  RegisterLoadSaveDialogs();
  {
    // The application, the bench and the config live in this inner block, so they are gone before
    // Finish gives the exit code.
    TApplication app("");
    morvane_test::ConfigBench bench;
    auto config = bench.Make();
    // The struct is a copy: edits to it reach the dialog only through SetLogging. The export, FROG
    // and load/save settings below follow the same pattern.
    LoggingStruct logging = config->GetLogging();
    logging.ResultsLogging = 1;
    std::snprintf(logging.ResultsFileName, sizeof logging.ResultsFileName,
                  "C:\\ZEV\\Measurements\\2026-12-15\\beam results.RLG");
    logging.ResultsFormat = 1;
    config->SetLogging(logging);
    {
      LoggingDialog dialog(nullptr, config.get());
      shots.Photograph(dialog, "logging.png");
    }

    // The limit of 20 frames is set first, so the 5 frames asked for below fit within it.
    config->SetMaxNumberFrames(20);
    ExportStruct settings = config->GetExport();
    std::snprintf(settings.ExportFileName, sizeof settings.ExportFileName, "%s",
                  (bench.Folder() / "beam run.bmp").c_str());
    settings.ExportData = true;
    settings.ExportPlot = true;
    settings.NumberFrames = 5;
    settings.BMP = true;
    settings.AsciiComma = true;
    config->SetExport(settings);
    {
      ExportDialog dialog(nullptr, config.get());
      shots.Photograph(dialog, "export.png");
    }

    testing_kit::FakeFrameStore frames(config.get());
    config->SetFrameBuffer(&frames);
    // The FROG dialog shows the size of the current frame, so a 640 by 480 frame has to be loaded
    // under that number before the dialog opens.
    frames.Load(config->GetCurrentFrame(), testing_kit::TestFrame(640, 480, 0));
    FROGStruct frog = config->GetFROG();
    std::snprintf(frog.FROGFileName, sizeof frog.FROGFileName, "%s", (bench.Folder() / "pulse.frg").c_str());
    frog.UseHeaderInfo = true;
    frog.DelayIncrement = 2.5;
    frog.WavelengthIncrement = 0.2;
    frog.CenterWavelength = 800.0;
    config->SetFROG(frog);
    {
      FROGDialog dialog(nullptr, config.get());
      shots.Photograph(dialog, "frog.png");
    }

    // One stored name serves both templates: the load and the save dialog below open on the same
    // settings.
    LoadSaveStruct files = config->GetLoadSave();
    std::snprintf(files.FileName, sizeof files.FileName, "%s", (bench.Folder() / "beam frames.BP7").c_str());
    config->SetLoadSave(files);
    {
      LoadSaveDialog dialog(nullptr, config.get(), kLoadResource);
      shots.Photograph(dialog, "load.png");
    }
    {
      LoadSaveDialog dialog(nullptr, config.get(), kSaveResource);
      shots.Photograph(dialog, "save.png");
    }
    // The config holds only a raw pointer to the frame store, which is a local destroyed before
    // the config. Clearing it here keeps the config from being left with a pointer to a dead
    // object.
    config->SetFrameBuffer(nullptr);

    // The progress window halfway through a frame.
    auto* client = new TMDIClient;
    auto* frame = new TMDIFrame("Morvane - zevm2.cfg", TResId(), *client);
    frame->Attr.X = 0;
    frame->Attr.Y = 0;
    frame->Attr.W = 800;
    frame->Attr.H = 500;
    app.SetMainWindow(frame);
    frame->Create();
    frame->ShowWindow(SW_SHOW);
    // The hub is built on the client's window handle, so the frame is created first.
    testing_kit::FakeMDIClient hub(client->GetHandle());
    {
      morvane::ExportProgressMaker maker = morvane::output::TExportImageMaker();
      std::unique_ptr<morvane::ExportProgressServices> progress =
          maker({&hub, morvane::kExportProgressResource, "Export Image Status"});
      shots.Check(progress != nullptr, "the progress window");
      // A maker that gives null is recorded by the check above, and the steps that need the window
      // are skipped.
      if (progress) {
        TDialog* dialog = progress->GetClientDialog();
        ::SetDlgItemText(dialog->GetHandle(), morvane::output::kExportFrameText, "17");
        ::SetDlgItemText(dialog->GetHandle(), morvane::output::kExportFileText,
                         (bench.Folder() / "beam run000002.cma").c_str());
        // A child that is absent or is not a TGauge gives null, and the value is then not set.
        if (auto* gauge = dynamic_cast<TGauge*>(dialog->ChildWithId(morvane::output::kExportGauge)))
          gauge->SetValue(60);
        // The progress object is held through its services interface, so a cast across to TWindow
        // is needed to reach the window handle.
        auto* window = dynamic_cast<TWindow*>(progress.get());
        // Waiting messages are handled before the picture, so that the new texts and the gauge
        // value can be painted.
        app.PumpWaitingMessages();
        shots.Settle();
        // With a null window the && stops before Screenshot, and the check fails under the
        // picture's name.
        shots.Check(window && present::Screenshot(window->GetHandle(), shots.Out() / "export_progress.png"),
                    "export_progress.png");
      }
    }
    // The block above has already destroyed the progress window and its maker, so the frame goes
    // after the window it hosted.
    frame->Destroy();
    present_test::Drain();
  }
  return shots.Finish();
}
