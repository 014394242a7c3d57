// The notifications of the setters, as the MDI client's window receives them:
// one (N, N, 0) per store, none while the object is being built (except the
// display's), and the follow-ups of the records a store updates in turn.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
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
      {"SetAperture", [](TConfig& c) { c.SetAperture(c.GetAperture()); }, {0x1450}},
      {"SetCamera", [](TConfig& c) { c.SetCamera(c.GetCamera(), false); }, {0x1451}},
      {"SetCameraSpecial", [](TConfig& c) { c.SetCameraSpecial(c.GetCameraSpecial()); }, {0x1452}},
      {"SetCapture", [](TConfig& c) { c.SetCapture(c.GetCapture()); }, {0x1453}},
      {"SetMaxNumberFrames", [](TConfig& c) { c.SetMaxNumberFrames(5); }, {0x1453}},
      {"SetPanAndZoom",
       [](TConfig& c) {
         POINT location = c.GetCapture().CaptureLoc;
         c.SetPanAndZoom(location, 0);
       },
       {0x1453}},
      {"SetComputations", [](TConfig& c) { c.SetComputations(c.GetComputations()); }, {0x1455}},
      {"SetComputations energies", [](TConfig& c) { c.SetComputations(1.0, 2.0, 3); }, {0x1455}},
      {"SetDisplay", [](TConfig& c) { c.SetDisplay(c.GetDisplay()); }, {0x1456}},
      {"SetManualOrigin",
       [](TConfig& c) {
         c.SetManualOrigin(POINT{200, 100});
       },
       {0x1456}},
      {"SetExport", [](TConfig& c) { c.SetExport(c.GetExport()); }, {}},
      {"SetFROG", [](TConfig& c) { c.SetFROG(c.GetFROG()); }, {}},
      {"SetPrintData", [](TConfig& c) { c.SetPrintData(c.GetPrintData()); }, {}},
      {"SetLoadSave", [](TConfig& c) { c.SetLoadSave(c.GetLoadSave()); }, {}},
      {"SetLogging", [](TConfig& c) { c.SetLogging(c.GetLogging()); }, {0x1458}},
      {"SetM2", [](TConfig& c) { c.SetM2(c.GetM2()); }, {0x1459}},
      {"SetM2_ND", [](TConfig& c) { c.SetM2_ND(c.GetM2()); }, {0x1459}},
      {"SetM2_Z", [](TConfig& c) { c.SetM2_Z(c.GetM2()); }, {0x1459}},
      {"SetMisc", [](TConfig& c) { c.SetMisc(c.GetMisc()); }, {0x145A}},
      {"SetSticky", [](TConfig& c) { c.SetSticky(1, "comment"); }, {0x145A}},
      {"SetPassFail", [](TConfig& c) { c.SetPassFail(c.GetPassFail()); }, {0x145B}},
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
    const bool display = c.posted == std::vector<UINT>{0x1456};
    EXPECT_EQ(recorder.For(window_.hwnd()), AsPosted(window_.hwnd(), display ? c.posted : std::vector<UINT>{}));
  }
}

TEST_F(ConfigTest, StartUpPostsOnlyTheDisplayDefaults) {
  testing_kit::MessageRecorder recorder;
  auto config = MakeConfig();
  // The display of the built-in defaults, then the display read from the file.
  EXPECT_EQ(recorder.For(window_.hwnd()), AsPosted(window_.hwnd(), {0x1456, 0x1456}));

  // The companion's program settings are stored once the file is read.
  recorder.Clear();
  morvane::SetHeliVex3(true);
  auto companion = MakeConfig();
  EXPECT_EQ(recorder.For(window_.hwnd()), AsPosted(window_.hwnd(), {0x1456, 0x1456, 0x145A}));
}

TEST_F(ConfigTest, StoresThatUpdateOtherRecordsPostTheirsToo) {
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);
  testing_kit::MessageRecorder recorder;
  const HWND client = window_.hwnd();

  // A new camera file: the rebuilt capture window, the computations, then the
  // camera itself.
  config->SetCamera(NamedCamera("CAM2.CAM"), false);
  EXPECT_EQ(recorder.For(client), AsPosted(client, {0x1453, 0x1455, 0x1451}));

  recorder.Clear();
  CameraSpecialStruct special = config->GetCameraSpecial();
  special.HorizontalSize = 320;
  config->SetCameraSpecial(special);
  EXPECT_EQ(recorder.For(client), AsPosted(client, {0x1453, 0x1456, 0x1452}));

  recorder.Clear();
  ComputationsStruct computations = config->GetComputations();
  computations.TophatMethod = 1;
  config->SetComputations(computations);
  ApertureStruct aperture = config->GetAperture();
  aperture.DrawShape = 0;
  config->SetAperture(aperture);
  EXPECT_EQ(recorder.For(client), AsPosted(client, {0x1455, 0x1450, 0x1455}));

  recorder.Clear();
  CaptureStruct capture = config->GetCapture();
  capture.ReferenceSource = 2;
  config->SetCapture(capture);
  EXPECT_EQ(recorder.For(client), AsPosted(client, {0x1456, 0x1453}));
}

// With `send` the client has handled the camera notification when the store
// returns.
TEST_F(ConfigTest, CameraStoreCanWaitForTheClient) {
  auto config = MakeConfig();
  testing_kit::MessageRecorder recorder;
  config->SetCamera(config->GetCamera(), true);
  EXPECT_EQ(recorder.For(window_.hwnd()), (std::vector<RecordedMessage>{Sent(window_.hwnd(), 0x1451, 0x1451, 0)}));
}

}  // namespace
}  // namespace morvane_test
