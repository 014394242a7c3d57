// The notifications of the setters, as the MDI client's window receives them:
// one (N, N, 0) per store, none while the object is being built (except the
// display's), and the follow-ups of the records a store updates in turn.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/records/messages.h"
#include "testing/morvane/config_fixture.h"
#include "testing/message_recorder.h"

namespace morvane_test {
namespace {

using testing_kit::Posted;
using testing_kit::RecordedMessage;
using testing_kit::Sent;

struct SetterCase {
  const char* name;
  std::function<void(TConfig&)> store;
  std::vector<UINT> posted;  // notifications, in order
};

// Each setter given the record it already holds (no follow-up work).
std::vector<SetterCase> PlainStores() {
  return {
      {"SetAperture", [](TConfig& c) { c.SetAperture(c.GetAperture()); }, {morvane::kApertureChanged}},
      {"SetCamera", [](TConfig& c) { c.SetCamera(c.GetCamera(), false); }, {morvane::kCameraChanged}},
      {"SetCameraSpecial",
       [](TConfig& c) { c.SetCameraSpecial(c.GetCameraSpecial()); },
       {morvane::kCameraSpecialChanged}},
      {"SetCapture", [](TConfig& c) { c.SetCapture(c.GetCapture()); }, {morvane::kCaptureChanged}},
      {"SetMaxNumberFrames", [](TConfig& c) { c.SetMaxNumberFrames(5); }, {morvane::kCaptureChanged}},
      {"SetPanAndZoom",
       [](TConfig& c) {
         POINT location = c.GetCapture().CaptureLoc;
         c.SetPanAndZoom(location, 0);
       },
       {morvane::kCaptureChanged}},
      {"SetComputations", [](TConfig& c) { c.SetComputations(c.GetComputations()); }, {morvane::kComputationsChanged}},
      {"SetComputations energies", [](TConfig& c) { c.SetComputations(1.0, 2.0, 3); }, {morvane::kComputationsChanged}},
      {"SetDisplay", [](TConfig& c) { c.SetDisplay(c.GetDisplay()); }, {morvane::kDisplayChanged}},
      {"SetManualOrigin",
       [](TConfig& c) {
         c.SetManualOrigin(POINT{200, 100});
       },
       {morvane::kDisplayChanged}},
      {"SetExport", [](TConfig& c) { c.SetExport(c.GetExport()); }, {}},
      {"SetFROG", [](TConfig& c) { c.SetFROG(c.GetFROG()); }, {}},
      {"SetPrintData", [](TConfig& c) { c.SetPrintData(c.GetPrintData()); }, {}},
      {"SetLoadSave", [](TConfig& c) { c.SetLoadSave(c.GetLoadSave()); }, {}},
      {"SetLogging", [](TConfig& c) { c.SetLogging(c.GetLogging()); }, {morvane::kLoggingChanged}},
      {"SetM2", [](TConfig& c) { c.SetM2(c.GetM2()); }, {morvane::kM2Changed}},
      {"SetM2_ND", [](TConfig& c) { c.SetM2_ND(c.GetM2()); }, {morvane::kM2Changed}},
      {"SetM2_Z", [](TConfig& c) { c.SetM2_Z(c.GetM2()); }, {morvane::kM2Changed}},
      {"SetMisc", [](TConfig& c) { c.SetMisc(c.GetMisc()); }, {morvane::kMiscChanged}},
      {"SetSticky", [](TConfig& c) { c.SetSticky(1, "comment"); }, {morvane::kMiscChanged}},
      {"SetPassFail", [](TConfig& c) { c.SetPassFail(c.GetPassFail()); }, {morvane::kPassFailChanged}},
  };
}

std::vector<RecordedMessage> AsPosted(HWND client, const std::vector<UINT>& numbers) {
  std::vector<RecordedMessage> messages;
  for (UINT n : numbers) messages.push_back(Posted(client, n, n, 0));
  return messages;
}

TEST_F(ConfigTest, EachStorePostsItsNotificationOnce) {
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);  // a consistent capture window
  testing_kit::MessageRecorder recorder;
  for (const SetterCase& c : PlainStores()) {
    SCOPED_TRACE(c.name);
    recorder.Clear();
    c.store(*config);
    EXPECT_EQ(recorder.For(window_.hwnd()), AsPosted(window_.hwnd(), c.posted));
  }
}

// While the object is built only the display setter notifies.
TEST_F(ConfigTest, StoresDuringConstructionPostNothingButTheDisplay) {
  testing_kit::MessageRecorder recorder;
  auto config = MakeConfig(/*noInit=*/true);
  for (const SetterCase& c : PlainStores()) {
    SCOPED_TRACE(c.name);
    recorder.Clear();
    c.store(*config);
    const bool display = c.posted == std::vector<UINT>{morvane::kDisplayChanged};
    EXPECT_EQ(recorder.For(window_.hwnd()), AsPosted(window_.hwnd(), display ? c.posted : std::vector<UINT>{}));
  }
}

TEST_F(ConfigTest, StartUpPostsOnlyTheDisplayDefaults) {
  testing_kit::MessageRecorder recorder;
  auto config = MakeConfig();
  // The display of the built-in defaults, then the display read from the file.
  EXPECT_EQ(recorder.For(window_.hwnd()),
            AsPosted(window_.hwnd(), {morvane::kDisplayChanged, morvane::kDisplayChanged}));

  // The companion's program settings are stored once the file is read.
  recorder.Clear();
  morvane::SetHeliVex3(true);
  auto companion = MakeConfig();
  EXPECT_EQ(recorder.For(window_.hwnd()),
            AsPosted(window_.hwnd(), {morvane::kDisplayChanged, morvane::kDisplayChanged, morvane::kMiscChanged}));
}

TEST_F(ConfigTest, StoresThatUpdateOtherRecordsPostTheirsToo) {
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);
  testing_kit::MessageRecorder recorder;
  const HWND client = window_.hwnd();

  // A new camera file: the rebuilt capture window, the computations, then the
  // camera itself.
  config->SetCamera(NamedCamera("CAM2.CAM"), false);
  EXPECT_EQ(recorder.For(client),
            AsPosted(client, {morvane::kCaptureChanged, morvane::kComputationsChanged, morvane::kCameraChanged}));

  recorder.Clear();
  CameraSpecialStruct special = config->GetCameraSpecial();
  special.HorizontalSize = 320;
  config->SetCameraSpecial(special);
  EXPECT_EQ(recorder.For(client),
            AsPosted(client, {morvane::kCaptureChanged, morvane::kDisplayChanged, morvane::kCameraSpecialChanged}));

  recorder.Clear();
  ComputationsStruct computations = config->GetComputations();
  computations.TophatMethod = 1;
  config->SetComputations(computations);
  ApertureStruct aperture = config->GetAperture();
  aperture.DrawShape = 0;
  config->SetAperture(aperture);
  EXPECT_EQ(recorder.For(client), AsPosted(client, {morvane::kComputationsChanged, morvane::kApertureChanged,
                                                    morvane::kComputationsChanged}));

  recorder.Clear();
  CaptureStruct capture = config->GetCapture();
  capture.ReferenceSource = 2;
  config->SetCapture(capture);
  EXPECT_EQ(recorder.For(client), AsPosted(client, {morvane::kDisplayChanged, morvane::kCaptureChanged}));
}

// With `send` the client has handled the camera notification when the store
// returns.
TEST_F(ConfigTest, CameraStoreCanWaitForTheClient) {
  auto config = MakeConfig();
  testing_kit::MessageRecorder recorder;
  config->SetCamera(config->GetCamera(), true);
  EXPECT_EQ(recorder.For(window_.hwnd()),
            (std::vector<RecordedMessage>{Sent(window_.hwnd(), morvane::kCameraChanged, morvane::kCameraChanged, 0)}));
}

}  // namespace
}  // namespace morvane_test
