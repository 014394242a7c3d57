// wdm_host: a process that loads a driver built as a shared library into the
// simulated system, plugs simulated USB devices into a bus the driver serves,
// and publishes the device interfaces the driver enables, so that programs of
// the same layer home open them with CreateFile and talk to the driver.
//
//   wdm_host libsample.so --device 0005:01A5
//
// The driver's service name (its key under the registry's services) is
// --service, else the library's name without "lib" and its extension.
//
// Each device has one vendor interface with a bulk IN endpoint 0x81 and a
// bulk OUT endpoint 0x02; what is written to 0x02 comes back on 0x81. The host
// prints "device ..." per device, "interface <path>" per published interface
// and "ready", then serves until SIGTERM or SIGINT; then it unplugs the
// devices, unloads the driver and prints the pool blocks and verifier reports
// left ("pool blocks left: N", "driver faults: N"), ending with 0 only when
// both are 0. The driver's debugger output goes to stderr.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/wdm/interface_publisher.h"
#include "platform/wdm/machine.h"
#include "platform/wdm/usb_bus.h"
#include "platform/wdm/usb_descriptors.h"
#include "platform/wdm/usb_device.h"
#include "platform/wdm/verifier.h"

namespace {

struct DeviceIds {
  USHORT vendor;
  USHORT product;
};

bool ParseIds(const char* text, DeviceIds* ids) {
  unsigned vendor = 0;
  unsigned product = 0;
  char rest = 0;
  if (std::sscanf(text, "%4x:%4x%c", &vendor, &product, &rest) != 2) return false;
  *ids = {static_cast<USHORT>(vendor), static_cast<USHORT>(product)};
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: wdm_host DRIVER_LIBRARY [--service NAME] [--device VID:PID]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string library = argv[1];
  std::string service = std::filesystem::path(library).stem().string();
  if (service.starts_with("lib")) service.erase(0, 3);
  std::vector<DeviceIds> devices;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--service") == 0 && i + 1 < argc) {
      service = argv[++i];
    } else if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
      DeviceIds ids;
      if (!ParseIds(argv[++i], &ids)) return Usage();
      devices.push_back(ids);
    } else {
      return Usage();
    }
  }
  ::setenv("WDM_DEBUG_ECHO", "1", 1);  // the kernel debugger's output is this host's stderr

  // The signals that end the host are taken by the main thread alone, so
  // every thread made from here on blocks them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  wdm::Machine machine;
  wdm::LoadedDriver* driver = nullptr;
  const NTSTATUS loaded = machine.LoadDriverLibrary(library, service, &driver);
  if (!driver) {
    std::fprintf(stderr, "wdm_host: %s did not load (0x%08X)\n", library.c_str(), static_cast<unsigned>(loaded));
    return 1;
  }
  {
    auto bus = std::make_unique<wdm::UsbBus>(machine, driver);
    auto publisher = std::make_unique<wdm::InterfacePublisher>(machine);
    for (const DeviceIds& ids : devices) {
      auto device =
          std::make_shared<wdm::SimUsbDevice>(wdm::DeviceDescriptorBytes(ids.vendor, ids.product),
                                              std::vector<std::vector<UCHAR>>{wdm::BulkPairConfiguration(0x81, 0x02)});
      device->Loop(0x02, 0x81);
      NTSTATUS arrival = 0;
      const int port = bus->Plug(device, &arrival);
      std::printf("device %04X:%04X port %d: 0x%08X\n", ids.vendor, ids.product, port, static_cast<unsigned>(arrival));
    }
    for (const wdm::Machine::InterfaceInfo& info : machine.Interfaces()) {
      if (info.enabled) std::printf("interface %s\n", publisher->PublishedPath(info.user_path).c_str());
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    bus.reset();
    publisher.reset();
  }
  const std::size_t left = machine.UnloadDriver(driver);
  const std::size_t faults = wdm::DriverFaults().size();
  std::printf("pool blocks left: %zu\ndriver faults: %zu\n", left, faults);
  std::fflush(stdout);
  return left == 0 && faults == 0 ? 0 : 1;
}
