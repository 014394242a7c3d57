/*
 * Puts a system error code into words and shows message boxes, through the application object
 * while there is one and through the plain system call otherwise.
 */
#include "tablix/motion/transport_report.h"

#include "platform/ui/message_box.h"
#include "platform/vcl/application.h"
#include "platform/win/error_text.h"

namespace tablix {

std::string SystemErrorText(DWORD code) {
  const std::string_view text = winlayer::ErrorText(code);
  // Code 1234 without a text gives "System error 1234".
  return text.empty() ? "System error " + std::to_string(code) : std::string(text);
}

void ShowBox(const std::string& text, const char* caption, unsigned flags) {
  if (vcl::Application) {
    vcl::Application->MessageBox(text.c_str(), caption, flags);
  } else {
    MessageBox(nullptr, text.c_str(), caption, flags);
  }
}

}  // namespace tablix
