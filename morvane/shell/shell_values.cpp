/*
 * Both accessors return function-local statics, built on first call and shared process-wide.
 */
#include "morvane/shell/shell_values.h"

namespace morvane::shell {

ShellValues& Values() {
  static ShellValues values;
  return values;
}

TIBagAsVector<TFileDroplet>& Files() {
  static TIBagAsVector<TFileDroplet> files;
  return files;
}

}  // namespace morvane::shell
