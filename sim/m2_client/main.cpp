// m2-client: an outside M2 client of a running Morvane.
//
//   m2-client [--no-register] STEP...
//     KIND=VALUE      WM_COPYDATA of KIND (1530..1554) carrying VALUE as a
//                     double (kinds 1536..1543), a 32-bit integer (1552..1554),
//                     a byte (1547..1551) or a terminated text (the others)
//     KIND#BYTES      WM_COPYDATA of KIND with BYTES raw bytes 'x', unterminated
//     read            command 0x5F4, then the M2 settings read from the block
//     unregister      command 0x5FC
//     running         command 0x5FF
//     start           command 0x5F5, again every quarter second while it is
//                     refused (the motors start first), for at most 3 minutes
//     baseline        command 0x5F8, then waits (at most a minute) for reply
//                     0x660
//     await-run       waits for reply 0x65C, the run's end, as long as new
//                     frames (0x65A) come at least every 10 minutes; at its
//                     first new frame asks 0x5F8 and 0x5FF, and each second
//                     0x5FF: the wait ends when no run goes
//     results         the M2 results, the frame's info and the two pictures
//                     read from the block
// Prints one line per step: "copy KIND REPLY" (reply 0x662's value, or
// "none"), "read ZStep N WaveLength W Comment TEXT", "unregister ANSWER",
// "running ANSWER", "start ANSWER", "baseline ANSWER REPLIED" (REPLIED 1
// when 0x660 came), "run FRAMES FINISHED baseline ANSWER running ANSWER"
// (FRAMES: new-frame replies 0x65A; FINISHED 1 when 0x65C came), and for
// results "m2 X Y", "waist X Y" (um, at the camera), "frame WIDTH HEIGHT",
// then "beam ..." and "plot ..." each "SIZE WIDTH HEIGHT PLANES BITS IMAGE
// DISTINCT" (DISTINCT: different pixel values) or "none".
// "--help" prints the usage. Ends with 0, 2 when Morvane's main frame is not
// found, or 3 when await-run ended without the run's end (a message says why).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "morvane/records/messages.h"
#include "morvane/records/outside_client.h"
#include "morvane/records/results_records.h"
#include "morvane/records/settings_m2.h"
#include "platform/win/message.h"
#include "platform/win/message_queue.h"
#include "platform/win/registered_message.h"
#include "platform/win/send.h"
#include "platform/win/shared_memory.h"
#include "platform/win/window.h"
#include "platform/win/windows.h"

namespace {

constexpr char kUsage[] =
    "Usage: m2-client [--no-register] STEP...\n"
    "       m2-client --help\n"
    "An outside M2 client of the running Morvane: registers with it (unless\n"
    "--no-register), then takes the steps in order.\n"
    "\n"
    "Steps:\n"
    "  KIND=VALUE   WM_COPYDATA of KIND (1530..1554): VALUE as a double for\n"
    "               1536..1543, a 32-bit integer for 1552..1554, a byte for\n"
    "               1547..1551, a terminated text for the others\n"
    "  KIND#BYTES   WM_COPYDATA of KIND with BYTES raw bytes, unterminated\n"
    "  read         copy the M2 settings to the block and read them\n"
    "  unregister   end the registration\n"
    "  running      ask whether a run goes\n"
    "  start        start a run, asked again every quarter second while it is\n"
    "               refused, for at most 3 minutes\n"
    "  baseline     run the baseline check and wait (a minute at most) for it\n"
    "  await-run    wait for the run's end while frames come (10 minutes at\n"
    "               most between them); ends the wait when no run goes\n"
    "  results      read M2, the waist, the frame and the two pictures\n"
    "\n"
    "Prints one line per step. Ends with 0; 2 when no Morvane runs; 3 when\n"
    "await-run saw no run's end.\n";

UINT buffers_message = 0;
std::optional<LPARAM> copy_reply;
int new_frames = 0;
bool run_finished = false;
bool baseline_done = false;

LRESULT ClientProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == buffers_message && buffers_message != 0) {
    if (wParam == morvane::kReplyCopyData) copy_reply = lParam;
    if (wParam == morvane::kReplyNewFrame) ++new_frames;

    if (wParam == morvane::kReplyRunFinished) run_finished = true;
    if (wParam == morvane::kReplyBaseline) baseline_done = true;
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Serves this thread's messages until `done` holds or `bound` passed.
template <class Done>
bool PumpUntil(Done done, std::chrono::milliseconds bound) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  MSG msg;
  while (!done()) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    if (done()) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 250)),
                              QS_ALLINPUT);
  }
  return true;
}

LRESULT Command(HWND frame, UINT code, LPARAM argument = 0) { return SendMessage(frame, code, code, argument); }

// A picture of the block at `at`: its header and how many pixel values it
// uses; the offset behind it, 0 when there is none.
std::size_t PrintPicture(const char* name, const char* block, std::size_t at) {
  std::uint32_t size = 0, image = 0;
  std::int32_t width = 0, height = 0;
  std::uint16_t planes = 0, bits = 0;
  if (at + 40 + 1024 <= morvane::kClientBlockSize) {
    std::memcpy(&size, block + at, 4);
    std::memcpy(&width, block + at + 4, 4);
    std::memcpy(&height, block + at + 8, 4);
    std::memcpy(&planes, block + at + 12, 2);
    std::memcpy(&bits, block + at + 14, 2);
    std::memcpy(&image, block + at + 20, 4);
  }
  const std::size_t pixels = at + 40 + 1024;
  if (size != 40 || width <= 0 || height == 0 || image == 0 || pixels + image > morvane::kClientBlockSize) {
    std::printf("%s none\n", name);
    return 0;
  }
  bool seen[256] = {};
  int distinct = 0;
  for (std::size_t i = 0; i < image; ++i) {
    const auto value = static_cast<unsigned char>(block[pixels + i]);
    if (!seen[value]) ++distinct;
    seen[value] = true;
  }
  std::printf("%s %u %d %d %u %u %u %d\n", name, size, width, height, unsigned{planes}, unsigned{bits}, image,
              distinct);
  return pixels + image;
}

// The frame's instance number: its record in "M2Handle".
int InstanceOf(HWND frame) {
  const HANDLE table = OpenFileMapping(FILE_MAP_READ, FALSE, "M2Handle");
  if (!table) return 0;
  const auto* words = static_cast<const std::uint32_t*>(MapViewOfFile(table, FILE_MAP_READ, 0, 0, 0));
  int found = 0;
  for (int n = 1; words && n <= 31 && !found; ++n) {
    if ((words[0] & (1u << n)) && words[n * 4] == static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(frame))) {
      found = n;
    }
  }
  if (words) UnmapViewOfFile(words);
  CloseHandle(table);
  return found;
}

std::vector<char> ValueBlock(int kind, const std::string& value) {
  std::vector<char> bytes;
  const auto put = [&bytes](const auto& v) {
    bytes.resize(sizeof v);
    std::memcpy(bytes.data(), &v, sizeof v);
  };
  if (kind >= 1536 && kind <= 1543) {
    put(std::strtod(value.c_str(), nullptr));
  } else if (kind >= 1552 && kind <= 1554) {
    put(static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10)));
  } else if (kind >= 1547 && kind <= 1551) {
    put(static_cast<std::int8_t>(std::strtol(value.c_str(), nullptr, 10)));
  } else {
    bytes.assign(value.begin(), value.end());
    bytes.push_back('\0');
  }
  return bytes;
}

// Runs `use` on the client block of the frame's instance, mapped for reading;
// false when there is none.
template <class Use>
bool WithBlock(HWND frame, Use use) {
  char name[16];
  std::snprintf(name, sizeof name, morvane::kClientBlockNameFormat, InstanceOf(frame));
  const HANDLE block = OpenFileMapping(FILE_MAP_READ, FALSE, name);
  const auto* bytes = block ? static_cast<const char*>(MapViewOfFile(block, FILE_MAP_READ, 0, 0, 0)) : nullptr;
  if (bytes) {
    use(bytes);
    UnmapViewOfFile(bytes);
  }
  if (block) CloseHandle(block);
  return bytes != nullptr;
}

void ReadSettings(HWND frame) {
  SendMessage(frame, morvane::kClientCopySettings, morvane::kClientCopySettings, 0);
  const bool read = WithBlock(frame, [](const char* bytes) {
    M2Struct m2;
    std::memcpy(&m2, bytes + morvane::kBlockM2, sizeof m2);
    std::printf("read ZStep %d WaveLength %g Comment %.31s\n", static_cast<int>(m2.ZStep), double{m2.WaveLength},
                m2.Comment);
  });
  if (!read) std::printf("read none\n");
}

void ReadResults(HWND frame) {
  const bool read = WithBlock(frame, [](const char* bytes) {
    M2ResultsStruct fit;
    std::memcpy(&fit, bytes + morvane::kBlockM2Results, sizeof fit);
    morvane::FrameInfoStruct info;
    std::memcpy(&info, bytes + morvane::kBlockFrameInfo, sizeof info);
    std::printf("m2 %.4f %.4f\nwaist %.2f %.2f\nframe %d %d\n", double{fit.Laser.M2.x}, double{fit.Laser.M2.y},
                double{fit.Artificial.WaistWidth.x}, double{fit.Artificial.WaistWidth.y}, int{info.width},
                int{info.height});
    const std::size_t rows = static_cast<std::size_t>(std::max(0, int{info.width})) *
                             static_cast<std::size_t>(std::max(0, int{info.height})) * 2;
    const std::size_t behind_beam =
        rows < morvane::kClientBlockSize ? PrintPicture("beam", bytes, morvane::kBlockPixels + rows) : 0;
    if (behind_beam) {
      PrintPicture("plot", bytes, behind_beam);
    } else {
      std::printf("plot none\n");
    }
  });
  if (!read) std::printf("results none\n");
}

// Sends `code` again while it is refused (answer not 0), for at most 3 minutes.
LRESULT CommandUntilTaken(HWND frame, UINT code) {
  LRESULT answer = Command(frame, code);
  PumpUntil([&] { return answer == 0 || (answer = Command(frame, code)) == 0; }, std::chrono::minutes(3));
  return answer;
}

void Baseline(HWND frame) {
  baseline_done = false;
  const LRESULT answer = CommandUntilTaken(frame, morvane::kClientBaseline);
  if (answer == 0) PumpUntil([] { return baseline_done; }, std::chrono::minutes(1));
  std::printf("baseline %ld %d\n", static_cast<long>(answer), baseline_done ? 1 : 0);
}

// The longest wait for a run's next frame or its end.
constexpr std::chrono::minutes kQuietRun{10};

// The run's end, or that no run goes: a run that was refused or aborted
// sends no end, so the wait asks each second whether one goes. False when
// none went and no end came.
bool AwaitRun(HWND frame) {
  using Clock = std::chrono::steady_clock;
  std::optional<LRESULT> baseline, running;
  bool none_going = false;
  bool quiet = false;
  int frames_seen = 0;
  auto next_ask = Clock::now();
  auto quiet_from = Clock::now() + kQuietRun;
  PumpUntil(
      [&] {
        if (new_frames > 0 && !baseline) {
          baseline = Command(frame, morvane::kClientBaseline);
          running = Command(frame, morvane::kClientRunning);
        }
        if (run_finished) return true;
        const auto now = Clock::now();
        // A run that brings frames is waited for however slow the machine.
        if (new_frames != frames_seen) {
          frames_seen = new_frames;
          quiet_from = now + kQuietRun;
        }
        if (now >= next_ask) {
          next_ask = now + std::chrono::seconds(1);
          none_going = Command(frame, morvane::kClientRunning) != 1;
        }
        quiet = now >= quiet_from;
        return none_going || quiet;
      },
      std::chrono::hours(24));
  // The end is posted before the run stops going: it may still be on its way.
  if (none_going) PumpUntil([] { return run_finished; }, std::chrono::seconds(5));
  std::printf("run %d %d baseline %ld running %ld\n", new_frames, run_finished ? 1 : 0,
              static_cast<long>(baseline.value_or(-2)), static_cast<long>(running.value_or(-2)));
  if (run_finished) return true;
  std::fprintf(stderr, none_going ? "m2-client: no run is going, and no run's end came\n"
                                  : "m2-client: neither a frame nor the run's end came for 10 minutes\n");
  return false;
}

// KIND=VALUE or KIND#BYTES; other steps are passed over.
void Copy(HWND frame, HWND window, const std::string& step) {
  const std::size_t at = step.find_first_of("=#");
  if (at == std::string::npos) return;
  const int kind = std::atoi(step.substr(0, at).c_str());
  std::vector<char> data = step[at] == '=' ? ValueBlock(kind, step.substr(at + 1))
                                           : std::vector<char>(std::strtoul(step.c_str() + at + 1, nullptr, 10), 'x');
  COPYDATASTRUCT copy{static_cast<ULONG_PTR>(kind), static_cast<DWORD>(data.size()), data.data()};
  copy_reply.reset();
  SendMessage(frame, WM_COPYDATA, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&copy));
  if (copy_reply) {
    std::printf("copy %d %ld\n", kind, static_cast<long>(*copy_reply));
  } else {
    std::printf("copy %d none\n", kind);
  }
}

// The window Morvane's replies come to.
HWND MakeClientWindow() {
  WNDCLASS window_class{};
  window_class.lpfnWndProc = ClientProcedure;
  window_class.lpszClassName = "M2ClientWindow";
  RegisterClass(&window_class);
  return CreateWindow("M2ClientWindow", "m2-client", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> steps(argv + 1, argv + argc);
  if (!steps.empty() && (steps.front() == "--help" || steps.front() == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  int status = 0;
  bool do_register = true;
  if (!steps.empty() && steps.front() == "--no-register") {
    do_register = false;
    steps.erase(steps.begin());
  }
  const HWND frame = FindWindow("ZEVPCFrame", nullptr);
  if (!frame) {
    std::fprintf(stderr, "m2-client: no Morvane running\n");
    return 2;
  }
  buffers_message = RegisterWindowMessage("GetQuorveldBuffers");
  const HWND window = MakeClientWindow();
  if (do_register)
    std::printf("register %ld\n",
                static_cast<long>(SendMessage(frame, buffers_message, 0, reinterpret_cast<LPARAM>(window))));

  for (const std::string& step : steps) {
    if (step == "read") {
      ReadSettings(frame);
    } else if (step == "results") {
      ReadResults(frame);
    } else if (step == "start") {
      std::printf("start %ld\n", static_cast<long>(CommandUntilTaken(frame, morvane::kClientStart)));
    } else if (step == "baseline") {
      Baseline(frame);
    } else if (step == "await-run") {
      if (!AwaitRun(frame)) status = 3;
    } else if (step == "running") {
      std::printf("running %ld\n",
                  static_cast<long>(SendMessage(frame, morvane::kClientRunning, morvane::kClientRunning, 0)));
    } else if (step == "unregister") {
      std::printf("unregister %ld\n",
                  static_cast<long>(SendMessage(frame, morvane::kClientUnregister, morvane::kClientUnregister, 0)));
    } else {
      Copy(frame, window, step);
    }
    std::fflush(stdout);
  }
  DestroyWindow(window);
  return status;
}
