#include "morvane/m2/m2_diag.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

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
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(mDiagName, "ab"));
  if (!file) return;
  std::fwrite(text.data(), 1, text.size(), file.get());
}

}  // namespace morvane
