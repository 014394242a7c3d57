// lvhost_run: a stand-in LabVIEW host. It loads a node library, calls its entry
// table by slot (load, properties, run) on a string read from a file, and
// prints the two output arrays.
//
//   lvhost_run [--module exe|NAME] [--no-runtime] NODE INPUT
//
// NODE is a module name or path; INPUT holds the bytes of the input string
// (its count is added by the host). When the program does not export the
// manager functions itself (lvhost_run_rt), it loads the run-time "lvrt.dll"
// first, unless --no-runtime. --module passes a module to the node's
// SetLVRTModule ("exe" for the executable).
//
// Exit status: 0 when the node ran without error, 3 when it returned an error,
// 2 when the host could not run it. A node may end the process itself.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/lvhost/arrays.h"
#include "platform/lvhost/handle.h"
#include "platform/lvhost/node_library.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"

namespace {

constexpr int kNodeError = 3;
constexpr int kHostError = 2;

struct Options {
  std::string module;
  bool no_runtime = false;
  std::string node;
  std::string input;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--module" && i + 1 < argc) {
      options.module = argv[++i];
    } else if (arg == "--no-runtime") {
      options.no_runtime = true;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return false;
  options.node = positional[0];
  options.input = positional[1];
  return true;
}

int HostError(const std::string& message) {
  std::cerr << "lvhost_run: " << message << "\n";
  return kHostError;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: lvhost_run [--module exe|NAME] [--no-runtime] NODE INPUT\n";
    return kHostError;
  }
  if (GetProcAddress(GetModuleHandle(nullptr), "NumericArrayResize")) {
    std::cout << "manager functions: executable\n";
  } else if (options.no_runtime) {
    std::cout << "manager functions: none\n";
  } else if (LoadLibrary("lvrt.dll")) {
    std::cout << "manager functions: lvrt.dll\n";
  } else {
    return HostError("cannot load lvrt.dll (error " + std::to_string(GetLastError()) + ")");
  }

  lvhost::NodeOpenResult opened = lvhost::NodeLibrary::Open(options.node);
  if (!opened.node) return HostError(opened.error);
  lvhost::NodeLibrary& node = *opened.node;
  if (!options.module.empty()) {
    HMODULE module = options.module == "exe" ? GetModuleHandle(nullptr) : LoadLibrary(options.module.c_str());
    if (!module) return HostError("cannot load module '" + options.module + "'");
    node.SetRuntimeModule(module);
  }

  std::ifstream file(options.input, std::ios::binary);
  if (!file) return HostError("cannot read '" + options.input + "'");
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  lvhost::OwnedHandle input = lvhost::NewStringHandle(bytes);
  lvhost::OwnedHandle pixels = lvhost::NewArrayHandle(2);
  lvhost::OwnedHandle colours = lvhost::NewArrayHandle(1);
  if (!input || !pixels || !colours) return HostError("out of memory");

  std::cout << "load: error " << node.Load(nullptr) << "\n";
  std::int32_t reentrant = 0;
  const lvhost::MgErr properties_error = node.Properties(lvhost::kReentrancyProperty, &reentrant);
  std::cout << "reentrant: " << reentrant << " (error " << properties_error << ")\n";
  std::cout.flush();  // a node may end the process during the run
  const lvhost::MgErr run_error = node.Run(input.get(), pixels.get(), colours.get());
  std::cout << "run: error " << run_error << "\n";

  const auto pixel_array = lvhost::ReadU8Array2D(pixels.get());
  const auto colour_table = lvhost::ReadU32Array1D(colours.get());
  if (!pixel_array || !colour_table) return HostError("the node's array sizes do not fit its blocks");
  lvhost::PrintPixels(std::cout, *pixel_array);
  lvhost::PrintColours(std::cout, *colour_table);
  return run_error == lvhost::kNoErr ? 0 : kNodeError;
}
