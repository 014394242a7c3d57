// A pixel processor on a real frame store (see framebuf_fixture.h), with
// three driver buffers of the size the driver lends, a beam window showing
// the 2-D view, and helpers to describe a capture and fill a buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/process/process.h"
#include "testing/morvane/framebuf_fixture.h"

namespace morvane_test {

// The processor's state, open to the tests: records can be given to it
// directly, the switches the configuration's setters hold off included.
class ProcessState {
 public:
  virtual ~ProcessState() = default;
  virtual CameraStruct& camera() = 0;
  virtual CaptureStruct& capture() = 0;
  virtual int variant() const = 0;
  virtual bool gamma() const = 0;
  virtual bool gain() const = 0;
  virtual bool reference() const = 0;
  virtual bool calibration() const = 0;
  virtual const short* gamma_table() const = 0;
  virtual const unsigned char* lut() const = 0;
  virtual int captures() const = 0;
};

template <class Base>
class Opened : public Base, public ProcessState {
 public:
  using Base::Base;
  CameraStruct& camera() override { return this->Camera; }
  CaptureStruct& capture() override { return this->Capture; }
  int variant() const override { return this->SelectedMethod; }
  bool gamma() const override { return this->Gamma; }
  bool gain() const override { return this->GainCorrect; }
  bool reference() const override { return this->ReferenceSubtract; }
  bool calibration() const override { return this->CalibrationSubtract; }
  const short* gamma_table() const override { return this->GammaLUT; }
  const unsigned char* lut() const override { return this->LUT; }
  int captures() const override { return this->SummingAverageFrames; }
};

// A 16-bit value as the buffer holds it for a stored value w (a camera of 15
// or 16 bits: no shift).
inline unsigned Raw16(int w) { return static_cast<unsigned>(w & 0xFFFF); }

// A capture as the frame header describes it.
struct Shot {
  int width = 5;
  int height = 4;
  int pixel_bits = 15;  // fraction bits 0: stored values are counts
  bool lens = true;     // rows in order, not turned over
  int interlaced = 0;
};

// Everything is public, so that table rows written outside the fixture can
// arrange the store and the processor.
class ProcessTest : public FrameBufferTest {
 public:
  using FrameBufferTest::beam_;
  using FrameBufferTest::config_;
  using FrameBufferTest::store_;

  ProcessTest() {
    for (int i = 0; i < 3; ++i) {
      buffers_[i].assign(morvane::kCaptureBufferValues, 0);
      config_->SetCaptureBuffer(i, reinterpret_cast<unsigned char*>(buffers_[i].data()), nullptr);
    }
    beam_.display.BeamView2D = true;
    beam_.display.ScaleType = 0;
    beam_.display.Scale = 0;
    beam_.display.BeamDisplay = 0;
  }

  ~ProcessTest() override {
    state_ = nullptr;
    process_.reset();
  }

  // A store with a display bitmap of width x height, frames 1..3 in use, and
  // the processor of the board.
  TProcess& Start(int model, int pixel_bits = 16, int width = 64, int height = 48) {
    config_->Misc.FrameGrabberModel = model;
    Build(width, height, pixel_bits);
    UseFrames(3);
    if (model == 300) {
      auto process = std::make_unique<Opened<TProcess>>(config_.get(), store_.get());
      state_ = process.get();
      process_ = std::move(process);
    } else {
      auto process = std::make_unique<Opened<TProcess45>>(config_.get(), store_.get());
      state_ = process.get();
      process_ = std::move(process);
    }
    return *process_;
  }

  // Gives frame `frame` the header of a capture (1..3 through the store; any
  // other index in place).
  ZEVHeader& Describe(int frame, const Shot& shot) {
    ZEVHeader header = *store_->GetInfo(frame);
    header.Capture.CaptureSize = POINT{shot.width, shot.height};
    header.Camera.PixelBits = shot.pixel_bits;
    header.PixelBitsFraction = 15 - (shot.pixel_bits < 0 ? -shot.pixel_bits : shot.pixel_bits);
    header.Camera.Lens = shot.lens;
    header.Interlaced = shot.interlaced;
    if (frame >= 0 || frame == -3) {
      store_->SetFrameHeader(frame, header);
    } else {
      *store_->GetInfo(frame) = header;
    }
    return *store_->GetInfo(frame);
  }

  // Writes `value(x, row)` into rows 0..rows-1 of buffer `b` (0..2), rows of
  // `width` values of one byte (board 300) or two.
  void Fill(int b, int width, int rows, const std::function<unsigned(int x, int row)>& value) {
    const bool bytes = config_->Misc.FrameGrabberModel == 300;
    auto* base = reinterpret_cast<unsigned char*>(buffers_[b].data());
    for (int row = 0; row < rows; ++row) {
      for (int x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(row) * width + x;
        if (bytes) {
          base[i] = static_cast<unsigned char>(value(x, row));
        } else {
          buffers_[b][i] = static_cast<std::uint16_t>(value(x, row));
        }
      }
    }
  }
  void FillAll(int b, const Shot& shot, unsigned value) {
    Fill(b, shot.width, shot.height, [value](int, int) { return value; });
  }

  short Pixel(int frame, int x, int y) { return store_->GetFramePtr(frame)->p[y][x]; }
  void SetPixels(int frame, int width, int height, short value) {
    TFrame<short>* target = store_->GetFramePtr(frame);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) target->p[y][x] = value;
  }
  unsigned char Bitmap(int x, int y) { return store_->GetWinGPtr()[y * store_->GetGenericWidth() + x]; }

  // Runs one capture of buffer b into `frame`; returns DoProcess's result.
  bool Run(int b, int frame, int count = 0, bool first = true, bool make_bitmap = false) {
    bool bitmap = make_bitmap;
    return process_->DoProcess(b, frame, count, first, bitmap);
  }

  // Captures 0..n-1 of one result into frame 1, from buffers 0, 1, 2, 0, ...,
  // each value as the buffer holds a 16-bit camera's (no shift); `before`
  // runs before each capture. DoProcess's result for each.
  std::vector<bool> RunResult(const Shot& shot, const std::vector<int>& values,
                              const std::function<void(int capture)>& before = {}) {
    std::vector<bool> results;
    const int n = static_cast<int>(values.size());
    for (int i = 0; i < n; ++i) {
      const int b = i % 3;
      FillAll(b, shot, Raw16(values[i]));
      if (before) before(i);
      Describe(1, shot);
      bool bitmap = false;
      results.push_back(process_->DoProcess(b, 1, n - 1 - i, i == 0, bitmap));
    }
    return results;
  }

  // The display table the store builds at a magnification.
  std::vector<unsigned char> StoreTable(int scale) {
    std::vector<unsigned char> table(2 * morvane::kLUTHalf, 0);
    store_->MakeLUT(table.data() + morvane::kLUTHalf, scale);
    return table;
  }

  std::vector<std::uint16_t> buffers_[3];
  std::unique_ptr<TProcess> process_;
  ProcessState* state_ = nullptr;  // process_ seen from the tests
};

}  // namespace morvane_test
