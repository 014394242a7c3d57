// Power and the plug-and-play requests a test sends by hand: a sleep takes the
// device to D3 and holds its I/O off, the working state brings D0 back, a
// hibernation may disable the interface, and a cancelled removal keeps I/O
// off until the next D0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/wdm/debug_output.h"
#include "platform/wdm/pnp_manager.h"
#include "platform/wdm/power_manager.h"
#include "platform/wdm/verifier.h"
#include "usb_drv/sys/tests/kernova_rig.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace kernova_testing {
namespace {

using ::testing::IsEmpty;

void ExpectCleanShutdown(Rig& rig) {
  EXPECT_EQ(rig.Shutdown(), 0u) << "pool blocks left at unload";
  EXPECT_THAT(wdm::DriverFaults(), IsEmpty());
}

bool Printed(const std::string& line) {
  const std::vector<std::string> lines = wdm::DebugLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class PowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = BulkDevice();
    port_ = rig_.Plug(device_);
    physical_ = rig_.PhysicalDevice(port_);
    ASSERT_EQ(rig_.Open(rig_.InterfacePath(port_), &control_), STATUS_SUCCESS);
    ASSERT_EQ(rig_.Open(rig_.InterfacePath(port_) + "\\PIPE00", &in_), STATUS_SUCCESS);
  }
  void TearDown() override {
    rig_.Close(control_);
    rig_.Close(in_);
    ExpectCleanShutdown(rig_);
  }

  NTSTATUS SetSystem(SYSTEM_POWER_STATE state, POWER_ACTION action) {
    return rig_.machine().power().SetSystemPower(physical_, state, action);
  }
  Result PowerState(ULONG* state) { return rig_.Ioctl(control_, IOCTL_GET_DEVICE_POWER_STATE, nullptr, 0, state, 4); }
  std::vector<DEVICE_POWER_STATE> RequestedStates() {
    std::vector<DEVICE_POWER_STATE> states;
    for (const auto& request : rig_.machine().power().Requests()) {
      EXPECT_EQ(request.status, STATUS_SUCCESS);
      states.push_back(request.state);
    }
    return states;
  }

  Rig rig_;
  std::shared_ptr<wdm::SimUsbDevice> device_;
  int port_ = 0;
  DEVICE_OBJECT* physical_ = nullptr;
  Handle control_, in_;
};

TEST_F(PowerTest, ASleepFromD0GoesToD3AndTheWorkingStateBringsD0Back) {
  ULONG state = 0;
  ASSERT_EQ(PowerState(&state).status, STATUS_SUCCESS);
  EXPECT_EQ(state, 1u);  // D0
  UCHAR buffer[8];
  auto in_flight = rig_.ReadAsync(in_, buffer, sizeof buffer);

  EXPECT_EQ(SetSystem(PowerSystemSleeping1, PowerActionSleep), STATUS_SUCCESS);
  EXPECT_EQ(RequestedStates(), std::vector<DEVICE_POWER_STATE>{PowerDeviceD3});
  EXPECT_EQ(rig_.bus().DevicePower(port_), PowerDeviceD3);
  // Leaving D0 cancelled the read in flight and holds new I/O off.
  EXPECT_EQ(in_flight->Wait().status, STATUS_CANCELLED);
  EXPECT_EQ(static_cast<ULONG>(rig_.Read(in_, buffer, sizeof buffer).status), 0xC0000120u);
  EXPECT_EQ(static_cast<ULONG>(PowerState(&state).status), 0xC0000120u);

  EXPECT_EQ(SetSystem(PowerSystemWorking, PowerActionNone), STATUS_SUCCESS);
  EXPECT_EQ(RequestedStates(), (std::vector<DEVICE_POWER_STATE>{PowerDeviceD3, PowerDeviceD0}));
  EXPECT_TRUE(Printed("Powering up device as a result of system wakeup"));
  ASSERT_EQ(PowerState(&state).status, STATUS_SUCCESS);
  EXPECT_EQ(state, 1u);
  device_->QueueIn(kBulkIn, {1});
  EXPECT_EQ(rig_.Read(in_, buffer, sizeof buffer).status, STATUS_SUCCESS);
}

TEST_F(PowerTest, TheWorkingStateInD0AsksForNoDeviceChange) {
  EXPECT_EQ(SetSystem(PowerSystemWorking, PowerActionNone), STATUS_SUCCESS);
  EXPECT_THAT(RequestedStates(), IsEmpty());
}

TEST_F(PowerTest, QueriesAreGrantedAndOtherRequestsPassedDown) {
  POWER_STATE state;
  state.SystemState = PowerSystemSleeping3;
  wdm::PowerManager& power = rig_.machine().power();
  EXPECT_EQ(power.Send(physical_, IRP_MN_QUERY_POWER, SystemPowerState, state, PowerActionSleep), STATUS_SUCCESS);
  EXPECT_TRUE(Printed("IRP_MN_QUERY_POWER to PowerSystemSleeping3"));
  state.DeviceState = PowerDeviceD2;
  EXPECT_EQ(power.Send(physical_, IRP_MN_QUERY_POWER, DevicePowerState, state, PowerActionNone), STATUS_SUCCESS);
  EXPECT_TRUE(Printed("IRP_MN_QUERY_POWER to PowerDeviceD2"));
  // The bus cannot wake the system; the driver passes the request on.
  EXPECT_EQ(power.Send(physical_, IRP_MN_WAIT_WAKE, SystemPowerState, state, PowerActionNone),
            STATUS_NOT_SUPPORTED);
  EXPECT_EQ(power.Send(physical_, IRP_MN_POWER_SEQUENCE, SystemPowerState, state, PowerActionNone),
            STATUS_NOT_SUPPORTED);
  EXPECT_TRUE(Printed("UNKNOWN POWER MESSAGE (1)"));
  EXPECT_THAT(RequestedStates(), IsEmpty());
}

TEST(Power, AHibernationDisablesTheInterfaceOnlyWithRenumOnHibernate) {
  for (const DWORD renum : {0u, 1u}) {
    SCOPED_TRACE(renum);
    Rig rig;
    SetRegistryDword(DeviceKey(0x0005, 0x01A5), "RenumOnHibernate", renum);
    const int port = rig.Plug(BulkDevice());
    const std::string path = rig.InterfacePath(port);
    ASSERT_NE(path, "");
    EXPECT_EQ(rig.machine().power().SetSystemPower(rig.PhysicalDevice(port), PowerSystemHibernate,
                                                   PowerActionHibernate),
              STATUS_SUCCESS);
    EXPECT_EQ(rig.InterfacePath(port) == path, renum == 0);
    Handle handle;
    EXPECT_EQ(rig.Open(path, &handle), renum ? STATUS_OBJECT_NAME_NOT_FOUND : STATUS_SUCCESS);
    if (handle.file) rig.Close(handle);
    ExpectCleanShutdown(rig);
  }
}

TEST_F(PowerTest, ACancelledRemovalKeepsIoCancelledUntilTheNextD0) {
  wdm::PnpManager& pnp = rig_.machine().pnp();
  EXPECT_EQ(pnp.Send(physical_, IRP_MN_QUERY_REMOVE_DEVICE), STATUS_SUCCESS);
  EXPECT_TRUE(Printed("PnPstate = eRemovePending"));
  EXPECT_EQ(pnp.Send(physical_, IRP_MN_CANCEL_REMOVE_DEVICE), STATUS_SUCCESS);
  EXPECT_TRUE(Printed("PnPstate = eStarted"));
  UCHAR version[3];
  EXPECT_EQ(rig_.Ioctl(control_, IOCTL_GET_DRIVER_VERSION, nullptr, 0, version, 3).status, STATUS_CANCELLED);
  UCHAR buffer[4];
  EXPECT_EQ(rig_.Read(in_, buffer, sizeof buffer).status, STATUS_CANCELLED);

  EXPECT_EQ(SetSystem(PowerSystemSleeping1, PowerActionSleep), STATUS_SUCCESS);
  EXPECT_EQ(SetSystem(PowerSystemWorking, PowerActionNone), STATUS_SUCCESS);
  EXPECT_EQ(rig_.Ioctl(control_, IOCTL_GET_DRIVER_VERSION, nullptr, 0, version, 3).status, STATUS_SUCCESS);
}

TEST_F(PowerTest, AnOrderlyRemovalIsVetoedWhileAFileIsOpen) {
  EXPECT_EQ(static_cast<ULONG>(rig_.machine().pnp().RemoveDevice(physical_)), 0x80000011u);
  rig_.Close(control_);
  rig_.Close(in_);
  EXPECT_EQ(rig_.machine().pnp().RemoveDevice(physical_), STATUS_SUCCESS);
  EXPECT_EQ(rig_.InterfacePath(port_), "");
  EXPECT_FALSE(rig_.machine().pnp().HasNode(physical_));
}

}  // namespace
}  // namespace kernova_testing
