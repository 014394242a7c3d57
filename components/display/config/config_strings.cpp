/*
 * Builds the component's messages from a number and a file name, taking the text from the host's
 * string table first and from the built-in table second; an unknown number gives an empty text.
 */
#include <array>

#include "components/display/config/config.h"
#include "platform/win/string_resource.h"

namespace components::display {

namespace {
constexpr std::array<winlayer::StringResource, 3> kConfigStrings{{
    {10000, "The file '%s' does not exist."},
    {10001, "The file '%s' holds no settings for this window."},
    {10003, "The camera settings in '%s' could not be read or written."},
}};
}  // namespace

std::string ConfigMessage(unsigned id, const std::string& file_name) {
  char buffer[1024];
  std::string text;
  if (LoadString(nullptr, id, buffer, sizeof buffer) > 0) {
    text = buffer;
  } else {
    for (const auto& entry : kConfigStrings) {
      if (entry.id == id) text = entry.text;
    }
  }
  // Resource texts are data: only "%s" is filled, never through printf.
  const auto at = text.find("%s");
  // Replaces the first "%s" only, so a file name that itself contains "%s" is not expanded again.
  if (at != std::string::npos) text.replace(at, 2, file_name);
  return text;
}

void Register() { vcl::RegisterComponents<TConfig>("Quorveld"); }

}  // namespace components::display
