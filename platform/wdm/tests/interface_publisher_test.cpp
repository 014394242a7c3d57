// What a driver finds in its IRP when a program calls DeviceIoControl on a
// published interface: the caller's buffers placed as the I/O manager places
// them for each transfer method, and the driver's output back in the caller's
// buffer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/wdm/tests/probe_driver.h"
#include "platform/wdm/verifier.h"
#include "platform/win/device_io.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(InterfacePublisher, EachTransferMethodPlacesTheCallersBuffersAsTheIoManagerDoes) {
  wdm_testing::ProbeMachine machine;
  const std::string path = machine.InterfacePath();
  ASSERT_FALSE(path.empty());
  HANDLE device = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();

  const struct {
    const char* name;
    DWORD method;
    std::string input;
    // Where the driver finds them.
    Bytes system_buffer, mdl, type3_input, user_buffer;
    std::string back;  // the caller's "abcdef" afterwards
  } kCases[] = {
      // One system buffer: the input, then zeros to the output's length; the
      // output comes back from it.
      {"buffered", METHOD_BUFFERED, "XYZ", Of(std::string("XYZ\0\0\0", 6)), {}, {}, {}, std::string("RSZ\0\0\0", 6)},
      // The input in a system buffer; the caller's output buffer, as the
      // caller filled it, behind an MDL.
      {"in direct", METHOD_IN_DIRECT, "XYZ", Of("XYZ"), Of("abcdef"), {}, {}, "RScdef"},
      {"out direct", METHOD_OUT_DIRECT, "XYZ", Of("XYZ"), Of("abcdef"), {}, {}, "RScdef"},
      {"out direct, no input", METHOD_OUT_DIRECT, "", {}, Of("abcdef"), {}, {}, "RScdef"},
      // Both buffers as the caller gave them.
      {"neither", METHOD_NEITHER, "XYZ", {}, {}, Of("XYZ"), Of("abcdef"), "RScdef"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const DWORD code = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x900, c.method, FILE_ANY_ACCESS);
    std::string input = c.input;
    char out[] = "abcdef";
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(device, code, input.empty() ? nullptr : input.data(), static_cast<DWORD>(input.size()),
                                out, 6, &returned, nullptr))
        << GetLastError();
    EXPECT_EQ(std::string(out, returned), c.back);
    const std::vector<wdm_testing::SeenControl> seen = machine.Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().code, code);
    EXPECT_EQ(seen.back().system_buffer, c.system_buffer);
    EXPECT_EQ(seen.back().mdl, c.mdl);
    EXPECT_EQ(seen.back().type3_input, c.type3_input);
    EXPECT_EQ(seen.back().user_buffer, c.user_buffer);
  }
  CloseHandle(device);
  EXPECT_EQ(machine.Shutdown(), 0u);
  EXPECT_THAT(wdm::DriverFaults(), ::testing::IsEmpty());
}

}  // namespace
