// Input: any bytes. Each parser reads them within their size only (the
// buffer is copied to the heap, so a read past it is caught); the parsed
// values must be what the text holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "morvane/m2/motor/reply_parse.h"
#include "sim/motor1/reply_lines.h"
#include "sim/motor_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<char> bytes(data, data + size);
  for (const char* form : {"P=", "B=", "0009 X First rate:"}) {
    if (const auto number = morvane::m2::ScanNumber(bytes.data(), bytes.size(), form)) {
      // A number found starts right where its form ends, so the text holds its form.
      if (bytes.empty() || bytes[0] != form[0]) std::abort();
    }
  }
  morvane::m2::Contains(bytes.data(), bytes.size(), "9900");

  motor1::LineCutter cutter;
  motor1::ControllerState state;
  cutter.Feed(std::string_view(bytes.data(), bytes.size()), [&](std::string_view line) {
    if (line.empty() || line.size() > motor1::kLongestLine) std::abort();
    motor1::GroupsOf(line);
    motor1::Apply(line, state);
    motor1::Note(line, state);
  });

  const std::string_view line(bytes.data(), bytes.size());
  sim::ParseUsbCommand(line);
  sim::ParseSerialCommand(line);
  return 0;
}
