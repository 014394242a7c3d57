// Loading and saving frame sets, dropped files and gain files, over real
// files in the test's folder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/frame_files/frame_header_text.h"
#include "morvane/records/messages.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/frame_files/data_file.h"
#include "morvane/config/neighbours.h"
#include "testing/morvane/framebuf_fixture.h"
#include "platform/owl/bags.h"
#include "platform/owl/file_droplet.h"
#include "platform/ui/message_box.h"
#include "platform/win/kernel/last_error.h"
#include "testing/message_recorder.h"

namespace morvane_test {
namespace {

// Records the progress windows: their titles and every gauge value; `on_value`
// runs at each value (the load reads the next record right after).
class ScriptedStatusOps {
 public:
  // Puts a factory into the neighbours that records each request's title and hands back a Window.
  // The lambdas capture `this`, so the object has to stay at one address while the factory is
  // installed.
  ScriptedStatusOps()
      : scope_([this](morvane::Neighbours& neighbours) {
          neighbours.make_status_op = [this](const morvane::StatusOpRequest& request) {
            titles.push_back(request.title);
            EXPECT_EQ(request.resource, 25000);
            return std::make_unique<Window>(this);
          };
        }) {}

  std::vector<std::string> titles;
  std::vector<int> values;
  // Windows alive now: the Window constructor adds one and its destructor takes one away. Zero
  // after a load or save shows that the progress window was closed, also on the paths that fail.
  int open = 0;
  std::function<void(int value)> on_value;

 private:
  class Window : public morvane::StatusOpServices {
   public:
    explicit Window(ScriptedStatusOps* owner) : owner_(owner) { ++owner_->open; }
    ~Window() override { --owner_->open; }
    // The value is stored before the hook runs, so `values` already holds it when a test's hook
    // changes the file. An empty hook is skipped.
    void SetValue(int percent) override {
      owner_->values.push_back(percent);
      if (owner_->on_value) owner_->on_value(percent);
    }

   private:
    ScriptedStatusOps* owner_;
  };
  testing_kit::ChangedNeighbours scope_;  // last: installed once the state it uses exists
};

class FrameSetTest : public FrameBufferTest {
 protected:
  // `plot_` and `status_` are constructed before this body runs, so the progress factory is in
  // place when Build is called and the address given to the configuration is that of a finished
  // object.
  FrameSetTest() {
    Build();
    config_->SetM2PlotWindow(&plot_);
  }

  // Loads through the store and then pumps the notifications, so the checks after a call see what
  // the queued messages caused. Records count from 1. snprintf ends the name with a zero even if
  // it has to cut a long path.
  FILE_ERROR LoadFile(const std::string& path, int start = 1) {
    LoadSaveStruct load{};
    std::snprintf(load.FileName, sizeof load.FileName, "%s", path.c_str());
    load.StartRecord = start;
    const FILE_ERROR result = store_->Load(load);
    PumpNotifications();
    return result;
  }

  // The first pixel of frame `f`, or -1 when it is not valid.
  int FirstPixel(int f) {
    TFrame<short>* frame = store_->GetFramePtr(f);
    return frame ? frame->p[0][0] : -1;
  }

  testing_kit::FakeM2PlotWindow plot_;
  ScriptedStatusOps status_;
};

TEST_F(FrameSetTest, ThreeRecordsBecomeFramesOneToThree) {
  const std::string path = Path("set.dat");
  WriteRecords(path, 3, 16, 8, [](ZEVHeader& h, int r) {
    // Only record 3 brings a comment of its own; records 1 and 2 leave the line for the load to
    // generate, so both outcomes appear in one set.
    if (r == 3) {
      std::strcpy(h.CommentLine, "kept");
      h.Flags |= kFrameComment;
    }
    h.M2.WaveLength = 632.8;
    h.M2.BeamWidthMethod = 2;
    // The fraction shows how the settings take this length: 4000.9 is expected as 4000 below, cut
    // and not rounded.
    h.M2.FocalLength = 4000.9;
    std::strcpy(h.M2.LaserModel, "HeNe");
  });
  ApertureStruct aperture = config_->GetAperture();
  // A nonzero shape set beforehand, so that the 0 expected after the load proves a reset and not a
  // default.
  aperture.DrawShape = 3;
  config_->SetAperture(aperture);

  EXPECT_EQ(LoadFile(path), OKAY);
  EXPECT_EQ(config_->GetMaxNumberFrames(), 3);
  for (int f = 1; f <= 3; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(FirstPixel(f), 1000 * f);
    // The last pixel of a 16 x 8 record. The written pattern is 1000 * record + 10 * y + x, so
    // frame 3 ends in 3000 + 70 + 15 = 3085; a wrong row length would show here.
    EXPECT_EQ(store_->GetFramePtr(f)->p[7][15], 1000 * f + 70 + 15);
    EXPECT_TRUE(store_->GetFrameValidMark(f));
  }
  EXPECT_STREQ(store_->GetInfo(1)->CommentLine, "<Frame 1:  set.dat, record 1>");
  EXPECT_STREQ(store_->GetInfo(2)->CommentLine, "<Frame 2:  set.dat, record 2>");
  // Mask 6 keeps bits 1 and 2 alone, so other flags in the header don't disturb the comparison.
  EXPECT_EQ(store_->GetInfo(2)->Flags & 6, kFrameGeneratedComment);
  EXPECT_STREQ(store_->GetInfo(3)->CommentLine, "kept");
  EXPECT_EQ(store_->GetInfo(3)->Flags & 6, kFrameComment);

  // The settings follow the first frame; the set is fitted and plotted.
  EXPECT_EQ(+config_->GetM2().WaveLength, 632.8);
  EXPECT_EQ(+config_->GetM2().FocalLength, 4000);
  EXPECT_STREQ(config_->GetM2().LaserModel, "HeNe");
  EXPECT_EQ(+config_->GetComputations().BeamWidthMethod, 2);
  EXPECT_EQ(+config_->GetAperture().DrawShape, 0);
  EXPECT_EQ(computations_.reset_statistics_calls, 1);
  // The fit runs once for the whole set, not once per record.
  ASSERT_EQ(computations_.m2_process_calls.size(), 1u);
  EXPECT_EQ(computations_.m2_process_calls[0].frames, 3);
  EXPECT_FALSE(computations_.m2_process_calls[0].remove_outlier);
  EXPECT_EQ(plot_.plots, std::vector<bool>{true});
  ASSERT_EQ(plot_.m2.size(), 1u);
  EXPECT_EQ(+plot_.m2[0].WaveLength, 632.8);

  EXPECT_EQ(status_.titles, std::vector<std::string>{"File | Load Status"});
  // Each value is 100 * record / 3 rounded to nearest: 33.3 gives 33 and 66.7 gives 67. The tests
  // that cut a file in mid-load rely on these exact values.
  EXPECT_EQ(status_.values, (std::vector<int>{33, 67, 100}));
  EXPECT_EQ(status_.open, 0);
}

TEST_F(FrameSetTest, FramesWithoutWavelengthTakeTheSettingsDescription) {
  M2Struct m2 = config_->GetM2();
  m2.WaveLength = 1064.0;
  std::strcpy(m2.SerialNumber, "SN-7");
  config_->SetM2(m2);
  const std::string path = Path("plain.dat");
  // No edit callback is passed, so the records carry no wavelength, and the load fills in the
  // whole M2 description from the settings, serial number included.
  WriteRecords(path, 2, 4, 4);
  EXPECT_EQ(LoadFile(path), OKAY);
  EXPECT_EQ(+store_->GetInfo(2)->M2.WaveLength, 1064.0);
  EXPECT_STREQ(store_->GetInfo(2)->M2.SerialNumber, "SN-7");
  EXPECT_EQ(+config_->GetM2().WaveLength, 1064.0);
}

TEST_F(FrameSetTest, LoadingMoreRecordsThanFramesGrowsTheStore) {
  const std::string path = Path("thirty.dat");
  WriteRecords(path, 30, 2, 2);
  EXPECT_EQ(LoadFile(path), OKAY);
  // The refused loads further down find 20 frames in the array, so 30 records need more. The array
  // grows to just the number of records.
  EXPECT_EQ(store_->GetMaxFrameArray(), 30);
  EXPECT_EQ(config_->GetMaxNumberFrames(), 30);
  EXPECT_EQ(FirstPixel(30), 30000);
}

TEST_F(FrameSetTest, LoadingFromALaterRecord) {
  const std::string path = Path("later.dat");
  WriteRecords(path, 4, 2, 2);
  // Records 3 and 4 of 4 land in frames 1 and 2: the frames are numbered from the start of the
  // load, not by record.
  EXPECT_EQ(LoadFile(path, 3), OKAY);
  EXPECT_EQ(config_->GetMaxNumberFrames(), 2);
  EXPECT_EQ(FirstPixel(1), 3000);
  EXPECT_EQ(FirstPixel(2), 4000);
  // 5 and 0 lie just outside the valid records 1 to 4. Both are refused before a frame is touched,
  // which is why frame 2 still holds 4000 afterwards.
  EXPECT_EQ(LoadFile(path, 5), RECORD_ERROR);
  EXPECT_EQ(LoadFile(path, 0), RECORD_ERROR);
  EXPECT_EQ(FirstPixel(2), 4000);
}

TEST_F(FrameSetTest, ForeignRecordsAreMeasuredOneByOne) {
  M2Struct m2 = config_->GetM2();
  m2.WaveLength = 532.0;
  config_->SetM2(m2);
  // Foreign records take the size of the frame they are read into, and
  // count by the capture size of the configuration: the two agree here.
  UseFrames(1);
  const int w = config_->Capture.CaptureSize.x;
  const int h = config_->Capture.CaptureSize.y;
  // Stops the test if the two sizes differ, because the record built below would then fit only one
  // of them.
  ASSERT_EQ(+store_->GetInfo(1)->Capture.CaptureSize.x, w);
  ASSERT_EQ(+store_->GetInfo(1)->Capture.CaptureSize.y, h);
  std::string record = "[FST]\r\nVersion=f1.0\r\n";
  // The text header is padded to the full 16384 bytes, so the pixels start at a fixed offset.
  record.resize(16384, ' ');
  // Two bytes per pixel, all 0x01, so each pixel reads as 0x0101 = 257 whatever the byte order.
  record += std::string(static_cast<std::size_t>(2 * w * h), '\x01');
  const std::string path = Path("foreign.dat");
  WriteBytes(path, record + record + record);

  testing_kit::MessageRecorder recorder;
  EXPECT_EQ(LoadFile(path), OKAY);
  std::vector<testing_kit::RecordedMessage> results;
  // Other messages to the window are left out. What remains must be exactly one posted result per
  // record, three in all, since foreign records are measured as they load.
  for (const auto& m : recorder.For(window_.hwnd())) {
    if (m.message == morvane::kResultsReady) results.push_back(m);
  }
  EXPECT_EQ(results, std::vector<testing_kit::RecordedMessage>(
                         3, testing_kit::Posted(window_.hwnd(), morvane::kResultsReady, morvane::kResultsReady,
                                                morvane::kStageComplete)));
  EXPECT_EQ(FirstPixel(3), 0x0101);
  EXPECT_EQ(+store_->GetInfo(3)->M2.WaveLength, 532.0);
  EXPECT_EQ(+config_->GetM2().WaveLength, 532.0);  // the settings stay
}

TEST_F(FrameSetTest, ARecordThatFailsEndsTheSetBeforeIt) {
  const std::string path = Path("failing.dat");
  WriteRecords(path, 3, 4, 4);
  UseFrames(3);
  // Frame 2 is marked valid beforehand, so the checks below show that the failed load withdrew the
  // mark.
  store_->ValidateFrame(2, true);
  // The file is cut inside record 2's header just before it is read.
  status_.on_value = [&](int value) {
    // 67 is announced just before record 2 is read. Record 1 takes 16384 + 2 * 16 = 16416 bytes,
    // so the cut leaves it whole and keeps 100 bytes of the next header.
    if (value == 67) std::filesystem::resize_file(path, 16384 + 2 * 16 + 100);
  };
  // The error is returned although record 1 was kept: the set shrinks to one frame and is still
  // fitted.
  EXPECT_EQ(LoadFile(path), READ_ERROR);
  EXPECT_EQ(config_->GetMaxNumberFrames(), 1);
  EXPECT_FALSE(store_->ValidFrame(2));
  EXPECT_FALSE(store_->GetFrameValidMark(2));
  ASSERT_EQ(computations_.m2_process_calls.size(), 1u);
  EXPECT_EQ(computations_.m2_process_calls[0].frames, 1);
  EXPECT_EQ(status_.open, 0);
}

TEST_F(FrameSetTest, RefusedFilesLoseNothingAlreadyLoaded) {
  const std::string good = Path("good.dat");
  WriteRecords(good, 3, 4, 4);
  ASSERT_EQ(LoadFile(good), OKAY);
  // Drops the fit of the good load, so an empty list in `unchanged` means that no refused load
  // started one.
  computations_.m2_process_calls.clear();
  ApertureStruct aperture = config_->GetAperture();
  // A successful load would set this shape to 0, so a 2 that survives shows that the settings were
  // left alone.
  aperture.DrawShape = 2;
  config_->SetAperture(aperture);
  const auto unchanged = [&] {
    EXPECT_EQ(config_->GetMaxNumberFrames(), 3);
    EXPECT_EQ(FirstPixel(1), 1000);
    EXPECT_EQ(FirstPixel(3), 3000);
    // Still 20, so a refused load must not have grown the array either, not even for the file of
    // 30 records.
    EXPECT_EQ(store_->GetMaxFrameArray(), 20);
    EXPECT_EQ(+config_->GetAperture().DrawShape, 2);
    EXPECT_TRUE(computations_.m2_process_calls.empty());
  };

  const std::string hostile = Path("hostile.dat");
  {
    SCOPED_TRACE("more records than frame memory");
    // Room for 25 frames against 30 records. The count has to be checked before the first record
    // replaces frame 1.
    ScopedFrameMemoryLimits limit(morvane::FrameMemoryLimits{25, {}});
    WriteRecords(hostile, 30, 1, 1);
    EXPECT_EQ(LoadFile(hostile), FRAME_ERROR);
    unchanged();
  }
  {
    SCOPED_TRACE("first record of negative size");
    // The 32 bytes are what a 4 x 4 record would hold, so only the sign of the height is wrong.
    WriteBytes(hostile, morvane::FormatHeaderBlock(FileHeader(4, -4)) + std::string(32, '\0'));
    EXPECT_EQ(LoadFile(hostile), READ_ERROR);
    unchanged();
  }
  {
    SCOPED_TRACE("a size beyond the frames");
    // 100000 x 100000 is 10^10 pixels, more than a 32-bit product can hold, while only 100 bytes
    // follow.
    WriteBytes(hostile, morvane::FormatHeaderBlock(FileHeader(100000, 100000)) + std::string(100, '\0'));
    EXPECT_EQ(LoadFile(hostile), READ_ERROR);
    unchanged();
  }
  {
    SCOPED_TRACE("a letter-format file");
    std::string header = "B,4,4,8,1,1,13.0,0,0,0,0";
    header.resize(200, '\0');
    // Two complete records of a 200-byte header and 16 bytes of pixels, so the refusal is due to
    // the format and not to a short file.
    WriteBytes(hostile, header + std::string(16, '\0') + header + std::string(16, '\0'));
    EXPECT_EQ(LoadFile(hostile), TYPE_ERROR);
    unchanged();
  }
  {
    SCOPED_TRACE("the first record fails while it is read");
    WriteRecords(hostile, 2, 4, 4);
    status_.on_value = [&](int value) {
      // With two records, 50 comes just before the first is read. Cutting to 1000 bytes breaks its
      // header after the file has been accepted, and the old frames must still survive.
      if (value == 50) std::filesystem::resize_file(hostile, 1000);
    };
    EXPECT_EQ(LoadFile(hostile), READ_ERROR);
    // The next case also writes two records, so a hook left in place could cut that file too.
    status_.on_value = nullptr;
    unchanged();
  }
  {
    SCOPED_TRACE("another camera");
    WriteRecords(hostile, 2, 4, 4, [](ZEVHeader& h, int) { std::strcpy(h.Camera.CAMFile, "~ELSE.CAM"); });
    EXPECT_EQ(LoadFile(hostile), CAMERACODE_ERROR);
    unchanged();
  }
  EXPECT_EQ(LoadFile(Path("missing.dat")), OPEN_ERROR);
  unchanged();
  WriteBytes(hostile, "not a frame file");
  EXPECT_EQ(LoadFile(hostile), TYPE_ERROR);
  unchanged();
}

TEST_F(FrameSetTest, TruncatedPixelsReadAsZero) {
  const std::string path = Path("short.dat");
  WriteRecords(path, 2, 4, 4);
  // Missing pixels are tolerated, unlike a header cut short. The last 4 bytes are pixels (2, 3)
  // and (3, 3) of record 2; the one before them still reads 2000 + 30 + 1 = 2031.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 4);  // two pixels
  EXPECT_EQ(LoadFile(path), OKAY);
  EXPECT_EQ(config_->GetMaxNumberFrames(), 2);
  EXPECT_EQ(store_->GetFramePtr(2)->p[3][1], 2031);
  EXPECT_EQ(store_->GetFramePtr(2)->p[3][2], 0);
  EXPECT_EQ(store_->GetFramePtr(2)->p[3][3], 0);
}

TEST_F(FrameSetTest, SaveCreatesThenAppends) {
  const std::string source = Path("source.dat");
  WriteRecords(source, 3, 16, 8);
  ASSERT_EQ(LoadFile(source), OKAY);

  const std::string target = Path("target.dat");
  // Existing contents, so that the exact file size below proves they were replaced and not added
  // to.
  WriteBytes(target, "old contents");
  LoadSaveStruct save{};
  std::snprintf(save.FileName, sizeof save.FileName, "%s", target.c_str());
  save.Append = false;
  EXPECT_EQ(store_->Save(save), 0);
  // Save turns Append on in the caller's struct, so the second call with the same struct adds to
  // the file instead of starting it again.
  EXPECT_TRUE(save.Append);
  // A header of 16384 bytes and 128 two-byte pixels make 16640 bytes, so the file is 49920 bytes
  // after one save and 99840 after two.
  const std::uintmax_t record_size = 16384 + 2 * 16 * 8;
  EXPECT_EQ(std::filesystem::file_size(target), 3 * record_size);
  EXPECT_EQ(status_.titles.back(), "File | Save Status");
  EXPECT_EQ(config_->RecordsInFile(target.c_str()), 3);

  EXPECT_EQ(store_->Save(save), 0);
  EXPECT_EQ(std::filesystem::file_size(target), 6 * record_size);
  // The saved set loads back as it was.
  EXPECT_EQ(LoadFile(target, 4), OKAY);
  // Record 4 opens the appended copy, so frame 3 comes from record 6 of the file.
  EXPECT_EQ(FirstPixel(3), 3000);
}

TEST_F(FrameSetTest, SaveErrorsAreShownWithTheFileName) {
  UseFrames(2);
  Fill(1, 4, 4, [](int, int) { return 1; });
  Fill(2, 4, 4, [](int, int) { return 2; });
  LoadSaveStruct save{};
  const std::string target = Path("no/such/folder.dat");
  std::snprintf(save.FileName, sizeof save.FileName, "%s", target.c_str());
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  // Here the return value is the system's error code, whereas having no frames to save returns a
  // FILE_ERROR. Both pass through the same int, and 0 is success.
  EXPECT_EQ(store_->Save(save), static_cast<int>(ERROR_PATH_NOT_FOUND));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, target);
  EXPECT_EQ(boxes.shown()[0].text, morvane::SystemErrorText(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(boxes.shown()[0].flags, MB_ICONHAND);
  EXPECT_EQ(status_.open, 0);
}

TEST_F(FrameSetTest, SavingWithNoFrameInTheRingSaysSoAndWritesNothing) {
  UseFrames(0);
  LoadSaveStruct save{};
  const std::string target = Path("nothing.dat");
  std::snprintf(save.FileName, sizeof save.FileName, "%s", target.c_str());
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  EXPECT_EQ(store_->Save(save), static_cast<int>(OPEN_ERROR));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, target);
  EXPECT_EQ(boxes.shown()[0].text, "There are no frames to save.  Save aborted");
  EXPECT_EQ(boxes.shown()[0].flags, MB_ICONHAND);
  // The empty ring is noticed before the target is created, so no empty file is left behind.
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(FrameSetTest, GainFileAtTheLimitLoadsOneStepAboveIsRefused) {
  // 8-bit camera: gain 2.0 is 256.
  const struct {
    const char* name;
    int value;  // of one pixel, the others 128
    FILE_ERROR result;
    const char* text;
  } kCases[] = {
      {"two", 256, OKAY, nullptr},
      {"zero", 0, OKAY, nullptr},
      {"above two", 257, SIZE_ERROR,
       "Some value in the Gain file is greater than maximum allowed value of 2.  Load Gain Aborted."},
      {"negative", -1, SIZE_ERROR, "Some value in the Gain file is less than 0.  Load Gain Aborted."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(std::string(c.name) + ".gain");
    // The frame takes rows first and FileHeader takes width first: both describe 8 columns by 6
    // rows.
    TFrame<short> frame(6, 8, config_.get());
    *frame.header = FileHeader(8, 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) frame.p[y][x] = 128;
    frame.p[4][5] = static_cast<short>(c.value);
    ASSERT_EQ(frame.Save(path.c_str(), false), 0u);
    // A marker in the old gain frame: a refused file must leave the 77, an accepted one must
    // replace it. Both limits are inclusive, so 0 and 256 load, while -1 and 257 do not.
    store_->GetFramePtr(-1)->p[4][5] = 77;

    testing_kit::ScriptedMessageBoxes boxes;
    if (c.text) boxes.Answer(IDOK);
    EXPECT_EQ(store_->LoadGain(path.c_str()), c.result);
    if (c.text) {
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text, c.text);
      EXPECT_EQ(boxes.shown()[0].caption, "Load Gain");
      EXPECT_EQ(store_->GetFramePtr(-1)->p[4][5], 77);
    } else {
      EXPECT_EQ(store_->GetFramePtr(-1)->p[4][5], c.value);
      EXPECT_EQ(+store_->GetInfo(-1)->Capture.CaptureSize.x, 8);
    }
  }

  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  const std::string missing = Path("missing.gain");
  EXPECT_EQ(store_->LoadGain(missing.c_str()), OPEN_ERROR);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Error reading Gain file.");
  EXPECT_EQ(boxes.shown()[0].caption, missing);
}

// The binary headers of earlier releases carry their fixed-point fraction
// as the file holds it, whatever it is; the gain checks take any such number.
TEST_F(FrameSetTest, GainChecksTakeTheFractionOfAnOlderHeader) {
  // A record of release 3.02, whose header matches today's up to the M2 part.
  const ZEVHeader header = FileHeader(8, 6);
  std::string area(2048, '\0');
  // Only the part before M2 is copied, as the two layouts agree no further; the rest of the 2048
  // bytes stays zero.
  std::memcpy(area.data(), &header, offsetof(ZEVHeader, M2));
  // Six bytes: the five characters and the closing zero.
  std::memcpy(area.data(), "m3.02", 6);
  // The largest 32-bit value: twice this number, the limit for a gain of 2, no longer fits in 32
  // bits.
  const std::int32_t fraction = INT32_MAX;
  std::memcpy(&area[offsetof(ZEVHeader, PixelBitsFraction)], &fraction, sizeof fraction);
  std::string pixels(8 * 6 * sizeof(short), '\0');
  for (std::size_t i = 0; i < pixels.size(); i += 2) pixels[i] = '\x80';  // 128
  const std::string path = Path("old.gain");
  WriteBytes(path, area + pixels);

  testing_kit::ScriptedMessageBoxes boxes;
  ASSERT_EQ(store_->LoadGain(path.c_str()), OKAY);
  ASSERT_EQ(+store_->GetInfo(-1)->PixelBitsFraction, INT32_MAX);
  EXPECT_EQ(store_->LoadGain(path.c_str()), OKAY);  // now checked against that fraction
  EXPECT_TRUE(boxes.shown().empty());

  ASSERT_EQ(LoadFile(path), OKAY);
  ASSERT_EQ(+store_->GetInfo(1)->PixelBitsFraction, INT32_MAX);
  // 48 counts over 48 pixels average 1 count, which is INT32_MAX in this fraction. The pixels hold
  // 128, so the gain comes to about 16.8 million, far above 2.
  computations_.done_results.Quant.FrameTotal = 48.0;
  boxes.Answer(IDOK);
  store_->SetGainFrame(1);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "Some value in the Gain frame is greater than maximum allowed value of 2.  Generate Gain Aborted.");
}

TEST_F(FrameSetTest, DroppedFiles) {
  const std::string path = Path("dropped.dat");
  WriteRecords(path, 2, 4, 4);
  TIBagAsVector<TFileDroplet> files;
  files.Add(new TFileDroplet(path.c_str(), POINT{5, 5}, true));
  // Only the first dropped file is loaded. This second one is never created, so trying to open it
  // would fail.
  files.Add(new TFileDroplet(Path("ignored.dat").c_str(), POINT{5, 5}, true));

  {
    testing_kit::ScriptedMessageBoxes boxes;
    boxes.Answer(IDOK);
    config_->SetRunning(true);
    EXPECT_EQ(store_->Load(files), OPEN_ERROR);
    // The same bag is loaded again below, so running has to be off by then; the refusal did not
    // use the bag up.
    config_->SetRunning(false);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "I canno' load a file while she's runnin' Cap'ain!!!");
    EXPECT_EQ(boxes.shown()[0].caption, "");
    EXPECT_EQ(boxes.shown()[0].flags, MB_ICONHAND);
  }
  EXPECT_EQ(store_->Load(files), OKAY);
  EXPECT_EQ(config_->GetMaxNumberFrames(), 2);
  EXPECT_EQ(FirstPixel(2), 2000);

  TIBagAsVector<TFileDroplet> missing;
  missing.Add(new TFileDroplet(Path("gone.dat").c_str(), POINT{0, 0}, false));
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  EXPECT_EQ(store_->Load(missing), OPEN_ERROR);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "File does not exist.");

  TIBagAsVector<TFileDroplet> none;
  // An empty bag gives the same error as a missing file, so the store must not take a first item
  // without looking.
  EXPECT_EQ(store_->Load(none), OPEN_ERROR);
}

}  // namespace
}  // namespace morvane_test
