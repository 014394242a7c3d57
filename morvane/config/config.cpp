// TConfig: construction, the message box, the registry of objects and the
// values derived from the settings and from the registered objects.
#include "morvane/config/config.h"

#include <cstdio>
#include <cstring>

#include "morvane/records/app_settings.h"
#include "morvane/config/neighbours.h"
#include "morvane/lib/int_math.h"
#include "platform/gdi/device_context.h"
#include "platform/ui/message_box.h"

namespace {

// The number of fixed colours of the screen (-1 on a display without a
// palette).
std::int32_t ScreenFixedColors() {
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  if (!screen) return 0;
  const std::int32_t colors = GetDeviceCaps(screen, NUMCOLORS);
  DeleteDC(screen);
  return colors;
}

template <class Record>
Record Zeroed() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

}  // namespace

TConfig::TConfig(morvane::MDIClientServices* client, TWindow* mainWindow, morvane::BottomStatusBarServices* statusBar,
                 const char* exePath, bool noInit)
    : MainWindow(mainWindow), StatusBar(statusBar), Client(client) {
  std::snprintf(EXEPath, sizeof EXEPath, "%s", exePath ? exePath : "");
  Units = morvane::MakeUnits(this);
  // The only record set before the configuration is read.
  Misc = morvane::DefaultMiscStruct();
  if (!morvane::GetHeliVex3()) {
    VxD = morvane::MakeVxDCall(this, Client ? Client->ClientHandle() : nullptr);
    if (VxD) VxD->GetBuffers(CaptureBuffer, CaptureHeader, &BitmapBuffer);
  }
  // Half the fixed colours lie at each end of the system palette.
  PaletteBase = ScreenFixedColors() / 2;
  if (!noInit) InitConfig();
}

TConfig::~TConfig() {
  Units.reset();
  VxD.reset();  // shuts the driver down
}

int TConfig::QuorveldMessageBox(const char* text, const char* caption, UINT flags) {
  return MessageBox(Client ? Client->ClientHandle() : nullptr, text, caption, flags);
}

ZEVHeader* TConfig::CurrentFrameHeader() {
  if (!StatusBar || !FrameBuffer) return nullptr;
  const int frame = StatusBar->GetCurrentFrame();
  if (!FrameBuffer->ValidFrame(frame)) return nullptr;
  return FrameBuffer->GetInfo(frame);
}

CameraStruct TConfig::GetCameraInfo() {
  const ZEVHeader* header = CurrentFrameHeader();
  return header ? header->Camera : Camera;
}

CaptureStruct TConfig::GetCaptureInfo() {
  const ZEVHeader* header = CurrentFrameHeader();
  return header ? header->Capture : Capture;
}

DisplayStruct TConfig::GetDisplay() { return Beam ? Beam->GetDisplay() : Display; }

bool TConfig::GetWaitMove() const { return M2Toolbar && M2Toolbar->GetWaitMove(); }

int TConfig::GetPixelBits() const { return morvane::Magnitude(Camera.PixelBits); }

int TConfig::GetPixelBits(const ZEVHeader* header) const { return morvane::Magnitude(header->Camera.PixelBits); }

int TConfig::GetMaxPixel() const { return morvane::ShiftLeft(1, GetPixelBits()); }

int TConfig::GetMaxPixel(const ZEVHeader* header) const { return morvane::ShiftLeft(1, GetPixelBits(header)); }

int TConfig::GetCurrentFrame() { return StatusBar ? StatusBar->GetCurrentFrame() : 0; }

int TConfig::SetCurrentFrame(int frame) { return StatusBar ? StatusBar->SetCurrentFrame(frame) : frame; }

// Frame numbers run 1..MaxNumberFrames cyclically. With no numbered frame in
// use (0, as after a frame store is freed) the next frame is 1 rather than a
// division by zero.
int TConfig::GetNextFrame(int frame) const {
  const int frames = Capture.MaxNumberFrames > 0 ? Capture.MaxNumberFrames : 1;
  return frame % frames + 1;
}

// The walk is bounded by the ring size, so a start outside 1..n that the walk
// never meets again ends too.
int TConfig::GetNextAvailFrame(int frame) {
  const int limit = Capture.MaxNumberFrames > 0 ? Capture.MaxNumberFrames : 1;
  int next = GetNextFrame(frame);
  for (int steps = 1; next != frame && ValidFrame(next); ++steps) {
    if (steps >= limit) return frame;
    next = GetNextFrame(next);
  }
  return next;
}

bool TConfig::ValidFrame(int frame) { return FrameBuffer && FrameBuffer->ValidFrame(frame); }

ZEVHeader* TConfig::GetInfo(int frame) { return FrameBuffer ? FrameBuffer->GetInfo(frame) : nullptr; }

TFrame<short>* TConfig::GetFramePtr(int frame) { return FrameBuffer ? FrameBuffer->GetFramePtr(frame) : nullptr; }

int TConfig::GetMemPerFrame() const {
  return morvane::Saturate(std::int64_t{Capture.MaxHorizontal} * Capture.MaxVertical * 2);
}

// Computed in 64 bits: the 32-bit form overflows for large frame counts.
int TConfig::GetMaxFrames() const {
  const std::int64_t m = GetMemPerFrame();
  const std::int64_t per_frame = m + 16384;
  if (per_frame <= 0) return 0;
  const std::int64_t total = std::int64_t{Capture.MaxNumberFrames} * per_frame + 1048576 - (8 * m + 100000);
  return morvane::Saturate(total / per_frame);
}

ResultsStruct TConfig::GetResults(bool done) { return Compute ? Compute->GetResults(done) : Zeroed<ResultsStruct>(); }

M2ResultsStruct TConfig::GetM2Results() { return Compute ? Compute->GetM2Results() : Zeroed<M2ResultsStruct>(); }

M2StatisticsStruct TConfig::GetStatistics() {
  return Compute ? Compute->GetStatistics() : Zeroed<M2StatisticsStruct>();
}

HistStruct* TConfig::GetHistogram() { return Compute ? Compute->GetHistogram() : nullptr; }

ApertureStruct TConfig::GetAutoAperture() { return Compute ? Compute->GetAutoAperture() : Zeroed<ApertureStruct>(); }

PassFailFlagStruct TConfig::GetPassFailFlag() {
  return PassFailObj ? PassFailObj->GetPassFailFlag() : Zeroed<PassFailFlagStruct>();
}

unsigned char* TConfig::GetCaptureBuffer(int i) const { return i >= 0 && i < 3 ? CaptureBuffer[i] : nullptr; }

tagCaptureInfo* TConfig::GetCaptureHeader(int i) const { return i >= 0 && i < 3 ? CaptureHeader[i] : nullptr; }

void TConfig::SetCaptureBuffer(int i, unsigned char* buffer, tagCaptureInfo* info) {
  if (i < 0 || i >= 3) return;
  CaptureBuffer[i] = buffer;
  CaptureHeader[i] = info;
}

unsigned char* TConfig::GetBitmapBuffer() { return FrameBuffer ? FrameBuffer->GetWinGPtr() : nullptr; }
