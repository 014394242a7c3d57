// A frame store on a configuration object with fakes for every neighbour (see
// config_fixture.h), an active beam window, and helpers that fill frames and
// deliver the configuration's notifications to the store as the MDI client
// relays them.
#pragma once

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "morvane/frame_store/frame_memory.h"
#include "morvane/frame_store/framebuf.h"
#include "testing/file_bytes.h"
#include "testing/morvane/config_fixture.h"
#include "platform/win/message_queue.h"
#include "testing/scripted_message_boxes.h"

namespace morvane_test {

using testing_kit::ReadBytes;
using testing_kit::WriteBytes;

// Installs frame memory limits for its lifetime.
class ScopedFrameMemoryLimits {
 public:
  explicit ScopedFrameMemoryLimits(morvane::FrameMemoryLimits limits)
      : scope_([&](morvane::Neighbours& neighbours) { neighbours.frame_memory = std::move(limits); }) {}

 private:
  testing_kit::ChangedNeighbours scope_;
};

// Allows `count` more frame allocations, then refuses every one.
inline morvane::FrameMemoryLimits AllowFrames(int count) {
  auto left = std::make_shared<int>(count);
  return morvane::FrameMemoryLimits{0, [left] { return (*left)-- > 0; }};
}

class FrameBufferTest : public ConfigTest {
 protected:
  FrameBufferTest() {
    config_ = MakeConfig();
    config_->SetActiveBeam(&beam_);
    config_->SetComputations(&computations_);
    beam_.display = config_->Display;
    PumpNotifications();
  }

  ~FrameBufferTest() override {
    store_.reset();
    PumpNotifications();
  }

  // The display bitmap's size and the camera's pixel depth, set on the
  // configuration before the store is built.
  TFrameBuffer& Build(int width = 128, int height = 120, int pixel_bits = 8) {
    config_->Camera.PixelBits = pixel_bits;
    config_->Capture.MaxHorizontal = width;
    config_->Capture.MaxVertical = height;
    config_->Capture.CaptureSize = POINT{width, height};
    store_ = std::make_unique<TFrameBuffer>(config_.get());
    config_->SetFrameBuffer(store_.get());
    PumpNotifications();
    return *store_;
  }

  // Makes frames 1..n valid for a run.
  void UseFrames(int n) {
    config_->SetMaxNumberFrames(n);
    PumpNotifications();
  }

  // Gives a frame a capture size and fills it: pixel(x, y) for every data
  // pixel.
  TFrame<short>& Fill(int frame, int width, int height, const std::function<int(int x, int y)>& pixel,
                      int pixel_bits = 8) {
    if (frame == 0 && !store_->ValidFrame(0)) {
      // The reference becomes valid through its header.
      ZEVHeader header = *store_->GetInfo(0);
      header.Capture.CaptureSize = POINT{width, height};
      store_->SetFrameHeader(0, header);
    }
    TFrame<short>* target = store_->GetFramePtr(frame);
    if (!target) throw std::runtime_error("frame " + std::to_string(frame) + " is not valid");
    ZEVHeader& header = *target->header;
    header.Camera.PixelBits = pixel_bits;
    header.PixelBitsFraction = 15 - (pixel_bits < 0 ? -pixel_bits : pixel_bits);
    header.Capture.CaptureSize = POINT{width, height};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) target->p[y][x] = static_cast<short>(pixel(x, y));
    }
    return *target;
  }

  // Delivers what the configuration posted to the client window to the
  // store, as the MDI client's relay does.
  void PumpNotifications() {
    MSG msg;
    while (PeekMessage(&msg, window_.hwnd(), 0, 0, PM_REMOVE)) {
      if (!store_) continue;
      TEventHandler::TEventInfo info(msg.message);
      if (store_->Find(info)) store_->Dispatch(info, msg.wParam, msg.lParam);
    }
  }

  // Sends one notification to the store as the relay would.
  void Notify(UINT message, LPARAM lparam = 0) {
    TEventHandler::TEventInfo info(message);
    ASSERT_TRUE(store_->Find(info));
    store_->Dispatch(info, message, lparam);
    PumpNotifications();
  }

  // --- Frame files in the test's folder.
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }

  // A header as the configuration's frames have it, with a capture size.
  ZEVHeader FileHeader(int w, int h) const {
    ZEVHeader header{};
    std::memcpy(header.HeaderVersion, "m4.00", 6);
    header.Camera = config_->Camera;
    header.CameraSpecial = config_->CameraSpecial;
    header.Capture = config_->Capture;
    header.Capture.CaptureSize = POINT{w, h};
    const int bits = config_->Camera.PixelBits;
    header.PixelBitsFraction = 15 - (bits < 0 ? -bits : bits);
    return header;
  }

  // Writes `count` records of w x h to the file (replacing it); record r
  // (from 1) has pixel(x, y) = 1000 r + 10 y + x. `edit` may change each
  // record's header.
  void WriteRecords(const std::string& path, int count, int w, int h,
                    const std::function<void(ZEVHeader&, int record)>& edit = {}) {
    TFrame<short> frame(h, w, config_.get());
    for (int r = 1; r <= count; ++r) {
      *frame.header = FileHeader(w, h);
      if (edit) edit(*frame.header, r);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) frame.p[y][x] = static_cast<short>(1000 * r + 10 * y + x);
      ASSERT_EQ(frame.Save(path.c_str(), r > 1), 0u) << path;
    }
  }

  std::unique_ptr<TestConfig> config_;
  testing_kit::FakeComputations computations_;
  std::unique_ptr<TFrameBuffer> store_;
};

}  // namespace morvane_test
