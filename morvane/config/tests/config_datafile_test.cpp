// The data-file checks of the configuration object: the interactive rules
// with their texts, the detailed check, record counts and the letter format.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/records/app_settings.h"
#include "morvane/config/neighbours.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/frame_files/letter_format.h"
#include "testing/morvane/framebuf_fixture.h"
#include "platform/ui/message_box.h"

namespace morvane_test {
namespace {

// A letter-format file: the header text padded to 200 bytes, then
// `records` x (w x h + 200) bytes in all.
std::string LetterFile(const std::string& text, int w, int h, int records) {
  // The resize pads a short text with nulls and would cut a longer one, so each header takes
  // exactly the fixed size.
  std::string header = text;
  header.resize(morvane::kLetterHeaderSize, '\0');
  // The width is widened before the multiplication, so the product is formed in size_t. For 320 x
  // 240 a record is 76800 + 200 = 77000 bytes.
  std::string record = header + std::string(static_cast<std::size_t>(w) * h, '\x40');
  std::string file;
  for (int i = 0; i < records; ++i) file += record;
  return file;
}

// The 2048-byte header area of a frame file of release 3.02, sizes 0.
std::string OldRecord() {
  // The area is all nulls already, so copying the five version characters leaves them terminated.
  std::string area(2048, '\0');
  std::memcpy(area.data(), "m3.02", 5);
  return area;
}

class DataFileTest : public FrameBufferTest {
 protected:
  // Append starts false, so a test that expects it to become true sees a real change.
  DataFileTest() { config_->LoadSave.Append = false; }

  // Checks the file with the boxes answered in turn; the boxes shown.
  std::vector<ui::MessageBoxRequest> Check(const std::string& path, bool load, int expected,
                                           std::initializer_list<int> answers = {}) {
    // The script lives for one check only, so answers cannot leak into the next one.
    testing_kit::ScriptedMessageBoxes boxes;
    for (int answer : answers) boxes.Answer(answer);
    EXPECT_EQ(config_->CheckFile(path.c_str(), load), expected);
    // An answer left over means that an expected question was not asked.
    EXPECT_EQ(boxes.unused_answers(), 0u);
    for (const auto& box : boxes.shown()) {
      EXPECT_EQ(box.caption, path);
      EXPECT_EQ(box.owner, nullptr);
    }
    return boxes.shown();
  }

  // Each text ends in a bar, so one comparison covers the number, order and wording of the boxes:
  // no box gives an empty string, two boxes give "first|second|".
  static std::string Texts(const std::vector<ui::MessageBoxRequest>& boxes) {
    std::string all;
    for (const auto& box : boxes) all += box.text + "|";
    return all;
  }
};

// In these tests a result of 1 lets the load or save go on and 2 stops it. The same bad name can
// give different texts: "what?.dat" simply does not exist for a load, but holds illegal characters
// for a save.
TEST_F(DataFileTest, FilesThatCannotBeFound) {
  // Only "data" is created, so the paths under "none" lack their folder.
  std::filesystem::create_directory(folder_ / "data");
  const struct {
    const char* name;
    bool load;
    int result;
    const char* text;  // empty: no box
  } kCases[] = {
      {"data/missing.dat", true, 2, "File does not exist."},
      {"data/new.dat", false, 1, ""},  // a new file in an existing folder
      {"data/what?.dat", false, 2, "File name contains illegal characters."},
      {"data/a<b.dat", false, 2, "File name contains illegal characters."},
      {"data/what?.dat", true, 2, "File does not exist."},
      {"none/x.dat", true, 2, "Directory path does not exist."},
      {"none/x.dat", false, 2, "Directory path does not exist."},
      {"da*ta/x.dat", false, 2, "Error in directory path or file name."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.load ? " load" : " save"));
    // An answer is queued only when a box is due; Check would report a spare one as unused.
    const auto boxes =
        c.text[0] == '\0' ? Check(Path(c.name), c.load, c.result) : Check(Path(c.name), c.load, c.result, {IDOK});
    if (c.text[0] == '\0') {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.text);
      EXPECT_EQ(boxes[0].flags, MB_ICONEXCLAMATION);
    }
  }
}

// Accepting the file's camera copies its name and special settings but keeps the configuration's
// own camera path and frame buffer size. The header therefore differs in all of these, to show
// which are taken over and which are not.
TEST_F(DataFileTest, LoadingAsksToAdoptTheFilesCamera) {
  const std::string path = Path("other.dat");
  WriteRecords(path, 1, 8, 8, [](ZEVHeader& h, int) {
    std::strcpy(h.Camera.CAMFile, "~OTHER.CAM");
    std::strcpy(h.Camera.CAMPath, "/elsewhere/");
    h.Camera.FrameBufferSize = 999;
    h.CameraSpecial.HorizontalStart = 200;
    h.Camera.PixelHScale = 99.0;  // no scale question follows a camera change
  });
  const std::string camera_question =
      "File's camera does not match configuration camera.  Do you want to change the configuration camera?";

  // Answering no stops the load and leaves the configuration's camera unchanged.
  auto boxes = Check(path, true, 2, {IDNO});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, camera_question);
  EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONEXCLAMATION);
  EXPECT_STRNE(config_->Camera.CAMFile, "~OTHER.CAM");

  // Taken before the accepted load, as the reference for the two fields that must survive it.
  const CameraStruct before = config_->GetCamera();
  boxes = Check(path, true, 1, {IDYES});
  EXPECT_EQ(Texts(boxes), camera_question + "|");
  EXPECT_STREQ(config_->Camera.CAMFile, "~OTHER.CAM");
  EXPECT_EQ(+config_->CameraSpecial.HorizontalStart, 200);
  EXPECT_STREQ(config_->Camera.CAMPath, before.CAMPath);
  EXPECT_EQ(+config_->Camera.FrameBufferSize, +before.FrameBufferSize);

  // Saving over it asks whether to overwrite instead.
  config_->LoadSave.Append = true;
  const std::string overwrite =
      "File's camera does not match configuration camera.  Do you want to overwrite this file?";
  // The configuration took over ~OTHER.CAM above, so the file needs a third name to differ again.
  WriteRecords(path, 1, 8, 8, [](ZEVHeader& h, int) { std::strcpy(h.Camera.CAMFile, "~THIRD.CAM"); });
  EXPECT_EQ(Texts(Check(path, false, 2, {IDNO})), overwrite + "|");
  EXPECT_TRUE(config_->LoadSave.Append);
  EXPECT_EQ(Texts(Check(path, false, 1, {IDYES})), overwrite + "|");
  // Agreeing to overwrite clears Append, since appending would keep the old frames; the refusal
  // before it left Append true.
  EXPECT_FALSE(config_->LoadSave.Append);
}

TEST_F(DataFileTest, ResolutionQuestionCarriesTheFactors) {
  // The stored values 0 and 1 appear in the question as the factors 1 and 2, which is why the text
  // below names 2 for a header that holds 1.
  config_->Camera.Resolution = 0;
  const std::string path = Path("res.dat");
  WriteRecords(path, 1, 8, 8, [](ZEVHeader& h, int) { h.Camera.Resolution = 1; });
  const std::string question =
      "File's resolution (2) does not match configuration resolution (1).  Do you want to change the resolution to "
      "'2'?";
  EXPECT_EQ(Texts(Check(path, true, 2, {IDNO})), question + "|");
  EXPECT_EQ(+config_->Camera.Resolution, 0);
  EXPECT_EQ(Texts(Check(path, true, 1, {IDYES})), question + "|");
  EXPECT_EQ(+config_->Camera.Resolution, 1);

  // The accepted change above made both sides equal, so the difference has to be restored before
  // the save is checked.
  config_->Camera.Resolution = 0;
  EXPECT_EQ(Texts(Check(path, false, 1, {IDYES})),
            "File's resolution does not match configuration resolution.  Do you want to overwrite this file?|");
}

// A load and a save treat the same header differently. A load passes over the 12-bit depth and
// offers the scale and energy calibration; a save stops at the depth and asks only about
// overwriting.
TEST_F(DataFileTest, PixelDepthScaleAndEnergy) {
  const std::string path = Path("bits.dat");
  WriteRecords(path, 1, 8, 8, [](ZEVHeader& h, int) {
    h.Camera.PixelBits = 12;
    h.Camera.PixelHScale = 6.45;
    h.Camera.PixelVScale = 6.45;
    h.EnergyOfFrame = 1234.0;
    h.EnergyUnits = 3;
  });
  // The configuration's scale comes from the fixture, so the expected text is formatted from the
  // live value. With %.3e the file's 6.45 reads as 6.450e+00.
  char scale_question[256];
  std::snprintf(scale_question, sizeof scale_question,
                "File's pixel scale (6.450e+00) does not match configuration pixel scale (%.3e).  Do you want to "
                "change the pixel scale to 6.450e+00?",
                config_->Camera.PixelHScale);
  const std::string energy_question =
      "File's [energy] calibration does not match current configuration.  Do you want to change the [energy] "
      "calibration?";

  // Loading: another pixel depth is no question; the scale and the energy are.
  auto boxes = Check(path, true, 1, {IDNO, IDNO});
  EXPECT_EQ(Texts(boxes), std::string(scale_question) + "|" + energy_question + "|");
  EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONQUESTION);
  // Refusing the scale does not stop the load: the energy question still follows and the result is
  // 1, unlike a refused camera or resolution, which gives 2.
  EXPECT_NE(+config_->Camera.PixelHScale, 6.45);
  Check(path, true, 1, {IDYES, IDYES});
  // One yes to the scale question sets both the horizontal and the vertical scale.
  EXPECT_EQ(+config_->Camera.PixelHScale, 6.45);
  EXPECT_EQ(+config_->Camera.PixelVScale, 6.45);
  EXPECT_EQ(+config_->Computations.EnergyOfFrame, 1234.0);
  EXPECT_EQ(+config_->Computations.EnergyUnits, 3);
  EXPECT_TRUE(Check(path, true, 1).empty());  // everything follows now

  // Saving: another pixel depth asks to overwrite.
  EXPECT_EQ(Texts(Check(path, false, 2, {IDNO})),
            "File's bits/pixel does not match configuration bits/pixel.  Do you want to overwrite this file?|");
}

// When nothing differs, the save asks through the append-or-overwrite dialog instead of a message
// box, and the answer decides both the result and Append. The first two cases start with Append at
// the opposite value, so the change shows; the last two expect it untouched.
TEST_F(DataFileTest, SavingOverAMatchingFileAsksAppendOrOverwrite) {
  const std::string path = Path("same.dat");
  WriteRecords(path, 2, 8, 8);
  const struct {
    const char* name;
    int answer;
    int result;
    bool append_before, append_after;
  } kCases[] = {
      {"append", morvane::kAppendAnswer, 1, false, true},
      {"overwrite", morvane::kOverwriteAnswer, 1, true, false},
      {"no", morvane::kNoAnswer, 2, true, true},
      // Closing the dialog backs out, rather than saving with whatever
      // Append held.
      {"closed", IDCANCEL, 2, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing_kit::ScriptedSettingsDialogs dialogs;
    std::string asked_about;
    // The handler leaves a mark when the dialog is run, since a recorded request alone would only
    // prove that it was made.
    dialogs.Add({testing_kit::ScriptedSettingsDialogs::Step::Kind::kAnswer, c.answer, "",
                 [&asked_about](TConfig*) { asked_about = "executed"; }});
    config_->LoadSave.Append = c.append_before;
    // Check queues no answers and must see no boxes, as the only question comes from the dialog.
    EXPECT_TRUE(Check(path, false, c.result).empty());
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].resource, 21600);
    EXPECT_EQ(asked_about, "executed");
    EXPECT_EQ(config_->LoadSave.Append, c.append_after);
  }
  // Loading the same file asks nothing.
  EXPECT_TRUE(Check(path, true, 1).empty());
}

TEST_F(DataFileTest, FilesOfOtherKinds) {
  const std::string text = Path("notes.txt");
  WriteBytes(text, "just some notes\r\n");
  // A load can only be acknowledged and ends with 2, while a save may still replace the file after
  // a yes.
  EXPECT_EQ(Texts(Check(text, true, 2, {IDOK})), "This is not a valid Zentra data file.|");
  EXPECT_EQ(Texts(Check(text, false, 1, {IDYES})),
            "This is not a valid Zentra data file.  Do you want to overwrite this file?|");
  EXPECT_FALSE(config_->LoadSave.Append);

  // Release 3.02 frames are loaded, but not saved into.
  const std::string old = Path("old.dat");
  // The old header area is recognised by its version text, even though its sizes are 0.
  WriteBytes(old, OldRecord() + std::string(8, '\0'));
  EXPECT_EQ(Texts(Check(old, false, 2, {IDNO})),
            "This file was created by a previous version of Zentra.  Do you want to overwrite this file?|");

  // A truncated first header is no data file.
  const std::string truncated = Path("truncated.dat");
  // The block starts like a current header but ends after the version line, so the version alone
  // must not make the file valid.
  WriteBytes(truncated, "[Header]\r\nVersion=m4.00\r\n");
  EXPECT_EQ(Texts(Check(truncated, true, 2, {IDOK})), "This is not a valid Zentra data file.|");

  // The foreign INI-headed format passes every check.
  const std::string foreign = Path("foreign.dat");
  // The marker and version lines come first, and the spaces bring the file past 16384 bytes.
  WriteBytes(foreign, "[FST]\r\nVersion=f1.0\r\n" + std::string(16384, ' '));
  EXPECT_TRUE(Check(foreign, true, 1).empty());
}

TEST_F(DataFileTest, DemoSettingAndDemoFrames) {
  const std::string path = Path("real.dat");
  // With Flags at 0 the frames do not count as Demo frames, which the first setting below refuses
  // and the second accepts.
  WriteRecords(path, 1, 8, 8, [](ZEVHeader& h, int) { h.Flags = 0; });
  morvane::SetDemoInterval(1);
  EXPECT_EQ(Texts(Check(path, true, 2, {IDOK})), "This file does not contain Demo frames.|");
  EXPECT_EQ(Texts(Check(path, false, 1, {IDYES})),
            "This file does not contain Demo frames.  Do you want to overwrite this file?|");
  morvane::SetDemoInterval(102);  // a demo setting that takes real frames
  EXPECT_TRUE(Check(path, true, 1).empty());
}

TEST_F(DataFileTest, DetailedCheckOfALetterFormatFile) {
  // No terminator anywhere in the 200 header bytes.
  std::string text = "B,320,240,8,1f,0x2E,13.5,0,2.5,7,2,";
  // Filling the text with digits up to the last header byte leaves no null to stop at, so the
  // reader has to keep within the 200 bytes by itself. The helper's own resize then changes
  // nothing.
  text.resize(morvane::kLetterHeaderSize, '9');
  const std::string path = Path("letter.dat");
  WriteBytes(path, LetterFile(text, 320, 240, 3));

  // Starts at a value other than the expected 0, so the check below proves that the call wrote it.
  int error = -1;
  bool exists, has_header, valid, demo, current, camera, resolution, bits, scale, energy;
  ZEVHeader header;
  HEADER_VERSION version;
  int records = 0;
  config_->CheckFile(path.c_str(), error, exists, has_header, valid, demo, header, version, current, camera, resolution,
                     bits, scale, energy, records);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(exists);
  // A letter-format file has no header block of the current kind, yet it is valid.
  EXPECT_FALSE(has_header);
  EXPECT_TRUE(valid);
  EXPECT_TRUE(demo);
  // The file is 231000 bytes long and a record 77000, which gives 3.
  EXPECT_EQ(records, 3);
  EXPECT_STREQ(header.Camera.CAMFile, "None");
  // Comes from the letter and the camera index: 'B' with camera 8 gives 1, as the table in
  // LetterFormatResolutions has it. The scale 13.5 and the energies 2.5, 7 and 2 are read from the
  // later fields of the text.
  EXPECT_EQ(+header.Camera.Resolution, 1);
  EXPECT_EQ(+header.Camera.PixelHScale, 13.5);
  EXPECT_EQ(+header.EnergyOfBeam, 2.5);
  EXPECT_EQ(+header.EnergyOfFrame, 7.0);
  EXPECT_EQ(+header.EnergyUnits, 2);
  // No camera file "~tm-745.cam" in the camera folder: the built-in camera.
  EXPECT_EQ(+header.CameraSpecial.HorizontalSize, 628);
  EXPECT_EQ(+header.CameraSpecial.PLL[0], 769);
  EXPECT_STREQ(header.CameraSpecial.ShutterLabels[7], "1/10000");

  // With the camera file in the camera folder, its camera.
  std::snprintf(config_->Camera.CAMPath, sizeof config_->Camera.CAMPath, "%s/", folder_.path().c_str());
  CameraStruct file_camera = morvane::DefaultCameraStruct();
  CameraSpecialStruct file_special = morvane::DefaultCameraSpecialStruct();
  // Differs from the built-in 628, so the size shows which source the header was filled from.
  file_special.HorizontalSize = 777;
  const std::string camera_file = Path("~tm-745.cam");
  // Both structures go into the same file, and the ASSERTs keep a failed write from looking like a
  // fallback to the built-in camera.
  ASSERT_TRUE(config_->SaveConfig(camera_file.c_str(), file_camera));
  ASSERT_TRUE(config_->SaveConfig(camera_file.c_str(), file_special));
  config_->CheckFile(path.c_str(), error, exists, has_header, valid, demo, header, version, current, camera, resolution,
                     bits, scale, energy, records);
  EXPECT_TRUE(valid);
  EXPECT_EQ(+header.CameraSpecial.HorizontalSize, 777);
  // The camera file supplies the special settings only; the name stays "None" and the pixel scale
  // stays the one in the letter header.
  EXPECT_STREQ(header.Camera.CAMFile, "None");
  EXPECT_EQ(+header.Camera.PixelHScale, 13.5);

  // A camera index outside 1..14 or a pixel scale of 0 is no data file.
  for (const char* bad : {"B,320,240,15,1,1,13.5,0,0,0,0", "A,320,240,3,1,1,0,0,0,0,0", "C,320,240"}) {
    SCOPED_TRACE(bad);
    // The first text has index 15, the second a scale of 0, and the third ends before either
    // field.
    WriteBytes(path, LetterFile(bad, 320, 240, 1));
    config_->CheckFile(path.c_str(), error, exists, has_header, valid, demo, header, version, current, camera,
                       resolution, bits, scale, energy, records);
    EXPECT_FALSE(valid);
    // The count was 3 after the calls above, so -1 shows that an invalid file resets it rather
    // than leaving the old number.
    EXPECT_EQ(records, -1);
  }
}

TEST_F(DataFileTest, LetterFormatResolutions) {
  // The fields a, b and c are the results for the letters 'A', 'B' and 'C'. For camera 3 they fall
  // from 2 to 1 to 0; where a camera starts lower, they stop at 0.
  const struct {
    int camera;
    int a, b, c;
  } kCases[] = {
      {1, 2, 1, 0},                                              // 'B' never had one of its own
      {2, 1, 0, 0},                                              // nor 'C'
      {3, 2, 1, 0}, {8, 2, 1, 0}, {13, 2, 1, 0}, {14, 0, 0, 0},  // the console camera
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.camera);
    EXPECT_EQ(config_->ZEVPCResolution('A', c.camera), c.a);
    EXPECT_EQ(config_->ZEVPCResolution('B', c.camera), c.b);
    EXPECT_EQ(config_->ZEVPCResolution('C', c.camera), c.c);
  }
  // A letter outside 'A' to 'C' comes back as its own character code.
  EXPECT_EQ(config_->ZEVPCResolution('D', 3), 'D');
}

// Counting has to cope with damaged and foreign input: it stops at the first record that cannot be
// loaded and keeps the good ones before it, and a file without any gives 0.
TEST_F(DataFileTest, RecordCounts) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> write;
    int records;
  } kCases[] = {
      {"three current records", [&](const std::string& p) { WriteRecords(p, 3, 16, 8); }, 3},
      {"records of different sizes",
       [&](const std::string& p) {
         WriteRecords(p, 3, 16, 8);
         // The frame takes its two sizes in the opposite order to FileHeader, 20 and 30 here
         // against 30 and 20 below.
         TFrame<short> big(20, 30, config_.get());
         *big.header = FileHeader(30, 20);
         // Saving with true adds the frame behind the three smaller ones. The fourth is found only
         // if each step uses that record's own size.
         big.Save(p.c_str(), true);
       },
       4},
      {"letter format", [](const std::string& p) { WriteBytes(p, LetterFile("B,320,240,8", 320, 240, 3)); }, 3},
      {"letter format, a few bytes short",
       [](const std::string& p) {
         // A record is 20 x 10 + 200 = 400 bytes. Three make 1200, and 1195 bytes hold just two
         // whole ones.
         std::string file = LetterFile("A,20,10,3", 20, 10, 3);
         file.resize(file.size() - 5);
         WriteBytes(p, file);
       },
       2},
      // W x H + 200 would be 0: no division by zero.
      {"letter format, negative width", [](const std::string& p) { WriteBytes(p, LetterFile("B,-1,200,8", 0, 0, 4)); },
       0},
      {"letter format, zero size", [](const std::string& p) { WriteBytes(p, LetterFile("B,0,0,8", 0, 0, 9)); }, 0},
      {"letter format, width beyond int",
       [](const std::string& p) { WriteBytes(p, LetterFile("B,99999999999,1,8", 0, 0, 9)); }, 0},
      {"text", [](const std::string& p) { WriteBytes(p, "hello"); }, 0},
      {"empty", [](const std::string& p) { WriteBytes(p, ""); }, 0},
      // Release 3.02 records of no pixels (2048 bytes each): none can load.
      {"old records without pixels",
       [](const std::string& p) {
         std::string file;
         // The file grows to 50 x 2048 = 102400 bytes, so its length alone would suggest 50
         // records.
         for (int i = 0; i < 50; ++i) file += OldRecord();
         WriteBytes(p, file);
       },
       0},
      {"second record of negative size",
       [&](const std::string& p) {
         WriteRecords(p, 1, 16, 8);
         // The 256 bytes are what 16 x 8 two-byte pixels would take. With a width of -16 the
         // computed size is negative, and stepping by it would move backwards in the file.
         const std::string record = morvane::FormatHeaderBlock(FileHeader(-16, 8)) + std::string(256, '\0');
         WriteBytes(p, record + record, true);
       },
       1},
      {"second record larger than a frame",
       [&](const std::string& p) {
         WriteRecords(p, 1, 16, 8);
         // A frame of 4096 x 4096 would have 16777216 pixels; the header is well formed and is
         // turned down for its size.
         ZEVHeader huge = FileHeader(4096, 4096);
         WriteBytes(p, morvane::FormatHeaderBlock(huge) + std::string(64, '\0'), true);
       },
       1},
      {"second header cut short",
       [&](const std::string& p) {
         WriteRecords(p, 1, 16, 8);
         // Only the first 100 characters of the second header are written, so it has no end.
         WriteBytes(p, morvane::FormatHeaderBlock(FileHeader(16, 8)).substr(0, 100), true);
       },
       1},
      // Pixels the file lacks read as zero: the record still counts.
      {"last pixels cut short",
       [&](const std::string& p) {
         WriteRecords(p, 2, 16, 8);
         // The loss falls in the pixels of the second record. Its header is whole, so it counts,
         // unlike a letter-format record that is a few bytes short.
         std::filesystem::resize_file(p, std::filesystem::file_size(p) - 10);
       },
       2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("count.dat");
    // All cases share one file name, so the previous file is removed before the next is written.
    std::filesystem::remove(path);
    c.write(path);
    EXPECT_EQ(config_->RecordsInFile(path.c_str()), c.records);
  }
  // A missing file counts as empty rather than as an error.
  EXPECT_EQ(config_->RecordsInFile(Path("missing.dat").c_str()), 0);
}

TEST_F(DataFileTest, ForeignFilesCountByTheCaptureSize) {
  // The foreign header written here names no frame size, so the record length has to come from the
  // configured capture size.
  const int w = config_->Capture.CaptureSize.x;
  const int h = config_->Capture.CaptureSize.y;
  const std::string path = Path("foreign.dat");
  std::string record = "[FST]\r\nVersion=f1.0\r\n";
  record.resize(16384, ' ');
  // Two bytes per pixel follow the 16384-byte header area. A capture size of 16 x 8, for example,
  // would make a record of 16384 + 256 = 16640 bytes, and two of them 33280.
  record += std::string(static_cast<std::size_t>(2 * w * h), '\0');
  WriteBytes(path, record + record);
  EXPECT_EQ(config_->RecordsInFile(path.c_str()), 2);
}

}  // namespace
}  // namespace morvane_test
