// Registering device interfaces and finding them with the setup-API
// functions, directly and through the layer's "setupapi.dll".
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/kernel/device_endpoint.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"
#include "platform/win/setupapi.h"
#include "platform/win/tests/helper_process.h"
#include "platform/win/tests/test_device.h"
#include "testing/temp_dir.h"

namespace {

using win_testing::kOtherClass;
using win_testing::kTestClass;
using win_testing::TestDevice;

// The returned pointer owns the registration: the interface stays listed while it lives, and
// resetting it withdraws the interface. Each call hands over a fresh TestDevice, so interfaces
// made here share no device state. A failed registration is reported without stopping the test,
// and the null pointer still goes back to the caller.
std::unique_ptr<winlayer::DeviceInterface> Register(const GUID& guid, const char* instance,
                                                    std::vector<std::string> names = {}) {
  auto registration =
      winlayer::DeviceInterface::Register(guid, instance, std::move(names), std::make_shared<TestDevice>());
  EXPECT_TRUE(registration) << GetLastError();
  return registration;
}

// The paths the setup-API functions list for a class, read as a program does.
std::vector<std::string> ListPaths(const GUID& guid) {
  // The set is walked by index from 0 until the enumeration fails. Each item takes two detail
  // calls, one to learn the size and one to fetch the path.
  std::vector<std::string> paths;
  HDEVINFO set = SetupDiGetClassDevs(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  EXPECT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVICE_INTERFACE_DATA data{};
  // The caller has to state the structure's size before the call; a wrong one is refused with
  // ERROR_INVALID_USER_BUFFER.
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &guid, i, &data); ++i) {
    DWORD size = 0;
    // With no buffer the call must fail, yet it still stores the needed byte count in size, which
    // the allocation below depends on.
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<char> bytes(size);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(bytes.data());
    // This is the size of the fixed structure, not of the allocation; the allocation's length goes
    // separately as the size argument.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, size, nullptr, nullptr));
    paths.emplace_back(detail->DevicePath);
  }
  // The loop stops on any failure, so the last error tells the end of the list from a real fault.
  // It has to be read before the destroy call, which could replace it.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  return paths;
}

TEST(DeviceInterfaces, TheSetupApiListsThePresentInterfacesOfAClassInTheOrderTheyCame) {
  auto first = Register(kTestClass, "grabber");
  auto other = Register(kOtherClass, "motor");
  auto second = Register(kTestClass, "grab ber/2");  // unusual characters become '_'
  // The motor interface was registered between these two, so the list must skip it and still keep
  // the registration order.
  EXPECT_EQ(ListPaths(kTestClass), (std::vector<std::string>{first->path(), second->path()}));
  EXPECT_EQ(ListPaths(kOtherClass), std::vector<std::string>{other->path()});
  // Unescaped, the path starts with \\?\winlayer#grabber# and ends with the class GUID in
  // lower-case hex and braces. The instance name sits between the '#' marks.
  EXPECT_TRUE(first->path().starts_with("\\\\?\\winlayer#grabber#"));
  EXPECT_TRUE(first->path().ends_with("#{6d1e5c33-2b7a-4c51-9b42-112233445566}"));
  // Both the space and the slash are replaced, one '_' each, so "grab ber/2" becomes "grab_ber_2"
  // and keeps its length.
  EXPECT_NE(second->path().find("#grab_ber_2#"), std::string::npos);

  // Withdrawn, disabled and enabled again.
  other.reset();
  EXPECT_TRUE(ListPaths(kOtherClass).empty());
  ASSERT_TRUE(first->SetEnabled(false));
  // Disabling hides the interface from the list without ending the registration, so the same
  // object can bring it back.
  EXPECT_EQ(ListPaths(kTestClass), std::vector<std::string>{second->path()});
  ASSERT_TRUE(first->SetEnabled(true));
  // Only the count is checked, which leaves open where a re-enabled interface appears in the
  // order.
  EXPECT_EQ(ListPaths(kTestClass).size(), 2u);
}

TEST(DeviceInterfaces, TheSetupApiChecksItsArguments) {
  auto registration = Register(kTestClass, "grabber");
  HDEVINFO set = SetupDiGetClassDevs(&kTestClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  SP_DEVICE_INTERFACE_DATA data{};
  // One byte short is enough to be refused: the size must match exactly, and the call fails
  // although the set does hold an item 0.
  data.cbSize = sizeof data - 1;
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &kTestClass, 0, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &kTestClass, 0, &data));
  EXPECT_EQ(data.Flags, SPINT_ACTIVE);
  EXPECT_TRUE(data.InterfaceClassGuid == kTestClass);

  DWORD size = 0;
  SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr);
  // The size counts the 4-byte cbSize field, the path and its closing NUL, with no padding: a path
  // of 50 characters needs 55 bytes.
  EXPECT_EQ(size, 4 + registration->path().size() + 1);
  std::vector<char> bytes(size);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(bytes.data());
  detail->cbSize = 5;  // the 32-bit Windows size is not this build's
  EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, size, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  // The structure size is right by now, so the refusal comes from the stated length alone. One
  // byte less would leave no room for the NUL.
  EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, size - 1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  // A set made without DIGCF_DEVICEINTERFACE lists setup classes: none here.
  HDEVINFO classes = SetupDiGetClassDevs(&kTestClass, nullptr, nullptr, DIGCF_PRESENT);
  // data still carries a valid cbSize from above, so the failure means an empty set and not a bad
  // argument.
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(classes, nullptr, &kTestClass, 0, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(classes));

  // No class is given and DIGCF_ALLCLASSES is not set. Failure is reported as
  // INVALID_HANDLE_VALUE, so a test against null would miss it.
  EXPECT_EQ(SetupDiGetClassDevs(nullptr, nullptr, nullptr, DIGCF_DEVICEINTERFACE), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  // The first destroy ended the handle, so a second one has to fail rather than release the set
  // twice.
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(DeviceInterfaces, ARegistrationWhoseProcessDiedIsNeitherListedNorOpened) {
  win_testing::RunningHelper helper({"device-serve", "Dying"});
  // The helper prints this line once it is serving; reading it first keeps the listing below from
  // racing with the registration.
  ASSERT_EQ(helper.ReadLine(), "held");
  // Seeing the interface while the helper lives gives the empty list after the kill its meaning.
  ASSERT_EQ(ListPaths(kTestClass).size(), 1u);
  helper.Kill();  // no chance to withdraw: its record stays on disk, unheld
  EXPECT_TRUE(ListPaths(kTestClass).empty());
  EXPECT_EQ(CreateFile("\\\\.\\Dying", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The program loads "setupapi.dll" and takes the functions by name, as
// programs written for Windows do; they answer from the program's own layer.
TEST(DeviceInterfaces, TheSetupApiLibraryForwardsToTheProgramsLayer) {
  auto registration = Register(kTestClass, "grabber");
  const std::filesystem::path library = SETUPAPI_LIBRARY;
  ::setenv("WIN_LAYER_PROGRAM_DIR", library.parent_path().c_str(), 1);
  // The library is asked for by its bare name, so the directory comes from the variable set just
  // above. It is unset before the first assertion can leave the test, so later tests do not
  // inherit it.
  HMODULE module = LoadLibrary("setupapi.dll");
  ::unsetenv("WIN_LAYER_PROGRAM_DIR");
  ASSERT_NE(module, nullptr);
  // The exported name carries the A suffix. The signature is written out by hand because the
  // compiler cannot check it against the name string; a mismatch would show only when the function
  // is called.
  auto get_class_devs =
      winlayer::ProcAs<HDEVINFO (*)(const GUID*, LPCSTR, HWND, DWORD)>(GetProcAddress(module, "SetupDiGetClassDevsA"));
  auto enumerate =
      winlayer::ProcAs<BOOL (*)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD, PSP_DEVICE_INTERFACE_DATA)>(
          GetProcAddress(module, "SetupDiEnumDeviceInterfaces"));
  auto detail_of =
      winlayer::ProcAs<BOOL (*)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_A, DWORD, LPDWORD,
                                PSP_DEVINFO_DATA)>(GetProcAddress(module, "SetupDiGetDeviceInterfaceDetailA"));
  auto destroy = winlayer::ProcAs<BOOL (*)(HDEVINFO)>(GetProcAddress(module, "SetupDiDestroyDeviceInfoList"));
  // All four pointers are checked before the first call, since calling a null one would crash the
  // test program instead of failing the test.
  ASSERT_TRUE(get_class_devs && enumerate && detail_of && destroy);

  HDEVINFO set = get_class_devs(&kTestClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(enumerate(set, nullptr, &kTestClass, 0, &data));
  DWORD size = 0;
  EXPECT_FALSE(detail_of(set, &data, nullptr, 0, &size, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);  // the program's own last error
  std::vector<char> bytes(size);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(bytes.data());
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  ASSERT_TRUE(detail_of(set, &data, detail, size, nullptr, nullptr));
  // The interface was registered by a direct call into the program's layer, and the loaded library
  // has to report that very path.
  EXPECT_EQ(std::string(detail->DevicePath), registration->path());
  EXPECT_FALSE(enumerate(set, nullptr, &kTestClass, 1, &data));
  EXPECT_TRUE(destroy(set));
  EXPECT_FALSE(winlayer::LookupHandle(set));  // the set was the program's handle
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
