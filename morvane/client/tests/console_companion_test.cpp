// The MDI client as the camera console's companion: the subscription at
// Init, the frame copy from the console's memory into the client's capture
// buffer, the delivery states (one frame in work at a time), the console's
// closing, and the link's start, stop and drop; with a recording stand-in
// console in this process, and with the program camera-console in its own.
#include <signal.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/client/console_link.h"
#include "morvane/client/mdi_client.h"
#include "morvane/config/config.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "platform/owl/application.h"
#include "platform/owl/mdi_frame.h"
#include "platform/win/shared_memory.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/running_program.h"
#include "testing/temp_dir.h"

namespace {

namespace console = morvane::console;

struct Request {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Request&) const = default;
};

// A console window of the console's class and title that records the
// requests it gets and answers a subscription with `serial`.
class FakeConsole {
 public:
  explicit FakeConsole(LRESULT serial) : serial(serial) {
    static const bool registered = [] {
      WNDCLASS window_class{};
      window_class.lpfnWndProc = &FakeConsole::Procedure;
      window_class.lpszClassName = console::kWindowClass;
      return RegisterClass(&window_class) != 0;
    }();
    EXPECT_TRUE(registered);
    hwnd_ = CreateWindow(console::kWindowClass, console::kWindowTitle, WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                         nullptr, nullptr);
    SetWindowLongPtr(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~FakeConsole() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

  LRESULT serial;
  std::vector<Request> requests;

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FakeConsole*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!self || message < console::kSubscribe || message > console::kDrop)
      return DefWindowProc(hwnd, message, wParam, lParam);
    self->requests.push_back({message, wParam, lParam});
    return message == console::kSubscribe ? self->serial : 0;
  }
  HWND hwnd_ = nullptr;
};

// A frame memory as the console leaves it: a pattern in every byte and a
// big-endian capture count in the console block.
class FrameMemory {
 public:
  FrameMemory(int tab, std::uint32_t count, DWORD size = console::kFrameMemoryBytes) {
    mapping_ = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size,
                                 console::FrameMemoryName(tab).c_str());
    bytes_ = static_cast<unsigned char*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, size));
    for (DWORD i = 0; i < size; ++i) bytes_[i] = static_cast<unsigned char>(i * 7 + 3);
    if (size == console::kFrameMemoryBytes) {
      for (int i = 0; i < 4; ++i)
        bytes_[console::kCaptureCountOffset + i] = static_cast<unsigned char>(count >> (24 - 8 * i));
    }
  }
  ~FrameMemory() {
    UnmapViewOfFile(bytes_);
    CloseHandle(mapping_);
  }
  const unsigned char* bytes() const { return bytes_; }

 private:
  HANDLE mapping_ = nullptr;
  unsigned char* bytes_ = nullptr;
};

class CompanionTest : public ::testing::Test {
 protected:
  CompanionTest() : folder_("client"), exe_path_(folder_.path().string() + "/") {
    std::ofstream(folder_ / "zevm2.cfg", std::ios::binary) << "[Misc]\r\nYorl=0\r\n";
    morvane::SetHeliVex3(true);
    morvane::SetHeliVex3Serial(42);
  }
  ~CompanionTest() override {
    if (frame_ && frame_->GetHandle()) frame_->Destroy();
    console::ResetLink();
  }

  // The main frame with the client, then the client's Init.
  void Build() {
    client_ = new ZEVPCMDIClient;
    frame_ = new TMDIFrame("Morvane", TResId(), *client_);
    std::unique_ptr<TFrameWindow> previous(app_.SetMainWindow(frame_));
    frame_->Create();
    client_->Init(nullptr, exe_path_.c_str());
    ASSERT_NE(client_->GetConfig(), nullptr);
  }
  HWND client() const { return client_->GetHandle(); }
  WPARAM client_param() const { return reinterpret_cast<WPARAM>(client_->GetHandle()); }
  TConfig& config() const { return *client_->GetConfig(); }

  // Takes the client's frame notice off the queue, unhandled: whether it was posted.
  bool TakeFrameNotice(MSG* notice = nullptr) {
    MSG msg;
    if (!PeekMessage(&msg, client(), morvane::kConsoleFrame, morvane::kConsoleFrame, PM_REMOVE)) return false;
    if (notice) *notice = msg;
    return true;
  }

  testing_kit::TempDir folder_;
  std::string exe_path_;
  testing_kit::ScopedMorvaneState state_;
  TApplication app_;
  ZEVPCMDIClient* client_ = nullptr;  // owned by the frame
  TMDIFrame* frame_ = nullptr;        // owned by the application
};

TEST_F(CompanionTest, InitSubscribesAndTakesTheConsolesSerialNumber) {
  struct Case {
    const char* name;
    bool companion;
    bool console;
    LRESULT answer;
    std::int32_t serial;  // afterwards
    const char* caption;  // afterwards
  };
  const Case cases[] = {
      {"a camera", true, true, 5150, 5150, "Camera serial # 5150"},
      {"no camera", true, true, 0, 42, ""},
      {"no serial number", true, true, -3, 42, ""},
      {"no console", true, false, 0, 42, ""},
      {"not a companion", false, true, 5150, 42, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    morvane::SetHeliVex3(c.companion);
    morvane::SetHeliVex3Serial(42);
    morvane::SetHeliVex3CanSendData(false);
    std::unique_ptr<FakeConsole> fake = c.console ? std::make_unique<FakeConsole>(c.answer) : nullptr;
    Build();
    EXPECT_EQ(morvane::GetHeliVex3Serial(), c.serial);
    EXPECT_EQ(client_->GetWindowText(), c.caption);
    EXPECT_EQ(morvane::GetHeliVex3CanSendData(), c.companion);  // delivering, the console not told
    EXPECT_EQ(console::ControlWindow(), c.companion && fake ? fake->hwnd() : nullptr);
    if (fake) {
      const std::vector<Request> subscribed{{console::kSubscribe, client_param(), 0}};
      EXPECT_EQ(fake->requests, c.companion ? subscribed : std::vector<Request>{});
    }
    frame_->Destroy();
  }
}

TEST_F(CompanionTest, AnAcceptedFrameIsCopiedWholeAndHandedOnAsBufferOne) {
  testing_kit::VirtualTime time(5000);
  FakeConsole fake(5150);
  Build();
  MiscStruct misc = config().GetMisc();
  ASSERT_TRUE(morvane::GetHeliVex3CanSendData());
  FrameMemory memory(6, 0x01020304);
  fake.requests.clear();

  EXPECT_EQ(client_->CcHeliVexNewFrame(77, 6), 0);

  EXPECT_EQ(console::Tab(), 6);
  EXPECT_FALSE(morvane::GetHeliVex3CanSendData());  // one frame in work: waiting
  EXPECT_EQ(fake.requests, (std::vector<Request>{{console::kStop, client_param(), 1}}));
  unsigned char* buffer = config().GetCaptureBuffer(0);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::memcmp(buffer, memory.bytes(), console::kFrameMemoryBytes), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(config().GetCaptureBuffer(i), buffer);
    EXPECT_EQ(config().GetCaptureHeader(i), config().GetCaptureHeader(0));
  }
  const tagCaptureInfo& info = *config().GetCaptureHeader(0);
  EXPECT_EQ(+info.CaptureFrames, 0x01020304u);  // read big-endian
  EXPECT_EQ(+info.CameraInput, 1);
  EXPECT_EQ(+info.CameraGain, static_cast<std::uint16_t>(misc.CameraGain1));
  EXPECT_EQ(+info.CameraGainEffect, 1.0);
  EXPECT_EQ(+info.CaptureSize[0], 124);
  EXPECT_EQ(+info.CaptureSize[1], 124);
  EXPECT_EQ(+info.Time, 5000u);
  EXPECT_EQ(+info.CaptureMS, 5000u);  // since tick 0: the first frame
  EXPECT_EQ(info.CameraShutter + info.CameraBlack + info.ZoomIndex + info.CaptureLoc[0] + info.CaptureLoc[1] +
                info.CaptureResolution + info.Lens + info.Interlaced,
            0);
  MSG notice{};
  ASSERT_TRUE(TakeFrameNotice(&notice));
  EXPECT_EQ(notice.wParam, morvane::kConsoleFrame);
  EXPECT_EQ(notice.lParam, 1);
  EXPECT_FALSE(TakeFrameNotice());  // one notice per frame
}

TEST_F(CompanionTest, TheFrameTimeIsTheTickDifferenceAcrossTheWrap) {
  testing_kit::VirtualTime time(0xFFFFFFFFull - 15);  // the 32-bit tick count wraps 16 ms on
  FakeConsole fake(5150);
  Build();
  FrameMemory memory(1, 1);
  client_->CcHeliVexNewFrame(1, 1);
  const tagCaptureInfo& info = *config().GetCaptureHeader(1);
  EXPECT_EQ(+info.Time, 0xFFFFFFF0u);
  time.Advance(40);
  console::Start(client());  // the capture object took the first
  client_->CcHeliVexNewFrame(2, 1);
  EXPECT_EQ(+info.Time, 24u);
  EXPECT_EQ(+info.CaptureMS, 40u);
}

TEST_F(CompanionTest, WhileWaitingAFrameMessageChangesOnlyTheTab) {
  FakeConsole fake(5150);
  Build();
  FrameMemory memory(9, 1);
  morvane::SetHeliVex3CanSendData(false);
  fake.requests.clear();
  unsigned char* const buffer = config().GetCaptureBuffer(0);
  client_->CcHeliVexNewFrame(5, 9);
  EXPECT_EQ(console::Tab(), 9);
  EXPECT_FALSE(morvane::GetHeliVex3CanSendData());
  EXPECT_TRUE(fake.requests.empty());
  EXPECT_EQ(config().GetCaptureBuffer(0), buffer);
  EXPECT_FALSE(TakeFrameNotice());
}

// Each of these stops the console and hands on no frame; a memory that
// cannot be read whole is skipped and the console is asked for the next.
TEST_F(CompanionTest, AFrameIsTakenOnlyWhenThereIsOneAndItsMemoryIsWhole) {
  struct Case {
    const char* name;
    WPARAM count;
    DWORD memory_bytes;  // 0: none
    std::vector<UINT> told;
    bool delivering;  // afterwards
  };
  const Case cases[] = {
      {"no frame (count 0)", 0, console::kFrameMemoryBytes, {console::kStop}, false},
      {"no memory", 3, 0, {console::kStop, console::kStart}, true},
      {"a memory smaller than a frame", 3, 1000, {console::kStop, console::kStart}, true},
  };
  FakeConsole fake(5150);
  Build();
  unsigned char* const buffer = config().GetCaptureBuffer(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FrameMemory> memory =
        c.memory_bytes ? std::make_unique<FrameMemory>(4, 1, c.memory_bytes) : nullptr;
    morvane::SetHeliVex3CanSendData(true);
    fake.requests.clear();
    client_->CcHeliVexNewFrame(c.count, 4);
    std::vector<UINT> told;
    for (const Request& r : fake.requests) {
      told.push_back(r.message);
      EXPECT_EQ(r.wParam, client_param());
      EXPECT_EQ(r.lParam, 1);
    }
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(morvane::GetHeliVex3CanSendData(), c.delivering);
    EXPECT_EQ(config().GetCaptureBuffer(0), buffer);
    EXPECT_FALSE(TakeFrameNotice());
  }
}

TEST_F(CompanionTest, TheConsolesClosingStopsTheRunAndClosesTheProgram) {
  FakeConsole fake(5150);
  Build();
  testing_kit::PumpWaiting();  // what Init posted
  EXPECT_EQ(client_->CcHeliClose(0, 0), 0);
  EXPECT_FALSE(morvane::GetHeliVex3CanSendData());
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, client(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, morvane::CM_RUNSTOPPED);
  EXPECT_EQ(msg.lParam, 0);
  ASSERT_TRUE(PeekMessage(&msg, frame_->GetHandle(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_TRUE(fake.requests.size() == 1);  // the subscription only: the console is gone
}

// Outside the companion mode no console was subscribed: its messages come
// from a stranger and change nothing.
TEST_F(CompanionTest, WithoutTheCompanionModeConsoleMessagesAreIgnored) {
  morvane::SetHeliVex3(false);
  Build();
  testing_kit::PumpWaiting();
  FrameMemory memory(2, 1);
  morvane::SetHeliVex3CanSendData(true);  // as after a block run
  unsigned char* const buffer = config().GetCaptureBuffer(0);
  client_->CcHeliVexNewFrame(8, 2);
  client_->CcHeliClose(0, 0);
  EXPECT_EQ(console::Tab(), -1);
  EXPECT_TRUE(morvane::GetHeliVex3CanSendData());
  EXPECT_EQ(config().GetCaptureBuffer(0), buffer);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(CompanionTest, TheLinkStartsStopsAndDropsTheSubscription) {
  FakeConsole fake(5150);
  Build();
  FrameMemory memory(12, 1);
  client_->CcHeliVexNewFrame(1, 12);  // the tab comes with the frames
  TakeFrameNotice();
  fake.requests.clear();
  console::Start(client());
  EXPECT_TRUE(morvane::GetHeliVex3CanSendData());
  console::Stop(client());
  EXPECT_FALSE(morvane::GetHeliVex3CanSendData());
  console::Start(client());
  console::Drop(client());
  EXPECT_FALSE(morvane::GetHeliVex3CanSendData());
  const WPARAM c = client_param();
  EXPECT_EQ(fake.requests, (std::vector<Request>{{console::kStart, c, 1},
                                                 {console::kStop, c, 1},
                                                 {console::kStart, c, 1},
                                                 {console::kStop, c, 1},
                                                 {console::kDrop, c, 12}}));
}

// Pumps until the client posts itself a frame notice, which is taken off the
// queue unhandled; false when none comes within `bound_ms`.
bool PumpUntilFrameNotice(HWND client, DWORD bound_ms) {
  const DWORD end = GetTickCount() + bound_ms;
  for (;;) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == client && msg.message == morvane::kConsoleFrame) return true;
      DispatchMessage(&msg);
    }
    const DWORD now = GetTickCount();
    if (static_cast<std::int32_t>(end - now) <= 0) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
  }
}

// The program camera-console in its own process: the client subscribes to
// it, starts it, and a frame of the bench's beam arrives in its buffer.
TEST_F(CompanionTest, TheConsoleProgramServesFramesOfTheBeamIntoTheClientsBuffer) {
  testing_kit::RunningProgram program({CAMERA_CONSOLE_PROGRAM, "--tab", "5", "--serial", "2024"});
  ASSERT_EQ(program.ReadLine(), "camera-console: tab 5, serial 2024");
  Build();
  EXPECT_EQ(morvane::GetHeliVex3Serial(), 2024);
  EXPECT_EQ(client_->GetWindowText(), "Camera serial # 2024");

  console::Start(client());
  ASSERT_TRUE(PumpUntilFrameNotice(client(), 60000));  // a bound against a hang only
  EXPECT_EQ(console::Tab(), 5);
  EXPECT_FALSE(morvane::GetHeliVex3CanSendData());
  const unsigned char* buffer = config().GetCaptureBuffer(1);
  ASSERT_NE(buffer, nullptr);
  // The console runs on its own and may have written more frames (skipping
  // those it was late for) before the client's stop reached it; the stop
  // came before the copy, so the copy is the last frame it wrote, whole, with
  // its count read big-endian.
  std::vector<unsigned char> memory(console::kFrameMemoryBytes);
  ASSERT_TRUE(console::CopyFrameMemory(5, std::span<unsigned char, console::kFrameMemoryBytes>(memory)));
  EXPECT_EQ(std::memcmp(buffer, memory.data(), console::kConsoleBlockOffset), 0);
  const std::uint32_t count = std::uint32_t{memory[console::kCaptureCountOffset]} << 24 |
                              std::uint32_t{memory[console::kCaptureCountOffset + 1]} << 16 |
                              std::uint32_t{memory[console::kCaptureCountOffset + 2]} << 8 |
                              memory[console::kCaptureCountOffset + 3];
  EXPECT_GE(count, 1u);
  EXPECT_EQ(+config().GetCaptureHeader(1)->CaptureFrames, count);
  // The spot is where the bench's beam meets the console's sensor.
  auto pixel = [&](int x, int y) {
    std::int16_t value;
    std::memcpy(&value, buffer + 2 * (124 * y + x), 2);
    return int{value};
  };
  int peak_x = 0, peak_y = 0;
  for (int y = 0; y < 124; ++y) {
    for (int x = 0; x < 124; ++x) {
      if (pixel(x, y) > pixel(peak_x, peak_y)) peak_x = x, peak_y = y;
    }
  }
  EXPECT_NEAR(peak_x, 70.6, 4.0);
  EXPECT_NEAR(peak_y, 62.0, 4.0);
  EXPECT_GT(pixel(peak_x, peak_y), 10 * pixel(0, 0) + 100);

  // The client closes: it drops its subscription, and the console's own end
  // no longer concerns it.
  console::Drop(client());
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
  testing_kit::PumpWaiting();
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, frame_->GetHandle(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
}

}  // namespace
