/*
 * Builds a working set of frame window, configuration and frame store around fakes, so that beam
 * views can be created and painted without the rest of the program. The constructor joins the
 * parts and leaves frame 1 zeroed; views then attach through Register. Notifications posted to the
 * client window stay queued until Relay hands them to a view, so a caller runs Relay after a
 * change that posts them.
 */
#include "morvane/views/tests/beam_host.h"

#include <fstream>
#include <vector>

#include "platform/win/message_queue.h"
#include "platform/win/windows.h"
#include "sim/frame_render.h"

namespace beam_test {

BeamHost::BeamHost(int width, int height, int pixel_bits)
    : folder_("views"), width_(width), height_(height), pixel_bits_(pixel_bits) {
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before TConfig is built on the folder.
  std::ofstream(folder_.path() / "zevm2.cfg", std::ios::binary) << "[Misc]\r\nYorl=0\r\n";
  state_.units = std::make_unique<testing_kit::FakeUnits>();
  state_.vxd = std::make_unique<testing_kit::FakeVxDCall>();
  frame_ = new TMDIFrame("Morvane", TResId());
  frame_->Attr.X = 0;
  frame_->Attr.Y = 0;
  frame_->Attr.W = 860;
  frame_->Attr.H = 700;
  app_.SetMainWindow(frame_);
  frame_->Create();
  frame_->ShowWindow(SW_SHOWNORMAL);
  client_.window = Client().GetHandle();

  const std::string exe = folder_.path().string() + "/";
  config_ = std::make_unique<TConfig>(&client_, frame_, &status_bar, exe.c_str(), false);
  config_->SetComputations(&computations);
  config_->Camera.PixelBits = pixel_bits;
  config_->Capture.MaxHorizontal = width;
  config_->Capture.MaxVertical = height;
  config_->Capture.CaptureSize = POINT{width, height};
  store_ = std::make_unique<TFrameBuffer>(config_.get());
  config_->SetFrameBuffer(store_.get());
  // Frame 1 in use, as after a capture; the store follows the settings.
  config_->SetMaxNumberFrames(1);
  MSG msg;
  // Only the client window's notifications are taken here; other queued messages, such as
  // painting, wait for a later Relay.
  while (PeekMessage(&msg, client_.window, 0x1400, 0x14FF, PM_REMOVE)) {
    TEventHandler::TEventInfo info(msg.message);
    if (store_->Find(info)) store_->Dispatch(info, msg.wParam, msg.lParam);
  }
  status_bar.current_frame = 1;
  Fill(1, [](int, int) { return 0; });
}

BeamHost::~BeamHost() {
  // Clears the pointer set by Register before the windows it refers to are destroyed.
  config_->SetActiveBeam(nullptr);
  if (frame_) frame_->Destroy();
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  // The application deletes the frame, and with it the views.
  store_.reset();
  // The store was constructed on this configuration's raw pointer, so it goes first.
  config_.reset();
}

void BeamHost::FillFromBench(int frame) {
  sim::CaptureGeometry geometry;
  geometry.width = width_;
  geometry.height = height_;
  geometry.lens = true;
  sim::Exposure exposure;
  exposure.spot = sim::Spot{width_ * 0.45, height_ * 0.55, width_ * 0.16, width_ * 0.10, 25.0, 0.0};
  const int max_value = (1 << pixel_bits_) - 1;
  // Levels follow the bit depth: 12 bits give a maximum of 4095, a peak of 3480.75 and a pedestal
  // of 81.9.
  exposure.spot.peak = max_value * 0.85;
  exposure.pedestal = max_value * 0.02;
  exposure.read_noise = max_value * 0.004;
  exposure.max_value = max_value;
  exposure.seed = 7;
  std::vector<std::byte> buffer(static_cast<std::size_t>(width_) * height_ * 2);
  sim::RenderCapture(geometry, width_, height_, exposure, buffer.data());
  Fill(frame, [&](int x, int y) {
    // Two bytes per pixel, low byte first: 0x34, 0x12 reads as 0x1234.
    const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * 2;
    return static_cast<int>(std::to_integer<unsigned>(buffer[at]) | (std::to_integer<unsigned>(buffer[at + 1]) << 8));
  });
}

TBeam2D* BeamHost::NewView(BeamDataStruct* data) {
  auto* view = new TBeam2D(Client(), config_.get(), store_.get(), data);
  Register(view);
  return view;
}

TBeam3D* BeamHost::NewView3D(BeamDataStruct* data) {
  auto* view = new TBeam3D(Client(), config_.get(), store_.get(), data);
  Register(view);
  return view;
}

void BeamHost::Register(TBeam* view) {
  view->Attr.X = 0;
  view->Attr.Y = 0;
  view->Attr.W = 800;
  view->Attr.H = 600;
  view->Create();
  // The latest view registered replaces an earlier one as the active beam.
  config_->SetActiveBeam(view);
  store_->MakeLUT();
  view->NewColors();
}

std::vector<MSG> BeamHost::Relay(TBeam* view) {
  std::vector<MSG> seen;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    const bool notification = msg.message >= 0x1400 && msg.message < 0x1500;
    // A WM_COMMAND to the client is recorded in the result but neither dispatched nor passed to
    // the view.
    if (msg.hwnd != Client().GetHandle() || !(notification || msg.message == WM_COMMAND)) {
      DispatchMessage(&msg);  // painting and the windows' own messages
      continue;
    }
    seen.push_back(msg);
    TEventHandler::TEventInfo info(msg.message);
    if (notification && view->Find(info)) view->Dispatch(info, msg.wParam, msg.lParam);
  }
  return seen;
}

}  // namespace beam_test
