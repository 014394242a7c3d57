// The M² control bar docked at the top of a frame, photographed: with the
// motor controls (the registry's "ManualMotor"), values of a scan on a 20 mm
// table, the wheels at ND 2.00 and the video lamp on; and the bar of manual
// mode without them, the lamp off and real time down.
//
//   m2_toolbar_display --out DIR   writes DIR/toolbar_motors.png, DIR/toolbar_manual.png,
//                                  then DIR/ready
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "morvane/controls/validators.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/toolbar/glyphs.h"
#include "morvane/m2/toolbar/toolbar.h"
#include "platform/owl/application.h"
#include "platform/owl/decorated_frame.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"
#include "testing/picture_program.h"

namespace {

using namespace morvane::m2_toolbar;

testing_kit::PictureProgram pictures;

// A configuration object of the test kit in a folder of its own, with a
// frame to print or exclude (the current one) and a fit to go real time on.
class Bench : public morvane_test::ConfigTest {
 public:
  void TestBody() override {}
  std::unique_ptr<morvane_test::TestConfig> Make() {
    std::unique_ptr<morvane_test::TestConfig> config = MakeConfig();
    frames_.AddFrame(1, config->GetCamera(), config->GetCapture());
    status_bar_.current_frame = 1;
    config->SetFrameBuffer(&frames_);
    compute_.m2_results.Laser.M2 = TDblPoint(1.31, 1.12);
    config->SetComputations(&compute_);
    return config;
  }

 private:
  testing_kit::FakeFrameBuffer frames_;
  testing_kit::FakeComputations compute_;
};

void SetManualMotor(DWORD value) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                     nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueEx(key, kManualMotorValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// Docks a bar in a frame of its own, lets its motors look for a controller
// (there is none: manual mode starts none), and photographs the frame.
void Photograph(TConfig& config, const char* name, bool videoInput) {
  auto* client = new TWindow(nullptr, "");
  client->Attr.Style = WS_CHILD | WS_VISIBLE;
  auto* frame = new TDecoratedFrame(nullptr, "Morvane - M\xB2 control bar", client);
  frame->Attr.X = 20;
  frame->Attr.Y = 20;
  frame->Attr.W = 1240;
  frame->Attr.H = 150;
  auto* bar = new TM2Toolbar(&config, frame, Horizontal, new TGadgetWindowFont(10));
  frame->Insert(*bar, TDecoratedFrame::Top);
  pictures.Check(frame->Create(), name);
  frame->ShowWindow(SW_SHOW);
  pictures.Settle();
  pictures.Settle();
  // What the MDI client would pass on: the settings the start stored, and the camera's sync.
  ::SendMessage(bar->GetHandle(), morvane::kM2Changed, morvane::kM2Changed, 0);
  ::SendMessage(bar->GetHandle(), morvane::kVideoSync, morvane::kVideoSync, videoInput ? 1 : 0);
  bar->IdleAction(0);
  pictures.Photograph(frame->GetHandle(), name);
  delete frame;
  present_test::Drain();
}

}  // namespace

int main(int argc, char** argv) {
  if (!pictures.ReadOut(argc, argv, "m2_toolbar_display")) return 2;
  ::setenv("WIN_LAYER_PROGRAM_DIR", MOTOR1_PROGRAM_DIR, 1);
  pictures.StartPresenter();
  winlayer::RegisterStringTable(nullptr, kToolbarStrings);
  RegisterGlyphs(nullptr);
  {
    TApplication app("");
    Bench bench;
    auto config = bench.Make();
    M2Struct m2 = config->GetM2();
    std::snprintf(m2.LaserModel, sizeof m2.LaserModel, "HeNe 632");
    std::snprintf(m2.SerialNumber, sizeof m2.SerialNumber, "A-10442");
    std::snprintf(m2.Comment, sizeof m2.Comment, "after the lens");
    m2.StepsMM = 1000;
    m2.ZFix = 20004;
    m2.ZStart = 1000;
    m2.ZStop = 4200;
    m2.ZStep = 500;
    m2.M2Mode = 0;
    morvane::m2::BuildNDList(m2);
    config->SetM2(m2);

    SetManualMotor(1);
    Photograph(*config, "toolbar_motors.png", true);

    SetManualMotor(0);
    m2 = config->GetM2();
    m2.RealTime = true;
    config->SetM2(m2);
    MiscStruct misc = config->GetMisc();
    misc.SaveConfig = true;
    config->SetMisc(misc);
    Photograph(*config, "toolbar_manual.png", false);
  }
  return pictures.Finish();
}
