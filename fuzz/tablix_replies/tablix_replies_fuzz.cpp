// Input: any bytes, taken as the packets a reader receives (each up to its
// first zero byte, as the readers take them). Every line the cutter gives
// is parsed, as a two-axis reply and as a serial controller's answer; what
// the parsers report must be in the line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tablix/motion/line_cutter.h"
#include "tablix/motion/motor_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tablix::LineCutter cutter;
  std::size_t received = 0;
  std::size_t emitted = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 64) {
    const std::string_view packet = std::string_view(bytes).substr(at, 64);
    const std::string_view text = packet.substr(0, strnlen(packet.data(), packet.size()));
    received += text.size();
    cutter.Feed(text, [&](const std::string& line) {
      emitted += line.size();
      // A line ends at its line end; a "\r" ends it wherever one comes.
      if (!line.empty() && line.back() != '\r' && line.back() != '\n') std::abort();
      if (line.find('\r') < line.size() - 1) std::abort();
      const tablix::MotorReply reply = tablix::ParseMotorReply(line);
      if (reply.x_near_limit && line.find("(CCW") == std::string::npos) std::abort();
      if ((reply.x || reply.y) && line.find(':') == std::string::npos) std::abort();
      if (reply.x_group && reply.code == 0) std::abort();
      // An older serial controller's answer: a number only after an "=".
      if (tablix::ParseSerialAnswer(line) && line.find('=') == std::string::npos) std::abort();
    });
  }
  // Nothing is made up: lines and the rest come from what was received.
  if (emitted + cutter.pending().size() > received) std::abort();
  return 0;
}
