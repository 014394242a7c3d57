// Saving the store as a type-14 file and loading files of the family back:
// sizes, counts, the bar, the methods' frame-count rules, size refusals and
// what a failed save leaves.
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "components/capture/component/capture.h"
#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/frame_files/frame_data_file.h"
#include "components/display/results/results.h"
#include "components/display/surface/surface.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/application.h"
#include "components/capture/load_status/load_status.h"
#include "platform/ui/progress_bar.h"
#include "testing/message_recorder.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace {

namespace cap = components::capture;
using components::display::TResults;
using components::display::TVCLFrame;

// The component with a results component behind its surface, recording the
// bar of its progress window.
class LoadingCapture : public cap::TCapture {
 public:
  using TCapture::TCapture;
  // The loads ask here for the results component. Answering with a member lets them run with no
  // surface assigned.
  components::display::TResults* SurfaceResults() override { return &results; }
  TResults results{nullptr};
};

class FrameData : public ::testing::Test {
 protected:
  // A store of 100 x 80 frames. CaptureSize is set before AllocateFrameArray, because the frames
  // take their 8,000 pixels from it.
  FrameData() : dir_("frame_data"), capture(nullptr) {
    capture.Capture.CaptureSize = {100, 80};
    capture.AllocateFrameArray();
    // The host's setup handler makes the file, as a configuration would.
    capture.FSaveSetup = [](const std::string& file, bool) {
      // The handler writes only 21 bytes, yet the first frame record starts at byte 65536: the
      // save fills the setup block up to that length.
      std::ofstream(file, std::ios::binary) << "[Setup]\r\nName=bench\r\n";
      return true;
    };
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // n frames whose pixels and some keyed fields tell them apart.
  void Fill(int n) {
    // Resizes a store that already holds frames too, so a test can call Fill again for another
    // count. Header fields not set below are left alone.
    capture.SetFrameArraySize(n);
    for (int k = 1; k <= n; ++k) {
      TVCLFrame<int>* f = capture.GetFrame(k);
      f->GetHeader()->Flags = 0x10;
      f->GetHeader()->Results.Peak.Value = 100.5 * k;
      // The comma is part of the value and has to survive the file's text form.
      std::snprintf(f->GetHeader()->Notes, sizeof f->GetHeader()->Notes, "frame%d,bench", k);
      // Frame 1 runs from -4000 to 3999 and frame 2 from -4000 to 11998. Pixel 0 is -4000 in each
      // frame, so it cannot tell them apart.
      for (int i = 0; i < 100 * 80; ++i) f->GetData()[i] = i * k - 4000;
    }
  }

  // Members are destroyed in reverse order: the capture goes first, while the application object
  // and the directory still exist.
  testing_kit::TempDir dir_;
  vcl::TApplication app;
  LoadingCapture capture;
};

// Passes only when the call throws EFrameError with this code and exactly this text. With the
// default the text must be empty, so a call that expects a message has to name it. Other exception
// types are not caught here and fail the test.
void ExpectCode(const std::function<void()>& call, int code, const std::string& message = "") {
  try {
    call();
    ADD_FAILURE() << "no EFrameError " << code;
  } catch (const cap::EFrameError& e) {
    EXPECT_EQ(e.Code, code);
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST_F(FrameData, TwoFramesSaveToTheirExactSizeAndLoadBackEqual) {
  Fill(2);
  const std::string file = Path("two.dat");
  capture.SaveData(file);
  // 65536 bytes of setup block plus two records of 97536, each a 65536-byte header and 8,000
  // pixels of 4 bytes (32000).
  EXPECT_EQ(std::filesystem::file_size(file), 260608u);
  EXPECT_EQ(capture.DetectFrameFileVersion(file), 14);
  EXPECT_EQ(capture.CountFrames(file), 2);

  LoadingCapture other(nullptr);
  other.Capture.CaptureSize = {100, 80};
  other.AllocateFrameArray();
  int restores = 0;
  other.FRestoreSetup = [&](const std::string&, bool loaddata, bool set) {
    // Counts only calls with loaddata true and set false; other arguments would leave the count
    // short of 1.
    restores += loaddata && !set;
    return true;
  };
  other.LoadData(file);
  EXPECT_EQ(restores, 1);
  ASSERT_EQ(other.FrameCount, 2);
  for (int k = 1; k <= 2; ++k) {
    const auto* a = capture.GetFrame(k);
    const auto* b = other.GetFrame(k);
    EXPECT_EQ(b->GetHeader()->Results.Peak.Value, 100.5 * k);
    EXPECT_STREQ(b->GetHeader()->Notes, a->GetHeader()->Notes);
    EXPECT_EQ(b->GetHeader()->Flags, 0x10);
    EXPECT_EQ(b->GetHeader()->StoreNumber, 0);  // the file gives none
    EXPECT_TRUE(std::equal(a->GetData(), a->GetData() + 8000, b->GetData())) << "frame " << k;
  }
}

TEST_F(FrameData, SavingThreeFramesMovesTheBarInThirds) {
  Fill(3);
  testing_kit::MessageRecorder recorder;
  capture.SaveData(Path("three.dat"));
  std::vector<WPARAM> positions;
  for (const auto& m : recorder.All()) {
    if (m.message == PBM_SETPOS) positions.push_back(m.wParam);
  }
  // After frame k of 3 the position is 100 * k / 3, rounded to nearest: 66.7 gives 67, where
  // truncation would give 66.
  EXPECT_EQ(positions, (std::vector<WPARAM>{0, 33, 67, 100}));  // its window is made at 0
}

// A load takes the blocks of the frames it releases again: what it leaves is
// what a store without frames would hold after the same load.
TEST_F(FrameData, ALoadOverEarlierFramesLeavesNothingOfThem) {
  Fill(2);
  const std::string file = Path("two.dat");
  capture.SaveData(file);
  const std::string one = Path("one.dat");
  // With an index, a save to a new file writes just that frame. one.dat holds frame 2 alone, which
  // is why the list load below is compared with frame 2 of the fresh store.
  capture.SaveData(one, 2);

  LoadingCapture fresh(nullptr);
  fresh.Capture.CaptureSize = {100, 80};
  fresh.AllocateFrameArray();
  fresh.LoadData(file);

  // One frame more than the file has, each marked in fields that Fill does not set. A load that
  // overwrote only part of a reused header would leave 77 or "old" behind.
  Fill(3);
  for (int k = 1; k <= 3; ++k) {
    components::display::VCLHeader* h = capture.GetFrame(k)->GetHeader();
    h->Exclude = true;
    h->AC = 77;
    h->Results.BeamWidthX.Text = "old";
  }
  capture.LoadData(file);
  ASSERT_EQ(capture.FrameCount, 2);
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const auto* a = fresh.GetFrame(k);
    const auto* b = capture.GetFrame(k);
    EXPECT_FALSE(b->GetHeader()->Exclude);
    EXPECT_EQ(b->GetHeader()->AC, a->GetHeader()->AC);
    EXPECT_EQ(b->GetHeader()->StoreNumber, 0);
    EXPECT_EQ(b->GetHeader()->Results.BeamWidthX.Text, a->GetHeader()->Results.BeamWidthX.Text);
    EXPECT_STREQ(b->GetHeader()->Notes, a->GetHeader()->Notes);
    EXPECT_TRUE(std::equal(a->GetData(), a->GetData() + 8000, b->GetData()));
  }

  // The list form likewise.
  vcl::TStringList list;
  list.Add(one);
  // The list form starts the store anew, so two frames become one. The null callback means no host
  // is asked about the file.
  capture.LoadData(&list, nullptr);
  ASSERT_EQ(capture.FrameCount, 1);
  EXPECT_STREQ(capture.GetFrame(1)->GetHeader()->Notes, fresh.GetFrame(2)->GetHeader()->Notes);
  EXPECT_TRUE(
      std::equal(fresh.GetFrame(2)->GetData(), fresh.GetFrame(2)->GetData() + 8000, capture.GetFrame(1)->GetData()));
}

// LoadData(file) refuses a file of one frame, the indexed form puts such a frame into a given
// entry, and the list form refuses a file of two. Both refusals carry code 164.
TEST_F(FrameData, EachLoadingMethodTakesItsOwnFrameCounts) {
  Fill(1);
  const std::string one = Path("one.dat");
  capture.SaveData(one);
  ExpectCode([&] { capture.LoadData(one); }, 164);
  EXPECT_EQ(capture.FrameCount, 1);  // refused before the store is touched

  // Cleared so that the 0x10 seen after the load can only come from the file.
  capture.GetFrame(-2)->GetHeader()->Flags = 0;
  capture.LoadData(one, -2);
  EXPECT_EQ(capture.GetFrame(-2)->GetHeader()->Flags, 0x10);
  EXPECT_EQ(capture.GetFrame(-2)->GetData()[7999], 7999 - 4000);

  Fill(2);
  const std::string two = Path("two.dat");
  capture.SaveData(two);
  vcl::TStringList list;
  list.Add(one);
  list.Add(two);
  // The files are taken in order: one.dat replaces the two frames of Fill(2), then two.dat throws.
  // Nothing is rolled back, so the count is 1 and not 2 or 0.
  ExpectCode([&] { capture.LoadData(&list, nullptr); }, 164);
  EXPECT_EQ(capture.FrameCount, 1);  // the first file's frame stays

  vcl::TStringList empty;
  try {
    // An empty list is not a quiet no-op: item 0 is still asked for, and the string list's own
    // exception comes out instead of an EFrameError.
    capture.LoadData(&empty, nullptr);
    ADD_FAILURE();
  } catch (const vcl::Exception& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (0)");
  }
}

TEST_F(FrameData, TheListTakesOneFrameFilesAndSkipsThoseTheHostRefuses) {
  Fill(1);
  const std::string a = Path("a.dat"), b = Path("b.dat");
  capture.SaveData(a);
  // The pixels of the two files differ only here, -4000 in a.dat and 12345 in b.dat. The last
  // check uses this to tell which one was stored.
  capture.GetFrame(1)->GetData()[0] = 12345;
  capture.SaveData(b);
  vcl::TStringList list;
  for (const std::string& f : {a, Path("missing.dat"), b}) list.Add(f);
  std::vector<int> bars;
  std::vector<std::string> captions;
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  capture.LoadData(&list, [&](const std::string& f) {
    // The window is the component's while it loads.
    for (int i = 0; i < capture.ComponentCount(); ++i) {
      if (auto* status = dynamic_cast<cap::TLoadStatus*>(capture.Components(i))) {
        bars.push_back(status->ProgressBar->Position());
        captions.push_back(status->Caption());
      }
    }
    return f != a;
  });
  // Two entries for three names: missing.dat is passed over with neither a callback nor a message.
  // The bar already stands at 100 when the host is asked.
  EXPECT_EQ(bars, (std::vector<int>{100, 100}));
  EXPECT_EQ(captions, (std::vector<std::string>{"Loading " + a, "Loading " + b}));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "The file '" + a + "' was captured using a different setup.  \nThis file will be skipped.");
  // b.dat becomes frame 1: a skipped file leaves no gap in the numbering.
  ASSERT_EQ(capture.FrameCount, 1);
  EXPECT_EQ(capture.GetFrame(1)->GetData()[0], 12345);
}

TEST_F(FrameData, WithoutASurfaceNothingIsLoaded) {
  Fill(2);
  const std::string file = Path("two.dat");
  capture.SaveData(file);
  // It has neither a surface nor a frame array, so both loads must stop at the message before they
  // need either.
  cap::TCapture bare(nullptr);
  bare.Capture.CaptureSize = {100, 80};
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  boxes.Answer(IDOK);
  bare.LoadData(file);
  bare.LoadData(file, 1);
  // The plain and the indexed form each show the box and return without throwing.
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text,
            "You must assign a value to the Surface property of TCapture.\n(and the Results property of TSurface)");
  EXPECT_EQ(bare.FrameCount, 0);

  // A surface panel without its results component: the other half is told.
  setenv("WIN_LAYER_PROGRAM_DIR", DISPLAY_PROGRAM_DIR, 1);  // its palettes
  vcl::TForm form(nullptr);
  auto* surface = new components::display::TSurfaceII(&form);
  bare.SetSurface(surface);
  boxes.Answer(IDOK);
  bare.LoadData(file);
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[2].text, "You must assign a value to the Results property of TSurface.");
  EXPECT_EQ(bare.FrameCount, 0);

  TResults results(nullptr);
  surface->SetResults(&results);
  bare.AllocateFrameArray();
  bare.LoadData(file);
  // Still three boxes: with surface, results and frame array in place the same load goes through.
  EXPECT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(bare.FrameCount, 2);
  // Taken back so that later tests in this process do not see the variable.
  unsetenv("WIN_LAYER_PROGRAM_DIR");
}

// The index picks the frame to write, not its place in the file: frame -3 lands in the first
// record and the others stay, so frame 5 still reads 502.5 (100.5 * 5).
TEST_F(FrameData, SaveDataIndexReplacesTheFirstFrameOnly) {
  Fill(5);
  const std::string file = Path("five.dat");
  capture.SaveData(file);
  capture.GetFrame(-3)->GetHeader()->Results.Peak.Value = 9.25;
  capture.FSaveSetup = nullptr;  // the setup block stays as it is
  capture.SaveData(file, -3);
  EXPECT_EQ(capture.CountFrames(file), 5);
  capture.LoadData(file);
  EXPECT_EQ(capture.GetFrame(1)->GetHeader()->Results.Peak.Value, 9.25);
  EXPECT_EQ(capture.GetFrame(5)->GetHeader()->Results.Peak.Value, 502.5);
  ExpectCode([&] { capture.SaveData(file, -4); }, 165);
}

// A handler that returns false stops the save. A null handler does not, but then the file must
// already exist. The form for all frames reports the refusal with EStreamError, while the indexed
// form just returns.
TEST_F(FrameData, ARefusedSetupWritesNothing) {
  Fill(1);
  const std::string file = Path("refused.dat");
  capture.FSaveSetup = [](const std::string&, bool) { return false; };
  EXPECT_THROW(capture.SaveData(file), vcl::EStreamError);
  EXPECT_FALSE(std::filesystem::exists(file));
  capture.SaveData(file, 1);  // silently
  EXPECT_FALSE(std::filesystem::exists(file));
  capture.FSaveSetup = nullptr;
  EXPECT_THROW(capture.SaveData(file, 1), vcl::EFOpenError);  // nobody made the file
}

TEST_F(FrameData, AppendingToAnotherTypeIsRefused) {
  const std::string file = Path("other.dat");
  // Longer than a 65536-byte setup block, so the length alone does not rule the file out.
  std::ofstream(file, std::ios::binary) << std::string(70000, 'x');
  Fill(1);
  ExpectCode([&] { capture.SaveFrame(capture.GetFrame(1), file, true); }, 161);
  EXPECT_EQ(std::filesystem::file_size(file), 70000u);
}

TEST_F(FrameData, AFailedSaveKeepsTheWholeFramesAndCutsTheHalfOne) {
  Fill(3);
  const std::string file = Path("full.dat");
  // A file size limit stands in for a full disk: two frames and a bit fit.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit limit = old;
  // 265608 bytes in all: the third record needs 97536 and gets 5000.
  limit.rlim_cur = 65536 + 2 * 97536 + 5000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
  // save reports as EWriteError.
  signal(SIGXFSZ, SIG_IGN);
  EXPECT_THROW(capture.SaveData(file), vcl::EWriteError);
  // Lifted before the checks, since the limit holds for every file this process writes.
  setrlimit(RLIMIT_FSIZE, &old);
  // The 5000 bytes of the third record are cut off again, so the file ends on a record boundary.
  EXPECT_EQ(std::filesystem::file_size(file), 65536u + 2 * 97536u);
  EXPECT_EQ(capture.CountFrames(file), 2);
}

TEST_F(FrameData, OldFilesOfAnotherSizeAreRefusedWithTheSizeMessage) {
  // An m2.90 file of 640 x 480 while the camera gives 100 x 80.
  std::vector<std::uint8_t> record(2048 + 2 * 640 * 480, 0);
  std::memcpy(record.data(), "m2.90", 5);
  const std::int32_t w = 640, h = 480;
  std::memcpy(record.data() + 1187, &w, 4);
  std::memcpy(record.data() + 1191, &h, 4);
  const std::string file = Path("m290.dat");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(record.data()), record.size());
  // The refusal compares the file with this size and names it in the message.
  capture.Capture.CaptureSize = {320, 240};
  const std::string message = "File frame size (640x480) does not match the current camera (320x240)";
  ExpectCode([&] { capture.LoadData(file); }, 160, message);
  ExpectCode([&] { capture.LoadData(file, 0); }, 160, message);
  // A missing file is an error with code 161 when loaded, but simply 0 frames when counted.
  ExpectCode([&] { capture.LoadData(Path("missing.dat")); }, 161);
  EXPECT_EQ(capture.CountFrames(Path("missing.dat")), 0);
}

TEST_F(FrameData, ATypeFourteenFrameOfAnotherSizeIsNotStoredOverTheBlock) {
  Fill(2);
  const std::string file = Path("big.dat");
  capture.SaveData(file);
  // Frame 1's header claims 4,096 columns.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  std::string text(65536, '\0');
  f.seekg(65536);
  f.read(text.data(), 65536);
  const std::size_t at = text.find("Width=100");
  ASSERT_NE(at, std::string::npos);
  // The new text is one character longer, so the rest of the block moves up by one. Writing back
  // exactly 65536 bytes drops the last one and leaves the pixels at their old offset.
  text.replace(at, 9, "Width=4096");
  f.seekp(65536);
  f.write(text.data(), 65536);
  // Closed so that the buffered bytes are in the file before LoadData opens it.
  f.close();
  // 4096 x 80 is 327680 pixels against the 8,000 of the store's frame, so the header's size has to
  // be checked before pixels go into it.
  ExpectCode([&] { capture.LoadData(file, 1); }, 160,
             "File frame size (4096x80) does not match the current camera (100x80)");
}

}  // namespace
