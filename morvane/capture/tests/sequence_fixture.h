// The gain generation and the baseline calibration against the simulated
// bench: a main window with a menu bar (a pop-up, the Start/Stop item and
// another pop-up) for the sequences to lock, the program's Start/Stop texts,
// the records as they stood before the sequence, and what each capture and
// the menu looked like on the way.
#pragma once

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/capture/tests/sim_fixture.h"
#include "platform/owl/window.h"
#include "platform/ui/menu.h"
#include "platform/win/user_defaults.h"
#include "testing/test_window.h"

namespace capture_test {

class SequenceTest : public SimTest {
 protected:
  // What the menu bar showed while a sequence ran.
  struct MenuLook {
    std::vector<bool> greyed;  // each item of the bar, by position
    std::string run_stop;      // the Start/Stop item's text
  };

  SequenceTest() : main_(main_window_.hwnd()) { winlayer::RegisterStringTable(nullptr, Texts()); }

  // The bench with the beam blocked, a black level of `black_zero` and one
  // count per DAC step, no noise.
  static sim::BenchSettings Dark(int model, int black_zero) {
    sim::BenchSettings s = Beam();
    s.board.model = model;
    s.board.black = 8192;  // the 700 series' DAC value of the nominal level
    s.camera.black_zero = black_zero;
    s.camera.black_step = 1.0;
    s.bench.attenuation = 20.0;
    return s;
  }
  // The same camera uniformly lit with `counts` over the black level's.
  static sim::BenchSettings Lit(int model, int black_zero, double counts) {
    sim::BenchSettings s = Dark(model, black_zero);
    s.bench.attenuation = 0.0;
    s.beam.x = {1.0, 1e7, 200.0};  // wider than the sensor by far
    s.beam.y = s.beam.x;
    const double radius = s.beam.x.waist_um / s.camera.pixel_pitch_um;
    s.beam.power = counts * std::numbers::pi * radius * radius / 2.0;
    return s;
  }

  // The bench, the capture object with its waits on the virtual clock, and
  // the records as a dialog stores them, kept for comparison.
  void Prepare(const sim::BenchSettings& settings) {
    BuildOnTheBench(settings);
    capture_->pump_time = true;
    config_->MainWindow = &main_;
    config_->SetCapture(config_->GetCapture());
    testing_kit::PumpWaiting();
    Snapshot();
  }

  // The records as they stand now, a fresh log and a fresh look at the menu.
  void Snapshot() {
    testing_kit::PumpWaiting();
    client_.ClearLog();
    capture_->blacks.clear();
    capture_before_ = config_->GetCapture();
    aperture_before_ = config_->GetAperture();
    logging_before_ = config_->GetLogging();
    computations_before_ = config_->GetComputations();
    // The menu as it stands at the first capture of the sequence.
    client_.on_message = [this](const testing_kit::RelayClient::Received& m) {
      if (m.message == morvane::kNewFrame && during_.greyed.empty()) during_ = Look();
    };
    during_ = {};
  }

  // The menu command, as the menu posts it.
  void Command(UINT id) {
    PostMessage(client_.hwnd(), WM_COMMAND, id, 0);
    testing_kit::PumpWaiting();
  }

  MenuLook Look() const {
    const HMENU menu = GetMenu(main_window_.hwnd());
    MenuLook look;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      look.greyed.push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0);
    }
    char text[32] = {};
    GetMenuString(menu, morvane::CM_RUNSTOP, text, sizeof text, MF_BYCOMMAND);
    look.run_stop = text;
    return look;
  }

  // The menu bar is enabled and Start/Stop reads "S&tart!" again.
  void ExpectMenuUnlocked() const {
    const MenuLook after = Look();
    EXPECT_EQ(after.greyed, std::vector<bool>(3, false));
    EXPECT_EQ(after.run_stop, "S&tart!");
  }

  // The capture record is the one before the sequence, but for the black
  // level `black` (none: unchanged); the other records are as they were.
  void ExpectRecordsRestored(std::optional<int> black = std::nullopt) const {
    CaptureStruct expected = capture_before_;
    if (black) expected.CameraBlack[0] = *black;
    const CaptureStruct capture = config_->GetCapture();
    EXPECT_EQ(+capture.CameraBlack[0], +expected.CameraBlack[0]);
    EXPECT_EQ(std::memcmp(&capture, &expected, sizeof capture), 0);
    const ApertureStruct aperture = config_->GetAperture();
    EXPECT_EQ(std::memcmp(&aperture, &aperture_before_, sizeof aperture), 0);
    const LoggingStruct logging = config_->GetLogging();
    EXPECT_EQ(std::memcmp(&logging, &logging_before_, sizeof logging), 0);
    const ComputationsStruct computations = config_->GetComputations();
    EXPECT_EQ(std::memcmp(&computations, &computations_before_, sizeof computations), 0);
    EXPECT_FALSE(config_->GetAutoCal());
    EXPECT_FALSE(capture_->IsRunning());
  }

  static std::span<const winlayer::StringResource> Texts() {
    static const std::vector<winlayer::StringResource> texts = [] {
      std::vector<winlayer::StringResource> t(std::begin(morvane::driver::kBoardNameStrings),
                                              std::end(morvane::driver::kBoardNameStrings));
      t.push_back({morvane::kStartText, "S&tart!"});
      t.push_back({morvane::kStopText, "S&top!"});
      return t;
    }();
    return texts;
  }

  static constexpr ui::MenuItemTemplate kMenu[] = {
      {MF_POPUP, 0, "&File"},
      {MF_STRING | MF_END, morvane::CM_FILEGENERATEGAIN, "&Generate Gain"},
      {MF_STRING, morvane::CM_RUNSTOP, "S&tart!"},
      {MF_POPUP | MF_END, 0, "F&actory"},
      {MF_STRING | MF_END, morvane::CM_AUTOCALIBRATE, "&Baselyne"},
  };

  win_test::TestWindow main_window_{{}, {.title = "Main", .menu = ui::MenuFromTemplate(kMenu)}};
  TWindow main_;
  MenuLook during_;
  CaptureStruct capture_before_{};
  ApertureStruct aperture_before_{};
  LoggingStruct logging_before_{};
  ComputationsStruct computations_before_{};
};

}  // namespace capture_test
