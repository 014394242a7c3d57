// The simulated bench as a program of its own beside a test program that
// runs Morvane in its process: beam-sim from the program folder with the
// settings given written to `folder`/beam-sim.ini, its output in
// `folder`/bench.log, waited for (at most 30 s) until it serves the frame
// grabber. Ended (SIGTERM) when the returned object goes.
//
//   std::optional<testing_kit::Process> bench =
//       morvane_test::StartBenchProcess(MORVANE_PROGRAM_DIR, out, "[Camera]\nReadNoise=0\n");
//   if (!bench) return 1;   // it did not start; bench.log says why
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "testing/x_server.h"

namespace morvane_test {

std::optional<testing_kit::Process> StartBenchProcess(const std::filesystem::path& programDir,
                                                      const std::filesystem::path& folder, const std::string& settings);

}  // namespace morvane_test
