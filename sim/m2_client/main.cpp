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
// Prints one line per step: "copy KIND REPLY" (reply kReplyCopyData's value, or
// "none"), "read ZStep N WaveLength W Comment TEXT", "unregister ANSWER",
// "running ANSWER".
// Ends with 0, or 2 when Morvane's main frame is not found.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "morvane/records/messages.h"
#include "morvane/records/outside_client.h"
#include "morvane/records/settings_m2.h"
#include "platform/win/message.h"
#include "platform/win/registered_message.h"
#include "platform/win/send.h"
#include "platform/win/shared_memory.h"
#include "platform/win/window.h"
#include "platform/win/windows.h"

namespace {

UINT buffers_message = 0;
std::optional<LPARAM> copy_reply;

LRESULT ClientProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == buffers_message && buffers_message != 0) {
    if (wParam == morvane::kReplyCopyData) copy_reply = lParam;
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> steps(argv + 1, argv + argc);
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
  WNDCLASS window_class{};
  window_class.lpfnWndProc = ClientProcedure;
  window_class.lpszClassName = "M2ClientWindow";
  RegisterClass(&window_class);
  const HWND window = CreateWindow("M2ClientWindow", "m2-client", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (do_register)
    std::printf("register %ld\n",
                static_cast<long>(SendMessage(frame, buffers_message, 0, reinterpret_cast<LPARAM>(window))));

  for (const std::string& step : steps) {
    if (step == "read") {
      SendMessage(frame, morvane::kClientCopySettings, morvane::kClientCopySettings, 0);
      char name[16];
      std::snprintf(name, sizeof name, morvane::kClientBlockNameFormat, InstanceOf(frame));
      const HANDLE block = OpenFileMapping(FILE_MAP_READ, FALSE, name);
      const auto* bytes = block ? static_cast<const char*>(MapViewOfFile(block, FILE_MAP_READ, 0, 0, 0)) : nullptr;
      if (!bytes) {
        std::printf("read none\n");
      } else {
        M2Struct m2;
        std::memcpy(&m2, bytes + morvane::kBlockM2, sizeof m2);
        std::printf("read ZStep %d WaveLength %g Comment %.31s\n", static_cast<int>(m2.ZStep), double{m2.WaveLength},
                    m2.Comment);
        UnmapViewOfFile(bytes);
      }
      if (block) CloseHandle(block);
    } else if (step == "running") {
      std::printf("running %ld\n",
                  static_cast<long>(SendMessage(frame, morvane::kClientRunning, morvane::kClientRunning, 0)));
    } else if (step == "unregister") {
      std::printf("unregister %ld\n",
                  static_cast<long>(SendMessage(frame, morvane::kClientUnregister, morvane::kClientUnregister, 0)));
    } else {
      const std::size_t at = step.find_first_of("=#");
      if (at == std::string::npos) continue;
      const int kind = std::atoi(step.substr(0, at).c_str());
      std::vector<char> data = step[at] == '='
                                   ? ValueBlock(kind, step.substr(at + 1))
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
    std::fflush(stdout);
  }
  DestroyWindow(window);
  return 0;
}
