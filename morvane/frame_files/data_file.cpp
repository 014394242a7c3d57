/*
 * Splits file paths into name and extension, checks the name, and turns system error codes into
 * text. The views returned point into the caller's characters, which must outlive them.
 */
#include "morvane/frame_files/data_file.h"

#include <cstdio>

#include "platform/win/error_text.h"

namespace morvane {
namespace {

// The last component of a name, with either separator.
std::string_view LastComponent(std::string_view file) {
  const std::size_t slash = file.find_last_of("\\/");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  return file;
}

}  // namespace

std::string_view NamePart(std::string_view file) {
  file = LastComponent(file);
  // Searching after the folder is gone keeps "d:\x.y\run" whole; "run.a.dat" gives "run.a".
  const std::size_t dot = file.find_last_of('.');
  return dot == std::string_view::npos ? file : file.substr(0, dot);
}

std::string_view ExtensionPart(std::string_view file) {
  file = LastComponent(file);
  const std::size_t dot = file.find_last_of('.');
  return dot == std::string_view::npos ? std::string_view() : file.substr(dot);
}

bool HasIllegalNameCharacter(std::string_view file) {
  // A colon is no separator here, so "d:run.dat" counts as illegal.
  return NamePart(file).find_first_of("\\/:*?\"<>|") != std::string_view::npos;
}

bool HasNoName(std::string_view file) {
  const std::string_view last = LastComponent(file);
  return last.empty() || last.find_last_of('.') == 0;
}

std::string SystemErrorText(DWORD code) {
  char text[512];
  // No insert arguments are passed, so placeholders must stay unexpanded. Zero also comes back
  // when the message does not fit in the buffer.
  if (FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                    nullptr) == 0) {
    std::snprintf(text, sizeof text, "Error %u", static_cast<unsigned>(code));
  }
  return text;
}

}  // namespace morvane
