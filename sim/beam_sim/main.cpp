// beam-sim: serves the simulated optical bench to the programs of this user
// and layer home (WIN_LAYER_HOME) until it is told to stop (SIGTERM or
// SIGINT), then withdraws its devices and ends.
//
//   beam-sim [--settings FILE]
//
// The settings come from FILE, else from beam-sim.ini in the program folder,
// else from the built-in defaults. Once the devices are registered it prints
// one line, "beam-sim: frame grabber at <device path>", on stdout.
// SIGUSR1 blocks the beam (dark whatever the wheels and the table do) and
// SIGUSR2 lets it through again (what the wheels let through then), each told
// on a line "beam-sim: beam blocked" or "beam-sim: beam open".
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/win/kernel/last_error.h"
#include "sim/bench.h"

int main(int argc, char** argv) {
  std::filesystem::path file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--settings" && i + 1 < argc) {
      file = argv[++i];
    } else {
      std::fprintf(stderr, "usage: beam-sim [--settings FILE]\n");
      return 2;
    }
  }
  std::string error;
  bool built_in = false;
  const std::optional<sim::BenchSettings> settings = sim::BenchSettings::ForProgram(file, &error, &built_in);
  if (!settings) {
    std::fprintf(stderr, "beam-sim: %s\n", error.c_str());
    return 2;
  }
  if (built_in) {
    std::fprintf(stderr, "beam-sim: no %s in the program folder; using the built-in settings\n",
                 sim::kBenchSettingsFile);
  }

  // Taken by sigwait below, never by a handler: block them before any thread starts.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGUSR1);
  sigaddset(&signals, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::unique_ptr<sim::Bench> bench = sim::Bench::Start(*settings, {});
  if (!bench) {
    std::fprintf(stderr, "beam-sim: cannot register the bench's devices (error %u)\n", GetLastError());
    return 1;
  }
  std::printf("beam-sim: frame grabber at %s\n", bench->device_path().c_str());
  const sim::MotorSerialPorts& ports = bench->motor_ports();
  std::printf("beam-sim: motor controller at %s, %s %s, %s %s\n", bench->motor_device_path().c_str(),
              ports.port_name(sim::MotorAxis::kX).c_str(), ports.device_path(sim::MotorAxis::kX).c_str(),
              ports.port_name(sim::MotorAxis::kY).c_str(), ports.device_path(sim::MotorAxis::kY).c_str());
  std::fflush(stdout);
  // SIGUSR1 puts a card into the beam (as a user blocks it for a baseline),
  // SIGUSR2 takes it out.
  sim::OpticalBench& optics = bench->optical_bench();
  for (;;) {
    int signal = 0;
    sigwait(&signals, &signal);
    if (signal == SIGUSR1) {
      optics.set_beam_blocked(true);
      std::printf("beam-sim: beam blocked\n");
    } else if (signal == SIGUSR2) {
      optics.set_beam_blocked(false);
      std::printf("beam-sim: beam open\n");
    } else {
      break;
    }
    std::fflush(stdout);
  }
  bench.reset();
  return 0;
}
