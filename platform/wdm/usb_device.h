// A simulated USB device: its descriptors and a script of how it answers.
//
//   auto device = std::make_shared<wdm::SimUsbDevice>(
//       wdm::DeviceDescriptorBytes(0x0005, 0x01A5), std::vector{config});
//   device->QueueIn(0x81, {1, 2, 3});          // the next IN transfer on 0x81 gets these
//   device->QueueIn(0x81, data, 250);          // ... completing 250 ms (platform clock) later
//   device->SetControlAnswering(false);        // control transfers never complete
//   device->Stall(0x02);                       // OUT endpoint 2 stalls until its pipe is reset
//
// Without a script the device answers vendor and class requests (device to
// host with wLength bytes 0, 1, 2, ...; host to device by taking the data),
// serves its descriptors and strings, keeps what is written to OUT endpoints,
// and leaves IN transfers waiting until data is queued. Every method may be
// called from any thread, while the device is plugged in or not.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/wdm/ntdef.h"

namespace wdm {

struct UsbSetupPacket {
  UCHAR bmRequestType;  // bit 7: device to host; bits 6..5: 1 class, 2 vendor; bits 4..0: recipient
  UCHAR bRequest;
  USHORT wValue;
  USHORT wIndex;
  USHORT wLength;
};

// How the device answers one control transfer.
struct ControlAnswer {
  enum class Kind { kData, kStall, kNoAnswer };
  Kind kind = Kind::kData;
  std::vector<UCHAR> data;  // device to host: the bytes sent (cut to wLength)
  DWORD delay_ms = 0;       // on the platform clock
};

class SimUsbDevice {
 public:
  SimUsbDevice(std::vector<UCHAR> device_descriptor, std::vector<std::vector<UCHAR>> configurations);
  SimUsbDevice(const SimUsbDevice&) = delete;
  SimUsbDevice& operator=(const SimUsbDevice&) = delete;

  // --- The script.
  // String descriptor `index` (index 0 holds the language list, English by default).
  void SetString(UCHAR index, std::u16string text);
  using ControlHandler = std::function<ControlAnswer(const UsbSetupPacket& setup, std::span<const UCHAR> host_data)>;
  // Answers vendor and class requests instead of the default.
  void SetControlHandler(ControlHandler handler);
  // false: every control transfer from now on (descriptor reads too) never completes.
  void SetControlAnswering(bool answers);
  // The data of one IN transfer on `endpoint` (a transfer takes at most its
  // length; the rest waits for the next), delivered `delay_ms` after a
  // transfer takes it.
  void QueueIn(UCHAR endpoint, std::vector<UCHAR> data, DWORD delay_ms = 0);
  // IN transfers on `endpoint` never wait: each gets its full length of a count pattern.
  void SetEndlessIn(UCHAR endpoint, bool endless);
  // OUT transfers on `endpoint` complete `delay_ms` after they arrive.
  void SetOutDelay(UCHAR endpoint, DWORD delay_ms);
  // The endpoint stalls every transfer until its pipe is reset.
  void Stall(UCHAR endpoint);
  // What is written to `out_endpoint` from now on comes back on `in_endpoint`
  // (as one IN transfer's data per write), besides being kept.
  void Loop(UCHAR out_endpoint, UCHAR in_endpoint);

  // --- What happened.
  std::vector<UCHAR> Written(UCHAR endpoint) const;     // everything written to an OUT endpoint
  std::vector<UsbSetupPacket> ControlRequests() const;  // vendor and class requests, in order
  int PipeResets(UCHAR endpoint) const;

  // --- For the bus.
  const std::vector<UCHAR>& device_descriptor() const { return device_descriptor_; }
  const std::vector<std::vector<UCHAR>>& configurations() const { return configurations_; }
  USHORT vendor() const;
  USHORT product() const;
  std::optional<std::vector<UCHAR>> Descriptor(UCHAR type, UCHAR index, USHORT language) const;
  bool answers_control() const;
  ControlAnswer Control(const UsbSetupPacket& setup, std::span<const UCHAR> host_data);
  bool Stalled(UCHAR endpoint) const;
  void ResetPipe(UCHAR endpoint);  // clears a stall
  struct InData {
    std::vector<UCHAR> data;
    DWORD delay_ms;
  };
  // Data for an IN transfer of at most `length` bytes, when there is some.
  std::optional<InData> TakeIn(UCHAR endpoint, ULONG length);
  // Takes an OUT transfer's data; returns its delay.
  DWORD Write(UCHAR endpoint, std::span<const UCHAR> data);
  // Called (without the device's lock) whenever queued data may let a waiting
  // transfer finish.
  void SetChangeListener(std::function<void()> listener);

 private:
  struct Endpoint {
    std::deque<InData> in;
    bool endless_in = false;
    bool stalled = false;
    DWORD out_delay_ms = 0;
    std::vector<UCHAR> written;
    int resets = 0;
    int loop_to = -1;  // IN endpoint that gets what is written here
  };
  void Changed();

  const std::vector<UCHAR> device_descriptor_;
  const std::vector<std::vector<UCHAR>> configurations_;
  mutable std::mutex mutex_;
  std::map<UCHAR, std::u16string> strings_;  // under mutex_
  ControlHandler handler_;                   // under mutex_
  bool answers_control_ = true;              // under mutex_
  std::map<UCHAR, Endpoint> endpoints_;      // under mutex_
  std::vector<UsbSetupPacket> control_log_;  // under mutex_
  std::function<void()> listener_;           // under mutex_
};

}  // namespace wdm
