/*
 * Keeps the service log's switch and path in two globals. SwitchDiag sets both, EmptyDiag
 * truncates the file, and DiagLine appends to it; the latter two do nothing while the log is off.
 */
#include "morvane/m2/m2_diag.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "morvane/m2/fit_settings.h"

namespace morvane {
namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool doDiag = false;
char mDiagName[260] = "";

void DiagLine(const char* format, ...) {
  if (!doDiag) return;
  // Longer lines are cut to 511 characters.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);

  std::string text;
  for (const char* c = line; *c != '\0'; ++c) {
    if (*c == '\n') text += '\r';
    text += *c;
  }
  mDiagName[sizeof mDiagName - 1] = '\0';
  // Binary mode, because the line ends were already expanded above.
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(mDiagName, "ab"));
  if (!file) return;
  std::fwrite(text.data(), 1, text.size(), file.get());
}

void SwitchDiag(const char* program_folder) {
  std::uint32_t value = 0;
  // Without a readable value, doDiag keeps its present state.
  if (ReadProgramNumber("Diag", value)) doDiag = value != 0;
  if (doDiag) {
    // The folder must end in a separator; none is added.
    std::snprintf(mDiagName, sizeof mDiagName, "%smDiag.txt", program_folder != nullptr ? program_folder : "");
  } else {
    std::snprintf(mDiagName, sizeof mDiagName, "%s", "/dev/null");
  }
}

void EmptyDiag() {
  if (!doDiag) return;
  mDiagName[sizeof mDiagName - 1] = '\0';
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(mDiagName, "wb"));
}

}  // namespace morvane
