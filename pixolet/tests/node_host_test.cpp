// The node in the stand-in host programs: both ways of finding the manager
// functions, the fatal ends, and what the library exports.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixolet/tests/packed_dib_builder.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace {

using testing_kit::ChildResult;
using testing_kit::RunChild;

class NodeHostTest : public ::testing::Test {
 protected:
  // Writes the bytes of an input string to a file for the host to read.
  std::string WriteInput(const std::vector<std::uint8_t>& bytes) {
    const std::string path = (dir_ / "input.dib").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }

  std::string FourByMinusThree() {
    auto bytes = pixolet_test::MakePackedDib({.width = 4, .height = -3}, pixolet_test::CountingPixels(12));
    pixolet_test::SetPaletteEntry(bytes, 0, {0x10, 0x20, 0x30, 0x00});
    return WriteInput(bytes);
  }

  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  testing_kit::TempDir dir_{"pixolet"};
};

// The arrays as the host prints them for the 4 x -3 bitmap.
constexpr const char* kFourByMinusThreeArrays =
    "run: error 0\n"
    "pixels 3 x 4\n"
    "00 01 02 03\n"
    "04 05 06 07\n"
    "08 09 0a 0b\n"
    "colours 256\n"
    "000: 00302010 0000fe01 0001fd02 0001fc03 0002fb04 0002fa05 0003f906 0003f807\n";

TEST_F(NodeHostTest, BindsToTheManagerFunctionsOfTheExecutable) {
  const ChildResult result = RunChild({LVHOST_RUN, PIXOLET_LIBRARY, FourByMinusThree()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(Has(result.out, "manager functions: executable\n")) << result.out;
  EXPECT_TRUE(Has(result.out, "reentrant: 1 (error 0)\n")) << result.out;
  EXPECT_TRUE(Has(result.out, kFourByMinusThreeArrays)) << result.out;
  EXPECT_EQ(result.err, "");
}

TEST_F(NodeHostTest, BindsToTheLoadedRunTimeWhenTheExecutableHasNone) {
  // Installed side by side in one program folder, the host finds both
  // libraries by their module names.
  testing_kit::TempDir program("program");
  std::filesystem::copy_file(PIXOLET_LIBRARY, program / "libpixolet.so");
  std::filesystem::copy_file(LVHOST_LVRT_LIBRARY, program / "liblvrt.so");
  ::setenv("WIN_LAYER_PROGRAM_DIR", program.path().c_str(), 1);
  const ChildResult result = RunChild({LVHOST_RUN_RT, "pixolet.dll", FourByMinusThree()});
  ::unsetenv("WIN_LAYER_PROGRAM_DIR");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(Has(result.out, "manager functions: lvrt.dll\n")) << result.out;
  EXPECT_TRUE(Has(result.out, kFourByMinusThreeArrays)) << result.out;
}

TEST_F(NodeHostTest, WithoutAHostModuleTheNodeEndsTheProcess) {
  const ChildResult result = RunChild({LVHOST_RUN_RT, "--no-runtime", PIXOLET_LIBRARY, FourByMinusThree()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Fatal Error: LABVIEW.LIB was not called from a LabVIEW process.\n");
  EXPECT_TRUE(Has(result.out, "reentrant: 1")) << result.out;
  EXPECT_FALSE(Has(result.out, "run:")) << result.out;
}

TEST_F(NodeHostTest, AModuleWithoutTheManagerFunctionEndsTheProcess) {
  // The run-time is loaded, but the module handed to the node comes first.
  const ChildResult result = RunChild({LVHOST_RUN_RT, "--module", "exe", PIXOLET_LIBRARY, FourByMinusThree()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Fatal Error: LABVIEW.LIB could not locate \"NumericArrayResize\".\n");
}

TEST_F(NodeHostTest, TheManagerFunctionIsLookedUpOnlyWhenNeeded) {
  // Nothing to resize: no lookup, so no fatal end even without a host module.
  const auto other = pixolet_test::MakePackedDib({.width = 4, .height = -3, .header_size = 108}, {});
  ChildResult result = RunChild({LVHOST_RUN_RT, "--no-runtime", PIXOLET_LIBRARY, WriteInput(other)});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(Has(result.out, "run: error 0\npixels 0 x 0\ncolours 0\n")) << result.out;

  result = RunChild({LVHOST_RUN_RT, "--no-runtime", PIXOLET_LIBRARY, WriteInput({1, 2, 3})});
  EXPECT_EQ(result.exit_code, 3) << result.err;
  EXPECT_TRUE(Has(result.out, "run: error 1\n")) << result.out;
}

TEST_F(NodeHostTest, ExportsOnlyTheTwoEntryPoints) {
  const ChildResult result = RunChild({NM_PROGRAM, "-D", "--defined-only", PIXOLET_LIBRARY});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::set<std::string> exported;
  std::istringstream lines(result.out);
  std::string address, type, name;
  while (lines >> address >> type >> name) exported.insert(name);
  EXPECT_EQ(exported, (std::set<std::string>{"GetLVSBHeader", "SetLVRTModule"}));
}

}  // namespace
