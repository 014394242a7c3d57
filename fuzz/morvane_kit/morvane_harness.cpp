/*
 * Sets up, once per process, surroundings in which a TConfig runs without a user. The constructor
 * installs the handlers for dialogs and message boxes, writes a starter file, and has a first
 * TConfig turn it into the saved defaults whose text is kept. After that a target supplies answer
 * bytes, makes configuration objects and settles. Boxes and the append dialog draw on the same
 * answers in the order they appear, so an extra prompt shifts the answers of those after it.
 */
#include "fuzz/morvane_kit/morvane_harness.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/kit/fuzz_kit.h"
#include "morvane/config/neighbours.h"
#include "morvane/records/app_settings.h"
#include "platform/ui/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"

namespace fuzz_kit {
namespace {

class Client final : public morvane::MDIClientServices {
 public:
  explicit Client(HWND window) : window_(window) {}
  HWND ClientHandle() const override { return window_; }

 private:
  HWND window_;
};

class StatusBar final : public morvane::BottomStatusBarServices {
 public:
  int GetCurrentFrame() override { return frame_; }
  int SetCurrentFrame(int frame) override { return frame_ = frame; }
  void UpdateStatus(int, int, int) override {}
  void UpdateFrameNumber(int) override {}
  void UpdateCaptureRate(int) override {}
  void SetCountDown(int, bool, bool) override {}
  void UpdateDebug(const char*) override {}

 private:
  int frame_ = 0;
};

// A dialog answered from the fuzz input: the append-or-overwrite dialog with
// one of its three answers, every settings dialog with IDCANCEL.
class AnsweredDialog final : public morvane::ModalDialogServices {
 public:
  explicit AnsweredDialog(int resource) : resource_(resource) {}
  int Execute() override {
    // Returns before NextAnswer, so a settings dialog uses up no answer byte.
    if (resource_ != morvane::kAppendOverDialogResource) return IDCANCEL;
    const int kAnswers[] = {morvane::kAppendAnswer, morvane::kOverwriteAnswer, morvane::kNoAnswer};
    // Goes through Get(), so the append dialog must not run inside the harness constructor: that
    // would re-enter the initialization of Get()'s static.
    return kAnswers[MorvaneHarness::Get().NextAnswer(3)];
  }

 private:
  int resource_;
};

// The buttons of a box, in order.
std::vector<int> ButtonsOf(UINT flags) {
  // The mask drops the icon and default-button bits, which share the flags with the box type.
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    // MB_OK and unlisted types land here, so the list is never empty and NextAnswer never divides
    // by zero.
    default:
      return {IDOK};
  }
}

// The client window's class: a plain window that takes the notifications.
HWND MakeClientWindow() {
  WNDCLASS window_class{};
  window_class.lpfnWndProc = DefWindowProc;
  window_class.lpszClassName = "MorvaneFuzzClient";
  RegisterClass(&window_class);
  return CreateWindow("MorvaneFuzzClient", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

const morvane::AppSettings& StartSettings() {
  // Copied at the first call only. The constructor makes that call before any TConfig exists, so
  // Settle restores values no configuration has touched.
  static const morvane::AppSettings settings = morvane::GetAppSettings();
  return settings;
}

}  // namespace

MorvaneHarness& MorvaneHarness::Get() {
  static MorvaneHarness harness;
  return harness;
}

MorvaneHarness::MorvaneHarness() : folder_(ScratchHome() / "program") {
  std::filesystem::create_directories(folder_ / "cameras");
  StartSettings();
  client_window_ = MakeClientWindow();
  morvane::Neighbours neighbours;
  neighbours.make_dialog = [](const morvane::DialogRequest& request) -> std::unique_ptr<morvane::ModalDialogServices> {
    return std::make_unique<AnsweredDialog>(request.resource);
  };
  // A few frames are enough, and keep a fuzz run's memory small.
  neighbours.frame_memory.max_frames = 4;
  morvane::InstallNeighbours(std::move(neighbours));
  // Captures this rather than calling Get(), so a box raised while the constructor is still
  // running can be answered; with no bytes set yet it gets its last button.
  ui::SetMessageBoxHandler([this](const ui::MessageBoxRequest& request) {
    const std::vector<int> buttons = ButtonsOf(request.flags);
    return buttons[static_cast<std::size_t>(NextAnswer(static_cast<int>(buttons.size())))];
  });
  // The built-in defaults, made consistent and saved as the program's
  // configuration file, as the build writes its default file.
  WriteFile("zevm2.cfg", "[Misc]\r\nYorl=0\r\n");
  std::unique_ptr<TConfig> config = MakeConfig();
  config->DefaultConfig();
  // The check works on local copies, which go back into the object only when CheckConfig returns
  // true.
  CameraStruct camera = config->GetCamera();
  CameraSpecialStruct special = config->GetCameraSpecial();
  CaptureStruct capture = config->GetCapture();
  if (config->CheckConfig(camera, special, capture)) {
    config->SetCamera(camera, false);
    config->SetCameraSpecial(special);
    config->SetCapture(capture);
  }
  if (!config->SaveConfig(PathOf("zevm2.cfg").c_str())) Fail("cannot save the default configuration");
  // Destroyed before Settle, so that whatever its destructor posts or records is cleared too.
  config.reset();
  std::ifstream saved(folder_ / "zevm2.cfg", std::ios::binary);
  default_config_.assign(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>());
  Settle();
}

void MorvaneHarness::WriteFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + std::string(name));
}

std::unique_ptr<TConfig> MorvaneHarness::MakeConfig() {
  // Built at the first call, so client_window_ must be set before then. Being static, both outlive
  // the pointers handed to each TConfig.
  static Client client(client_window_);
  static StatusBar status_bar;
  const std::string exe_path = folder_.string() + "/";
  return std::make_unique<TConfig>(&client, nullptr, &status_bar, exe_path.c_str(), false);
}

// Keeps a view, not a copy: the bytes must stay alive until they are used up or Settle drops the
// view.
void MorvaneHarness::Answer(std::span<const std::uint8_t> answers) { answers_ = answers; }

// The byte modulo the number of choices is the index: for Yes, No, Cancel a byte of 4 gives 4 % 3
// = 1, which is No. Without bytes the index is 2, Cancel.
int MorvaneHarness::NextAnswer(int choices) {
  if (answers_.empty()) return choices - 1;
  const int answer = answers_.front() % choices;
  answers_ = answers_.subspan(1);
  return answer;
}

void MorvaneHarness::Settle() {
  answers_ = {};
  morvane::SetAppSettings(StartSettings());
  // The registry holds the last configuration file's name and records a
  // configuration object keeps there: each input starts without them.
  std::error_code ignored;
  std::filesystem::remove_all(ScratchHome() / "registry", ignored);
  MSG message;
  // A null window handle takes the messages of every window of the calling thread, so this must
  // run on the thread that owns the client window.
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace fuzz_kit
