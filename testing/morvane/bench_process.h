// The simulated bench in a process of its own, for the picture programs that
// run Morvane beside it (the program folder's beam-sim, as the run command
// starts it), and the registry value that lets Morvane's control bar start
// the bench's motors without the run to the far limit switch.
//
//   std::ofstream(out / "beam-sim.ini") << "[Camera]\nReadNoise=0\n";
//   std::optional<testing_kit::Process> bench =
//       testing_kit::StartBenchProcess(MORVANE_PROGRAM_DIR, out / "beam-sim.ini", out / "bench.log");
//   if (!bench) return 1;   // it did not come up
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "testing/x_server.h"

namespace testing_kit {

// Appended to a bench's settings file: its motors move ten times faster than
// their rates, so a table's travel does not cost a real table's seconds.
inline constexpr char kFastMotors[] = "\n[Motor]\nSpeedUp=10\n";

// Starts `programDir`/beam-sim with the settings file `settings`, its output
// in `log`, and waits (at most 3 minutes) until its frame grabber serves; empty
// when it did not come up.
std::optional<Process> StartBenchProcess(const std::string& programDir, const std::filesystem::path& settings,
                                         const std::filesystem::path& log);

// Sets Morvane's registry value "FastStart", so that starting the motors
// takes seconds.
void SetMorvaneFastStart();

}  // namespace testing_kit
