// The export writers against real files: the bytes of each text format, the
// bitmap layouts of a beam window and of the M2 plot, a frame without data,
// and a write that fails.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "morvane/m2/plot/plot_window.h"
#include "morvane/output/logging.h"
#include "morvane/frame_files/data_file.h"
#include "morvane/output/tests/file_size_limit.h"
#include "morvane/views/tests/beam_host.h"
#include "platform/ui/message_box.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/windows.h"
#include "testing/file_bytes.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/frame_store_fake.h"
#include "testing/scripted_message_boxes.h"

namespace {

std::string Read(const std::string& path) { return testing_kit::ReadBytes(path); }

// Reads a little-endian 32-bit value, highest byte first: 36 04 00 00 (hex) gives 0x436, which is
// 1078. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the other
// bits.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// A status bar whose cursor the test places.
class CursorStatusBar : public testing_kit::FakeStatusBar {
 public:
  POINT GetCursorXY() override { return cursor; }
  POINT cursor{0, 0};
};

// Runs the export writers on a fake frame store, so a test decides each raw pixel and the cursor
// position, and then compares the bytes of the written files.
class ExportFormatsTest : public morvane_test::ConfigTest {
 protected:
  ExportFormatsTest() {
    config_ = std::make_unique<morvane_test::TestConfig>(&client_, nullptr, &cursor_bar_, exe_path_.c_str(), false);
    config_->SetComputations(&computations_);
    frames_ = std::make_unique<testing_kit::FakeFrameStore>(config_.get());
    config_->SetFrameBuffer(frames_.get());
    logging_ = std::make_unique<TLogging>(config_.get(), frames_.get());
  }

  // Frame `number` of cols x rows raw pixels with `fraction` fraction bits.
  void Frame(int number, int cols, int rows, std::initializer_list<int> raw, int fraction = 0) {
    testing_kit::TestFrame frame(cols, rows, fraction);
    int i = 0;
    // The values come row by row: with two columns, the third value (i = 2) lands in column 0 of
    // row 1.
    for (const int value : raw) {
      frame.SetRaw(i % cols, i / cols, value);
      ++i;
    }
    frames_->Load(number, frame);
  }

  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }

  // The order matters: members are destroyed from the last up, so the logging object goes before
  // the store and config it points to, and the config before the status bar and computations it
  // was given.
  CursorStatusBar cursor_bar_;
  testing_kit::FakeComputations computations_;
  std::unique_ptr<morvane_test::TestConfig> config_;
  std::unique_ptr<testing_kit::FakeFrameStore> frames_;
  std::unique_ptr<TLogging> logging_;
};

// The frame's rows are 1 2 and 3 4. The sums file has the column sums first (1+3 and 2+4), then
// the row sums (1+2 and 3+4). The FROG text is transposed, one frame column per line, and ends its
// lines with CR LF where the other two use a line feed alone.
TEST_F(ExportFormatsTest, TwoByTwoFrameInCommaSumsAndFrogText) {
  Frame(1, 2, 2, {1, 2, 3, 4});
  FROGStruct frog = config_->GetFROG();
  // With this switch off the FROG file starts directly with the data.
  frog.UseHeaderInfo = false;
  config_->SetFROG(frog);
  ASSERT_EQ(logging_->ExportCMA(1, Path("f.cma")), 0);
  ASSERT_EQ(logging_->ExportSUM(1, Path("f.sum")), 0);
  ASSERT_EQ(logging_->ExportFROG(1, Path("f.frg")), 0);
  EXPECT_EQ(Read(Path("f.cma")), "1.,2.,\n3.,4.,\n");
  EXPECT_EQ(Read(Path("f.sum")), "4.,6.,\n3.,7.,\n");
  EXPECT_EQ(Read(Path("f.frg")), "1. 3. \r\n2. 4. \r\n");
}

TEST_F(ExportFormatsTest, NumberTextsInCommaAndSpaceText) {
  // One fraction bit halves the raw values: 25 becomes 12.5 and 200 becomes 100. The comma text
  // drops trailing zeros but keeps the point, while the space text pads each number to 12
  // characters with seven decimals and puts a space behind it.
  Frame(1, 3, 1, {0, 25, 200}, 1);  // 0, 12.5, 100
  ASSERT_EQ(logging_->ExportCMA(1, Path("f.cma")), 0);
  ASSERT_EQ(logging_->ExportSPC(1, Path("f.spc")), 0);
  EXPECT_EQ(Read(Path("f.cma")), "0.,12.5,100.,\n");
  EXPECT_EQ(Read(Path("f.spc")), "   0.0000000   12.5000000  100.0000000 \n");
  // Two fraction bits divide by four, so 10 gives 2.5, and the raw value -1 gives -0.25 with its
  // sign kept.
  Frame(2, 2, 1, {10, -1}, 2);
  ASSERT_EQ(logging_->ExportCMA(2, Path("g.cma")), 0);
  EXPECT_EQ(Read(Path("g.cma")), "2.5,-0.25,\n");
}

// The header line holds the two frame sizes, the delay increment, the wavelength increment and the
// centre wavelength, in that order. The frame is square, so the test does not tell which size
// comes first.
TEST_F(ExportFormatsTest, FrogHeaderLineInEngineeringNotation) {
  Frame(1, 2, 2, {1, 2, 3, 4});
  FROGStruct frog = config_->GetFROG();
  frog.UseHeaderInfo = true;
  frog.DelayIncrement = 1.0;
  frog.WavelengthIncrement = 0.25;
  frog.CenterWavelength = 800.0;
  config_->SetFROG(frog);
  ASSERT_EQ(logging_->ExportFROG(1, Path("f.frg")), 0);
  EXPECT_EQ(Read(Path("f.frg")), "2 2 1.000e+00 2.500e-01 8.000e+02\r\n1. 3. \r\n2. 4. \r\n");
}

TEST_F(ExportFormatsTest, CursorProfilesAlongAndAcrossTheCursor) {
  // Pixel = 10 * row + column.
  Frame(1, 4, 4, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33});
  cursor_bar_.cursor = POINT{2, 0};  // on row 0: no point of the row profile is inside
  ASSERT_EQ(logging_->ExportCUR(1, Path("f.cur")), 0);
  // The row profile is an empty line, yet its line feed is still written, so the column profile
  // through x = 2 stays on the second line.
  EXPECT_EQ(Read(Path("f.cur")), "\n2.,12.,22.,32.,\n");
  cursor_bar_.cursor = POINT{1, 2};
  ASSERT_EQ(logging_->ExportCUR(1, Path("g.cur")), 0);
  // With the cursor at x = 1, y = 2 the first line is row 2 (20 to 23) and the second is column 1
  // (1, 11, 21, 31).
  EXPECT_EQ(Read(Path("g.cur")), "20.,21.,22.,23.,\n1.,11.,21.,31.,\n");
}

TEST_F(ExportFormatsTest, FrameWithoutDataIsReportedAndTouchesNoFile) {
  testing_kit::ScriptedMessageBoxes boxes;
  testing_kit::WriteBytes(Path("old.cma"), "keep");
  // One answer for each of the six exports below; each shows one message box.
  for (int i = 0; i < 6; ++i) boxes.Answer(IDOK);
  EXPECT_EQ(logging_->ExportCMA(7, Path("old.cma")), morvane::kNoFrameData);
  EXPECT_EQ(logging_->ExportSPC(7, Path("new.spc")), morvane::kNoFrameData);
  EXPECT_EQ(logging_->ExportCUR(7, Path("new.cur")), morvane::kNoFrameData);
  EXPECT_EQ(logging_->ExportSUM(7, Path("new.sum")), morvane::kNoFrameData);
  EXPECT_EQ(logging_->ExportFROG(7, Path("new.frg")), morvane::kNoFrameData);
  EXPECT_EQ(logging_->ExportBMP(7, Path("new.bmp")), morvane::kNoFrameData);
  ASSERT_EQ(boxes.shown().size(), 6u);
  EXPECT_EQ(boxes.shown()[0].text, "Frame 7 contains no data.");
  EXPECT_EQ(boxes.shown()[0].caption, Path("old.cma"));
  // The old content survives, so the frame is checked before the file is created or emptied.
  EXPECT_EQ(Read(Path("old.cma")), "keep");
  for (const char* name : {"new.spc", "new.cur", "new.sum", "new.frg", "new.bmp"}) {
    EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
  }
}

TEST_F(ExportFormatsTest, FailedCreateAndWriteAreReported) {
  Frame(1, 2, 2, {1, 2, 3, 4});
  testing_kit::ScriptedMessageBoxes boxes;
  // A single answer is queued, because of the two failed creates only the sums writer shows a box.
  boxes.Answer(IDOK);
  // The sums writer says it could not open the file; a missing folder.
  EXPECT_EQ(logging_->ExportSUM(1, Path("none/f.sum")), static_cast<int>(ERROR_PATH_NOT_FOUND));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Error opening file.");
  // The comma writer says nothing of a failed create.
  EXPECT_EQ(logging_->ExportCMA(1, Path("none/f.cma")), static_cast<int>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(boxes.shown().size(), 1u);
  // A file that may not grow past its first line: the second line's write fails,
  // says why, and what was written stays.
  boxes.Answer(IDOK);
  int error = 0;
  {
    // The first line "4.,6.,\n" is exactly 7 bytes, so it fits and the second does not. The inner
    // block lifts the limit again before the results are checked.
    const testing_kit::FileSizeLimit limit(7);
    error = logging_->ExportSUM(1, Path("f.sum"));
  }
  // The exact code is left open; the box must show the system's text for whatever code was
  // returned.
  EXPECT_GT(error, 0);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].text, morvane::SystemErrorText(static_cast<DWORD>(error)));
  EXPECT_EQ(boxes.shown()[1].caption, Path("f.sum"));
  EXPECT_EQ(boxes.shown()[1].flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  EXPECT_EQ(Read(Path("f.sum")), "4.,6.,\n");
}

// A beam window whose client is 301 pixels wide: its surface rows are 304
// bytes, and the file holds them bottom-up behind the headers and colours.
TEST(ExportBitmapTest, BeamWindowBitmapIsRoundedToFourBytes) {
  beam_test::BeamHost host(64, 48, 12);
  host.FillFromBench(1);
  TBeam2D* view = host.NewView();
  RECT outer{}, inner{};
  GetWindowRect(view->GetHandle(), &outer);
  GetClientRect(view->GetHandle(), &inner);
  // The width that the window's borders add. MoveWindow takes the outer width, so this is added to
  // get a client area of 301 pixels.
  const int extra = (outer.right - outer.left) - (inner.right - inner.left);
  view->MoveWindow(0, 0, 301 + extra, 200, true);
  host.Relay(view);
  GetClientRect(view->GetHandle(), &inner);
  ASSERT_EQ(inner.right - inner.left, 301);
  // The height is taken from the client area as it came out, since only the width is fixed by the
  // test.
  const int rows = inner.bottom - inner.top;

  TLogging logging(&host.Config(), &host.Store());
  testing_kit::TempDir folder("bmp");
  const std::string path = (folder.path() / "beam.bmp").string();
  ASSERT_EQ(logging.ExportBMP(1, path), 0);
  const std::string bytes = Read(path);
  // The 1078 bytes before the pixels are the 14-byte file header, the 40-byte info header and 256
  // colours of 4 bytes each.
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(304 * rows + 1078));
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(U32(bytes, 2), static_cast<std::uint32_t>(304 * rows + 1078));
  EXPECT_EQ(U32(bytes, 10), 1078u);
  EXPECT_EQ(U32(bytes, 14), 40u);
  // The beam bitmap records the padded width of 304 as its image width, unlike the plot bitmap,
  // which records 301.
  EXPECT_EQ(U32(bytes, 18), 304u);
  EXPECT_EQ(U32(bytes, 22), static_cast<std::uint32_t>(rows));
  EXPECT_EQ(U32(bytes, 34), static_cast<std::uint32_t>(304 * rows));
  const WinGInfo& info = view->GetBigInfo();
  // The colour table follows the two headers, at 14 + 40 = 54.
  EXPECT_EQ(std::memcmp(bytes.data() + 54, info.ColorTable, 1024), 0);
  // The file's first row is the surface's last.
  const unsigned char* bits = view->GetSurfaceBits();
  EXPECT_EQ(std::memcmp(bytes.data() + 1078, bits + static_cast<std::size_t>(rows - 1) * 304, 304), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 304, bits, 304), 0);
}

// The plot's header keeps the client width of 301, while each row in the file still takes 304
// bytes, the next multiple of four.
TEST(ExportBitmapTest, PlotBitmapKeepsTheClientWidthAndPaddedRows) {
  beam_test::BeamHost host(64, 48, 12);
  auto* plot = new M2PlotWindow(host.Client(), &host.Config(), &host.Store());
  plot->Attr.X = 0;
  plot->Attr.Y = 0;
  plot->Attr.W = 400;
  plot->Attr.H = 300;
  plot->Create();
  RECT outer{}, inner{};
  GetWindowRect(plot->GetHandle(), &outer);
  GetClientRect(plot->GetHandle(), &inner);
  const int extra = (outer.right - outer.left) - (inner.right - inner.left);
  plot->MoveWindow(0, 0, 301 + extra, 250, true);
  ASSERT_EQ(plot->GetBitmapWidth(), 301);
  // ExportPlot is given only a path, so the plot window is handed over through the config.
  host.Config().SetM2PlotWindow(plot);

  TLogging logging(&host.Config(), &host.Store());
  testing_kit::TempDir folder("plot");
  const std::string path = (folder.path() / "run Plot.bmp").string();
  ASSERT_EQ(logging.ExportPlot(path), 0);
  const std::string bytes = Read(path);
  // The surface's header has a negative height, which marks a top-down bitmap. The file stores the
  // same number of rows as a positive height, bottom row first.
  const auto rows = static_cast<std::uint32_t>(-plot->GetBigInfo().Header.biHeight);
  EXPECT_EQ(U32(bytes, 18), 301u);
  EXPECT_EQ(U32(bytes, 22), rows);
  EXPECT_EQ(U32(bytes, 2), 304 * rows + 1078);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(304 * rows + 1078));
  EXPECT_EQ(std::memcmp(bytes.data() + 1078, plot->GetSurfaceBits() + (rows - 1) * 304, 304), 0);
  // The config lets go of the plot before the host is torn down.
  host.Config().SetM2PlotWindow(nullptr);
}

}  // namespace
