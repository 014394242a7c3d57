// Demo mode's synthetic frames: the shape from the registry, drawn into the
// driver buffer before the processor reads it.
#include <algorithm>
#include <cstring>

#include "morvane/capture/capture.h"
#include "morvane/capture/demo_frames.h"
#include "morvane/config/config.h"
#include "morvane/persist/config_registry.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace capture = morvane::capture;

namespace {

// Frames are at most 2048 x 2048, the size of every driver buffer.
constexpr int kMaxSide = 2048;

}  // namespace

int TCapture::Random(int n) {
  if (random_) return random_(n);
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(demo_engine_);
}

void TCapture::ReadDemoShape(char (&shape)[17]) const {
  // A missing value is the Gaussian spot; one that cannot be read as a text
  // of at most 16 bytes names no shape.
  std::strcpy(shape, "Gauss");
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, morvane::kProgramKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD type = 0;
  DWORD size = sizeof shape - 1;
  char text[17] = {};
  const LONG status = RegQueryValueEx(key, "FakeFrame", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (status == ERROR_FILE_NOT_FOUND) return;
  shape[0] = '\0';
  if (status != ERROR_SUCCESS || type != REG_SZ) return;
  text[std::min<DWORD>(size, sizeof text - 1)] = '\0';
  std::memcpy(shape, text, sizeof text);
}

void TCapture::FakeFrame(int BufferNumber) {
  // The processor reads bytes from the board of model 300 only; every other
  // model gets 16-bit values, so the two always agree.
  if (Config->GetFrameGrabberModel() != 300) {
    FakeFrame45(BufferNumber);
    return;
  }
  DrawDemoFrame(BufferNumber, capture::DemoDepth::kBytes);
}

void TCapture::FakeFrame45(int BufferNumber) { DrawDemoFrame(BufferNumber, capture::DemoDepth::kWords); }

void TCapture::DrawDemoFrame(int BufferNumber, capture::DemoDepth depth) {
  unsigned char* buffer = Config->GetCaptureBuffer(BufferNumber - 1);
  if (!buffer) return;
  char text[17];
  ReadDemoShape(text);
  const capture::DemoShape shape = capture::ParseDemoShape(text);
  const POINT size = Capture.CaptureSize;  // copied out of the packed record
  const int width = std::clamp<int>(size.x, 0, kMaxSide);
  const int height = std::clamp<int>(size.y, 0, kMaxSide);
  capture::SpotDraws draws;
  int angle = 0;
  if (shape == capture::DemoShape::kGauss || shape == capture::DemoShape::kGaussRotate) {
    draws = capture::DrawSpot(width, height, depth, [this](int n) { return Random(n); });
    if (shape == capture::DemoShape::kGaussRotate) angle = Random(180) - 90;
  }
  capture::FillDemoFrame(shape, depth, buffer, width, height, BufferNumber, draws, angle);
}
