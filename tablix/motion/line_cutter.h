// How the USB transports' readers cut the controller's byte stream into
// reply lines. Text comes in chunks of up to one packet; a line ends at a
// carriage return or, where a chunk holds none, at a line feed, and keeps
// that character. Leading blanks and control characters are dropped from each
// line and from the rest that waits for the next chunk, so the "\n" of a
// "\r\n" split between two chunks gives an empty line.
//
//   LineCutter cutter;
//   cutter.Feed("12", emit);       // nothing yet
//   cutter.Feed("34\r9", emit);    // emits "1234\r"; "9" waits
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tablix {

class LineCutter {
 public:
  using Emit = std::function<void(const std::string& line)>;

  // Adds a chunk and hands every line it completes to `emit`, in order.
  void Feed(std::string_view chunk, const Emit& emit);
  // The part of a line received so far.
  const std::string& pending() const { return pending_; }
  void Clear() { pending_.clear(); }

 private:
  std::string pending_;
};

// The text without its leading blanks and control characters.
std::string TrimLeft(std::string_view text);

}  // namespace tablix
