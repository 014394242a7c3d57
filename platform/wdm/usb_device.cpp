/*
 * Plays the device side of USB transfers from a script that can change while transfers are
 * running. Setters store the script per endpoint or for control transfers, and the bus-side
 * methods consume it: Control answers requests, TakeIn hands out queued data and Write records
 * what arrives. One mutex guards the changing state, while the descriptors are const and read
 * without it. Changes that may affect a waiting transfer end in Changed, which runs the listener
 * after the lock is released.
 */
#include "platform/wdm/usb_device.h"

#include <algorithm>

#include "platform/wdm/usb.h"

namespace wdm {

SimUsbDevice::SimUsbDevice(std::vector<UCHAR> device_descriptor, std::vector<std::vector<UCHAR>> configurations)
    : device_descriptor_(std::move(device_descriptor)), configurations_(std::move(configurations)) {
  // Descriptor sends each UTF-16 unit low byte first, so this entry is served as 4 bytes ending in
  // 0x09, 0x04.
  strings_[0] = std::u16string(1, u'\x0409');  // English (United States)
}

void SimUsbDevice::SetString(UCHAR index, std::u16string text) {
  std::lock_guard lock(mutex_);
  strings_[index] = std::move(text);
}

void SimUsbDevice::SetControlHandler(ControlHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void SimUsbDevice::SetControlAnswering(bool answers) {
  {
    std::lock_guard lock(mutex_);
    answers_control_ = answers;
  }
  // Changed takes the same non-recursive mutex, so the block above must have released it first.
  Changed();
}

void SimUsbDevice::QueueIn(UCHAR endpoint, std::vector<UCHAR> data, DWORD delay_ms) {
  {
    std::lock_guard lock(mutex_);
    // Indexing creates the endpoint's state on first use, so a script can name endpoints before
    // any transfer reaches them.
    endpoints_[endpoint].in.push_back({std::move(data), delay_ms});
  }
  Changed();
}

void SimUsbDevice::SetEndlessIn(UCHAR endpoint, bool endless) {
  {
    std::lock_guard lock(mutex_);
    endpoints_[endpoint].endless_in = endless;
  }
  Changed();
}

void SimUsbDevice::SetOutDelay(UCHAR endpoint, DWORD delay_ms) {
  std::lock_guard lock(mutex_);
  endpoints_[endpoint].out_delay_ms = delay_ms;
}

void SimUsbDevice::Stall(UCHAR endpoint) {
  {
    std::lock_guard lock(mutex_);
    endpoints_[endpoint].stalled = true;
  }
  Changed();
}

std::vector<UCHAR> SimUsbDevice::Written(UCHAR endpoint) const {
  std::lock_guard lock(mutex_);
  auto it = endpoints_.find(endpoint);
  return it == endpoints_.end() ? std::vector<UCHAR>{} : it->second.written;
}

std::vector<UsbSetupPacket> SimUsbDevice::ControlRequests() const {
  std::lock_guard lock(mutex_);
  return control_log_;
}

int SimUsbDevice::PipeResets(UCHAR endpoint) const {
  std::lock_guard lock(mutex_);
  auto it = endpoints_.find(endpoint);
  return it == endpoints_.end() ? 0 : it->second.resets;
}

USHORT SimUsbDevice::vendor() const {
  // idVendor sits at offsets 8 and 9, low byte first; a descriptor too short to hold it reads as
  // 0.
  return device_descriptor_.size() >= 10 ? static_cast<USHORT>(device_descriptor_[8] | (device_descriptor_[9] << 8))
                                         : 0;
}

USHORT SimUsbDevice::product() const {
  return device_descriptor_.size() >= 12 ? static_cast<USHORT>(device_descriptor_[10] | (device_descriptor_[11] << 8))
                                         : 0;
}

std::optional<std::vector<UCHAR>> SimUsbDevice::Descriptor(UCHAR type, UCHAR index, USHORT) const {
  switch (type) {
    case USB_DEVICE_DESCRIPTOR_TYPE:
      return device_descriptor_;
    case USB_CONFIGURATION_DESCRIPTOR_TYPE:
      // The index is the position in the list passed to the constructor, not the
      // bConfigurationValue inside the descriptor.
      if (index < configurations_.size()) return configurations_[index];
      return std::nullopt;
    case USB_STRING_DESCRIPTOR_TYPE: {
      std::lock_guard lock(mutex_);
      auto it = strings_.find(index);
      if (it == strings_.end()) return std::nullopt;
      // 126 units give 2 + 252 = 254 bytes; one more would make 256, which does not fit the length
      // byte. Longer strings are cut.
      const std::size_t units = std::min<std::size_t>(it->second.size(), 126);  // bLength holds at most 254
      std::vector<UCHAR> bytes = {static_cast<UCHAR>(2 + 2 * units), USB_STRING_DESCRIPTOR_TYPE};
      for (std::size_t i = 0; i < units; ++i) {
        bytes.push_back(static_cast<UCHAR>(it->second[i] & 0xFF));
        bytes.push_back(static_cast<UCHAR>(it->second[i] >> 8));
      }
      return bytes;
    }
    default:
      return std::nullopt;
  }
}

bool SimUsbDevice::answers_control() const {
  std::lock_guard lock(mutex_);
  return answers_control_;
}

ControlAnswer SimUsbDevice::Control(const UsbSetupPacket& setup, std::span<const UCHAR> host_data) {
  ControlHandler handler;
  {
    std::lock_guard lock(mutex_);
    // Logged before the answering check, so requests that get no answer still show up in
    // ControlRequests.
    control_log_.push_back(setup);
    if (!answers_control_) return {ControlAnswer::Kind::kNoAnswer, {}, 0};
    // The handler is copied and run outside the lock, so it may call this device's own methods
    // without deadlocking.
    handler = handler_;
  }
  if (handler) return handler(setup, host_data);
  ControlAnswer answer;
  // Bit 7 set means device to host. For the other direction the default answer stays empty, with
  // kind kData and no delay.
  if (setup.bmRequestType & 0x80) {
    answer.data.resize(setup.wLength);
    for (std::size_t i = 0; i < answer.data.size(); ++i) answer.data[i] = static_cast<UCHAR>(i);
  }
  return answer;
}

bool SimUsbDevice::Stalled(UCHAR endpoint) const {
  std::lock_guard lock(mutex_);
  auto it = endpoints_.find(endpoint);
  return it != endpoints_.end() && it->second.stalled;
}

void SimUsbDevice::ResetPipe(UCHAR endpoint) {
  std::lock_guard lock(mutex_);
  // The reset is counted even if the endpoint was not stalled. Queued data and the other settings
  // are kept.
  Endpoint& state = endpoints_[endpoint];
  state.stalled = false;
  ++state.resets;
}

std::optional<SimUsbDevice::InData> SimUsbDevice::TakeIn(UCHAR endpoint, ULONG length) {
  std::lock_guard lock(mutex_);
  Endpoint& state = endpoints_[endpoint];
  // Endless data takes precedence and leaves the queue untouched, so queued entries are served
  // again once it is switched off.
  if (state.endless_in) {
    InData data{std::vector<UCHAR>(length), 0};
    for (ULONG i = 0; i < length; ++i) data.data[i] = static_cast<UCHAR>(i);
    return data;
  }
  if (state.in.empty()) return std::nullopt;
  InData& front = state.in.front();
  // An entry that fits is taken whole and never merged with the next one, so a transfer may get
  // less than its length. An empty entry also counts and completes a transfer with 0 bytes.
  if (front.data.size() <= length) {
    InData taken = std::move(front);
    state.in.pop_front();
    return taken;
  }
  // A larger entry is split and its rest stays at the front with the same delay: 10 queued bytes
  // read 4 at a time arrive as 4, 4 and 2, each delayed by delay_ms.
  InData taken{std::vector<UCHAR>(front.data.begin(), front.data.begin() + length), front.delay_ms};
  front.data.erase(front.data.begin(), front.data.begin() + length);
  return taken;
}

void SimUsbDevice::Loop(UCHAR out_endpoint, UCHAR in_endpoint) {
  std::lock_guard lock(mutex_);
  endpoints_[out_endpoint].loop_to = in_endpoint;
}

DWORD SimUsbDevice::Write(UCHAR endpoint, std::span<const UCHAR> data) {
  DWORD delay;
  bool looped = false;
  {
    std::lock_guard lock(mutex_);
    Endpoint& state = endpoints_[endpoint];
    state.written.insert(state.written.end(), data.begin(), data.end());
    delay = state.out_delay_ms;
    // loop_to is an int so that -1 can mean no loop while every UCHAR value remains a possible
    // endpoint.
    if (state.loop_to >= 0) {
      // The looped copy is queued with delay 0; out_delay_ms is only returned to the caller for
      // the OUT transfer.
      endpoints_[static_cast<UCHAR>(state.loop_to)].in.push_back({std::vector<UCHAR>(data.begin(), data.end()), 0});
      looped = true;
    }
  }
  if (looped) Changed();
  return delay;
}

void SimUsbDevice::SetChangeListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void SimUsbDevice::Changed() {
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    // Copying the listener lets it run unlocked, so it can call back into TakeIn or Stalled, and
    // replacing it meanwhile does not disturb the running call.
    listener = listener_;
  }
  if (listener) listener();
}

}  // namespace wdm
