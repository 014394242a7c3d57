// The text pop-ups of a help document: a plain text file beside it, whose
// topics each begin with a line ".topic N" (N a decimal number) and run to
// the next such line or the file's end.
//
//   .topic 7
//   The camera's exposure, in milliseconds.
//
//   if (auto text = winlayer::PopupText(file_text, 7)) ShowIt(*text);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace winlayer {

// A pop-up file is read up to this size; a topic's text is cut at the other.
inline constexpr std::size_t kPopupFileBytes = 1 << 20;
inline constexpr std::size_t kPopupTextBytes = 4096;

// The text of `topic`: its lines joined by "\n" (line ends "\r\n" or "\n"),
// without the blank lines around them; none when the file has no such topic.
// A file that names a topic twice answers with the first.
std::optional<std::string> PopupText(std::string_view file_text, unsigned topic);

}  // namespace winlayer
