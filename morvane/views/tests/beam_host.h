// A home for beam windows in tests and in the picture program: an MDI frame
// with its client (standing in for Morvane's MDI client), a configuration
// object in a program folder of its own with fakes for its other neighbours,
// a frame store, and frames of the simulated bench's camera.
//
//   beam_test::BeamHost host(640, 480, 12);
//   host.FillFromBench(1);
//   TBeam2D* view = host.NewView();      // or NewView3D()
#pragma once

#include <memory>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/views/beam2d.h"
#include "morvane/views/beam3d.h"
#include "platform/owl/application.h"
#include "platform/owl/mdi_frame.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/temp_dir.h"

namespace beam_test {

class BeamHost {
 public:
  BeamHost(int width, int height, int pixel_bits);
  ~BeamHost();

  // Frame `frame` as the bench's camera sees the beam: an elliptical Gaussian,
  // turned, with black level and noise.
  void FillFromBench(int frame);
  // Frame `frame` with every pixel from `pixel` (camera counts).
  template <class F>
  void Fill(int frame, F pixel);

  // A 2-D view made, created and registered as the active beam window.
  TBeam2D* NewView(BeamDataStruct* data = nullptr);
  // The same with a 3-D view.
  TBeam3D* NewView3D(BeamDataStruct* data = nullptr);
  // Delivers what was posted to the client window to `view` as the MDI
  // client's relay does; returns the messages, in order.
  std::vector<MSG> Relay(TBeam* view);

  TMDIClient& Client() { return *frame_->GetClientWindow(); }
  TMDIFrame& Frame() { return *frame_; }
  TConfig& Config() { return *config_; }
  TFrameBuffer& Store() { return *store_; }
  testing_kit::FakeStatusBar status_bar;
  testing_kit::FakeComputations computations;

 private:
  testing_kit::TempDir folder_;
  testing_kit::ScopedMorvaneState state_;
  testing_kit::FakeMDIClient client_;
  TApplication app_;
  TMDIFrame* frame_ = nullptr;
  std::unique_ptr<TConfig> config_;
  std::unique_ptr<TFrameBuffer> store_;
  int width_;
  int height_;
  int pixel_bits_;

  void Register(TBeam* view);
};

template <class F>
void BeamHost::Fill(int frame, F pixel) {
  TFrame<short>* target = store_->GetFramePtr(frame);
  if (!target) return;
  ZEVHeader& header = *target->header;
  header.Camera.PixelBits = pixel_bits_;
  header.PixelBitsFraction = 15 - pixel_bits_;
  header.Capture.CaptureSize = POINT{width_, height_};
  store_->ValidateFrame(frame, true);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) target->p[y][x] = static_cast<short>(pixel(x, y) << (15 - pixel_bits_));
}

}  // namespace beam_test
