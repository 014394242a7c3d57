// The frame store of TCapture: a fixed table of frame references addressed
// by index -6 to 262,151 (element index + kFrameTableOffset), FrameCount
// numbered frames from 1, and the seven special frames. Each frame has the
// capture size.
#include <cstring>
#include <memory>
#include <new>

#include "components/capture/component/capture.h"
#include "components/capture/exceptions/capture_exceptions.h"
#include "platform/vcl/date_time.h"

namespace components::capture {
namespace {

using display::TVCLFrame;

constexpr int kLastNumbered = static_cast<int>(kFrameTableSize) - kFrameTableOffset - 1;  // 262,151

// The special frames GetFrame and HasData reach: the accumulator and -4 are
// the store's own; the reference and the host's frames follow them.
bool ReachableSpecial(int index) { return index == kCalibrationFrame || (index >= kReferenceFrame && index <= 0); }

bool Complete(const TVCLFrame<int>* frame) {
  return frame && frame->GetHeader() && (frame->GetHeader()->Flags & display::kFlagComplete) != 0;
}

// A frame of the capture size with the generic header; null when its memory
// cannot be had.
std::unique_ptr<TVCLFrame<int>> NewFrame(const TCapture& capture) {
  std::unique_ptr<TVCLFrame<int>> frame(
      new (std::nothrow) TVCLFrame<int>(capture.Capture.CaptureSize.y, capture.Capture.CaptureSize.x));
  if (!frame || !frame->GetHeader() || !frame->SetHeader(capture.GetGenericHeader())) return nullptr;
  return frame;
}

}  // namespace

void TCapture::AllocateFrameArray() {
  if (FrameTable.empty()) return;
  bool missing = false;
  for (int i = kFirstSpecialFrame; i <= 0; ++i) {
    TVCLFrame<int>*& entry = FrameTable[i + kFrameTableOffset];
    delete entry;  // callers free them first; a second call must not leak
    entry = NewFrame(*this).release();
    missing = missing || !entry;
    if (i == kAccumulatorFrame) AccumulatorFrame = entry;
  }
  // Later work on the special frames takes them as there; say so now.
  if (missing) throw EFrameError("", 165);
}

void TCapture::DeAllocateFrameArray(bool specials) {
  if (FrameTable.empty()) return;
  for (int i = 1; i <= FrameCount; ++i) {
    delete FrameTable[i + kFrameTableOffset];
    FrameTable[i + kFrameTableOffset] = nullptr;
  }
  FrameCount = 0;
  if (!specials) return;
  for (int i = kFirstSpecialFrame; i <= 0; ++i) {
    delete FrameTable[i + kFrameTableOffset];
    FrameTable[i + kFrameTableOffset] = nullptr;
  }
  AccumulatorFrame = nullptr;
}

TVCLFrame<int>* TCapture::GetFrame(int index) {
  const bool numbered = index >= 1 && index <= FrameCount;
  if ((!numbered && !ReachableSpecial(index)) || FrameTable.empty()) throw EFrameError("", 165);
  return FrameTable[index + kFrameTableOffset];
}

bool TCapture::HasData(int index) const {
  if (FrameTable.empty()) return false;
  if (index >= 1 && index <= FrameCount) return Complete(FrameTable[index + kFrameTableOffset]);
  if (index == kReferenceFrame && HelivexMode) return false;
  if (ReachableSpecial(index)) return Complete(FrameTable[index + kFrameTableOffset]);
  return false;
}

display::VCLHeader TCapture::GetGenericHeader() const {
  display::VCLHeader h;
  std::memcpy(h.Version, display::kFrameVersion, sizeof display::kFrameVersion);
  h.DateTime = vcl::Now();
  h.Height = Capture.CaptureSize.y;
  h.Width = Capture.CaptureSize.x;
  h.PixelBits = Camera.PixelBits;
  h.CaptureResolution = Capture.CaptureResolution;
  h.PixelHScale = Camera.PixelHScale;
  h.PixelVScale = Camera.PixelVScale;
  std::memcpy(h.VersionCopy, display::kFrameVersion, sizeof display::kFrameVersion);
  return h;
}

std::unique_ptr<TVCLFrame<int>> TCapture::TakeReusableFrame() {
  while (!reusable_.empty()) {
    std::unique_ptr<TVCLFrame<int>> frame = std::move(reusable_.back());
    reusable_.pop_back();
    if (frame->GetRows() == Capture.CaptureSize.y && frame->GetCols() == Capture.CaptureSize.x &&
        frame->SetHeader(GetGenericHeader())) {
      return frame;
    }
  }
  return nullptr;
}

TVCLFrame<int>* TCapture::GetNextFrame() {
  if (FrameTable.empty() || FrameCount >= kLastNumbered) throw EFrameError("", 165);  // the table is full
  std::unique_ptr<TVCLFrame<int>> frame = TakeReusableFrame();
  if (!frame) frame = NewFrame(*this);
  if (!frame) throw EFrameError("", 165);
  ++FrameCount;
  frame->GetHeader()->StoreNumber = FrameCount;
  FrameTable[FrameCount + kFrameTableOffset] = frame.get();
  return frame.release();
}

int TCapture::GetNextFrameNumber() {
  GetNextFrame();
  return FrameCount;
}

void TCapture::SetFrame(int index, TVCLFrame<int>* frame) {
  // Only whole frames that fit the entry are copied: SetHeader refuses a
  // header larger than the entry's block.
  TVCLFrame<int>* target = GetFrame(index);
  if (!target || !frame || !frame->GetHeader()) throw EFrameError("", 165);
  if (!target->SetHeader(*frame->GetHeader())) throw EFrameError("", 165);
  target->SetData(frame->GetData());
}

void TCapture::SetFrameArraySize(int n) {
  if (n > kLastNumbered) throw EFrameError("", 165);
  while (FrameCount < n) GetNextFrame();
  // A negative size frees every numbered frame and never a special one.
  while (FrameCount > 0 && FrameCount > n) {
    delete FrameTable[FrameCount + kFrameTableOffset];
    FrameTable[FrameCount + kFrameTableOffset] = nullptr;
    --FrameCount;
  }
}

}  // namespace components::capture
