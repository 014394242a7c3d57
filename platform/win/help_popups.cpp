#include "platform/win/help_popups.h"

#include <charconv>

namespace winlayer {
namespace {

constexpr std::string_view kTopic = ".topic";

bool Blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Whether a line starts a topic: ".topic", then a blank or its end.
bool IsTopicLine(std::string_view line) {
  return line.substr(0, kTopic.size()) == kTopic &&
         (line.size() == kTopic.size() || line[kTopic.size()] == ' ' || line[kTopic.size()] == '\t');
}

// The number a topic line names; none for a topic named otherwise (such a
// line still ends the topic before it).
std::optional<unsigned> TopicNumber(std::string_view line) {
  std::string_view rest = line.substr(kTopic.size());
  const std::size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  rest = rest.substr(first);
  const std::size_t end = rest.find_first_of(" \t");
  const std::string_view digits = rest.substr(0, end);
  if (end != std::string_view::npos && !Blank(rest.substr(end))) return std::nullopt;
  unsigned number = 0;
  const auto [past, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || past != digits.data() + digits.size()) return std::nullopt;
  return number;
}

}  // namespace

std::optional<std::string> PopupText(std::string_view file_text, unsigned topic) {
  file_text = file_text.substr(0, kPopupFileBytes);
  bool inside = false;
  std::string text;
  std::size_t blanks = 0;  // blank lines held back until a line of text follows
  while (!file_text.empty()) {
    const std::size_t end = file_text.find('\n');
    std::string_view line = file_text.substr(0, end);
    file_text = end == std::string_view::npos ? std::string_view() : file_text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsTopicLine(line)) {
      if (inside) break;
      inside = TopicNumber(line) == topic;
      continue;
    }
    if (!inside) continue;
    if (Blank(line)) {
      ++blanks;
      continue;
    }
    if (!text.empty()) text.append(blanks + 1, '\n');
    blanks = 0;
    text.append(line);
    if (text.size() >= kPopupTextBytes) {
      // The cut may fall among the line ends held back before this line, or
      // in its leading blanks: what is left there is no text.
      text.resize(kPopupTextBytes);
      text.resize(text.find_last_not_of(" \t\n") + 1);
      break;
    }
  }
  if (!inside) return std::nullopt;
  return text;
}

}  // namespace winlayer
