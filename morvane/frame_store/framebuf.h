// TFrameBuffer: the frame store. It holds the numbered frames 1..n and the
// special frames, renders any of them into the 8-bit display bitmap through
// the display look-up table, and loads and saves sets of frames.
//
// Frame indices, for every operation that takes a frame number (n is the
// configuration's GetMaxNumberFrames):
//
//   1..n  numbered frames          valid always
//    0    reference frame          valid while its header's capture width > 0
//   -1    gain frame               likewise; unity gain at start
//   -2    calibration (dark) frame likewise
//   -3    live header              never valid (header only)
//   -4    post-processing frame    valid while its header's capture width > 0
//   -5    temporary frame          valid always
//  kNoFrame (-999) names no frame: GetInfo answers it with the generic header,
//  and SetCalibrationFrame makes the calibration frame invalid with it.
//
// Every frame has 2048 x 2048 pixels; the header's capture size says how much
// of it holds data, from row 0 and column 0. Pixels are 16-bit fixed point
// with PixelBitsFraction fraction bits. A frame that could not be allocated is
// never valid.
//
// Exactly one store exists; it registers with nobody itself. The MDI client
// builds it after the configuration object, hands it to
// TConfig::SetFrameBuffer and relays the settings notifications to it
// (CcUpdateConfig through the response table). GUI thread only.
//
//   TFrameBuffer store(config);
//   config->SetFrameBuffer(&store);
//   store.MakeLUT();
//   unsigned char* bits = store.LoadBitmapBuffer(frame, display.BeamDisplay);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvane/config/config_services.h"
#include "morvane/frame_store/display_ramp.h"
#include "morvane/frame_store/frame.h"
#include "morvane/records/frame_header.h"
#include "morvane/records/messages.h"
#include "morvane/records/settings_records.h"
#include "platform/gdi/bitmap.h"
#include "platform/owl/event_handler.h"
#include "platform/win/kernel/windef.h"

class TConfig;
class TFileDroplet;
template <class T>
class TIBagAsVector;

// A bitmap header followed by its 256 colour entries.
struct WinGInfo {
  BITMAPINFOHEADER Header;
  RGBQUAD ColorTable[256];
};

namespace morvane {

// Palette indices of the display bitmap above the palette base.
inline constexpr int kAboveRangeColor = 128;
inline constexpr int kBelowRangeColor = 129;
inline constexpr int kSaturatedColor = 130;

// Entries of the display look-up table on each side of its centre.
inline constexpr int kLUTHalf = 4096;

// The special frames' indices (see the table above), and the one that names
// no frame.
inline constexpr int kGainFrame = -1;
inline constexpr int kCalibrationFrame = -2;
inline constexpr int kLiveHeaderFrame = -3;
inline constexpr int kPostProcessingFrame = -4;
inline constexpr int kTemporaryFrame = -5;
inline constexpr int kNoFrame = -999;

// The magnification a picture shows for a display scale: the table holds
// scales 0..4 (x1..x16), and one outside takes the nearest.
inline int ShownScale(int scale) { return scale < 0 ? 0 : scale > 4 ? 4 : scale; }

}  // namespace morvane

class TFrameBuffer : public TEventHandler, public morvane::FrameBufferServices {
 public:
  // Builds every frame and the display bitmap from the configuration's
  // settings; frames that cannot be allocated are left out.
  explicit TFrameBuffer(TConfig* config);
  ~TFrameBuffer() override;
  TFrameBuffer(const TFrameBuffer&) = delete;
  TFrameBuffer& operator=(const TFrameBuffer&) = delete;

  // --- Frames and headers.
  TFrame<short>* GetFramePtr(int frame) override;
  bool ValidFrame(int frame) override;
  // The header of a valid frame; otherwise the live header for -3 and the
  // generic header for any other index. Never null; callers may write it.
  ZEVHeader* GetInfo(int frame) override;
  // Copies the header into frame 1..n, the reference frame (0) or the live
  // header (-3); other indices are ignored.
  void SetFrameHeader(int frame, const ZEVHeader& header);
  // The valid mark of frame 1..n; other indices are ignored.
  void ValidateFrame(int frame, bool isValid);
  // The frame after `framenumber` for a run that takes one new frame per
  // position: grows the store by 5 when the next one is the last object, and
  // wraps to 1 when it cannot grow.
  int GetNextAvailFrame(int framenumber);
  TFrame<int>* GetSummingAverageFrame() { return SummingAverageFrame.get(); }
  int GetMaxFrameArray() const { return MaxFrameArray; }
  bool GetFrameValidMark(int frame) const;

  // --- Special frames.
  // Copies a valid frame into the calibration frame and stores its mean level
  // (camera counts, at least 1) as its AC; an invalid index makes the
  // calibration frame invalid instead and returns false.
  bool SetCalibrationFrame(int frame);
  // The gain frame from a flat-field frame: each pixel's gain is the frame's
  // average over the pixel, in the frame's fixed point. Errors are reported by
  // message box and leave the gain frame as it was.
  void SetGainFrame(int frame);
  // Source 0: a copy of the frame; 1 and 2: an ideal Gaussian spot from the
  // current fit results, under the frame's header.
  void SetReference(int Source, int FrameNumber);
  // Rebuilds the generic and null headers from the store's copies of the
  // settings.
  void UpdateGenericHeader();

  // The settings notifications and the automatic Gaussian reference; 0.
  LRESULT CcUpdateConfig(WPARAM wp, LPARAM lp);

  // --- Display bitmap and look-up tables.
  int GetGenericWidth() const { return GenericWidth; }
  unsigned char* GetWinGPtr() override { return pSurfaceBits; }
  // The display table from the current display settings.
  void MakeLUT();
  // Fills 2 x (256 << DisplayScale) entries around `LUT` (DisplayScale 0..4;
  // other values leave the table as it is). Color 0 gives the colour ramp,
  // another value that one index for every in-range entry. FrameNumber's
  // header gives the baseline and pixel depth of the saturation level.
  void MakeLUT(unsigned char* LUT, int DisplayScale, int Color, int FrameNumber);
  void MakeLUT(unsigned char* LUT, int DisplayScale) { MakeLUT(LUT, DisplayScale, 0, 0); }
  // The rule of the entries the last MakeLUT wrote into the table it was
  // given (display_ramp.h); none when it wrote nothing.
  const std::optional<morvane::DisplayRamp>& LastTableRule() const { return last_rule_; }
  // The automatic magnification of a frame; true when it changed *Scale.
  bool GetScale(int FrameNumber, int* Scale);
  // Renders one frame into the display bitmap; returns the bitmap's pixels.
  unsigned char* LoadBitmapBuffer(int FrameNumber);
  // Renders by a beam window's display choice: below 4 the frame, 4 the
  // reference alone, 5 the frame minus the reference, 6 their sum.
  unsigned char* LoadBitmapBuffer(int FrameNumber, const int BeamDisplay);
  // The size the display bitmap was made with (0 x 0 without one).
  int GetBitmapWidth() const { return bitmap_width_; }
  int GetBitmapHeight() const { return bitmap_height_; }
  HDC GetWinGDC() const { return hWinGDC; }
  HBITMAP GetDisplayBitmap() const { return hBitmap; }

  // --- Frame sets and gain files. Messages go through the configuration's
  // message box.
  // Loads the file's records from StartRecord on into frames 1, 2, ... and
  // makes them the frame set (n = the number loaded), then fits and plots
  // the set. A file that cannot be loaded at all changes nothing.
  FILE_ERROR Load(LoadSaveStruct& load);
  // The first dropped file, after the interactive data-file check.
  FILE_ERROR Load(TIBagAsVector<TFileDroplet>& files);
  // Writes frames 1..n, the first appended when Append is set; Append is set
  // in the caller's record afterwards. 0, OPEN_ERROR for a frame without
  // data, or the platform's error code.
  int Save(LoadSaveStruct& save);
  // Record 1 of a gain file into the gain frame, when every value lies in
  // 0..2.0.
  FILE_ERROR LoadGain(const char* filename);

 protected:
  void AllocateFrameBuffer();
  void AllocateFrameBuffer(int newMaxFrames);
  void DeallocateFrameBuffer();
  void AllocateBitmapBuffer();

  HDC hWinGDC = nullptr;
  unsigned char* pSurfaceBits = nullptr;
  std::int32_t GenericWidth = 0;
  HBITMAP hBitmap = nullptr;
  HGDIOBJ ghBitmapMonochrome = nullptr;
  WinGInfo Info{};
  TConfig* Config;
  CameraStruct Camera{};
  CameraSpecialStruct CameraSpecial{};
  CaptureStruct Capture{};
  MiscStruct Misc{};
  std::vector<std::unique_ptr<TFrame<short>>> FrameArray;
  std::int32_t MaxFrameArray = 0;
  std::vector<unsigned char> FrameArrayFlags;
  ZEVHeader GenericHeader{};
  ZEVHeader NullHeader{};
  ZEVHeader LiveHeader{};
  std::unique_ptr<TFrame<short>> CalibrationFrame;
  std::unique_ptr<TFrame<short>> GainFrame;
  std::unique_ptr<TFrame<short>> ReferenceFrame;
  std::unique_ptr<TFrame<short>> TemporaryFrame;
  std::unique_ptr<TFrame<int>> SummingAverageFrame;
  std::unique_ptr<TFrame<short>> PostProcessFrame;
  std::unique_ptr<unsigned char[]> BaseLUT;
  unsigned char* LUT = nullptr;

 private:
  // A new full-size frame holding a copy of the generic header; null when the
  // memory cannot be had.
  template <class T>
  std::unique_ptr<TFrame<T>> NewFrame();
  // The header frame's rows (capture size cut to the frame); 0 for none.
  static int DataRows(const TFrame<short>& frame);
  static int DataCols(const TFrame<short>& frame);
  // Frees the display bitmap and its memory context.
  void FreeBitmap();
  // The notification rules.
  void CameraChanged();
  void CommentChanged();
  // Fills the picture of an invalid frame with the palette base.
  void FillEmptyPicture();
  // Automatic magnification of the display settings for a frame.
  void AutoScale(int FrameNumber);
  // The rows and columns of the display bitmap that a frame's capture size
  // covers.
  POINT ClipToBitmap(POINT size) const;
  // Writes the frame through the current table.
  void RenderFrame(const TFrame<short>& frame, int shift);
  // Whether the display table's rule gives its entries in [-half, half).
  bool LutRampDescribes(int half);
  // The Gaussian spot of the current fit results into the reference frame.
  void BuildGaussReference();
  // Load's parts: the number of records to load from first_record on (or
  // why none can be), and a loaded frame's comment and M2 description.
  FILE_ERROR RecordsToLoad(const std::string& file, int first_record, int& limit);
  void DescribeLoaded(int frame_number, int record, const std::string& file, HEADER_VERSION version, const M2Struct& m2,
                      const ComputationsStruct& comp);
  // What a load does once the records are in: the settings follow the first
  // frame, then the set is fitted and plotted.
  void FinishLoad(int loaded, HEADER_VERSION version);

  int bitmap_width_ = 0;
  int bitmap_height_ = 0;
  // The rule of what MakeLUT last wrote into `LUT`, for the render loop.
  std::optional<morvane::DisplayRamp> lut_ramp_;
  std::optional<morvane::DisplayRamp> last_rule_;
  // With lut_ramp_, what MakeLUT last wrote into `LUT`: the same table is
  // not written again.
  struct LutKey {
    int half = 0, base = 0;
    bool operator==(const LutKey&) const = default;
  };
  LutKey lut_key_;
  // The half width of `LUT` over which lut_ramp_ was last found to give its
  // entries; 0 when either has changed since.
  int lut_ramp_checked_ = 0;

  DECLARE_RESPONSE_TABLE(TFrameBuffer);
};
