#include "testing/morvane/morvane_fakes.h"

#include <cstring>
#include <utility>

#include "morvane/records/app_settings.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"

namespace testing_kit {

ClientWindow::ClientWindow() {
  static const bool registered = [] {
    WNDCLASS window_class{};
    window_class.lpfnWndProc = DefWindowProc;
    window_class.lpszClassName = "MorvaneTestClient";
    return RegisterClass(&window_class) != 0;
  }();
  (void)registered;
  hwnd_ = CreateWindow("MorvaneTestClient", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

ClientWindow::~ClientWindow() {
  PumpWaiting();
  DestroyWindow(hwnd_);
}

FakeComputations::FakeComputations() : histogram(std::make_unique<HistStruct>()) {}

ZEVHeader* FakeFrameBuffer::GetInfo(int frame) {
  const auto it = headers.find(frame);
  return it != headers.end() ? it->second.get() : &generic_header;
}

ZEVHeader& FakeFrameBuffer::AddFrame(int frame, const CameraStruct& camera, const CaptureStruct& capture) {
  auto header = std::make_unique<ZEVHeader>();
  std::memset(header.get(), 0, sizeof(ZEVHeader));
  header->Camera = camera;
  header->Capture = capture;
  header->FrameNumber = frame;
  ZEVHeader& result = *header;
  headers[frame] = std::move(header);
  return result;
}

bool FakeVxDCall::GetBuffers(unsigned char** capture, tagCaptureInfo** info, unsigned char** bitmap) {
  for (int i = 0; i < 3; ++i) {
    capture[i] = buffer_memory[i];
    info[i] = reinterpret_cast<tagCaptureInfo*>(buffer_memory[i] + 4);
  }
  *bitmap = bitmap_memory;
  return true;
}

bool FakeVxDCall::SetPublicCamera(const CameraStruct& camera) {
  cameras.push_back(camera);
  return true;
}

bool FakeVxDCall::SetPublicSpecial(const CameraSpecialStruct& special) {
  specials.push_back(special);
  return true;
}

bool FakeVxDCall::SetPublicCapture(const CaptureStruct& capture) {
  captures.push_back(capture);
  return true;
}

bool FakeVxDCall::SetShutDown(ULONG value) {
  shut_downs.push_back(value);
  return true;
}

FakeVxDCall::~FakeVxDCall() {
  if (on_delete) on_delete();
}

namespace {

class ScriptedDialog : public morvane::ModalDialogServices {
 public:
  ScriptedDialog(ScriptedDialogs::Step step, TConfig* config, std::vector<int>* answers)
      : step_(std::move(step)), config_(config), answers_(answers) {}
  int Execute() override {
    if (step_.on_execute) step_.on_execute(config_);
    if (step_.kind == ScriptedDialogs::Step::Kind::kThrowOnExecute) throw std::runtime_error(step_.error);
    answers_->push_back(step_.answer);
    return step_.answer;
  }

 private:
  ScriptedDialogs::Step step_;
  TConfig* config_;
  std::vector<int>* answers_;
};

}  // namespace

ScriptedDialogs::ScriptedDialogs()
    : previous_(morvane::SetDialogMaker([this](const morvane::DialogRequest& request) { return Make(request); })) {}

ScriptedDialogs::~ScriptedDialogs() { morvane::SetDialogMaker(std::move(previous_)); }

std::unique_ptr<morvane::ModalDialogServices> ScriptedDialogs::Make(const morvane::DialogRequest& request) {
  requests_.push_back(request);
  Step step;
  if (!steps_.empty()) {
    step = std::move(steps_.front());
    steps_.erase(steps_.begin());
  }
  if (step.kind == Step::Kind::kNoMemory) return nullptr;
  return std::make_unique<ScriptedDialog>(std::move(step), request.config, &answers_);
}

ScopedMorvaneState::ScopedMorvaneState()
    : aperture_(ApertureRange),
      camera_(CameraRange),
      camera_special_(CameraSpecialRange),
      capture_(CaptureRange),
      computations_(ComputationsRange),
      display_(DisplayRange),
      export_(ExportRange),
      frog_(FROGRange),
      load_save_(LoadSaveRange),
      logging_(LoggingRange),
      m2_(M2Range),
      pass_fail_(PassFailRange),
      print_(PrintRange),
      demo_interval_(morvane::GetDemoInterval()),
      heli_vex3_(morvane::GetHeliVex3()),
      heli_vex3_serial_(morvane::GetHeliVex3Serial()),
      remote_z_min_(morvane::GetRemoteZMin()) {
  units_maker_ = morvane::SetUnitsMaker([this](TConfig*) { return std::move(units); });
  vxd_maker_ = morvane::SetVxDCallMaker([this](TConfig*, HWND) { return std::move(vxd); });
}

ScopedMorvaneState::~ScopedMorvaneState() {
  morvane::SetUnitsMaker(std::move(units_maker_));
  morvane::SetVxDCallMaker(std::move(vxd_maker_));
  ApertureRange = aperture_;
  CameraRange = camera_;
  CameraSpecialRange = camera_special_;
  CaptureRange = capture_;
  ComputationsRange = computations_;
  DisplayRange = display_;
  ExportRange = export_;
  FROGRange = frog_;
  LoadSaveRange = load_save_;
  LoggingRange = logging_;
  M2Range = m2_;
  PassFailRange = pass_fail_;
  PrintRange = print_;
  morvane::SetDemoInterval(demo_interval_);
  morvane::SetHeliVex3(heli_vex3_);
  morvane::SetHeliVex3Serial(heli_vex3_serial_);
  morvane::SetRemoteZMin(remote_z_min_);
}

}  // namespace testing_kit
