/*
 * Fetches a message by its resource id and puts arguments into it. Both fillers share one scanner
 * and differ only in the callback that supplies each value, so a conversion without a matching
 * argument becomes empty text.
 */
#include "components/capture/driver/capture_strings.h"

#include <cstdio>

namespace components::capture {
namespace {

// Replaces each conversion in turn by what `next` gives for its letter.
template <class Next>
std::string Fill(std::string_view text, Next next) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (text.substr(i, 2) == "%%") {
      out += '%';
      ++i;
    } else if (text.substr(i, 4) == "%.2f") {
      out += next('f');
      // With the loop's own step this passes the four characters of "%.2f".
      i += 3;
    } else if (text.substr(i, 2) == "%s") {
      out += next('s');
      ++i;
    } else {
      out += '%';
    }
  }
  return out;
}

}  // namespace

std::string LoadText(unsigned id) {
  char text[1024];
  LoadString(nullptr, id, text, sizeof text);
  return text;
}

std::string FillNumbers(std::string_view text, double first, double second) {
  const double values[2] = {first, second};
  std::size_t used = 0;
  return Fill(text, [&](char kind) -> std::string {
    // A third "%.2f", or a "%s", gives empty text, and used stays within the two values.
    if (kind != 'f' || used >= 2) return "";
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", values[used++]);
    return number;
  });
}

std::string FillText(std::string_view text, std::string_view argument) {
  bool used = false;
  return Fill(text, [&](char kind) -> std::string {
    if (kind != 's' || used) return "";
    used = true;
    return std::string(argument);
  });
}

}  // namespace components::capture
