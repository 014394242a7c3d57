#include <cstdio>
#include <cstring>
#include <limits>

#include "morvane/client/console_link.h"
#include "morvane/client/mdi_client.h"
#include "morvane/config/config.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "morvane/remote/remote.h"
#include "platform/owl/application.h"
#include "platform/owl/frame_window.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/post.h"

namespace console = morvane::console;

// Only a console that this companion subscribed to speaks to it: outside the
// companion mode its messages come from nobody we know and are ignored.
LRESULT ZEVPCMDIClient::CcHeliVexNewFrame(WPARAM wParam, LPARAM lParam) {
  if (!morvane::GetHeliVex3()) return 0;
  if (lParam < std::numeric_limits<std::int32_t>::min() || lParam > std::numeric_limits<std::int32_t>::max()) return 0;
  console::SetTab(static_cast<int>(lParam));
  if (!morvane::GetHeliVex3CanSendData()) return 0;  // waiting: the frame in work is not done
  HeliVexStop();
  if (wParam == 0) return 0;

  if (!CaptureHelivexBuffer) CaptureHelivexBuffer = std::make_unique<unsigned char[]>(console::kFrameMemoryBytes);
  const std::span<unsigned char, console::kFrameMemoryBytes> buffer(CaptureHelivexBuffer.get(),
                                                                    console::kFrameMemoryBytes);
  if (!Config || !console::CopyFrameMemory(console::Tab(), buffer)) {
    // No frame without the whole memory: this one is skipped, and the console
    // is asked for the next, as if its message had not come.
    HeliVexStart();
    return 0;
  }

  CaptureHelivexInfo = tagCaptureInfo{};
  LastHeli3Rec = static_cast<std::int32_t>(wParam);
  const std::uint32_t tick = GetTickCount();
  CaptureHelivexInfo.CaptureMS = tick - LastHeli3Tick;
  LastHeli3Tick = tick;
  CaptureHelivexInfo.Time = tick;
  CaptureHelivexInfo.CameraInput = 1;
  CaptureHelivexInfo.CameraGain = static_cast<std::uint16_t>(Misc.CameraGain1);
  CaptureHelivexInfo.CameraGainEffect = 1.0;
  CaptureHelivexInfo.CaptureSize[0] = console::kFrameSide;
  CaptureHelivexInfo.CaptureSize[1] = console::kFrameSide;
  for (int i = 0; i < 3; ++i) Config->SetCaptureBuffer(i, CaptureHelivexBuffer.get(), &CaptureHelivexInfo);
  std::uint32_t count = 0;
  std::memcpy(&count, buffer.data() + console::kCaptureCountOffset, sizeof count);
  CaptureHelivexInfo.CaptureFrames = bswap(count);
  PostMessage(morvane::kConsoleFrame, morvane::kConsoleFrame, 1);
  return 0;
}

LRESULT ZEVPCMDIClient::CcHeliClose(WPARAM, LPARAM) {
  if (!morvane::GetHeliVex3()) return 0;
  morvane::SetHeliVex3CanSendData(false);
  PostMessage(WM_COMMAND, morvane::CM_RUNSTOPPED, 0);
  // Morvane ends with its console (unless a run refuses the close).
  TApplication* app = GetApplicationObject();
  if (TFrameWindow* main = app ? app->GetMainWindow() : nullptr) main->PostMessage(WM_CLOSE);
  return 0;
}

uint32_t ZEVPCMDIClient::bswap(uint32_t value) { return __builtin_bswap32(value); }

void ZEVPCMDIClient::HeliVexSubscribe() {
  console::ResetLink();
  if (!morvane::GetHeliVex3()) return;
  morvane::SetHeliVex3CanSendData(true);
  const std::int32_t serial = console::Subscribe(GetHandle());
  if (serial == 0) return;
  morvane::SetHeliVex3Serial(serial);
  char caption[40];
  std::snprintf(caption, sizeof caption, "Camera serial # %i", serial);
  SetCaption(caption);
}

void ZEVPCMDIClient::HeliVexStart() { console::Start(GetHandle()); }
void ZEVPCMDIClient::HeliVexStop() { console::Stop(GetHandle()); }
void ZEVPCMDIClient::HeliVexDrop() { console::Drop(GetHandle()); }
