// A configuration object in a program folder of its own: a temporary folder
// holding a configuration file, fakes for every neighbour, and Morvane's
// process-wide state put back afterwards.
//
// The settings records are packed, so their fields may sit at odd addresses.
// gtest's comparisons take their operands by reference; the tests hand them a
// field's value instead, written with a unary plus: EXPECT_EQ(+capture.ZoomIndex, 0).
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "morvane/config/config.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/temp_dir.h"

namespace morvane_test {

// Opens the protected state to the tests.
class TestConfig : public TConfig {
 public:
  using TConfig::TConfig;
  bool constructing() const { return inConstructor; }
  void set_constructing(bool on) { inConstructor = on; }
  void RebuildCaptureWindow() { TConfig::RebuildCaptureWindow(); }
  std::int32_t zoom_table_size() const { return ZoomTableSize; }
};

class ConfigTest : public ::testing::Test {
 protected:
  ConfigTest() : folder_("config"), exe_path_(folder_.path().string() + "/"), client_(window_.hwnd()) {
    WriteFile("zevm2.cfg", "[Misc]\r\nYorl=0\r\n");
    auto vxd = std::make_unique<testing_kit::FakeVxDCall>();
    vxd_ = vxd.get();
    state_.vxd = std::move(vxd);
    auto units = std::make_unique<testing_kit::FakeUnits>();
    units_ = units.get();
    state_.units = std::move(units);
  }

  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }

  // Builds the object; with `noInit` it stays in construction.
  std::unique_ptr<TestConfig> MakeConfig(bool noInit = false) {
    return std::make_unique<TestConfig>(&client_, nullptr, &status_bar_, exe_path_.c_str(), noInit);
  }

  // A camera of the default model under its own file name: storing it
  // rebuilds the capture window from the camera window.
  static CameraStruct NamedCamera(const char* file) {
    CameraStruct camera = morvane::DefaultCameraStruct();
    std::snprintf(camera.CAMFile, sizeof camera.CAMFile, "%s", file);
    return camera;
  }

  testing_kit::TempDir folder_;
  std::string exe_path_;
  testing_kit::ScopedMorvaneState state_;
  testing_kit::ClientWindow window_;
  testing_kit::FakeMDIClient client_;
  testing_kit::FakeStatusBar status_bar_;
  testing_kit::FakeBeam beam_;               // an active beam window, registered by the tests that need one
  testing_kit::FakeVxDCall* vxd_ = nullptr;  // owned by the configuration once built
  testing_kit::FakeUnits* units_ = nullptr;  // likewise
};

}  // namespace morvane_test
