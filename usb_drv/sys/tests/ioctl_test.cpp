// Device control codes through the user-mode path: the table of codes and
// lengths, vendor and class requests kept inside their buffers, the pipe
// information copy, interface selection while pipes are in use, and a device
// that never answers. Statuses are written as the driver returns them; a
// program sees the Win32 error of each (ErrorOf).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/wdm/debug_output.h"
#include "platform/wdm/time_runner.h"
#include "platform/wdm/verifier.h"
#include "testing/message_pump.h"
#include "usb_drv/sys/tests/kernova_rig.h"
#include "usb_drv/sys/tests/rig_checks.h"
#include "usb_drv/sys/tests/user_mode.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace kernova_testing {
namespace {

using ::testing::ElementsAre;

// Gives the value in the machine's own byte order, the way a program passes a ULONG pipe number:
// on a little-endian machine U32(2) is the bytes 2, 0, 0, 0.
std::vector<UCHAR> U32(ULONG value) {
  std::vector<UCHAR> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// Copies at most four bytes into a value that starts at zero, so a shorter or empty vector is read
// without running past its end.
ULONG ReadU32(const std::vector<UCHAR>& bytes) {
  ULONG value = 0;
  std::memcpy(&value, bytes.data(), std::min<std::size_t>(4, bytes.size()));
  return value;
}

// Copies the record's memory as it stands, padding included, so it suits only trivially copyable
// records. The callers zero theirs with `= {}` first, which keeps fields they do not set at 0.
template <class Record>
std::vector<UCHAR> BytesOf(const Record& record) {
  std::vector<UCHAR> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// A rig with the bulk device plugged in and a handle on the device itself.
class IoctlTest : public ::testing::Test {
 protected:
  // The string is set before the device is plugged in. A failed open is fatal here, so no test
  // body runs with a handle that is not open.
  void SetUp() override {
    device_ = BulkDevice();
    device_->SetString(2, u"Kernova test");
    port_ = rig_.Plug(device_);
    ASSERT_EQ(handle_.Open(rig_.InterfacePath(port_)), ERROR_SUCCESS);
  }
  // The handle goes first, so that the shutdown check does not run with the fixture's own handle
  // still open. Handles a test opens for itself are locals and are gone by the time this runs.
  void TearDown() override {
    handle_.Close();
    ExpectCleanShutdown(rig_);
  }

  // Sends `code` with `input` and an output buffer of `output_length` bytes
  // (0xEE-filled); the output comes back whole in `output`.
  Outcome Send(ULONG code, std::vector<UCHAR> input, ULONG output_length, std::vector<UCHAR>* output = nullptr) {
    // The filler shows where the driver stopped writing: a byte that is still 0xEE after the call
    // was not overwritten with anything else.
    std::vector<UCHAR> out(output_length, 0xEE);
    // Empty vectors are passed as null with length 0, because data() of an empty vector may or may
    // not be null.
    const Outcome outcome =
        Control(handle_.get(), code, input.empty() ? nullptr : input.data(), static_cast<DWORD>(input.size()),
                out.empty() ? nullptr : out.data(), output_length);
    // Copied out after failures too, at the full output_length and not cut to outcome.bytes, so a
    // check can look past the end of the answer.
    if (output) *output = out;
    return outcome;
  }

  // Declared first and therefore destroyed last, after the handle and the test's share of the
  // device.
  Rig rig_;
  // Shared with the rig, so a test can still queue data, install handlers and read the recorded
  // requests after plugging in.
  std::shared_ptr<wdm::SimUsbDevice> device_;
  int port_ = 0;
  DeviceHandle handle_;
};

// Sends each row once, in table order, over the same handle to the same device, so what one row
// does to the device is still there for the next. The rows after the port reset and port cycle
// therefore also show that the handle keeps working. Many codes appear with a length just below or
// above the accepted one, which pins the exact limit.
TEST_F(IoctlTest, CodesCheckTheirLengthsAndAnswerWhatTheirRowsSay) {
  // RequestType stays 0, which is neither class (1) nor vendor (2).
  VendorOrClassRequestRecord no_type = {};
  VendorOrClassRequestRecord recipient_4 = {};
  // A valid type, so that the refusal expected for this record can only come from its recipient.
  recipient_4.RequestType = 1;
  recipient_4.Recipient = 4;
  const struct {
    const char* name;
    ULONG code;
    std::vector<UCHAR> input;
    ULONG output_length;
    ULONG status;  // what the driver answers
    // The byte count the caller gets back; 0 in each row that fails.
    DWORD information;
    // Null where the status and the count say enough; otherwise it gets the whole output buffer,
    // filler included.
    std::function<void(const std::vector<UCHAR>&)> check;
  } kCases[] = {
      {"driver version, 3 bytes",
       IOCTL_GET_DRIVER_VERSION,
       {},
       3,
       0x0u,
       3,
       [](const auto& out) { EXPECT_THAT(out, ElementsAre(1, 1, 1)); }},
      {"driver version, 4 bytes", IOCTL_GET_DRIVER_VERSION, {}, 4, 0xC000000Du, 0, nullptr},
      {"device descriptor, 17 bytes", IOCTL_GET_DEVICE_DESCRIPTOR, {}, 17, 0xC000000Du, 0, nullptr},
      {"device descriptor, 64 bytes",
       IOCTL_GET_DEVICE_DESCRIPTOR,
       {},
       64,
       0x0u,
       18,
       [](const auto& out) {
         // The descriptor starts with its own length. The vendor and product numbers are
         // little-endian at offsets 8 and 10: bytes 0xA5, 0x01 give 0x01A5.
         EXPECT_EQ(out[0], 18);
         EXPECT_EQ(out[8] | (out[9] << 8), 0x0005);
         EXPECT_EQ(out[10] | (out[11] << 8), 0x01A5);
         EXPECT_EQ(out[18], 0xEE);  // nothing past the descriptor
       }},
      {"configuration, first 9 bytes", IOCTL_GET_CONFIG_DESCRIPTOR, {}, 9, 0x0u, 9, nullptr},
      {"configuration, all of it", IOCTL_GET_CONFIG_DESCRIPTOR, {}, 255, 0x0u, 32, nullptr},
      {"string 2",
       IOCTL_GET_STRING_DESCRIPTOR,
       {2, 0x09, 0x04},
       255,
       0x0u,
       26,
       [](const auto& out) {
         // Byte 1 is the descriptor type, 3 for a string, and the UTF-16 text starts at byte 2.
         // "Kernova test" has 12 characters, so the row expects 2 + 12 * 2 = 26 bytes.
         EXPECT_EQ(out[1], 3);
         EXPECT_EQ(out[2], 'K');
       }},
      {"string, short record", IOCTL_GET_STRING_DESCRIPTOR, {2, 0x09}, 255, 0xC000000Du, 0, nullptr},
      {"pipe information, 35 bytes", IOCTL_GET_PIPE_INFO, {}, 35, 0xC000000Du, 0, nullptr},
      {"pipe information, 36 bytes", IOCTL_GET_PIPE_INFO, {}, 36, 0x0u, 36, nullptr},
      // A larger buffer gets the block only, and hears how long it is.
      {"pipe information, 4096 bytes",
       IOCTL_GET_PIPE_INFO,
       {},
       4096,
       0x0u,
       56,
       [](const auto& out) {
         // The block begins with its own length: 56 bytes for this device's two pipes, where a
         // setting with one pipe gives 36. Byte 56 is the first after the block and byte 4095 the
         // last of the caller's buffer; both must keep the filler.
         EXPECT_EQ(out[0], 56);
         EXPECT_EQ(out[56], 0xEE);
         EXPECT_EQ(out[4095], 0xEE);
       }},
      {"reset pipe 0", IOCTL_RESET_PIPE, U32(0), 0, 0x0u, 0, nullptr},
      {"reset pipe 2 of 2", IOCTL_RESET_PIPE, U32(2), 0, 0xC000000Du, 0, nullptr},
      {"reset pipe, 3-byte input", IOCTL_RESET_PIPE, {0, 0, 0}, 0, 0xC000000Du, 0, nullptr},
      {"abort pipe 1", IOCTL_ABORT_PIPE, U32(1), 0, 0x0u, 0, nullptr},
      {"abort pipe 2 of 2", IOCTL_ABORT_PIPE, U32(2), 0, 0xC000000Du, 0, nullptr},
      {"bulk read, 2-byte input", IOCTL_BULK_READ, {0, 0}, 16, 0xC000000Du, 0, nullptr},
      {"bulk read past the pipes", IOCTL_BULK_READ, U32(5), 16, 0xC0000001u, 0, nullptr},
      // Pipe number 0xFFFFFFFF must not wrap around the pipe count check.
      {"bulk read pipe 0xFFFFFFFF", IOCTL_BULK_READ, U32(0xFFFFFFFF), 16, 0xC0000001u, 0, nullptr},
      {"bulk read on the OUT pipe", IOCTL_BULK_READ, U32(1), 16, 0xC000000Du, 0, nullptr},
      {"select interface, 1 byte", IOCTL_SELECT_INTERFACE, {0}, 0, 0xC000000Du, 0, nullptr},
      {"device power state",
       IOCTL_GET_DEVICE_POWER_STATE,
       {},
       4,
       0x0u,
       4,
       [](const auto& out) { EXPECT_EQ(ReadU32(out), 1u); }},
      {"device power state, 8 bytes", IOCTL_GET_DEVICE_POWER_STATE, {}, 8, 0xC000000Du, 0, nullptr},
      {"parent port status",
       IOCTL_GET_PARENT_PORT_STATUS,
       {},
       4,
       0x0u,
       4,
       [](const auto& out) { EXPECT_EQ(ReadU32(out), 3u); }},  // enabled and connected
      {"reset parent port", IOCTL_RESET_PARENT_PORT, {}, 0, 0x0u, 0, nullptr},
      {"cycle port", IOCTL_CYCLE_PORT, {}, 0, 0x0u, 0, nullptr},
      {"USBDI version",
       IOCTL_GET_USBDI_VERSION,
       {},
       4,
       0x0u,
       4,
       [](const auto& out) { EXPECT_EQ(ReadU32(out), 0x500u); }},
      {"USBDI version, 3 bytes", IOCTL_GET_USBDI_VERSION, {}, 3, 0xC000000Du, 0, nullptr},
      {"0x220448", 0x220448, {}, 0, 0x0u, 0, nullptr},
      {"0x22044C", 0x22044C, {}, 0, 0x0u, 0, nullptr},
      {"0x220404", 0x220404, {}, 0, 0xC000000Du, 0, nullptr},
      {"property, 15 bytes", IOCTL_GET_PROPERTY, {}, 15, 0xC000000Du, 0, nullptr},
      {"set property, 15 bytes", IOCTL_SET_PROPERTY, std::vector<UCHAR>(15), 0, 0xC000000Du, 0, nullptr},
      {"vendor or class, type 0", IOCTL_VENDOR_OR_CLASS_REQUEST, BytesOf(no_type), 0, 0xC000000Du, 0, nullptr},
      // Recipient 4 would land on the vendor functions when combined with class.
      {"vendor or class, recipient 4", IOCTL_VENDOR_OR_CLASS_REQUEST, BytesOf(recipient_4), 0, 0xC000000Du, 0, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<UCHAR> output;
    const Outcome outcome = Send(c.code, c.input, c.output_length, &output);
    EXPECT_EQ(outcome.error, ErrorOf(c.status));
    EXPECT_EQ(outcome.bytes, c.information);
    if (c.check) c.check(output);
  }
  // Only the "reset pipe 0" row may reach the endpoint. The 3-byte input is all zeros, so if its
  // length were not checked it could pass for pipe 0 and raise this count to 2.
  EXPECT_EQ(device_->PipeResets(kBulkIn), 1);
}

// The call reports success, yet reading the properties back must give the driver's own values and
// not the 12 and 1 sent here.
TEST_F(IoctlTest, SetPropertyStoresNothing) {
  PropertyRecord record = {};
  record.RenumOnHibernate = 1;
  record.MaxTransfer = 12;
  EXPECT_EQ(Send(IOCTL_SET_PROPERTY, BytesOf(record), 0).error, ERROR_SUCCESS);
  std::vector<UCHAR> output;
  EXPECT_EQ(Send(IOCTL_GET_PROPERTY, {}, 16, &output).bytes, 16u);
  PropertyRecord read;
  std::memcpy(&read, output.data(), sizeof read);
  EXPECT_EQ(read.MaxTransfer, 65536u);
  EXPECT_EQ(read.RenumOnHibernate, 0);
}

// The same code and record are refused on a read-only handle and accepted on the fixture's handle,
// so the access of the handle makes the difference. Reading the properties through the read-only
// handle must still work; it also fills `record`, which the last call then sends back.
TEST_F(IoctlTest, SetPropertyNeedsAHandleOpenForWriting) {
  DeviceHandle reader;
  ASSERT_EQ(reader.Open(rig_.InterfacePath(port_), GENERIC_READ), ERROR_SUCCESS);
  PropertyRecord record = {};
  EXPECT_EQ(Control(reader.get(), IOCTL_SET_PROPERTY, &record, sizeof record, nullptr, 0).error, ErrorOf(0xC0000022));
  EXPECT_EQ(Control(reader.get(), IOCTL_GET_PROPERTY, nullptr, 0, &record, sizeof record).error, ERROR_SUCCESS);
  EXPECT_EQ(Control(handle_.get(), IOCTL_SET_PROPERTY, &record, sizeof record, nullptr, 0).error, ERROR_SUCCESS);
}

// The record carries its own Length, which need not fit the buffers. A device-to-host request is
// bounded by the output buffer, so 100 into 10 is refused. A host-to-device request is bounded by
// the single Data byte in the record, so a Length of 2 is refused. A refused request must not get
// as far as the device.
TEST_F(IoctlTest, VendorRequestsKeepTheirDataStageInsideTheSystemBuffer) {
  const struct {
    const char* name;
    UCHAR direction;
    USHORT length;
    ULONG output_length;
    ULONG status;
    DWORD information;
    // Whether the device should see a setup packet; a refusal has to come before anything is sent.
    bool reaches_device;
  } kCases[] = {
      {"IN of 100 into 10 bytes", 1, 100, 10, 0xC000000Du, 0, false},
      {"IN of 10 into 10 bytes", 1, 10, 10, 0x0u, 10, true},
      {"IN of 4 into 64 bytes", 1, 4, 64, 0x0u, 4, true},
      // Bytes sent to the device are no output: nothing to copy back.
      {"OUT of the one data byte", 0, 1, 0, 0x0u, 0, true},
      {"OUT of 2 bytes", 0, 2, 0, 0xC000000Du, 0, false},
      {"OUT of nothing", 0, 0, 0, 0x0u, 0, true},
  };
  std::vector<std::vector<UCHAR>> host_data;
  // Keeps the data stage of every request it is called for and answers with wLength counting
  // bytes, 0xA0, 0xA1 and so on, so that both the first and the last byte of an answer can be
  // checked.
  device_->SetControlHandler([&](const wdm::UsbSetupPacket& setup, std::span<const UCHAR> data) {
    host_data.emplace_back(data.begin(), data.end());
    wdm::ControlAnswer answer;
    for (USHORT i = 0; i < setup.wLength; ++i) answer.data.push_back(static_cast<UCHAR>(0xA0 + i));
    return answer;
  });
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    host_data.clear();
    // The device's list keeps growing across rows, so each row is judged by how much the list grew
    // during its own call.
    const std::size_t before = device_->ControlRequests().size();
    VendorRequestRecord record = {};
    record.Request = 0x42;
    record.Value = 0x1234;
    record.Index = 7;
    record.Length = c.length;
    record.Direction = c.direction;
    // Set in every row, though only the one-byte OUT request should deliver it.
    record.Data = 0xAB;
    std::vector<UCHAR> output;
    const Outcome outcome = Send(IOCTL_VENDOR_REQUEST, BytesOf(record), c.output_length, &output);
    EXPECT_EQ(outcome.error, ErrorOf(c.status));
    EXPECT_EQ(outcome.bytes, c.information);
    const std::vector<wdm::UsbSetupPacket> requests = device_->ControlRequests();
    // Fatal on a mismatch, because the checks below take the last request in the list to be this
    // row's.
    ASSERT_EQ(requests.size() - before, c.reaches_device ? 1u : 0u);
    if (!c.reaches_device) continue;
    const wdm::UsbSetupPacket& setup = requests.back();
    // 0x40 marks a vendor request to the device, and 0x80 is added when the data runs to the host,
    // giving 0xC0.
    EXPECT_EQ(setup.bmRequestType, c.direction ? 0xC0 : 0x40);  // vendor, device
    EXPECT_EQ(setup.bRequest, 0x42);
    EXPECT_EQ(setup.wValue, 0x1234);
    EXPECT_EQ(setup.wIndex, 7);
    EXPECT_EQ(setup.wLength, c.length);
    if (c.direction) {
      EXPECT_EQ(output[0], 0xA0);
      // For a length of 10 the last byte is 0xA0 + 9 = 0xA9, which shows that the whole answer
      // arrived.
      EXPECT_EQ(output[c.length - 1], 0xA0 + c.length - 1);
    } else if (c.length == 1) {
      EXPECT_THAT(host_data.back(), ElementsAre(0xAB));
    }
  }
}

// The request type byte is put together from three record fields: direction in bit 7, type from
// bit 5 and recipient in the low bits. For direction 1, type 2, recipient 1 that is 0x80 + 0x40 +
// 0x01 = 0xC1. The rows use each recipient from 0 to 3 once and both types in both directions.
TEST_F(IoctlTest, VendorOrClassRequestsReachTheRecipientTheirRecordNames) {
  const struct {
    UCHAR direction, type, recipient;
    UCHAR request_type;  // bmRequestType the device sees
  } kCases[] = {
      {1, 2, 1, 0xC1},  // vendor, interface, device to host
      {0, 1, 0, 0x20},  // class, device, host to device
      {1, 1, 3, 0xA3},  // class, other
      {0, 2, 2, 0x42},  // vendor, endpoint
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.request_type));
    VendorOrClassRequestRecord record = {};
    record.Direction = c.direction;
    record.RequestType = c.type;
    record.Recipient = c.recipient;
    record.Request = 9;
    record.Value = 0x55;
    record.Index = 0x66;
    // The 8-byte output buffer sets the length of the data stage in either direction, hence
    // wLength 8 below. In the host-to-device rows its 0xEE filler is the data offered to the
    // device.
    const Outcome outcome = Send(IOCTL_VENDOR_OR_CLASS_REQUEST, BytesOf(record), 8);
    EXPECT_EQ(outcome.error, ERROR_SUCCESS);
    EXPECT_EQ(outcome.bytes, 8u);
    const wdm::UsbSetupPacket setup = device_->ControlRequests().back();
    EXPECT_EQ(setup.bmRequestType, c.request_type);
    EXPECT_EQ(setup.bRequest, 9);
    EXPECT_EQ(setup.wValue, 0x55);
    EXPECT_EQ(setup.wIndex, 0x66);
    EXPECT_EQ(setup.wLength, 8);
  }
}

// The direct codes move their data in the caller's output buffer: what a bulk
// write or a host-to-device request sends is there when the call is made, and
// what a bulk read or a device-to-host request receives is there afterwards.
TEST_F(IoctlTest, DirectCodesCarryTheirDataInTheOutputBufferBothWays) {
  // Neighbouring bytes differ and the pattern repeats only every 256 bytes (1, 14, 27, ...), so
  // data that is shifted by a few bytes or cut short does not compare equal.
  std::vector<UCHAR> data(4096);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<UCHAR>(i * 13 + 1);
  const std::vector<UCHAR> sent_data = data;  // the call hands the buffer back too
  const std::vector<UCHAR> out_pipe = U32(1);
  // Calls Control() directly, since Send() fills the output buffer with 0xEE and could not carry
  // this data.
  const Outcome written = Control(handle_.get(), IOCTL_BULK_WRITE, out_pipe.data(), 4, data.data(), 4096);
  EXPECT_EQ(written.error, ERROR_SUCCESS);
  EXPECT_EQ(written.bytes, 4096u);
  EXPECT_EQ(device_->Written(kBulkOut), sent_data);
  EXPECT_EQ(data, sent_data);

  // Three bytes for a 16-byte read: the transfer ends short with success, and the fourth byte of
  // the buffer keeps its filler.
  device_->QueueIn(kBulkIn, {9, 8, 7});
  std::vector<UCHAR> read;
  const Outcome got = Send(IOCTL_BULK_READ, U32(0), 16, &read);
  EXPECT_EQ(got.error, ERROR_SUCCESS);
  EXPECT_EQ(got.bytes, 3u);
  EXPECT_THAT(std::vector<UCHAR>(read.begin(), read.begin() + 4), ElementsAre(9, 8, 7, 0xEE));

  std::vector<std::vector<UCHAR>> host_data;
  device_->SetControlHandler([&](const wdm::UsbSetupPacket& setup, std::span<const UCHAR> from_host) {
    host_data.emplace_back(from_host.begin(), from_host.end());
    wdm::ControlAnswer answer;
    // Bit 7 of bmRequestType means device to host; only then does the device have data to return.
    if (setup.bmRequestType & 0x80) answer.data = {0xC1, 0xC2, 0xC3, 0xC4};
    return answer;
  });
  VendorOrClassRequestRecord record = {};
  record.Direction = 0;    // host to device
  record.RequestType = 2;  // vendor
  record.Request = 0x33;
  record.Value = 0x0102;
  UCHAR payload[3] = {0x5A, 0xA5, 0x3C};
  const Outcome sent =
      Control(handle_.get(), IOCTL_VENDOR_OR_CLASS_REQUEST, &record, sizeof record, payload, sizeof payload);
  EXPECT_EQ(sent.error, ERROR_SUCCESS);
  EXPECT_EQ(sent.bytes, 3u);
  const wdm::UsbSetupPacket setup = device_->ControlRequests().back();
  EXPECT_EQ(setup.bmRequestType, 0x40);
  EXPECT_EQ(setup.bRequest, 0x33);
  EXPECT_EQ(setup.wLength, 3);
  // One call must cause one data stage; fatal because the next line indexes the list.
  ASSERT_EQ(host_data.size(), 1u);
  EXPECT_THAT(host_data[0], ElementsAre(0x5A, 0xA5, 0x3C));

  // The rest of the record is reused, so the direction alone turns the output buffer from source
  // to destination. Send() serves here, as its filler must be replaced by the device's four bytes.
  record.Direction = 1;  // device to host
  std::vector<UCHAR> answer;
  EXPECT_EQ(Send(IOCTL_VENDOR_OR_CLASS_REQUEST, BytesOf(record), 4, &answer).bytes, 4u);
  EXPECT_THAT(answer, ElementsAre(0xC1, 0xC2, 0xC3, 0xC4));
}

// Selection is tried with a pipe handle open, with a read pending on it, and after it is closed;
// only the last may succeed. The test then checks that the pipe information, the pipe names and
// the transfers all follow the new setting.
TEST(Ioctls, SelectingAnInterfaceWaitsUntilNoPipeIsInUse) {
  Rig rig;
  // Interface 0 in two settings: two bulk pipes, or one.
  auto device = std::make_shared<wdm::SimUsbDevice>(
      wdm::DeviceDescriptorBytes(5, 0x1A5), std::vector<std::vector<UCHAR>>{wdm::ConfigurationBuilder()
                                                                                .Interface(0, 0, 2)
                                                                                .Endpoint(0x81, USB_ENDPOINT_TYPE_BULK)
                                                                                .Endpoint(0x02, USB_ENDPOINT_TYPE_BULK)
                                                                                .Interface(0, 1, 1)
                                                                                .Endpoint(0x83, USB_ENDPOINT_TYPE_BULK)
                                                                                .Build()});
  const int port = rig.Plug(device);
  const std::string path = rig.InterfacePath(port);
  DeviceHandle control, in;
  ASSERT_EQ(control.Open(path), ERROR_SUCCESS);
  ASSERT_EQ(in.Open(path + "\\PIPE00"), ERROR_SUCCESS);
  // Interface number first, then the alternate setting.
  const UCHAR alternate_1[2] = {0, 1};
  UCHAR buffer[8];
  // While a pipe handle is open the pipe records must stay (0x80000011).
  EXPECT_EQ(Control(control.get(), IOCTL_SELECT_INTERFACE, alternate_1, 2, nullptr, 0).error, ErrorOf(0x80000011));
  // A transfer in flight on that handle changes nothing.
  {
    // Nothing has been queued for 0x81 yet, so this read cannot complete before the selection
    // below is tried. The byte queued afterwards ends it, and Wait() comes before the handle is
    // closed.
    OverlappedRead read(in.get(), buffer, sizeof buffer);
    rig.Settle();
    EXPECT_EQ(Control(control.get(), IOCTL_SELECT_INTERFACE, alternate_1, 2, nullptr, 0).error, ErrorOf(0x80000011));
    device->QueueIn(0x81, {1});
    EXPECT_EQ(read.Wait().error, ERROR_SUCCESS);
  }
  in.Close();
  rig.Settle();
  EXPECT_EQ(Control(control.get(), IOCTL_SELECT_INTERFACE, alternate_1, 2, nullptr, 0).error, ERROR_SUCCESS);
  std::vector<UCHAR> block(256);
  // 36 bytes is the block for one pipe, and the address 0x83 occurs only in alternate setting 1,
  // so together they show that the pipe records were replaced.
  EXPECT_EQ(Control(control.get(), IOCTL_GET_PIPE_INFO, nullptr, 0, block.data(), 256).bytes, 36u);
  EXPECT_EQ(block[kernova::pipe_info::kFirstPipe + kernova::pipe_info::kEndpointAddress], 0x83);
  // The new setting's one pipe works, and there is no second one.
  EXPECT_EQ(in.Open(path + "\\PIPE01"), ErrorOf(0xC000000D));
  // Drops the assertion failures recorded so far, including any from the refused open of PIPE01,
  // so that they do not count against the rest of the test.
  wdm::ClearAssertionFailures();
  ASSERT_EQ(in.Open(path + "\\PIPE00"), ERROR_SUCCESS);
  device->QueueIn(0x83, {6});
  EXPECT_EQ(Read(in.get(), buffer, sizeof buffer).bytes, 1u);
  // Closed before the next selection; with the pipe still open the answer would be the busy status
  // again and not the one for a missing setting.
  in.Close();
  // A setting the interface does not have.
  const UCHAR alternate_7[2] = {0, 7};
  EXPECT_EQ(Control(control.get(), IOCTL_SELECT_INTERFACE, alternate_7, 2, nullptr, 0).error, ErrorOf(0xC0000001));
  control.Close();
  ExpectCleanShutdown(rig);
}

// Each case uses a fresh rig and a request that is well formed, so it gets past the length checks
// and has to wait for the device. Virtual time lets the five seconds pass without the test really
// waiting and makes the elapsed time exact.
TEST(Ioctls, ATimedRequestToADeviceThatNeverAnswersEndsAfterFiveSeconds) {
  VendorRequestRecord vendor_in = {};
  // Equal to the 4-byte output buffer of its row, so the request is not refused for its length.
  vendor_in.Length = 4;
  vendor_in.Direction = 1;
  VendorOrClassRequestRecord class_out = {};
  class_out.RequestType = 1;
  const struct {
    const char* name;
    ULONG code;
    std::vector<UCHAR> input;
    ULONG output_length;
  } kCases[] = {
      {"device descriptor", IOCTL_GET_DEVICE_DESCRIPTOR, {}, 18},
      {"vendor request", IOCTL_VENDOR_REQUEST, BytesOf(vendor_in), 4},
      {"class request", IOCTL_VENDOR_OR_CLASS_REQUEST, BytesOf(class_out), 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Declared before the rig, so the clock outlives it.
    testing_kit::VirtualTime time;
    Rig rig;
    auto device = BulkDevice();
    const int port = rig.Plug(device);
    DeviceHandle handle;
    ASSERT_EQ(handle.Open(rig.InterfacePath(port)), ERROR_SUCCESS);
    // Only after plugging in and opening, since starting the device itself depends on answered
    // control requests.
    device->SetControlAnswering(false);
    // Leaves only the output of the timed call for the search below.
    wdm::ClearDebugOutput();
    std::vector<UCHAR> input = c.input;
    std::vector<UCHAR> output(c.output_length);
    const std::uint64_t start = time.Now();
    Outcome outcome{};
    wdm::RunInVirtualTime(time.clock(), [&] {
      outcome = Control(handle.get(), c.code, input.empty() ? nullptr : input.data(), static_cast<DWORD>(input.size()),
                        output.empty() ? nullptr : output.data(), c.output_length);
    });
    EXPECT_EQ(outcome.error, ErrorOf(0xC00000B5));
    EXPECT_EQ(outcome.bytes, 0u);
    // An exact comparison in milliseconds, possible because the clock is virtual; a second wait or
    // retry would show as extra time.
    EXPECT_EQ(time.Now() - start, 5000u);
    // The request went back to the driver only once its cancellation had
    // completed (the routine recorded STATUS_CANCELLED), and was freed then:
    // the verifier saw no IRP freed while the bus still held it.
    const std::vector<std::string> lines = wdm::DebugLines();
    // Three statuses in one line: the URB was cancelled, the caller gets the timeout, and the IRP
    // itself ended as cancelled.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "CallUSBDTimeout() URB status = c0010000 status = c00000b5 irp status c0000120"),
              lines.end());
    // The bus must hold nothing of the request by now, before the handle is closed and the rig
    // shut down.
    EXPECT_EQ(rig.TransfersInProgress(), 0u);
    handle.Close();
    ExpectCleanShutdown(rig);
  }
}

}  // namespace
}  // namespace kernova_testing
