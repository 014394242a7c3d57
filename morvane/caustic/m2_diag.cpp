/*
 * Formats diagnostic lines and appends them to a log whose switch and path are globals. SwitchDiag
 * sets both, so it has to run before lines are expected in the file; until then DiagLine and
 * EmptyDiag return at once.
 */
#include "morvane/caustic/m2_diag.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "morvane/caustic/fit_settings.h"
#include "morvane/persist/file_io.h"

namespace morvane {

bool doDiag = false;
char mDiagName[260] = "";

void DiagLine(const char* format, ...) {
  if (!doDiag) return;
  char line[512];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 511 characters, which can lose its closing newline.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);

  std::string text;
  for (const char* c = line; *c != '\0'; ++c) {
    if (*c == '\n') text += '\r';
    text += *c;
  }
  // The path is a writable global, so its terminator is restored before use.
  mDiagName[sizeof mDiagName - 1] = '\0';
  // Opened and closed for every line; a line that cannot be written is lost.
  (void)WriteWholeFile(mDiagName, text, FileWrite::kAppend);
}

void SwitchDiag(const char* program_folder) {
  std::uint32_t value = 0;
  if (ReadProgramNumber("Diag", value)) doDiag = value != 0;
  if (doDiag) {
    std::snprintf(mDiagName, sizeof mDiagName, "%smDiag.txt", program_folder != nullptr ? program_folder : "");
  } else {
    std::snprintf(mDiagName, sizeof mDiagName, "%s", "/dev/null");
  }
}

void EmptyDiag() {
  if (!doDiag) return;
  mDiagName[sizeof mDiagName - 1] = '\0';
  (void)WriteWholeFile(mDiagName, {}, FileWrite::kReplace);
}

}  // namespace morvane
