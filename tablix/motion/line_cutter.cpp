/*
 * Collects text in pending_ until a terminator arrives, then emits the finished lines and keeps
 * the trimmed rest.
 */
#include "tablix/motion/line_cutter.h"

namespace tablix {

std::string TrimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  return std::string(text.substr(i));
}

void LineCutter::Feed(std::string_view chunk, const Emit& emit) {
  pending_.append(chunk);
  if (pending_.find_first_of("\r\n") == std::string::npos) return;
  std::string work;
  work.swap(pending_);
  for (;;) {
    // A carriage return anywhere wins over an earlier line feed: "a\nb\r" goes out as one line.
    std::size_t end = work.find('\r');
    if (end == std::string::npos) end = work.find('\n');
    if (end == std::string::npos) break;
    emit(TrimLeft(std::string_view(work).substr(0, end + 1)));
    work.erase(0, end + 1);
  }
  pending_ = TrimLeft(work);
}

}  // namespace tablix
