// Power and plug-and-play requests sent by hand, seen from user mode: a sleep
// takes the device to D3 and holds its I/O off, the working state brings D0
// back, a hibernation may disable the interface, a cancelled removal keeps
// I/O off until the next D0, and an orderly removal waits for the handles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/wdm/debug_output.h"
#include "platform/wdm/verifier.h"
#include "usb_drv/sys/tests/kernova_rig.h"
#include "usb_drv/sys/tests/rig_checks.h"
#include "usb_drv/sys/tests/user_mode.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace kernova_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Minor function codes of power IRPs, numbered as in WDM, for use with SendPower.
constexpr UCHAR kWaitWake = 0x00;
constexpr UCHAR kPowerSequence = 0x01;
constexpr UCHAR kQueryPower = 0x03;

// Gives each test a fresh rig with one bulk device and two open handles: control_ on the device
// itself and in_ on its IN pipe. The handles are declared after rig_, so they are destroyed before
// it.
class PowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = BulkDevice();
    port_ = rig_.Plug(device_);
    ASSERT_EQ(control_.Open(rig_.InterfacePath(port_)), ERROR_SUCCESS);
    ASSERT_EQ(in_.Open(rig_.InterfacePath(port_) + "\\PIPE00"), ERROR_SUCCESS);
  }
  // Both handles are closed before the shutdown check. The orderly removal test has closed them
  // already, so Close must accept a closed handle.
  void TearDown() override {
    control_.Close();
    in_.Close();
    ExpectCleanShutdown(rig_);
  }

  // The answer is one 4-byte ULONG. The request is ordinary I/O on control_, so it is refused
  // while the driver holds I/O off, and `state` means something only on success.
  Outcome PowerState(ULONG* state) {
    return Control(control_.get(), IOCTL_GET_DEVICE_POWER_STATE, nullptr, 0, state, 4);
  }

  Rig rig_;
  std::shared_ptr<wdm::SimUsbDevice> device_;
  int port_ = 0;
  DeviceHandle control_, in_;
};

TEST_F(PowerTest, ASleepFromD0GoesToD3AndTheWorkingStateBringsD0Back) {
  ULONG state = 0;
  ASSERT_EQ(PowerState(&state).error, ERROR_SUCCESS);
  EXPECT_EQ(state, 1u);  // D0
  UCHAR buffer[8];
  OverlappedRead in_flight(in_.get(), buffer, sizeof buffer);
  // No data is queued, so the read stays pending. Settling makes sure it has reached the driver
  // before the sleep; otherwise it might be refused as new I/O, with the same error, and the
  // cancellation would go untested.
  rig_.Settle();

  // Sleeping 1 is system state 2 (working is 1).
  EXPECT_EQ(Hex(rig_.SetSystemPower(port_, PowerSystemSleeping1, PowerActionSleep)), 0u);
  EXPECT_THAT(rig_.RequestedDeviceStates(), ElementsAre(Pair(PowerDeviceD3, 0)));
  // Leaving D0 cancelled the read in flight and holds new I/O off (0xC0000120).
  EXPECT_EQ(in_flight.Wait().error, ErrorOf(0xC0000120));
  EXPECT_EQ(Read(in_.get(), buffer, sizeof buffer).error, ErrorOf(0xC0000120));
  EXPECT_EQ(PowerState(&state).error, ErrorOf(0xC0000120));

  EXPECT_EQ(Hex(rig_.SetSystemPower(port_, PowerSystemWorking, PowerActionNone)), 0u);
  // The list is cumulative, so the D3 from the sleep is still in front of the new D0.
  EXPECT_THAT(rig_.RequestedDeviceStates(), ElementsAre(Pair(PowerDeviceD3, 0), Pair(PowerDeviceD0, 0)));
  EXPECT_TRUE(Printed("Powering up device as a result of system wakeup"));
  ASSERT_EQ(PowerState(&state).error, ERROR_SUCCESS);
  EXPECT_EQ(state, 1u);
  // Data is queued before the read because Read waits for completion.
  device_->QueueIn(kBulkIn, {1});
  EXPECT_EQ(Read(in_.get(), buffer, sizeof buffer).error, ERROR_SUCCESS);
}

TEST_F(PowerTest, TheWorkingStateInD0AsksForNoDeviceChange) {
  // The device is already in D0 after being plugged in, so there is nothing to power up.
  EXPECT_EQ(Hex(rig_.SetSystemPower(port_, PowerSystemWorking, PowerActionNone)), 0u);
  EXPECT_THAT(rig_.RequestedDeviceStates(), IsEmpty());
}

TEST_F(PowerTest, QueriesAreGrantedAndOtherRequestsPassedDown) {
  POWER_STATE state;
  state.SystemState = PowerSystemSleeping3;
  EXPECT_EQ(Hex(rig_.SendPower(port_, kQueryPower, SystemPowerState, state, PowerActionSleep)), 0u);
  EXPECT_TRUE(Printed("IRP_MN_QUERY_POWER to PowerSystemSleeping3"));
  // POWER_STATE is a union, so this overwrites the system state set above. The two requests
  // further down reuse the same value as a system state.
  state.DeviceState = PowerDeviceD2;
  EXPECT_EQ(Hex(rig_.SendPower(port_, kQueryPower, DevicePowerState, state, PowerActionNone)), 0u);
  EXPECT_TRUE(Printed("IRP_MN_QUERY_POWER to PowerDeviceD2"));
  // The bus cannot wake the system (0xC00000BB); the driver passes such requests on.
  EXPECT_EQ(Hex(rig_.SendPower(port_, kWaitWake, SystemPowerState, state, PowerActionNone)), 0xC00000BBu);
  EXPECT_EQ(Hex(rig_.SendPower(port_, kPowerSequence, SystemPowerState, state, PowerActionNone)), 0xC00000BBu);
  EXPECT_TRUE(Printed("UNKNOWN POWER MESSAGE (1)"));
  // Neither the queries nor the passed-on requests made the driver ask for a device state.
  EXPECT_THAT(rig_.RequestedDeviceStates(), IsEmpty());
}

TEST(Power, AHibernationDisablesTheInterfaceOnlyWithRenumOnHibernate) {
  // Both passes write the value, so 0 is tested as a stored setting and not as a missing one.
  for (const DWORD renum : {0u, 1u}) {
    SCOPED_TRACE(renum);
    Rig rig;
    SetRegistryDword(DeviceKey(0x0005, 0x01A5), "RenumOnHibernate", renum);
    const int port = rig.Plug(BulkDevice());
    const std::string path = rig.InterfacePath(port);
    ASSERT_NE(path, "");
    EXPECT_EQ(Hex(rig.SetSystemPower(port, PowerSystemHibernate, PowerActionHibernate)), 0u);
    // Disabled: no longer listed, and it does not open.
    EXPECT_EQ(rig.InterfacePath(port) == path, renum == 0);
    DeviceHandle handle;
    // The path saved before the hibernation is used, because InterfacePath gives "" once the
    // interface is disabled.
    EXPECT_EQ(handle.Open(path), renum ? DWORD{ERROR_FILE_NOT_FOUND} : DWORD{ERROR_SUCCESS});
    handle.Close();
    ExpectCleanShutdown(rig);
  }
}

TEST_F(PowerTest, ACancelledRemovalKeepsIoCancelledUntilTheNextD0) {
  // The query succeeds although both handles are open; the veto that RemoveDevice meets in the
  // next test does not apply to a query sent directly.
  EXPECT_EQ(Hex(rig_.QueryRemove(port_)), 0u);
  EXPECT_TRUE(Printed("PnPstate = eRemovePending"));
  EXPECT_EQ(Hex(rig_.CancelRemove(port_)), 0u);
  EXPECT_TRUE(Printed("PnPstate = eStarted"));
  UCHAR version[3];
  // The state is printed as eStarted again, yet even the driver version request is refused.
  EXPECT_EQ(Control(control_.get(), IOCTL_GET_DRIVER_VERSION, nullptr, 0, version, 3).error, ErrorOf(0xC0000120));
  UCHAR buffer[4];
  EXPECT_EQ(Read(in_.get(), buffer, sizeof buffer).error, ErrorOf(0xC0000120));

  // The sleep is needed to leave D0 first: in D0 the working state asks for no device change, so
  // on its own it would not bring the D0 request that lets I/O through again.
  EXPECT_EQ(Hex(rig_.SetSystemPower(port_, PowerSystemSleeping1, PowerActionSleep)), 0u);
  EXPECT_EQ(Hex(rig_.SetSystemPower(port_, PowerSystemWorking, PowerActionNone)), 0u);
  EXPECT_EQ(Control(control_.get(), IOCTL_GET_DRIVER_VERSION, nullptr, 0, version, 3).error, ERROR_SUCCESS);
}

TEST_F(PowerTest, AnOrderlyRemovalIsVetoedWhileAFileIsOpen) {
  // The fixture's two handles are still open here. The veto leaves the device in place, so the
  // same call can succeed later.
  EXPECT_EQ(Hex(rig_.RemoveDevice(port_)), 0x80000011u);
  control_.Close();
  in_.Close();
  // Lets the deferred closes finish; without it the removal could still find a file open.
  rig_.Settle();
  EXPECT_EQ(Hex(rig_.RemoveDevice(port_)), 0u);
  EXPECT_EQ(rig_.InterfacePath(port_), "");
  EXPECT_FALSE(rig_.HasNode(port_));
}

}  // namespace
}  // namespace kernova_testing
