// TProcess, TProcess45: the pixel processors. One turns each captured driver
// buffer into a frame of the frame store: it puts the rows in order (bottom-up
// and interlaced buffers), scales the camera values to the store's 16-bit
// fixed point, takes off the calibration (baseline) frame, applies the gain
// frame and the gamma curve, takes off the reference frame, sums or averages
// several captures into one result, smooths and clips negative pixels, and can
// write the 8-bit display bitmap in the same pass. It also offers the noise
// threshold of the M2 aperture and the mean and spread of the capture levels
// of the last averaged result.
//
// TProcess serves the board of model 300 (one byte per pixel), TProcess45
// every other board (16 bits per pixel). The capture object creates the one
// that fits the board, owns it, offers it every notification it receives
// (CcUpdateConfig through the response table) and calls DoProcess for every
// capture. GUI thread only.
//
//   std::unique_ptr<TProcess> process = model == 300 ? std::make_unique<TProcess>(config, store)
//                                                    : std::make_unique<TProcess45>(config, store);
//   bool bitmap = beam_window_shown;
//   process->DoProcess(buffer - 1, frame, captures_left, first_of_result, bitmap);
//
// The processor works on its own copies of the camera, capture and
// computations records (refreshed by the notifications), so a record can be
// given to it directly, switches the configuration's setters hold off
// included. The pixel work itself is the kernels of pixel_rows.h and
// low_pass.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "morvane/frame_store/display_ramp.h"
#include "morvane/records/frame_header.h"
#include "morvane/lib/dblgeom.h"
#include "morvane/process/capture_levels.h"
#include "morvane/process/pixel_rows.h"
#include "morvane/records/settings_records.h"
#include "platform/owl/event_handler.h"
#include "platform/win/kernel/windef.h"

class TConfig;
class TFrameBuffer;

namespace morvane {

// The processing variants (TProcess::SelectedMethod).
inline constexpr int kProcessRaw = 0;             // live video: the display bitmap only
inline constexpr int kProcessNone = 1;            // scaling only
inline constexpr int kProcessSubtract = 2;        // calibration or reference taken off
inline constexpr int kProcessSummingAverage = 3;  // captures summed or averaged
inline constexpr int kProcessOther = 4;           // gain or gamma

// Bytes of a driver buffer: 2048 x 2048 values of one byte (board 300) or two.
inline constexpr std::size_t kCaptureBufferValues = std::size_t{2048} * 2048;

}  // namespace morvane

class TProcess : public TEventHandler {
 public:
  TProcess(TConfig* config, TFrameBuffer* framebuffer);
  ~TProcess() override;
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  // Processes driver buffer `buffer` (0..2) into frame `frame`. `count` is the
  // number of captures the current result still needs after this one (0 or
  // less: this one completes it), `first` starts a new result. `makeBitmap`
  // asks for the display bitmap in the same pass and is cleared when the
  // bitmap is not made. Returns true, except that summing returns false until
  // a result completes (and any variant returns false when the buffer or the
  // frame is missing).
  virtual bool DoProcess(int buffer, int frame, int count, bool first, bool& makeBitmap);
  // Frame `src` into frame `dst` with three standard deviations of the last
  // averaged capture levels taken off every pixel (never below 0); the header
  // goes with it. True.
  virtual bool DoProcessAperture(int src, int dst);
  virtual bool DoProcessNone(int buffer, int frame, bool makeBitmap, int start, int end, int step);
  virtual bool DoProcessOther(int buffer, int frame, bool makeBitmap, int start, int end, int step);
  virtual bool DoProcessRaw(int buffer, int frame, int start, int end, int step);
  virtual bool DoProcessSubtract(int buffer, int frame, bool makeBitmap, int start, int end, int step);
  virtual bool DoProcessSummingAverage(int buffer, int frame, int count, bool first, bool makeBitmap, int start,
                                       int end, int step);
  // kCameraChanged, kCaptureChanged, kComputationsChanged take a new copy of the camera, capture or
  // computations record; kColorScaleChanged and kDisplayChanged rebuild the display table. 0.
  virtual LRESULT CcUpdateConfig(WPARAM wp, LPARAM lp);

  // The variant from the configuration's records, and the display table.
  void InitProcess();
  // Per-frame set-up against the destination's header: which corrections
  // apply, their marks AC, RS, GC in the header, and the variant.
  void InitProcess(ZEVHeader* header, int buffer, bool noCalibration);
  // The source row order of a frame (row_order.h) from its header; the header
  // is marked as no longer interlaced.
  void DoIndices(int frame, int* start, int* end, int* step, bool lens);
  // Low-pass filter of frame `src` into frame `dst` with the capture record's
  // kernel; the header goes with it. Two different frames.
  void Convolute(int dst, int src);
  // Every negative pixel of the frame's capture size becomes 0.
  void ChopNegativePixels(int frame);
  // x: mean, y: standard deviation of the capture levels of the last
  // completed summed or averaged result, in camera counts.
  TDblPoint GetSummingAverage() const { return SummingAverage; }
  void MakeGammaLUT();
  void MakeLUT();

 protected:
  // The variants over buffers of this element type, with the shift that
  // scales its values.
  template <class Source>
  bool RunRaw(int buffer, int frame, const morvane::process::RowOrder& order, int shift);
  template <class Source>
  bool RunVariant(int variant, int buffer, int frame, bool makeBitmap, const morvane::process::RowOrder& order,
                  int shift);
  template <class Source>
  bool RunSummingAverage(int buffer, int frame, int count, bool first, bool makeBitmap,
                         const morvane::process::RowOrder& order, int shift);

  TConfig* Config;
  TFrameBuffer* FrameBuffer;
  CameraStruct Camera{};
  CaptureStruct Capture{};
  ComputationsStruct Comp{};
  std::int32_t SelectedMethod = morvane::kProcessNone;
  bool Gamma = false;
  bool Summing = false;
  bool Average = false;
  bool GainCorrect = false;
  bool ReferenceSubtract = false;
  bool CalibrationSubtract = false;
  std::unique_ptr<unsigned char[]> BaseLUT;  // 8192 entries
  unsigned char* LUT = nullptr;              // BaseLUT + 4096: indexed -4096..4095
  std::unique_ptr<short[]> BaseGammaLUT;     // 65536 entries
  short* GammaLUT = nullptr;                 // BaseGammaLUT + 32768: indexed by any 16-bit value
  std::int32_t SummingAverageFrames = 0;     // captures accumulated into the current result
  TDblPoint SummingAverage{0.0, 0.0};
  const std::int32_t* ConvolutionTable[8] = {};
  // Bytes of one camera value in a driver buffer.
  int value_bytes_ = 1;

 private:
  // The frame's pixels and its capture size cut to the frame; false when the
  // frame has none.
  bool FramePlane(int frame, morvane::process::Plane<std::int16_t>* plane, int* rows, int* cols);
  // The corrections of this capture and the frame's size.
  morvane::process::PixelPass MakePass(int frame, const morvane::process::RowOrder& order, int shift) const;
  morvane::process::BitmapTarget MakeBitmap(bool makeBitmap) const;
  // Driver buffer `buffer` as rows of `stride` values; empty when there is
  // none.
  template <class Source>
  morvane::process::CaptureBuffer<Source> SourceBuffer(int buffer, int stride) const;
  // The camera console's calibration level stored behind the pixels of a
  // buffer; false when the buffer does not hold it.
  bool ConsoleCalibration(int buffer, const ZEVHeader& header, std::int32_t* level) const;
  bool HasKernel() const;

  // The display table as a rule, when the rule gives every entry the bitmap
  // reads: then the bitmap is computed per pixel, in vectors.
  std::optional<morvane::DisplayRamp> lut_rule_;
  int lut_scale_ = 0;                      // the magnification the display table was built with
  std::optional<double> gamma_built_for_;  // the gamma the table holds
  morvane::process::CaptureLevels levels_;

  DECLARE_RESPONSE_TABLE(TProcess);
};

class TProcess45 : public TProcess {
 public:
  TProcess45(TConfig* config, TFrameBuffer* framebuffer);
  ~TProcess45() override;

  bool DoProcessNone(int buffer, int frame, bool makeBitmap, int start, int end, int step) override;
  bool DoProcessOther(int buffer, int frame, bool makeBitmap, int start, int end, int step) override;
  bool DoProcessRaw(int buffer, int frame, int start, int end, int step) override;
  bool DoProcessSubtract(int buffer, int frame, bool makeBitmap, int start, int end, int step) override;
  bool DoProcessSummingAverage(int buffer, int frame, int count, bool first, bool makeBitmap, int start, int end,
                               int step) override;
};
