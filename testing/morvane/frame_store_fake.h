// A frame store for tests of the computations: real TFrame<short> objects by
// frame number, filled from synthetic frames, that can be removed (made
// invalid) while their object stays alive, as a frame can vanish between the
// stages of its measurement.
//
//   testing_kit::FakeFrameStore frames(config);
//   frames.Load(1, beam);            // a TestFrame of beam_frames.h
//   frames.Remove(1);                // ValidFrame(1) is false from now on
#pragma once

#include <map>
#include <memory>

#include "morvane/config/config_services.h"
#include "morvane/frame_store/frame.h"
#include "testing/morvane/beam_frames.h"

namespace testing_kit {

class FakeFrameStore : public morvane::FrameBufferServices {
 public:
  explicit FakeFrameStore(TConfig* config) : config_(config) {}

  // Frame `number` becomes a copy of `source`: its pixels, capture size and
  // fraction bits. The frame object is allocated at the source's size, or as
  // the real store does at `frame_size` x `frame_size`.
  TFrame<short>& Load(int number, const TestFrame& source, int frame_size = 0) {
    auto& slot = frames_[number];
    slot = std::make_unique<TFrame<short>>(frame_size > 0 ? frame_size : source.rows(),
                                           frame_size > 0 ? frame_size : source.cols(), config_);
    TFrame<short>& frame = *slot;
    for (int y = 0; y < source.rows(); ++y)
      for (int x = 0; x < source.cols(); ++x) frame.p[y][x] = source.raw(x, y);
    frame.header->Capture.CaptureSize = POINT{source.cols(), source.rows()};
    frame.header->PixelBitsFraction = source.pixel_bits_fraction();
    removed_.erase(number);
    return frame;
  }
  void Remove(int number) { removed_[number] = true; }

  bool ValidFrame(int number) override { return frames_.count(number) != 0 && removed_.count(number) == 0; }
  ZEVHeader* GetInfo(int number) override { return ValidFrame(number) ? frames_[number]->header : nullptr; }
  TFrame<short>* GetFramePtr(int number) override { return ValidFrame(number) ? frames_[number].get() : nullptr; }
  unsigned char* GetWinGPtr() override { return nullptr; }
  // The frame object even after Remove.
  TFrame<short>* Frame(int number) { return frames_.at(number).get(); }

 private:
  TConfig* config_;
  std::map<int, std::unique_ptr<TFrame<short>>> frames_;
  std::map<int, bool> removed_;
};

}  // namespace testing_kit
