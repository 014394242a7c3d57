// A stand-in for the desktop's viewer, for tests of what the layer's own
// shell handler opens: while it lives, an `xdg-open` of its own comes first
// on PATH and a desktop is said to be there (DISPLAY, WIN_LAYER_PRESENTER),
// and each document the handler hands the viewer arrives as a line.
//
//   testing_kit::StandInViewer viewer;
//   WinHelp(nullptr, "help/m2_help.hlp", HELP_CONTEXT, 17000);
//   EXPECT_EQ(viewer.Opened(), "file:///.../help/m2_help.html#17000");
#pragma once

#include <optional>
#include <string>

#include "testing/temp_dir.h"

namespace testing_kit {

class StandInViewer {
 public:
  // The viewer ends with `exit_status` (3: a tool it needs is missing).
  explicit StandInViewer(int exit_status = 0);
  ~StandInViewer();
  StandInViewer(const StandInViewer&) = delete;
  StandInViewer& operator=(const StandInViewer&) = delete;

  // The next document handed to the viewer within `ms` (it runs as a program
  // of its own), or "" when none came.
  std::string Opened(int ms = 10000);

 private:
  struct SavedVariable {
    const char* name;
    std::optional<std::string> value;
  };
  void Set(SavedVariable& saved, const std::string& value);

  TempDir dir_;
  int fifo_ = -1;
  std::string pending_;  // read past the last line taken
  SavedVariable path_{"PATH", {}}, display_{"DISPLAY", {}}, presenter_{"WIN_LAYER_PRESENTER", {}};
};

}  // namespace testing_kit
