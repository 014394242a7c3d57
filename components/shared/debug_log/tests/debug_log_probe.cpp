// A program whose log takes the default name: loads a TDebugLog with an
// empty file name, logs its first argument and prints where the log went.
#include <cstdio>

#include "components/shared/debug_log/debug_log.h"

int main(int argc, char** argv) {
  components::shared::TDebugLog log(nullptr);
  log.FinishLoading();
  const bool written = argc > 1 && log.Log(argv[1]);
  std::printf("%s\n%d\n", log.DebugLogFileName.c_str(), written ? 1 : 0);
  return 0;
}
