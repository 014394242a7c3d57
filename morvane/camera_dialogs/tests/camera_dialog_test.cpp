/*
 * Drives the camera dialog through its window messages and checks what it shows, what it asks and
 * what it stores. A test prepares the configuration and the camera files, queues its answers to
 * the dialog and to the message boxes, and then runs the dialog, which calls the queued function
 * with its window before the answer closes it. The controls are addressed by the template's
 * numbers. Values seen inside the dialog are copied out and mostly checked after the run, next to
 * the stored records.
 */
#include "morvane/camera_dialogs/camera_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "morvane/camera_dialogs/buffer_math.h"
#include "morvane/controls/validators.h"
#include "platform/ui/ui.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"

namespace {

// CB_SETCURSEL sends no notification of its own, so CBN_SELCHANGE is sent by hand, as a user's
// choice would; without it the dialog's handlers would not run.
void Choose(HWND dialog, int list, int index) {
  const HWND combo = GetDlgItem(dialog, list);
  SendMessage(combo, CB_SETCURSEL, index, 0);
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void Click(HWND dialog, int id) {
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string Text(HWND dialog, int id) {
  char text[300] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Reads the list through messages, so it gives the entries in the order shown, whichever one is
// selected.
std::vector<std::string> Entries(HWND dialog, int id) {
  std::vector<std::string> entries;
  const HWND combo = GetDlgItem(dialog, id);
  const int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[300] = {};
    SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.emplace_back(text);
  }
  return entries;
}

// The value outlives the dialog and the call, so a test that sets it has to put it back. A failed
// assertion here leaves only this helper; the calling test goes on.
void SetRegistryNumber(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// A digital camera with a 1000 x 1000 window, its files in "cameras/".
class CameraSetup : public morvane_test::ConfigTest {
 protected:
  // The templates and the validators' texts are registered before a dialog can need them, and the
  // folder exists before a test writes a camera into it.
  CameraSetup() {
    RegisterCameraDialogs();
    winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings());
    cameras_ = folder_ / "cameras";
    std::filesystem::create_directories(cameras_);
    config_ = MakeConfig();
    CameraSpecialStruct special = config_->GetCameraSpecial();
    // A 1000 x 1000 window gives the frame of 2016384 bytes used in the buffer tests: 1969.125 Kb,
    // so 1970 for one frame.
    special.HorizontalSize = 1000;
    special.VerticalSize = 1000;
    special.TransferMode = 2;
    config_->SetCameraSpecial(special);
    CameraStruct camera = config_->GetCamera();
    std::snprintf(camera.CAMPath, sizeof camera.CAMPath, "%s/", cameras_.c_str());
    std::snprintf(camera.CAMFile, sizeof camera.CAMFile, "CURRENT.CAM");
    camera.Resolution = 0;
    camera.SyncSource = 1;
    camera.PixelBits = 12;
    // The two scales differ on purpose: a copy of the vertical one over the horizontal one shows
    // as 7 in place of 6.
    camera.PixelHScale = 6.0;
    camera.PixelVScale = 7.0;
    camera.FrameBufferSize = 20000;
    config_->SetCamera(camera, false);
  }

  // A camera file; without `special` the special keys are missing.
  void WriteCamera(const char* name, int syncSource, bool special = true) {
    // The file gets the current camera's values except for the sync source. Both records go into
    // the same file by separate calls, so leaving out the second gives a file that the list has to
    // skip.
    CameraStruct camera = config_->GetCamera();
    camera.SyncSource = syncSource;
    const std::string path = (cameras_ / name).string();
    ASSERT_TRUE(config_->SaveConfig(path.c_str(), camera));
    CameraSpecialStruct record = config_->GetCameraSpecial();
    if (special) {
      ASSERT_TRUE(config_->SaveConfig(path.c_str(), record));
    }
  }

  // Each run builds a new dialog, which therefore reads the configuration as the test has left it
  // by then. Passing a memory size keeps a test's figures independent of the machine.
  int Run(std::optional<std::uint64_t> memory = std::nullopt) {
    CameraDialog dialog(nullptr, config_.get(), nullptr, kCameraResource, nullptr, memory);
    return dialog.Execute();
  }

  std::filesystem::path cameras_;
  std::unique_ptr<morvane_test::TestConfig> config_;
  // Answers are queued before Run, because Execute does not return until the dialog has ended.
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

// Four files give only three entries: gamma lacks the special keys, and current.cam is the camera
// already standing first.
TEST_F(CameraSetup, TheListHoldsTheCurrentCameraFirstAndTheCompleteFilesInUpperCase) {
  WriteCamera("alpha.cam", 1);
  WriteCamera("Beta.CAM", 0);
  WriteCamera("gamma.Cam", 1, false);  // incomplete
  WriteCamera("current.cam", 1);       // the current camera's own file
  std::vector<std::string> entries;
  std::string chosen;
  dialogs_.Answer(IDCANCEL, [&](HWND d) {
    entries = Entries(d, 12001);
    chosen = Text(d, 12001);
  });
  Run();
  EXPECT_EQ(entries, (std::vector<std::string>{"CURRENT.CAM", "ALPHA.CAM", "BETA.CAM"}));
  EXPECT_EQ(chosen, "CURRENT.CAM");

  // The digital-camera board lists only digital cameras, unless any camera is allowed.
  MiscStruct misc = config_->GetMisc();
  // With this model and AnyCamera at 0, beta drops out because its sync source is 0, which leaves
  // two entries and the resolution list greyed. With AnyCamera at 1 all three return.
  misc.FrameGrabberModel = 500;
  config_->SetMisc(misc);
  for (const DWORD any : {0u, 1u}) {
    SCOPED_TRACE(any);
    SetRegistryNumber("AnyCamera", any);
    bool resolution_enabled = false;
    dialogs_.Answer(IDCANCEL, [&](HWND d) {
      entries = Entries(d, 12001);
      resolution_enabled = IsWindowEnabled(GetDlgItem(d, 12046));
    });
    Run();
    EXPECT_EQ(entries.size(), any ? 3u : 2u);
    EXPECT_EQ(resolution_enabled, any != 0);
  }
  // Puts the registry value back, so that the tests after this one see the restricted list again.
  SetRegistryNumber("AnyCamera", 0);
}

TEST_F(CameraSetup, WithoutACameraPathTheProgramFolderIsSearched) {
  WriteCamera("alpha.cam", 1);
  // WriteCamera writes only into the cameras folder, so the file is moved to the program folder
  // afterwards.
  std::filesystem::rename(cameras_ / "alpha.cam", folder_ / "Alpha.cam");
  CameraStruct camera = config_->GetCamera();
  camera.CAMPath[0] = '\0';
  config_->SetCamera(camera, false);
  std::vector<std::string> entries;
  std::string vertical;
  dialogs_.Answer(IDCANCEL, [&](HWND d) {
    entries = Entries(d, 12001);
    // Chosen, the camera is read again from its file in the program folder.
    CameraStruct changed = config_->GetCamera();
    // The scale changes on disk after the list has been filled, so a 3 in the field can only come
    // from reading the file at the moment of the choice.
    changed.PixelVScale = 3.0;
    config_->SaveConfig((folder_ / "Alpha.cam").c_str(), changed);
    Choose(d, 12001, 1);
    vertical = Text(d, 12005);
  });
  Run();
  EXPECT_EQ(entries, (std::vector<std::string>{"CURRENT.CAM", "ALPHA.CAM"}));
  EXPECT_EQ(vertical, "3.000e+00");
}

// Setting a field's text makes the dialog work out the other one. 1000 Kb is less than a frame, so
// the count stays at 1 and the buffer is raised to 1970. 20000 Kb holds 10.16 frames, so the count
// is 10 and the buffer shrinks to 19692, the size of ten frames rounded up.
TEST_F(CameraSetup, TheBufferAndTheFramesFollowTheFrameSize) {
  std::string size, frames_min, frames_20000, buffer_after;
  dialogs_.Answer(IDOK, [&](HWND d) {
    size = Text(d, 12083);
    SetDlgItemText(d, 12080, "1000");  // below one frame
    frames_min = Text(d, 21405) + "/" + Text(d, 12080);
    SetDlgItemText(d, 12080, "20000");
    frames_20000 = Text(d, 21405);
    buffer_after = Text(d, 12080);
  });
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(size, "Max 1000 X 1000 Frame Size");
  EXPECT_EQ(frames_min, "1/1970");
  EXPECT_EQ(frames_20000, "10");
  EXPECT_EQ(buffer_after, "19692");  // ten whole frames
  EXPECT_EQ(+config_->GetCamera().FrameBufferSize, 19692);
}

// Goes both ways with large numbers: 20000000 Kb hold 10156 whole frames, and 30000 frames need
// 30000 x 1969.125 = 59073750 Kb. That stays below the maximum of 67108864 Kb set here.
TEST_F(CameraSetup, SixtyFourGigabytesOfMemoryTakeLargeBuffers) {
  constexpr std::uint64_t kMemory = std::uint64_t{64} << 30;
  CameraRange.FrameBufferSize.MAX = camera_dialogs::WholeKB(kMemory);  // as the configuration keeps it
  std::string frames, buffer;
  dialogs_.Answer(IDOK, [&](HWND d) {
    SetDlgItemText(d, 12080, "20000000");
    frames = Text(d, 21405);
    SetDlgItemText(d, 21405, "30000");
    buffer = Text(d, 12080);
  });
  EXPECT_EQ(Run(kMemory), IDOK);
  EXPECT_EQ(frames, "10156");
  EXPECT_EQ(buffer, "59073750");
  EXPECT_EQ(+config_->GetCamera().FrameBufferSize, 59073750);
}

// The field shows -12 for a stored -11, and OK has to turn it back; storing the shown number would
// change the camera on each visit.
TEST_F(CameraSetup, PixelBitsOfMinusElevenShowAsMinusTwelve) {
  CameraStruct camera = config_->GetCamera();
  camera.PixelBits = -11;
  config_->SetCamera(camera, false);
  std::string shown;
  std::vector<std::string> resolutions;
  dialogs_.Answer(IDOK, [&](HWND d) {
    shown = Text(d, 12047);
    resolutions = Entries(d, 12046);
  });
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(shown, "-12");
  EXPECT_EQ(resolutions, std::vector<std::string>{"1x"});  // the console's camera
  EXPECT_EQ(+config_->GetCamera().PixelBits, -11);
}

// Index 0 of the sync list is genlock. The horizontal scale starts at 6 and takes the vertical 7,
// both in the field and in the stored record, so a greyed field still has to be stored.
TEST_F(CameraSetup, GenlockCopiesTheVerticalScaleAndGreysTheDigitalFields) {
  std::string horizontal;
  bool bits_enabled = true, scale_enabled = true;
  dialogs_.Answer(IDOK, [&](HWND d) {
    // Checked before the choice, so that the greying afterwards is known to come from it.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 12047)));
    Choose(d, 12002, 0);
    horizontal = Text(d, 12003);
    bits_enabled = IsWindowEnabled(GetDlgItem(d, 12047));
    scale_enabled = IsWindowEnabled(GetDlgItem(d, 12003));
  });
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(horizontal, "7.000e+00");
  EXPECT_FALSE(bits_enabled);
  EXPECT_FALSE(scale_enabled);
  EXPECT_DOUBLE_EQ(+config_->GetCamera().PixelHScale, 7.0);
}

// The fixture stores resolution 0, which is not allowed together with trigger type 1 on this
// camera. Loading moves it to index 1 without a message; choosing index 0 by hand brings the one
// box expected here and returns to 1. CaptureDialog refuses the same combination from the
// trigger's side.
TEST_F(CameraSetup, AFrameTransferCameraWithATriggerRefusesFullResolution) {
  CameraSpecialStruct special = config_->GetCameraSpecial();
  special.TransferMode = 1;
  config_->SetCameraSpecial(special);
  CaptureStruct capture = config_->GetCapture();
  capture.TriggerType = 1;
  config_->SetCapture(capture);
  int loaded = -1, after = -1;
  boxes_.Answer(IDOK);
  dialogs_.Answer(IDCANCEL, [&](HWND d) {
    loaded = static_cast<int>(SendDlgItemMessage(d, 12046, CB_GETCURSEL, 0, 0));
    Choose(d, 12046, 0);
    after = static_cast<int>(SendDlgItemMessage(d, 12046, CB_GETCURSEL, 0, 0));
  });
  Run();
  EXPECT_EQ(loaded, 1);  // stored at "1x", loaded as "2x"
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text,
            "X1 Camera Buffer Resolution is not allowed with this style camera and Trigger In/Out or Video Trigger.");
  EXPECT_EQ(boxes_.shown()[0].caption, "");
  EXPECT_EQ(after, 1);
}

TEST_F(CameraSetup, CancelAndARunStoreNothing) {
  const CameraStruct before = config_->GetCamera();
  const auto change = [](HWND d) {
    Choose(d, 12002, 0);
    SetDlgItemText(d, 12005, "9");
  };
  dialogs_.Answer(IDCANCEL, change);
  EXPECT_EQ(Run(), IDCANCEL);
  const CameraStruct after = config_->GetCamera();
  // Compares the whole record byte by byte, so a change in a field this test does not name is
  // caught too.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

  // During a run OK still closes the dialog with IDOK, but the 9 typed as vertical scale must not
  // reach the configuration, which keeps 7.
  config_->SetRunning(true);
  std::vector<int> enabled;
  dialogs_.Answer(IDOK, [&](HWND d) {
    for (const int id : {12001, 12046, 12002, 12047, 12082, 12080, 21405})
      if (IsWindowEnabled(GetDlgItem(d, id))) enabled.push_back(id);
    change(d);
  });
  EXPECT_EQ(Run(), IDOK);
  config_->SetRunning(false);
  EXPECT_TRUE(enabled.empty());
  EXPECT_DOUBLE_EQ(+config_->GetCamera().PixelVScale, 7.0);
}

// One call of Run uses both dialog answers. The first OK brings the question, and Cancel there
// keeps the dialog open; the second OK asks again and is confirmed, hence two boxes. The 640 x 480
// window comes from the file, and is shown as soon as the camera is chosen.
TEST_F(CameraSetup, AnotherCameraIsAskedAboutAndTaken) {
  WriteCamera("alpha.cam", 1);
  CameraSpecialStruct special = config_->GetCameraSpecial();
  special.HorizontalSize = 640;
  special.VerticalSize = 480;
  ASSERT_TRUE(config_->SaveConfig((cameras_ / "alpha.cam").c_str(), special));
  std::string size;
  boxes_.Answer(IDCANCEL);
  boxes_.Answer(IDOK);
  dialogs_.Answer(IDOK, [&](HWND d) {
    Choose(d, 12001, 1);
    size = Text(d, 12083);
  });
  dialogs_.Answer(IDOK);
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(size, "Max 640 X 480 Frame Size");
  ASSERT_EQ(boxes_.shown().size(), 2u);
  EXPECT_EQ(boxes_.shown()[0].caption, "Camera Changed");
  EXPECT_STREQ(config_->GetCamera().CAMFile, "ALPHA.CAM");
  EXPECT_EQ(+config_->GetCameraSpecial().HorizontalSize, 640);
}

// The name is given without an extension, and the dialog adds ".CAM". Saving makes the file the
// dialog's current camera, so the list holds it once. Cancel afterwards keeps the file on disk but
// not the choice, which is why the second half starts from CURRENT.CAM again.
TEST_F(CameraSetup, SaveCamWritesAFileAndAFailedWriteChoosesNothing) {
  dialogs_.Answer(IDCANCEL, [&](HWND d) {
    Choose(d, 12002, 0);  // genlock: equal scales in the file
    dialogs_.AnswerFileName((cameras_ / "saved").string());
    Click(d, 12055);
    // The saved settings are the current camera, under the file's name.
    EXPECT_EQ(Text(d, 12001), "saved.CAM");
    EXPECT_EQ(Entries(d, 12001), std::vector<std::string>{"saved.CAM"});
  });
  Run();
  CameraStruct saved{};
  ASSERT_TRUE(config_->RestoreConfig((cameras_ / "saved.CAM").c_str(), saved));
  EXPECT_DOUBLE_EQ(+saved.PixelHScale, 7.0);

  // A folder where the file should be: nothing is written or chosen.
  std::filesystem::create_directories(cameras_ / "blocked.CAM");
  const std::string blocked = (cameras_ / "blocked.CAM").string();
  boxes_.Answer(IDOK);
  boxes_.Answer(IDOK);
  dialogs_.Answer(IDOK, [&](HWND d) {
    dialogs_.AnswerFileName((cameras_ / "blocked").string());
    Click(d, 12055);
    EXPECT_EQ(Text(d, 12001), "CURRENT.CAM");
  });
  EXPECT_EQ(Run(), IDOK);
  // Only the last box is examined: its caption is the full path and its text the reason for the
  // failed write.
  const auto boxes = boxes_.shown();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().caption, blocked);
  EXPECT_NE(boxes.back().text, "");
  EXPECT_NE(boxes.back().text, "Error Writing Configuration.");  // the system's reason
  EXPECT_STREQ(config_->GetCamera().CAMFile, "CURRENT.CAM");
}

// The program folder as a build leaves it, and a home where nothing was ever
// chosen: the Camera list offers the bench's camera, and taking it gives the
// bench camera's window and timing.
class ShippedCameras : public morvane_test::ConfigTest {
 protected:
  ShippedCameras() {
    RegisterCameraDialogs();
    winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings());
  }
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

// Uses the real program folder in place of the fixture's own configuration. The expected numbers
// are those of the bench camera's file there, so a change to that file needs the same change here.
TEST_F(ShippedCameras, TheListOffersTheBenchsCameraAndTakingItGivesItsValues) {
  const std::string program_folder = std::string(MORVANE_PROGRAM_DIR) + "/";
  morvane_test::TestConfig config(&client_, nullptr, &status_bar_, program_folder.c_str(), false);
  ASSERT_STREQ(config.GetCamera().CAMFile, "~NONE.CAM");
  std::vector<std::string> entries;
  dialogs_.Answer(IDOK, [&](HWND d) {
    entries = Entries(d, 12001);
    // Looked up by name, as the position is not what is tested. If it is missing nothing is
    // chosen, and the comparison of the entries below reports it.
    const auto bench = std::find(entries.begin(), entries.end(), "BENCH.CAM");
    if (bench != entries.end()) Choose(d, 12001, static_cast<int>(bench - entries.begin()));
  });
  boxes_.Answer(IDOK);  // "You have changed the Camera. ..."
  CameraDialog dialog(nullptr, &config, nullptr, kCameraResource, nullptr);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(entries, (std::vector<std::string>{"~NONE.CAM", "BENCH.CAM"}));
  EXPECT_STREQ(config.GetCamera().CAMFile, "BENCH.CAM");
  const CameraSpecialStruct special = config.GetCameraSpecial();
  EXPECT_EQ(+special.PLL[0], 776);
  EXPECT_EQ(+special.HorizontalStart, 116);
  EXPECT_EQ(+special.TransferMode, 1);
  EXPECT_FALSE(special.Shutter);
}

}  // namespace
