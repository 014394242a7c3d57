// A device's arrival, seen from user mode: the device interface and its
// class, the per-device registry parameters, the pipes of the selected
// interface, and starts that meet bad descriptors or run out of memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/wdm/debug_output.h"
#include "platform/wdm/verifier.h"
#include "testing/temp_dir.h"
#include "usb_drv/sys/tests/kernova_rig.h"
#include "usb_drv/sys/tests/rig_checks.h"
#include "usb_drv/sys/tests/user_mode.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace kernova_testing {
namespace {

// A fresh layer home (and so a fresh registry) for one case of a table.
class FreshLayerHome {
 public:
  // Needs WIN_LAYER_HOME to be set already, as the test main does before each test: a std::string
  // cannot be built from a null pointer.
  FreshLayerHome() : old_(std::getenv("WIN_LAYER_HOME")) { ::setenv("WIN_LAYER_HOME", dir_.path().c_str(), 1); }
  // The variable points back to the old folder before dir_, destroyed after this body, removes the
  // case's own.
  ~FreshLayerHome() { ::setenv("WIN_LAYER_HOME", old_.c_str(), 1); }

 private:
  std::string old_;
  testing_kit::TempDir dir_{"winlayer"};
};

// Opens the interface at the port and reads one fixed-size record through a control code that
// takes no input. It uses EXPECT_ because ASSERT_ works only in functions returning void; after a
// failure the caller still gets a record, which started out as zeros.
template <class Record>
Record Query(Rig& rig, int port, DWORD code) {
  DeviceHandle device;
  Record record{};
  EXPECT_EQ(device.Open(rig.InterfacePath(port)), ERROR_SUCCESS);
  const Outcome outcome = Control(device.get(), code, nullptr, 0, &record, sizeof record);
  EXPECT_EQ(outcome.error, ERROR_SUCCESS);
  return record;
}

// Each case sets the ClassGUID value or leaves it out, plugs a device in, and compares the
// driver's printed lines with the class the interface is listed under. The last two rows differ
// from the accepted one by a single character: a G that is no hexadecimal digit, and an X that
// makes the text one too long.
TEST(Arrival, TheInterfaceIsListedUnderTheClassTheRegistryNamesOrTheDefault) {
  const struct {
    const char* value;  // null: no value at all
    const char* first_line;
    const char* listed_class;
  } kCases[] = {
      {nullptr, "ClassGUID not found in Registry!", kernova::kDefaultClassGuidText},
      {"", "ClassGUID not found in Registry!", kernova::kDefaultClassGuidText},
      {"{6B9F8E2A-0C1D-4E5F-8A9B-0C1D2E3F4A5B}", nullptr, "{6B9F8E2A-0C1D-4E5F-8A9B-0C1D2E3F4A5B}"},
      // 38 characters that are no identifier.
      {"{6B9F8E2A-0C1D-4E5F-8A9B-0C1D2E3F4A5G}", "Invalid ClassGUID found in Registry!",
       kernova::kDefaultClassGuidText},
      // 39 characters do not fit the driver's buffer: not found, even with a valid identifier in front.
      {"{6B9F8E2A-0C1D-4E5F-8A9B-0C1D2E3F4A5B}X", "ClassGUID not found in Registry!", kernova::kDefaultClassGuidText},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value ? c.value : "(no value)");
    // Declared before the rig, so it is destroyed after it and the registry stays in place for the
    // rig's whole life.
    FreshLayerHome home;
    // Written before Plug, because the start that Plug brings about is what reads it.
    if (c.value) SetRegistryString(ServiceKey(), "ClassGUID", c.value);
    Rig rig;
    NTSTATUS arrival;
    const int port = rig.Plug(BulkDevice(), &arrival);
    EXPECT_EQ(Hex(arrival), 0u);
    // A null first_line marks the identifier that is accepted as it stands; there the fallback
    // must not be announced.
    if (c.first_line) {
      EXPECT_TRUE(Printed(c.first_line));
      EXPECT_TRUE(Printed("Using default ClassGUID."));
    } else {
      EXPECT_FALSE(Printed("Using default ClassGUID."));
    }
    EXPECT_EQ(rig.InterfaceClass(port), c.listed_class);
    // Listed by the setup-API functions under that class, and it opens.
    const std::string path = rig.InterfacePath(port);
    // An empty path means that no interface is listed. ASSERT_ leaves the whole test, so the
    // remaining cases do not run after it.
    ASSERT_NE(path, "");
    DeviceHandle device;
    EXPECT_EQ(device.Open(path), ERROR_SUCCESS);
    UCHAR version[3] = {};
    EXPECT_EQ(Control(device.get(), IOCTL_GET_DRIVER_VERSION, nullptr, 0, version, 3).bytes, 3u);
    EXPECT_EQ(version[0] + version[1] + version[2], 3);
    // Closed before the shutdown check, so that this test holds no open handle on the device by
    // then.
    device.Close();
    ExpectCleanShutdown(rig);
  }
}

// Every case plugs in the same kind of device and looks at the result twice: in the lines the
// driver printed and in the record it returns for IOCTL_GET_PROPERTY. Only numbers under the
// device's own key may replace the defaults of 65536 and 0.
TEST(Arrival, ParametersComeFromTheSubkeyOfTheDevicesVendorAndProduct) {
  const struct {
    const char* name;
    std::string key;  // "" for none
    bool text_values;
    ULONG max_transfer;
    UCHAR renum;
    const char* max_line;
    const char* renum_line;
  } kCases[] = {
      {"no subkey", "", false, 65536, 0, "MaxTransfer not found in Registry!  Defaulting to 65536, 0x10000",
       "RenumOnHibernate not found in Registry!  Defaulting to 0x0"},
      {"own subkey", DeviceKey(0x0005, 0x01A5), false, 4096, 1, "MaxTransferSize set to 4096, 0x1000",
       "RenumOnHibernate set to 0x1"},
      {"another device's subkey", DeviceKey(0x0005, 0x01A6), false, 65536, 0,
       "MaxTransfer not found in Registry!  Defaulting to 65536, 0x10000",
       "RenumOnHibernate not found in Registry!  Defaulting to 0x0"},
      // Values of another type are not written into the driver's numbers.
      {"text values", DeviceKey(0x0005, 0x01A5), true, 65536, 0,
       "MaxTransfer not found in Registry!  Defaulting to 65536, 0x10000",
       "RenumOnHibernate not found in Registry!  Defaulting to 0x0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FreshLayerHome home;
    if (!c.key.empty()) {
      if (c.text_values) {
        SetRegistryString(c.key, "MaxTransfer", "4096");
        SetRegistryString(c.key, "RenumOnHibernate", "1");
      } else {
        SetRegistryDword(c.key, "MaxTransfer", 4096);
        SetRegistryDword(c.key, "RenumOnHibernate", 1);
      }
    }
    Rig rig;
    const int port = rig.Plug(BulkDevice());
    EXPECT_TRUE(Printed(c.max_line));
    EXPECT_TRUE(Printed(c.renum_line));
    const auto record = Query<PropertyRecord>(rig, port, IOCTL_GET_PROPERTY);
    EXPECT_EQ(record.MaxTransfer, c.max_transfer);
    EXPECT_EQ(record.RenumOnHibernate, c.renum);
    // The OR is 0 only if each of these bytes is 0, so one comparison covers all five.
    EXPECT_EQ(record.Unused[0] | record.Unused[1] | record.Unused[2] | record.Reserved[0] | record.Reserved[7], 0);
    ExpectCleanShutdown(rig);
  }
}

// Copies the bytes because the offset need not be aligned for a ULONG. The value is read in the
// machine's own byte order.
ULONG U32At(const UCHAR* bytes, std::size_t offset) {
  ULONG value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// The second pass puts a class descriptor in front of the endpoints. The driver has to step over
// it, so both passes expect the same reply.
TEST(Arrival, OneInterfaceWithTwoBulkEndpointsGivesTwoPipesInEndpointOrder) {
  for (const bool class_descriptor : {false, true}) {
    SCOPED_TRACE(class_descriptor ? "class descriptor between interface and endpoints" : "plain");
    Rig rig;
    NTSTATUS arrival;
    const int port = rig.Plug(BulkDevice(0x0005, 0x01A5, class_descriptor), &arrival);
    ASSERT_EQ(Hex(arrival), 0u);
    DeviceHandle device;
    ASSERT_EQ(device.Open(rig.InterfacePath(port)), ERROR_SUCCESS);
    // Far larger than the reply, so the byte count checked below is the driver's own figure and
    // not the size of the buffer.
    UCHAR block[1024] = {};
    const Outcome outcome = Control(device.get(), IOCTL_GET_PIPE_INFO, nullptr, 0, block, sizeof block);
    ASSERT_EQ(outcome.error, ERROR_SUCCESS);
    namespace info = kernova::pipe_info;
    ASSERT_EQ(outcome.bytes, 56u);  // 16 + 2 × 20
    EXPECT_EQ(block[info::kLength], 56);
    EXPECT_EQ(U32At(block, info::kNumberOfPipes), 2u);
    // The entries follow each other directly: a head of 16 bytes and entries of 20 put the second
    // one at 36.
    const std::size_t second = info::kFirstPipe + info::kPipeEntryBytes;
    EXPECT_EQ(block[info::kFirstPipe + info::kEndpointAddress], kBulkIn);
    EXPECT_EQ(block[second + info::kEndpointAddress], kBulkOut);
    // 2 is UsbdPipeTypeBulk in the USB driver interface.
    EXPECT_EQ(U32At(block, info::kFirstPipe + info::kPipeType), 2u);
    EXPECT_EQ(U32At(block, second + info::kPipeType), 2u);
    // This test writes no registry parameters, so the default transfer size is in force.
    EXPECT_EQ(U32At(block, info::kFirstPipe + info::kMaximumTransferSize), 65536u);
    EXPECT_NE(U32At(block, info::kFirstPipe + info::kPipeHandle), 0u);
    device.Close();
    ExpectCleanShutdown(rig);
  }
}

// Each case makes one false or impossible claim and names the status the start must fail with.
// 0xC000000D is STATUS_INVALID_PARAMETER, 0xC000009C STATUS_DEVICE_DATA_ERROR, 0xC000009A
// STATUS_INSUFFICIENT_RESOURCES and 0xC0000182 STATUS_DEVICE_CONFIGURATION_ERROR. The descriptor
// of length 0 matters because a walk that advances by each descriptor's length would never get
// past it.
TEST(Arrival, DescriptorsThatLieFailTheStartWithoutBeingReadPastTheirEnd) {
  using wdm::ConfigurationBuilder;
  std::vector<UCHAR> longer_than_sent = BulkConfiguration();
  // Bytes 2 and 3 hold the total, low byte first, so changing byte 2 is enough while the sum stays
  // below 256.
  longer_than_sent[2] += 16;  // wTotalLength promises 16 bytes the device never sends
  std::vector<UCHAR> cut_endpoint = BulkConfiguration();
  // An endpoint descriptor has 7 bytes. Four remain, while its own length byte still says 7.
  cut_endpoint.resize(cut_endpoint.size() - 3);  // the last endpoint runs past wTotalLength
  // The total is made to match the shortened data, which leaves the endpoint's length as the only
  // false claim.
  cut_endpoint[2] = static_cast<UCHAR>(cut_endpoint.size());
  std::vector<UCHAR> two_claimed = BulkConfiguration();
  two_claimed[4] = 2;  // bNumInterfaces
  const std::vector<UCHAR> device_descriptor = wdm::DeviceDescriptorBytes(5, 0x1A5);
  // The last argument announces zero configurations. The case pairs it with a good configuration,
  // so the count alone must cause the failure.
  const std::vector<UCHAR> no_configurations = wdm::DeviceDescriptorBytes(5, 0x1A5, 0);
  const struct {
    const char* name;
    std::vector<UCHAR> device_descriptor;
    std::vector<UCHAR> configuration;
    ULONG expected;
  } kCases[] = {
      {"three endpoints claimed, two there", device_descriptor,
       ConfigurationBuilder().Interface(0, 0, 3).Endpoint(0x81, 2).Endpoint(0x02, 2).Build(), 0xC000000D},
      {"endpoints claimed behind the next interface", device_descriptor,
       ConfigurationBuilder().Interface(0, 0, 2).Endpoint(0x81, 2).Interface(0, 1, 1).Endpoint(0x02, 2).Build(),
       0xC000000D},
      {"a descriptor of length 0", device_descriptor,
       ConfigurationBuilder().Interface(0, 0, 2).Endpoint(0x81, 2).Raw({0, 5, 0x02, 2, 64, 0, 0}).Build(), 0xC000000D},
      {"an endpoint cut by wTotalLength", device_descriptor, cut_endpoint, 0xC000000D},
      {"wTotalLength longer than what is sent", device_descriptor, longer_than_sent, 0xC000009C},
      {"two interfaces claimed, one there", device_descriptor, two_claimed, 0xC000009A},
      {"no interfaces", device_descriptor, ConfigurationBuilder().Build(), 0xC0000182},
      {"no configurations", no_configurations, BulkConfiguration(), 0xC0000182},
      {"a short device descriptor", std::vector<UCHAR>(device_descriptor.begin(), device_descriptor.begin() + 8),
       BulkConfiguration(), 0xC000009C},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    NTSTATUS arrival = 0;
    const int port = rig.Plug(
        std::make_shared<wdm::SimUsbDevice>(c.device_descriptor, std::vector<std::vector<UCHAR>>{c.configuration}),
        &arrival);
    EXPECT_EQ(Hex(arrival), c.expected);
    // The failed start was followed by the removal: no interface is listed.
    EXPECT_EQ(rig.InterfacePath(port), "");
    ExpectCleanShutdown(rig);
  }
}

// Fails the first allocation of a start, then the second, and so on, with a new rig each time. The
// loop ends at the first start that completes without reaching the chosen allocation.
TEST(Arrival, EveryAllocationThatFailsDuringTheStartIsUnwound) {
  int failures = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    Rig rig;
    NTSTATUS arrival;
    int port;
    bool fired;
    {
      // The fault lives only around Plug, so that allocations made by the checks below can neither
      // be counted nor fail. fired() has to be read before it goes.
      wdm::ScopedAllocationFault fault(nth);
      port = rig.Plug(BulkDevice(), &arrival);
      fired = fault.fired();
    }
    // The start made fewer than nth allocations and must have succeeded. With 15 allocations,
    // rounds 1 to 15 fail and round 16 ends the loop.
    if (!fired) {
      EXPECT_EQ(Hex(arrival), 0u);
      EXPECT_NE(rig.InterfacePath(port), "");
      ExpectCleanShutdown(rig);
      break;
    }
    ++failures;
    // Error statuses have the top bit set and are negative as signed numbers. Which error is
    // reported is left open; a start that succeeds in spite of the failed allocation is not
    // accepted.
    EXPECT_LT(arrival, 0);
    EXPECT_EQ(rig.InterfacePath(port), "");
    ExpectCleanShutdown(rig);
  }
  // Interface name, device object, descriptors, requests and their IRPs, the
  // configuration list and the pipe table are all allocations of the start.
  EXPECT_GE(failures, 15);
}

}  // namespace
}  // namespace kernova_testing
