// A fuzz target in libFuzzer's shape: one input is a device's configuration
// descriptor and a run of device control requests. The driver starts the
// device from the descriptor (whatever it says), then gets each request on a
// handle of the device or of a pipe; then the device is pulled out and the
// driver unloaded. Any verifier report (a use after free the kernel would not
// survive, a leak at unload) aborts the run, as the sanitizers do for
// memory errors; failed debug checks are expected on such input.
//
// Input: u16 length L, L bytes of configuration descriptor, then requests of
//   u8 selector   which control code (an index into kCodes; 0xFF: the next
//                 four bytes are a raw code), or 0xF0: read a pipe, 0xF1: write a pipe
//   u8 pipe       the pipe the handle opens (0xFF: the device itself)
//   u8 input      bytes of input that follow
//   u16 output    bytes of output room (at most 8192)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fuzz/kit/fuzz_input.h"
#include "fuzz/kit/fuzz_kit.h"
#include "platform/wdm/verifier.h"
#include "usb_drv/sys/tests/kernova_rig.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace {

constexpr std::uint32_t kCodes[] = {
    IOCTL_GET_DRIVER_VERSION,
    IOCTL_GET_DEVICE_DESCRIPTOR,
    IOCTL_GET_CONFIG_DESCRIPTOR,
    IOCTL_GET_STRING_DESCRIPTOR,
    IOCTL_GET_PIPE_INFO,
    IOCTL_RESET_PIPE,
    IOCTL_ABORT_PIPE,
    IOCTL_VENDOR_REQUEST,
    IOCTL_VENDOR_OR_CLASS_REQUEST,
    IOCTL_BULK_READ,
    IOCTL_BULK_WRITE,
    IOCTL_SELECT_INTERFACE,
    IOCTL_GET_DEVICE_POWER_STATE,
    IOCTL_RESET_PARENT_PORT,
    IOCTL_GET_PARENT_PORT_STATUS,
    IOCTL_GET_USBDI_VERSION,
    IOCTL_CYCLE_PORT,
    IOCTL_GET_PROPERTY,
    IOCTL_SET_PROPERTY,
};
constexpr std::size_t kMaxOutput = 8192;

// `n` bytes, the missing ones at the end read as zeros.
std::vector<UCHAR> TakeBytes(fuzz_kit::FuzzInput& input, std::size_t n) {
  const std::span<const std::uint8_t> bytes = input.TakeBytes(n);
  std::vector<UCHAR> taken(bytes.begin(), bytes.end());
  taken.resize(n, 0);
  return taken;
}

void AbortOnReport(const std::string& report) {
  std::fprintf(stderr, "kernova fuzzer: driver fault: %s\n", report.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ScratchHome();  // the registry the driver reads
  wdm::SetDriverFaultHook(AbortOnReport);
  fuzz_kit::FuzzInput input(data, size);
  const std::vector<UCHAR> configuration = TakeBytes(input, std::min<std::size_t>(input.Take<std::uint16_t>(), size));
  auto device = std::make_shared<wdm::SimUsbDevice>(wdm::DeviceDescriptorBytes(0x0005, 0x01A5),
                                                    std::vector<std::vector<UCHAR>>{configuration});
  // Every IN endpoint always has data, so no request waits for ever (any
  // address with bit 7 set, whatever the descriptor's other bits say).
  for (int endpoint = 0x80; endpoint <= 0xFF; ++endpoint) device->SetEndlessIn(static_cast<UCHAR>(endpoint), true);

  kernova_testing::Rig rig(kernova_testing::Publish::kNo);
  NTSTATUS arrival = 0;
  const int port = rig.Plug(device, &arrival);
  const std::string path = rig.MachinePath(port);
  if (!path.empty()) {
    while (!input.empty()) {
      const auto selector = input.Take<std::uint8_t>();
      const auto pipe = input.Take<std::uint8_t>();
      const auto input_length = input.Take<std::uint8_t>();
      const std::size_t output_length = std::min<std::size_t>(input.Take<std::uint16_t>(), kMaxOutput);
      const std::uint32_t code = selector == 0xFF ? input.Take<std::uint32_t>() : kCodes[selector % std::size(kCodes)];
      std::vector<UCHAR> in = TakeBytes(input, input_length);
      std::vector<UCHAR> out(output_length, 0xCC);
      kernova_testing::KernelHandle handle;
      const std::string name = pipe == 0xFF ? "" : "\\PIPE" + std::to_string(pipe % 32);
      if (rig.Open(path + name, &handle) != 0) continue;
      if (selector == 0xF0) {
        rig.Read(handle, out.data(), static_cast<ULONG>(out.size()));
      } else if (selector == 0xF1) {
        rig.Write(handle, out.data(), static_cast<ULONG>(out.size()));
      } else {
        rig.Ioctl(handle, code, in.empty() ? nullptr : in.data(), static_cast<ULONG>(in.size()),
                  out.empty() ? nullptr : out.data(), static_cast<ULONG>(out.size()));
      }
      rig.Close(handle);
    }
  }
  if (rig.Shutdown() != 0) AbortOnReport("pool blocks left");  // each was also reported
  wdm::SetDriverFaultHook(nullptr);
  return 0;
}
