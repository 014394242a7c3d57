// A configuration object with a real TUnits, the rows' and units' texts
// registered as the program's, and fakes of the computations, the frame store
// and the driver access registered with it.
#pragma once

#include <iterator>
#include <memory>
#include <vector>

#include "morvane/results/install.h"
#include "morvane/results/result_rows.h"
#include "morvane/results/units.h"
#include "testing/morvane/config_fixture.h"

namespace results_test {

// The program's texts as the start-up will register them.
inline void RegisterTexts() {
  static const std::vector<winlayer::StringResource> texts = [] {
    std::vector<winlayer::StringResource> all(std::begin(morvane::kUnitStrings), std::end(morvane::kUnitStrings));
    all.insert(all.end(), std::begin(morvane::kResultStrings), std::end(morvane::kResultStrings));
    return all;
  }();
  winlayer::RegisterStringTable(nullptr, texts);
}

class ResultsTest : public morvane_test::ConfigTest {
 protected:
  ResultsTest() {
    RegisterTexts();
    config_ = MakeConfig();
    config_->SetComputations(&computations_);
    config_->SetFrameBuffer(&frames_);
  }

  // A frame `number` captured at binning exponent `resolution` with square
  // pixels of `scale` units.
  void AddFrame(int number, int resolution, double scale = 1.0) {
    CameraStruct camera = config_->GetCamera();
    camera.PixelHScale = scale;
    camera.PixelVScale = scale;
    CaptureStruct capture = config_->GetCapture();
    capture.CaptureResolution = resolution;
    frames_.AddFrame(number, camera, capture);
  }

  testing_kit::ChangedNeighbours units_maker_{
      [](morvane::Neighbours& neighbours) { neighbours.make_units = morvane::results::TUnitsMaker(); }};
  testing_kit::FakeComputations computations_;
  testing_kit::FakeFrameBuffer frames_;
  std::unique_ptr<morvane_test::TestConfig> config_;
};

}  // namespace results_test
