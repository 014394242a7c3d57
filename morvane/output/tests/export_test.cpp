// The frame export on a real frame store, beam window and progress window:
// which frame goes to which file, the order of the formats, the ring's wrap,
// the questions about existing files and the path checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "morvane/controls/dialogs.h"
#include "morvane/m2/plot/plot_window.h"
#include "morvane/output/export_image.h"
#include "morvane/output/logging.h"
#include "morvane/views/tests/beam_host.h"
#include "platform/owl/gauge.h"
#include "platform/ui/message_box.h"
#include "platform/win/windows.h"
#include "testing/file_bytes.h"
#include "testing/morvane/frame_store_fake.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace {

// The answers to the question about an existing file: replace this one, replace this and all later
// ones, or keep this one.
constexpr int kYes = IDOK, kYesToAll = 5, kNo = 7;

// Exports from a ring of 20 frames in which each pixel holds its frame's number, so the first
// value in a text file tells which frame it came from. Existing files are filled with "keep", so
// an untouched one can be told from a replaced one.
class ExportTest : public ::testing::Test {
 protected:
  ExportTest() : host_(4, 2, 12), folder_("export") {
    RegisterFileExistsDialogs();
    Ring(20);
    for (int frame = 1; frame <= 20; ++frame) Fill(frame);
    logging_ = std::make_unique<TLogging>(&host_.Config(), &host_.Store());
    // The progress window needs a client with a real window; without one the maker returns null.
    client_.window = host_.Client().GetHandle();
  }

  // The store follows a new ring size as it does in the program.
  void Ring(int frames) {
    host_.Config().SetMaxNumberFrames(frames);
    MSG msg;
    // No message loop runs here, so the messages waiting for the client window are taken off the
    // queue by hand and passed to the store. The filter leaves messages outside 0x1400 to 0x14FF
    // in the queue.
    while (PeekMessage(&msg, host_.Client().GetHandle(), 0x1400, 0x14FF, PM_REMOVE)) {
      TEventHandler::TEventInfo info(msg.message);
      if (host_.Store().Find(info)) host_.Store().Dispatch(info, msg.wParam, msg.lParam);
    }
  }
  // Every pixel of frame `frame` holds the frame's number.
  void Fill(int frame) {
    host_.Fill(frame, [frame](int, int) { return frame; });
  }

  // Export settings for `base` in the comma format.
  void Settings(const std::string& base, int start, int count, bool bmp = false, bool comma = true, bool space = false,
                bool plot = false) {
    // Starts from zero, so a field not set below stays off. ExportData is on here; a test that
    // wants it off has to change the settings afterwards.
    ExportStruct settings{};
    std::snprintf(settings.ExportFileName, sizeof settings.ExportFileName, "%s", Path(base).c_str());
    settings.ExportData = true;
    settings.StartFrame = start;
    settings.NumberFrames = count;
    settings.BMP = bmp;
    settings.AsciiComma = comma;
    settings.AsciiSpace = space;
    settings.ExportPlot = plot;
    host_.Config().SetExport(settings);
  }

  // The export with its progress window, as the image export command runs it.
  void RunWithProgress(bool replace = false) {
    // The progress window lives until this method returns, so a test that wants to read its
    // controls after the export has to build it itself.
    morvane::ExportProgressMaker maker = morvane::output::TExportImageMaker();
    std::unique_ptr<morvane::ExportProgressServices> progress =
        maker({&client_, morvane::kExportProgressResource, "Export Image Status"});
    ASSERT_NE(progress, nullptr);
    logging_->Export(progress->GetClientDialog(), replace);
  }

  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  std::string Read(const std::string& name) const { return testing_kit::ReadBytes(Path(name)); }
  // The frame a comma text was written from: its first value.
  int FrameIn(const std::string& name) const { return std::atoi(Read(name).c_str()); }
  void Existing(const std::vector<std::string>& names) {
    for (const std::string& name : names) testing_kit::WriteBytes(Path(name), "keep");
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order; sorting lets the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared before the logging object, so it is destroyed after it: the logging object points to
  // the host's config and store.
  beam_test::BeamHost host_;
  testing_kit::TempDir folder_;
  testing_kit::FakeMDIClient client_{nullptr};
  std::unique_ptr<TLogging> logging_;
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

TEST_F(ExportTest, TheWholeRingFromFrame15WrapsToFrame1) {
  // A count of 0 exports the whole ring.
  Settings("ring.cma", 15, 0);
  logging_->Export(nullptr, false);
  ASSERT_EQ(Files().size(), 20u);
  for (int i = 0; i < 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "ring%06d.cma", i);
    // File 0 holds frame 15 and file 5 holds frame 20; for file 6, (14 + 6) % 20 + 1 gives frame
    // 1, and file 19 ends with frame 14.
    EXPECT_EQ(FrameIn(name), (14 + i) % 20 + 1) << name;
  }
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(ExportTest, OneFrameHasNoIndexAndNoDataFlagMeansOnlyThePlot) {
  // A count of 1 leaves the index out of the name, and each format replaces the ".txt" of the base
  // path with its own extension.
  Settings("single.txt", 4, 1, false, true, true);
  logging_->Export(nullptr, false);
  EXPECT_EQ(Files(), (std::vector<std::string>{"single.cma", "single.spc"}));
  EXPECT_EQ(FrameIn("single.cma"), 4);

  // Without the data switch no format counts; the plot goes on its own.
  auto* plot = new M2PlotWindow(host_.Client(), &host_.Config(), &host_.Store());
  plot->Create();
  host_.Config().SetM2PlotWindow(plot);
  Settings("run.bmp", 1, 3, true, true, true, true);
  // Settings has just switched ExportData on, so it is cleared in a second step, with the three
  // formats still selected.
  ExportStruct settings = host_.Config().GetExport();
  settings.ExportData = false;
  host_.Config().SetExport(settings);
  logging_->Export(nullptr, false);
  EXPECT_EQ(Files(), (std::vector<std::string>{"run Plot.bmp", "single.cma", "single.spc"}));
  EXPECT_EQ(Read("run Plot.bmp").substr(0, 2), "BM");
  host_.Config().SetM2PlotWindow(nullptr);
}

TEST_F(ExportTest, EveryBitmapComesFirstThenTheTextFormats) {
  host_.NewView();
  Settings("run.x", 7, 3, true, true, true);
  const std::vector<std::string> order = {"run000000.bmp", "run000001.bmp", "run000002.bmp",
                                          "run000000.cma", "run000001.cma", "run000002.cma",
                                          "run000000.spc", "run000001.spc", "run000002.spc"};
  // Each file exists already, so each write asks first, and the captions of the questions record
  // the order in which the files are written.
  Existing(order);
  for (std::size_t i = 0; i < order.size(); ++i) dialogs_.Answer(kYes);
  RunWithProgress();
  const auto shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(shown[i].caption, Path(order[i]));
    EXPECT_EQ(shown[i].texts_in.at(kNoButton), "No");
  }
  // The index counts from the start frame: index 0 is frame 7 and index 2 is frame 9.
  EXPECT_EQ(FrameIn("run000000.cma"), 7);
  EXPECT_EQ(FrameIn("run000002.spc"), 9);
  EXPECT_EQ(Read("run000001.bmp").substr(0, 2), "BM");
}

TEST_F(ExportTest, NoSkipsTheFileAndItsFrameAndCancelEndsTheExport) {
  Settings("run.cma", 7, 3);
  Existing({"run000000.cma", "run000001.cma", "run000002.cma"});
  dialogs_.Answer(kYes);
  // "No" applies to the second file alone. Frame 8 is then left out rather than moved to the next
  // name, so index 2 still gets frame 9.
  dialogs_.Answer(kNo);
  dialogs_.Answer(kYes);
  RunWithProgress();
  EXPECT_EQ(FrameIn("run000000.cma"), 7);
  EXPECT_EQ(Read("run000001.cma"), "keep");
  EXPECT_EQ(FrameIn("run000002.cma"), 9);

  Settings("run.cma", 1, 3, false, true, true);
  // Cancel at the first question also ends the formats still to come: file 0 keeps frame 7 from
  // the run before instead of getting frame 1, and no space text appears. That makes three
  // questions plus one.
  dialogs_.Cancel();
  RunWithProgress();
  EXPECT_EQ(FrameIn("run000000.cma"), 7);
  EXPECT_FALSE(std::filesystem::exists(Path("run000000.spc")));
  EXPECT_EQ(dialogs_.shown().size(), 4u);
}

TEST_F(ExportTest, YesToAllReplacesEveryLaterFileAndThePlotWithoutAsking) {
  auto* plot = new M2PlotWindow(host_.Client(), &host_.Config(), &host_.Store());
  plot->Create();
  host_.Config().SetM2PlotWindow(plot);
  Settings("run.cma", 2, 2, false, true, true, true);
  Existing({"run000000.cma", "run000001.cma", "run000000.spc", "run000001.spc", "run Plot.bmp"});
  // One answer covers all five existing files, across both text formats and the plot.
  dialogs_.Answer(kYesToAll);
  RunWithProgress();
  EXPECT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(FrameIn("run000001.cma"), 3);
  EXPECT_NE(Read("run000001.spc"), "keep");
  EXPECT_EQ(Read("run Plot.bmp").substr(0, 2), "BM");

  // "No" on the plot keeps it.
  Existing({"run Plot.bmp"});
  // The earlier "yes to all" ended with its export, so this one asks again.
  dialogs_.Answer(kNo);
  Settings("run.cma", 2, 1, false, false, false, true);
  RunWithProgress();
  EXPECT_EQ(dialogs_.shown().size(), 2u);
  EXPECT_EQ(Read("run Plot.bmp"), "keep");
  host_.Config().SetM2PlotWindow(nullptr);
}

TEST_F(ExportTest, ReplaceWritesWithoutAskingAndWithoutADialogAnExistingFileEndsTheExport) {
  Settings("run.cma", 5, 2);
  Existing({"run000000.cma"});
  // With replace set no question is needed, so the export also works without a progress dialog.
  logging_->Export(nullptr, true);
  EXPECT_EQ(FrameIn("run000000.cma"), 5);
  EXPECT_EQ(FrameIn("run000001.cma"), 6);

  Existing({"run000000.cma", "run000001.cma"});
  boxes_.Answer(IDOK);
  // With neither a dialog to ask through nor leave to replace, the first existing file stops the
  // export, and the second is not reached.
  logging_->Export(nullptr, false);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "Export file exists and Replace=false");
  EXPECT_EQ(boxes_.shown()[0].caption, Path("run000000.cma"));
  EXPECT_EQ(boxes_.shown()[0].flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  EXPECT_EQ(Read("run000001.cma"), "keep");
  EXPECT_TRUE(dialogs_.shown().empty());
}

// Each case gives the base path, the message expected and the first file name formed from it,
// which is the caption of the box.
TEST_F(ExportTest, ABadPathEndsTheExportBeforeAnyFileIsWritten) {
  const struct {
    const char* base;
    const char* text;
    const char* first;
  } kCases[] = {
      {"ru*n.cma", "File name contains illegal characters.", "ru*n000000.cma"},
      {"r?n.cma", "File name contains illegal characters.", "r?n000000.cma"},
      {"missing/run.cma", "Directory path does not exist.", "missing/run000000.cma"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.base);
    // A file the pattern would match must not count as existing.
    Existing({"rxn000000.cma"});
    boxes_.Answer(IDOK);
    Settings(c.base, 1, 2);
    logging_->Export(nullptr, false);
    ASSERT_FALSE(boxes_.shown().empty());
    // The boxes add up over the cases, so the last one belongs to this case.
    EXPECT_EQ(boxes_.shown().back().text, c.text);
    EXPECT_EQ(boxes_.shown().back().caption, Path(c.first));
    EXPECT_EQ(Files(), std::vector<std::string>{"rxn000000.cma"});
    EXPECT_EQ(Read("rxn000000.cma"), "keep");
  }
  EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(ExportTest, AFrameWithoutDataStopsAtItsFileAndKeepsTheFilesBefore) {
  // A store whose frame 9 holds nothing.
  testing_kit::FakeFrameStore frames(&host_.Config());
  // Frame 10 does have data. That no file appears for it shows that the export ends at frame 9
  // instead of skipping it.
  for (const int frame : {7, 8, 10}) frames.Load(frame, testing_kit::TestFrame(2, 1, 0));
  // A logging object of its own, since the fixture's one reads the host's full ring.
  TLogging logging(&host_.Config(), &frames);
  Settings("run.cma", 7, 4);
  boxes_.Answer(IDOK);
  logging.Export(nullptr, false);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "Frame 9 contains no data.");
  EXPECT_EQ(Files(), (std::vector<std::string>{"run000000.cma", "run000001.cma"}));
}

TEST_F(ExportTest, TheProgressWindowShowsTheLastFrameAndFileAndItsGaugeLiesOnThePanel) {
  Settings("run.cma", 3, 2);
  // Built here and not through RunWithProgress, because the controls are read after the export and
  // the window must still exist then.
  morvane::ExportProgressMaker maker = morvane::output::TExportImageMaker();
  std::unique_ptr<morvane::ExportProgressServices> progress =
      maker({&client_, morvane::kExportProgressResource, "Export Image Status"});
  ASSERT_NE(progress, nullptr);
  TDialog* dialog = progress->GetClientDialog();
  ASSERT_NE(dialog, nullptr);
  const HWND d = dialog->GetHandle();
  RECT panel, gauge;
  GetWindowRect(GetDlgItem(d, morvane::output::kExportPanel), &panel);
  GetWindowRect(GetDlgItem(d, morvane::output::kExportGauge), &gauge);
  // The gauge must cover the panel exactly, in position and in size.
  EXPECT_EQ(gauge.left, panel.left);
  EXPECT_EQ(gauge.top, panel.top);
  EXPECT_EQ(gauge.right - gauge.left, panel.right - panel.left);
  EXPECT_EQ(gauge.bottom - gauge.top, panel.bottom - panel.top);

  logging_->Export(dialog, false);
  char text[300] = "";
  GetDlgItemText(d, morvane::output::kExportFrameText, text, sizeof text);
  // Two frames from frame 3 end at frame 4, whose file has index 1.
  EXPECT_STREQ(text, "4");
  GetDlgItemText(d, morvane::output::kExportFileText, text, sizeof text);
  EXPECT_EQ(std::string(text), Path("run000001.cma"));
  auto* bar = dynamic_cast<TGauge*>(dialog->ChildWithId(morvane::output::kExportGauge));
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(bar->GetValue(), 0);
  // The export forgets the window's controls when it ends.
  EXPECT_EQ(logging_->ExportPercent, nullptr);
}

TEST(ExportImageTest, WithoutTheClientsWindowThereIsNoProgressWindow) {
  // This client has no window handle, and the maker answers with null instead of a progress
  // window.
  testing_kit::FakeMDIClient nowhere(nullptr);
  morvane::ExportProgressMaker maker = morvane::output::TExportImageMaker();
  EXPECT_EQ(maker({&nowhere, morvane::kExportProgressResource, "Export Image Status"}), nullptr);
}

}  // namespace
