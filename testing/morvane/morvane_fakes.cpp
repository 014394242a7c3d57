/*
 * Supplies test doubles that record requests, answer from public fields and call optional hooks in
 * the middle of a call, so a test can steer the code under test. The guards swap the installed
 * neighbours: ScopedMorvaneState saves the process state and installs makers that draw on its own
 * members, and ScriptedSettingsDialogs then replaces the dialog maker through ChangedNeighbours.
 * Each guard puts back what it found, so nested guards must end in reverse order.
 */
#include "testing/morvane/morvane_fakes.h"

#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include "morvane/records/messages.h"
#include "morvane/program/process_state.h"
#include "platform/ui/message_box.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"

namespace testing_kit {

ClientWindow::ClientWindow() {
  // A window class name can be registered only once per process, so the static initialiser runs
  // for the first ClientWindow and later ones reuse the class.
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

// An unknown frame yields the shared generic_header, not null, so a write through that pointer
// shows up for every other unknown frame.
ZEVHeader* FakeFrameBuffer::GetInfo(int frame) {
  const auto it = headers.find(frame);
  return it != headers.end() ? it->second.get() : &generic_header;
}

// Headers live on the heap, so the returned reference survives later insertions. Adding the same
// frame number again destroys the earlier header and leaves its reference dangling.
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

// The update is recorded before the hook runs, so the hook can already see it. The notice is
// posted, not sent, and reaches the client only when messages are next pumped.
void FakeBeam::UpdateConfig(int frame, bool ready) {
  updates.push_back(Update{frame, ready});
  if (on_update) on_update(frame, ready);
  if (client && !hold_drawing) PostMessage(client, morvane::kDisplayDone, morvane::kDisplayDone, frame);
}

bool FakeVxDCall::GetBuffers(unsigned char** capture, tagCaptureInfo** info, unsigned char** bitmap) {
  for (int i = 0; i < 3; ++i) {
    if (capture_bytes > 0) {
      // Each call zeroes the buffer again, and a larger capture_bytes may move it, so pointers
      // from an earlier call must not be kept across a size change.
      large_buffers[i].assign(capture_bytes, 0);
      capture[i] = large_buffers[i].data();
    } else {
      capture[i] = buffer_memory[i];
    }
    info[i] = &infos[i];
  }
  *bitmap = bitmap_memory;
  return true;
}

bool FakeVxDCall::SetRunStop(bool run, bool flag, ULONG count) {
  run_stops.push_back(RunStop{run, flag, count});
  return true;
}

// The buffer is recorded and the result written before the hook, which may therefore inspect both;
// a null result is accepted.
bool FakeVxDCall::IncrCaptureOk(ULONG buffer, ULONG* result) {
  handed_back.push_back(buffer);
  if (result) *result = buffer;
  if (on_hand_back) on_hand_back(buffer);
  return true;
}

bool FakeVxDCall::GetTicks(ULONG* value) {
  // Without has_ticks the caller's value stays untouched.
  if (!has_ticks) return false;
  *value = ticks;
  return true;
}

bool FakeVxDCall::DoTest(int value) {
  tests.push_back(value);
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
  ScriptedDialog(ScriptedSettingsDialogs::Step step, TConfig* config, std::vector<int>* answers)
      : step_(std::move(step)), config_(config), answers_(answers) {}
  int Execute() override {
    // The hook applies its changes even when the step then throws, but a throwing step leaves no
    // entry in the answers.
    if (step_.on_execute) step_.on_execute(config_);
    if (step_.kind == ScriptedSettingsDialogs::Step::Kind::kThrowOnExecute) throw std::runtime_error(step_.error);
    answers_->push_back(step_.answer);
    return step_.answer;
  }

 private:
  ScriptedSettingsDialogs::Step step_;
  TConfig* config_;
  std::vector<int>* answers_;
};

}  // namespace

// Works on a copy of the installed set, so members that the change leaves alone keep working as
// before.
ChangedNeighbours::ChangedNeighbours(const std::function<void(morvane::Neighbours&)>& change) {
  morvane::Neighbours changed = morvane::InstalledNeighbours();
  change(changed);
  previous_ = morvane::InstallNeighbours(std::move(changed));
}

ScriptedSettingsDialogs::ScriptedSettingsDialogs()
    : scope_([this](morvane::Neighbours& neighbours) {
        neighbours.make_dialog = [this](const morvane::DialogRequest& request) { return Make(request); };
      }) {}

// The request is recorded whatever the step's kind. Steps are used up from the front: with one
// scripted step answering 1, the first dialog answers 1 and the second gets the default 2. A
// kNoMemory step returns null and adds no answer.
std::unique_ptr<morvane::ModalDialogServices> ScriptedSettingsDialogs::Make(const morvane::DialogRequest& request) {
  requests_.push_back(request);
  Step step;
  if (!steps_.empty()) {
    step = std::move(steps_.front());
    steps_.erase(steps_.begin());
  }
  if (step.kind == Step::Kind::kNoMemory) return nullptr;
  return std::make_unique<ScriptedDialog>(std::move(step), request.config, &answers_);
}

namespace {

// A settings dialog the test did not script: the test fails, and the dialog
// answers as if it had been cancelled.
class UnexpectedDialog : public morvane::ModalDialogServices {
 public:
  int Execute() override { return IDCANCEL; }
};

morvane::Neighbours TestNeighbours(ScopedMorvaneState* state) {
  morvane::Neighbours neighbours;
  // Moving out empties the member, so a second call returns null unless the test has set it again.
  neighbours.make_units = [state](TConfig*) { return std::move(state->units); };
  neighbours.make_vxd_call = [state](TConfig*, HWND) { return std::move(state->vxd); };
  neighbours.make_dialog = [](const morvane::DialogRequest& request) -> std::unique_ptr<morvane::ModalDialogServices> {
    ADD_FAILURE() << "unexpected dialog " << request.resource;
    return std::make_unique<UnexpectedDialog>();
  };
  return neighbours;
}

}  // namespace

// The state is saved in the initialiser list, before the body installs the test set; the other
// order would save the test's neighbours as the ones to restore.
ScopedMorvaneState::ScopedMorvaneState()
    : kept_(std::make_unique<const morvane::ProcessState>(morvane::SaveProcessState())) {
  morvane::InstallNeighbours(TestNeighbours(this));
}

// Runs before the members are destroyed, so the makers holding a pointer to this object are
// replaced while it is still whole.
ScopedMorvaneState::~ScopedMorvaneState() { morvane::RestoreProcessState(*kept_); }

}  // namespace testing_kit
