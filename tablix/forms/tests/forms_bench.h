// Tablix's forms on the bench, made as the program makes them: a settings
// file whose calibration point (550 mm) puts the bench table's near limit at
// 150 mm, the main form, the splash and the settings form, the main form
// shown (wheels homed, table calibrated).
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "sim/motor_controller.h"
#include "tablix/forms/main_form.h"
#include "tablix/forms/setup_form.h"
#include "tablix/trackbars/pump.h"
#include "testing/motor_bench.h"
#include "testing/temp_dir.h"

namespace tablix {

class FormsOnBench : public ::testing::Test {
 protected:
  using Lines = std::vector<std::string>;

  FormsOnBench() : folder_("tablix_start") {
    settings_ = (folder_.path() / "zevm2.cfg").string();
    std::ofstream(settings_, std::ios::binary) << "[M\xB2]\r\nStepsMM=50\r\nZFix=27500\r\nZLens=0\r\nZCam=0\r\n";
    registry_.BaseKey = "SOFTWARE\\Quorveld\\TablixUtility";
    registry_.WriteString("Config", settings_);
  }
  ~FormsOnBench() override {
    if (main_) main_->DestroyHandle();
  }

  static bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // The program's start: the three forms, the settings, the main form shown.
  void Start() {
    main_ = new TMainForm(&app_);
    ASSERT_TRUE(main_->Found());
    auto* home = new THomeForm(&app_);
    setup_ = new TSetupForm(&app_);
    ASSERT_TRUE(setup_->FindSettings());
    main_->SetForms(home, setup_);
    main_->Show();
  }
  sim::MotorController& motor() { return bench_->motor(); }
  // Pumps while a stage moves or the table's edit waits for the end of a move.
  void AwaitTable() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((motor().Moving(sim::MotorAxis::kX) || motor().Moving(sim::MotorAxis::kY) ||
            !main_->ZLocationValue->Enabled()) &&
           std::chrono::steady_clock::now() < give_up)
      PumpOnce();
  }

  testing_kit::TempDir folder_;
  std::string settings_;
  components::shared::TRegUtil registry_{nullptr};
  std::optional<testing_kit::MotorBench> bench_;
  vcl::TApplication app_;
  TMainForm* main_ = nullptr;
  TSetupForm* setup_ = nullptr;
};

}  // namespace tablix
