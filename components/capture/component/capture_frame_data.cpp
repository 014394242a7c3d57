// TCapture's frame data files: saving the store's frames as type 14, and
// loading every type of the family into the store.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "components/capture/component/capture.h"
#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/frame_files/frame_data_file.h"
#include "components/capture/load_status/load_status.h"
#include "components/display/results/results.h"
#include "platform/vcl/dialogs.h"

namespace components::capture {
namespace {

using display::TVCLFrame;

// Adding 0.5 before the cut rounds to the nearest percent: 2 of 3 gives 67. The total must not be
// 0; the callers step only when there is at least one frame.
int Percent(int done, int total) { return static_cast<int>(static_cast<double>(done) / total * 100 + 0.5); }

void Step(TLoadStatus& status, int done, int total) {
  status.ProgressBar->SetPosition(Percent(done, total));
  // The loops do not return to the message loop between frames, so the bar is repainted here.
  status.Update();
}

bool IsNewerType(std::uint8_t type) { return type >= kTypeY290Image && type <= kTypeF300; }

}  // namespace

// For the time of a load: the numbered frames are released as
// DeAllocateFrameArray(false) does, but their blocks are kept for the frames
// the load appends, so a load does not give back and fault in its memory
// frame by frame. What the load does not take again is freed at its end.
class ReusedFrames {
 public:
  // Ownership moves from the table to reusable_. Each entry is nulled and FrameCount set to 0
  // before DeAllocateFrameArray runs, so it finds no numbered frame to free a second time. Frame 1
  // sits at entry 7, behind the seven special frames, which stay.
  explicit ReusedFrames(TCapture& capture) : capture_(capture) {
    for (int i = capture.FrameCount; i >= 1; --i) {
      TVCLFrame<int>*& entry = capture.FrameTable[static_cast<std::size_t>(i + kFrameTableOffset)];
      if (entry) capture.reusable_.emplace_back(entry);
      entry = nullptr;
    }
    capture.FrameCount = 0;
    capture.DeAllocateFrameArray(false);
  }
  // Runs on an exception too: unused blocks are freed, while frames already loaded stay in the
  // store.
  ~ReusedFrames() { capture_.reusable_.clear(); }
  ReusedFrames(const ReusedFrames&) = delete;
  ReusedFrames& operator=(const ReusedFrames&) = delete;

 private:
  TCapture& capture_;
};

std::uint8_t TCapture::DetectFrameFileVersion(const std::string& file) const {
  // The namespace must be written out here and in the wrappers below, as the bare name would find
  // the member itself and recurse.
  return capture::DetectFrameFileVersion(file);
}

int TCapture::CountFrames(const std::string& file) const { return capture::CountFrames(file); }

void TCapture::LoadFrame(TVCLFrame<int>* frame, const std::string& file, int n) { capture::LoadFrame(frame, file, n); }

void TCapture::SaveFrame(TVCLFrame<int>* frame, const std::string& file, bool append) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(file, ec);
  // Only a file longer than the setup block can hold records whose type matters. On an error
  // file_size returns the largest value, which would pass the size test, so ec is checked as well.
  if (append && exists && std::filesystem::file_size(file, ec) > static_cast<std::uintmax_t>(kSetupBlock) && !ec &&
      DetectFrameFileVersion(file) != kTypeF300) {
    throw EFrameError("", 161);
  }
  // Opened for reading and writing so that the setup in front of the records survives. This mode
  // does not create a file: it must already exist, or EFOpenError follows.
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  if (!out) throw vcl::EFOpenError("Cannot open file " + file);
  if (append && exists) {
    out.seekp(0, std::ios::end);
  } else {
    out.seekp(kSetupBlock);
  }
  const std::int64_t start = out.tellp();
  WriteFrameRecord(out, *frame);
  // Pushes the buffered bytes out now, so that a full disk shows in the test below and not
  // unnoticed when the stream closes.
  out.flush();
  if (!out) {
    // A record cut short is taken off, so no load meets half a frame.
    out.close();
    // The stream is closed first so it cannot write into the file after the cut. An error of the
    // cut goes into ec and does not replace the write error.
    std::filesystem::resize_file(file, static_cast<std::uintmax_t>(start), ec);
    throw vcl::EWriteError("Stream write error");
  }
}

void TCapture::SaveData(const std::string& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  // The setup has to be written first, since SaveFrame needs an existing file and puts its first
  // record behind the setup block.
  if (FSaveSetup && !FSaveSetup(file, true)) throw vcl::EStreamError("");
  auto status = std::make_unique<TLoadStatus>(this);
  status->SetCaption("Saving " + file);
  status->Show();
  for (int i = 0; i < FrameCount; ++i) {
    Step(*status, i + 1, FrameCount);
    // The first frame goes to the fixed place after the setup, the later ones to the end of the
    // file.
    SaveFrame(GetFrame(i + 1), file, i > 0);
  }
}

void TCapture::SaveData(const std::string& file, int index) {
  // A handler that answers false ends this save quietly, whereas saving the whole store throws.
  if (FSaveSetup && !FSaveSetup(file, true)) return;
  SaveFrame(GetFrame(index), file, false);
}

void TCapture::LoadData(const std::string& file) {
  display::TResults* results = SurfaceResults();
  if (!results) return;
  const std::uint8_t type = DetectFrameFileVersion(file);
  if (type >= kTypeM290 && type <= kTypeM400) {
    const int n = CountFrames(file);
    if (n == 0) throw EFrameError("", 164);
    display::VCLHeader first;
    {
      std::ifstream in(file, std::ios::binary);
      if (!in) throw vcl::EFOpenError("Cannot open file " + file);
      ReadFrameHeader(in, type, first);
    }
    // The size is compared before any frame is released, so a file that does not fit leaves the
    // store as it was.
    if (first.Width != Capture.CaptureSize.x || first.Height != Capture.CaptureSize.y) {
      throw EFrameError(FrameSizeMessage(first.Width, first.Height, Capture.CaptureSize.x, Capture.CaptureSize.y), 160);
    }
    const ReusedFrames reused(*this);
    auto status = std::make_unique<TLoadStatus>(this);
    status->SetCaption("Loading " + file);
    status->Show();
    for (int i = 0; i < n; ++i) {
      Step(*status, i + 1, n);
      LoadFrame(GetNextFrame(), file, i + 1);
    }
    return;
  }
  if (IsNewerType(type)) {
    auto status = std::make_unique<TLoadStatus>(this);
    const int n = CountFrames(file);
    if (n <= 1) throw EFrameError("", 164);
    // Comes before the frames are set aside: a restore that calls SetCapture with another size
    // rebuilds the store, and blocks kept earlier would have the old size.
    if (FRestoreSetup && !FRestoreSetup(file, true, false)) throw vcl::EStreamError("");
    const ReusedFrames reused(*this);
    status->SetCaption("Loading " + file);
    status->Show();
    for (int i = 0; i < n; ++i) {
      Step(*status, i + 1, n);
      TVCLFrame<int>* frame = GetNextFrame();
      LoadFrame(frame, file, i + 1);
      results->WorldString(&frame->GetHeader()->Results, true);
    }
    return;
  }
  throw EFrameError("", 161);
}

void TCapture::LoadData(const std::string& file, int index) {
  display::TResults* results = SurfaceResults();
  if (!results) return;
  const std::uint8_t type = DetectFrameFileVersion(file);
  if (type >= kTypeM290 && type <= kTypeV400) {
    if (CountFrames(file) == 0) throw EFrameError("", 164);
    display::VCLHeader first;
    {
      std::ifstream in(file, std::ios::binary);
      if (!in) throw vcl::EFOpenError("Cannot open file " + file);
      ReadFrameHeader(in, type, first);
    }
    if (first.Width != Capture.CaptureSize.x || first.Height != Capture.CaptureSize.y) {
      throw EFrameError(FrameSizeMessage(first.Width, first.Height, Capture.CaptureSize.x, Capture.CaptureSize.y), 160);
    }
    // The index picks the frame to fill, not the record to read: the file's first record is the
    // one loaded.
    LoadFrame(GetFrame(index), file, 1);
    return;
  }
  if (IsNewerType(type)) {
    if (FRestoreSetup && !FRestoreSetup(file, true, false)) throw vcl::EStreamError("");
    // Looked up after the restore, because a rebuilt store would leave an earlier pointer
    // dangling.
    TVCLFrame<int>* frame = GetFrame(index);
    if (!frame) throw EFrameError("", 165);
    LoadFrame(frame, file, 1);
    results->WorldString(&frame->GetHeader()->Results, true);
    return;
  }
  throw EFrameError("", 161);
}

void TCapture::LoadData(vcl::TStrings* files, const TVerifyEvent& verify) {
  // The list must hold at least one name, as the first file is read before the loop.
  const std::uint8_t type = DetectFrameFileVersion(files->Strings(0));
  if (type != kTypeY290Image && type != kTypeY290Ini && type != kTypeF300) throw EFrameError("", 161);
  auto status = std::make_unique<TLoadStatus>(this);
  const ReusedFrames reused(*this);
  for (int i = 0; i < files->Count(); ++i) {
    const std::string f = files->Strings(i);
    const int n = CountFrames(f);
    // The numbered frames are already released here, so this exception leaves only the files
    // loaded so far.
    if (n > 1) throw EFrameError("", 164);
    status->SetCaption("Loading " + f);
    status->Show();
    if (n != 1) continue;
    Step(*status, 1, 1);
    // Asked before GetNextFrame, so a skipped file uses no frame number: with the second of three
    // files refused, the others become frames 1 and 2.
    if (verify && !verify(f)) {
      vcl::ShowMessage("The file '" + f + "' was captured using a different setup.  \nThis file will be skipped.");
      continue;
    }
    LoadFrame(GetNextFrame(), f, 1);
  }
}

}  // namespace components::capture
