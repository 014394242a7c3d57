// TFrameBuffer: construction, the frame array and its growth, frame indices
// and validity, and the headers.
#include "morvane/frame_store/framebuf.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/frame_memory.h"
#include "morvane/lib/int_math.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/system_time.h"

namespace {

// The frame objects a new store starts with.
constexpr int kInitialFrames = 20;
// How many frame objects a run's growth adds at a time.
constexpr int kGrowthStep = 5;

// A header's capture size with x and y replaced.
void SetCaptureSize(ZEVHeader& header, std::int32_t x, std::int32_t y) {
  POINT size = header.Capture.CaptureSize;
  size.x = x;
  size.y = y;
  header.Capture.CaptureSize = size;
}

}  // namespace

// The order matters: UpdateGenericHeader copies the camera and capture settings read here, and the
// frames made by AllocateFrameBuffer start with that header.
TFrameBuffer::TFrameBuffer(TConfig* config) : Config(config) {
  Camera = Config->GetCamera();
  CameraSpecial = Config->GetCameraSpecial();
  Capture = Config->GetCapture();
  Misc = Config->GetMisc();
  Config->SetMaxNumberFrames(0);
  UpdateGenericHeader();
  AllocateFrameBuffer();
  BaseLUT = std::make_unique<unsigned char[]>(2 * morvane::kLUTHalf);
  // Points at the middle of the table, so indices from -kLUTHalf to kLUTHalf - 1 stay inside it;
  // BaseLUT keeps the ownership.
  LUT = BaseLUT.get() + morvane::kLUTHalf;
}

TFrameBuffer::~TFrameBuffer() {
  DeallocateFrameBuffer();
  FreeBitmap();
}

template <class T>
std::unique_ptr<TFrame<T>> TFrameBuffer::NewFrame() {
  if (!morvane::MayAllocateFrame()) return nullptr;
  std::unique_ptr<TFrame<T>> frame;
  try {
    frame = std::make_unique<TFrame<T>>(morvane::kFrameRows, morvane::kFrameCols, Config);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // TFrame reports failed pixel memory by a null Buffer, not by throwing; the catch above covers
  // the frame object itself. The header is null too in that case, so this test must come before
  // the copy.
  if (!frame->Buffer) return nullptr;
  *frame->header = GenericHeader;
  return frame;
}

void TFrameBuffer::AllocateFrameBuffer() {
  AllocateBitmapBuffer();
  UpdateGenericHeader();

  CalibrationFrame = NewFrame<short>();
  if (CalibrationFrame) {
    // Width 0 marks the frame as empty: GetFramePtr returns null for it until a header with a
    // positive width is stored.
    SetCaptureSize(*CalibrationFrame->header, 0, 0);
    CalibrationFrame->header->Flags = 1;
  }

  GainFrame = NewFrame<short>();
  if (GainFrame) {
    // A gain of one in fixed point: 12-bit pixels leave 15 - 12 = 3 fraction bits, so every
    // element becomes 1 << 3 = 8.
    const auto unity = static_cast<short>(morvane::ShiftLeft(1, GenericHeader.PixelBitsFraction));
    for (int y = 0; y < GainFrame->Rows; ++y) std::fill_n(GainFrame->p[y], GainFrame->Cols, unity);
  }

  PostProcessFrame = NewFrame<short>();

  ReferenceFrame = NewFrame<short>();
  if (ReferenceFrame) SetCaptureSize(*ReferenceFrame->header, 0, 0);

  TemporaryFrame = NewFrame<short>();

  SummingAverageFrame = NewFrame<int>();
  if (SummingAverageFrame) SetCaptureSize(*SummingAverageFrame->header, 0, 0);

  FrameArray.clear();
  const int wanted = std::min(kInitialFrames, morvane::MaxFrameObjects());
  while (static_cast<int>(FrameArray.size()) < wanted) {
    std::unique_ptr<TFrame<short>> frame = NewFrame<short>();
    if (!frame) break;
    FrameArray.push_back(std::move(frame));
  }
  MaxFrameArray = static_cast<std::int32_t>(FrameArray.size());
  FrameArrayFlags.assign(FrameArray.size(), 0);

  Config->SetMaxNumberFrames(0);
  LiveHeader = NullHeader;
}

// Growth stops at the first frame that cannot be had and never passes the
// limit of frame memory, so a run or a file cannot ask for more frames than
// the machine can hold.
void TFrameBuffer::AllocateFrameBuffer(int newMaxFrames) {
  newMaxFrames = std::max(newMaxFrames, 0);
  if (newMaxFrames <= MaxFrameArray) {
    // Shrinking destroys the frames at the end, so pointers to them from GetFramePtr or GetInfo
    // become invalid.
    FrameArray.resize(static_cast<std::size_t>(newMaxFrames));
  } else {
    const int target = std::min(newMaxFrames, morvane::MaxFrameObjects());
    // The limit may lie below the present size, for example target 15 with 20 frames; the loop
    // then adds nothing and no frame is dropped.
    FrameArray.reserve(static_cast<std::size_t>(std::max(target, MaxFrameArray)));
    while (static_cast<int>(FrameArray.size()) < target) {
      std::unique_ptr<TFrame<short>> frame = NewFrame<short>();
      if (!frame) break;
      FrameArray.push_back(std::move(frame));
    }
  }
  FrameArrayFlags.resize(FrameArray.size(), 0);
  LiveHeader = NullHeader;
  MaxFrameArray = static_cast<std::int32_t>(FrameArray.size());
}

void TFrameBuffer::DeallocateFrameBuffer() {
  FrameArray.clear();
  MaxFrameArray = 0;
  FrameArrayFlags.clear();
  Config->SetMaxNumberFrames(0);
  CalibrationFrame.reset();
  GainFrame.reset();
  PostProcessFrame.reset();
  ReferenceFrame.reset();
  TemporaryFrame.reset();
  SummingAverageFrame.reset();
  // Finishes this thread's batched GDI calls, so that none is pending when the destructor goes on
  // to free the bitmap.
  GdiFlush();
}

int TFrameBuffer::GetNextAvailFrame(int framenumber) {
  int next = framenumber + 1;
  // Growth starts when the next number reaches the array size: with 20 frames, 18 gives 19 at
  // once, while 19 gives 20 and first asks for 25. If not one frame could be added, numbering
  // starts over at 1.
  if (next >= MaxFrameArray) {
    AllocateFrameBuffer(MaxFrameArray + kGrowthStep);
    if (next >= MaxFrameArray) next = 1;
  }
  return next;
}

TFrame<short>* TFrameBuffer::GetFramePtr(int frame) {
  // A special frame holds data while its header's capture width is positive.
  const auto holding = [](const std::unique_ptr<TFrame<short>>& special) -> TFrame<short>* {
    return special && special->header->Capture.CaptureSize.x > 0 ? special.get() : nullptr;
  };
  if (frame >= 1) {
    // Two separate bounds: the configuration's count limits which frames can be reached, and
    // shrinking the array does not lower it, so the array size must be checked as well before
    // indexing.
    if (frame > Config->GetMaxNumberFrames() || frame > MaxFrameArray) return nullptr;
    return FrameArray[static_cast<std::size_t>(frame - 1)].get();
  }
  switch (frame) {
    case 0:
      return holding(ReferenceFrame);
    case morvane::kGainFrame:
      return holding(GainFrame);
    case morvane::kCalibrationFrame:
      return holding(CalibrationFrame);
    case morvane::kPostProcessingFrame:
      return holding(PostProcessFrame);
    case morvane::kTemporaryFrame:
      // Returned whatever its capture width, unlike the other special frames; null only while
      // there is no such frame.
      return TemporaryFrame.get();
    default:
      return nullptr;
  }
}

bool TFrameBuffer::ValidFrame(int frame) { return GetFramePtr(frame) != nullptr; }

ZEVHeader* TFrameBuffer::GetInfo(int frame) {
  if (TFrame<short>* valid = GetFramePtr(frame)) return valid->header;
  // The result is never null, but the other numbers without a frame share GenericHeader, so a
  // write through that pointer changes what NewFrame gives later frames.
  return frame == morvane::kLiveHeaderFrame ? &LiveHeader : &GenericHeader;
}

void TFrameBuffer::SetFrameHeader(int frame, const ZEVHeader& header) {
  if (frame >= 1 && frame <= Config->GetMaxNumberFrames() && frame <= MaxFrameArray) {
    *FrameArray[static_cast<std::size_t>(frame - 1)]->header = header;
  } else if (frame == 0) {
    // Storing a header with a positive width here is what makes GetFramePtr return the reference
    // frame.
    if (ReferenceFrame) *ReferenceFrame->header = header;
  } else if (frame == morvane::kLiveHeaderFrame) {
    LiveHeader = header;
  }
}

void TFrameBuffer::ValidateFrame(int frame, bool isValid) {
  if (frame < 1 || frame > Config->GetMaxNumberFrames() || frame > MaxFrameArray) return;
  // Sets only the mark; ValidFrame does not look at it.
  FrameArrayFlags[static_cast<std::size_t>(frame - 1)] = isValid ? 1 : 0;
}

bool TFrameBuffer::GetFrameValidMark(int frame) const {
  // Only the array bounds this, so a mark stays readable after the configuration's count drops
  // below the frame.
  if (frame < 1 || frame > MaxFrameArray) return false;
  return FrameArrayFlags[static_cast<std::size_t>(frame - 1)] != 0;
}

void TFrameBuffer::UpdateGenericHeader() {
  std::memset(&NullHeader, 0, sizeof NullHeader);

  std::memset(GenericHeader.HeaderVersion, 0, sizeof GenericHeader.HeaderVersion);
  std::memcpy(GenericHeader.HeaderVersion, kFrameVersionText, sizeof kFrameVersionText);

  SYSTEMTIME now{};
  GetLocalTime(&now);
  tagDDate date{};
  date.Year = now.wYear;
  date.Day = now.wDay;
  date.Month = now.wMonth;
  GenericHeader.Date = date;
  tagTTime time{};
  time.ti_min = static_cast<std::uint8_t>(now.wMinute);
  time.ti_hour = static_cast<std::uint8_t>(now.wHour);
  time.ti_hund = static_cast<std::uint8_t>(now.wMilliseconds / 10);
  time.ti_sec = static_cast<std::uint8_t>(now.wSecond);
  GenericHeader.Time = time;

  GenericHeader.Camera = Camera;
  GenericHeader.CameraSpecial = CameraSpecial;
  GenericHeader.Capture = Capture;
  // The bits of a signed 16-bit pixel that the camera leaves unused below the sign: 10-bit pixels
  // give 5.
  GenericHeader.PixelBitsFraction = 15 - morvane::Magnitude(Camera.PixelBits);

  GenericHeader.EnergyOfBeam = 0;
  GenericHeader.EnergyOfFrame = 0;
  GenericHeader.EnergyUnits = 0;
  GenericHeader.AC = 0;
  GenericHeader.RS = 0;
  GenericHeader.GC = 0;
  GenericHeader.Flags = morvane::GetDemoInterval() != 0 ? kFrameDemo : 0;
  std::memset(GenericHeader.CommentLine, 0, sizeof GenericHeader.CommentLine);
  GenericHeader.Exclude = false;
  GenericHeader.FrameNumber = 0;
}

// The header is packed: its fields are copied out before they are compared.
int TFrameBuffer::DataRows(const TFrame<short>& frame) {
  const int rows = frame.header->Capture.CaptureSize.y;
  // A header may claim any size, since SetFrameHeader stores it unchecked; the clamp keeps the
  // count inside the frame: with 2048 rows, a claim of 3000 gives 2048 and -1 gives 0.
  return std::clamp(rows, 0, frame.Rows);
}

int TFrameBuffer::DataCols(const TFrame<short>& frame) {
  const int cols = frame.header->Capture.CaptureSize.x;
  return std::clamp(cols, 0, frame.Cols);
}
