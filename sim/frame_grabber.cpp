/*
 * Answers the program's control requests and, on each camera frame, may render a capture into a
 * shared buffer. Dispatch and OnFrame work on the same state under mutex_. Both can queue notes,
 * which TakeDeliveries pairs with the kept wait requests under the lock and Deliver completes
 * after it is released. A run starts only once the FPGA is loaded, the shutdown is lifted and the
 * camera and capture packets are in. From then on, buffers handed over through CaptureOk are
 * filled by OnFrame and announced by a note.
 */
#include "sim/frame_grabber.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/last_error.h"
#include "sim/beam_model.h"
#include "sim/frame_render.h"

namespace sim {
namespace {

constexpr std::size_t kMaxQueuedNotes = 64;
constexpr std::size_t kBytesBoard300 = 4u << 20;     // one byte per pixel
constexpr std::size_t kBytesOtherBoards = 8u << 20;  // 2048 x 2048 16-bit pixels
constexpr std::size_t kBitmapBytes = 2048u * 2048u;

// The caller must have checked that the output holds a T; the copy does not look at its size.
template <class T>
void PutOutput(winlayer::DeviceRequest& request, const T& value) {
  std::memcpy(request.output().data(), &value, sizeof value);
  request.Complete(ERROR_SUCCESS, sizeof value);
}

}  // namespace

struct FrameGrabber::Job {
  // Counts from 0, while the program numbers the same buffers from 1.
  int index = 0;
  CaptureGeometry geometry;
  Exposure exposure;
  CaptureInfo info{};
};

// The constructor cannot report a failure, so each buffer pointer is checked here. FindBuffer,
// Buffers and Fill rely on that and use them without a check.
std::shared_ptr<FrameGrabber> FrameGrabber::Make(const BenchSettings& settings, std::shared_ptr<OpticalBench> bench) {
  auto board = std::make_shared<FrameGrabber>(settings, std::move(bench));
  for (int i = 0; i < 3; ++i) {
    if (!board->capture_[i] || !board->info_[i]) return nullptr;
  }
  return board->bitmap_ ? board : nullptr;
}

FrameGrabber::FrameGrabber(const BenchSettings& settings, std::shared_ptr<OpticalBench> bench)
    : settings_(settings),
      bench_(std::move(bench)),
      buffer_bytes_(settings.board.model == 300 ? kBytesBoard300 : kBytesOtherBoards),
      video_sync_(settings.camera.video_sync) {
  for (int i = 0; i < 3; ++i) {
    capture_[i] = winlayer::DeviceBuffer::Create(buffer_bytes_);
    info_[i] = winlayer::DeviceBuffer::Create(kCaptureInfoSize);
  }
  bitmap_ = winlayer::DeviceBuffer::Create(kBitmapBytes);
}

DWORD FrameGrabber::Create(winlayer::DeviceFile&) {
  std::lock_guard lock(mutex_);
  ++state_.open_files;
  return ERROR_SUCCESS;
}

void FrameGrabber::Close(winlayer::DeviceFile&) {
  std::lock_guard lock(mutex_);
  if (--state_.open_files > 0) return;
  // The last user is gone: the board stops and forgets what it was told.
  state_.running = false;
  // The FPGA load, the camera and capture packets and the flash contents are not touched here and
  // carry over to the next user.
  handed_.clear();
  notes_.clear();
  // With no value here, the next user gets a video sync note on the first frame even if the sync
  // has not changed.
  sync_reported_.reset();
  // Wakes a lockstep OnFrame, whose waits also end when open_files reaches 0.
  asked_.notify_all();
}

// Needs no lock, since the buffer pointers are set in the constructor and stay as they are. An
// unknown handle gives null.
std::shared_ptr<winlayer::DeviceBuffer> FrameGrabber::FindBuffer(winlayer::DeviceFile&, DWORD handle) {
  for (int i = 0; i < 3; ++i) {
    if (capture_[i]->handle() == handle) return capture_[i];
    if (info_[i]->handle() == handle) return info_[i];
  }
  return bitmap_->handle() == handle ? bitmap_ : nullptr;
}

void FrameGrabber::Dispatch(std::shared_ptr<Request> request) {
  if (request->major() != Request::Major::kDeviceControl) {
    request->Complete(ERROR_INVALID_FUNCTION);
    return;
  }
  if (request->control_code() == code::kWait) {
    // Checked on arrival, because Deliver later writes a whole notification without looking at the
    // size again.
    if (request->output().size() < kNotificationSize) {
      request->Complete(ERROR_INSUFFICIENT_BUFFER);
      return;
    }
    std::vector<Delivery> deliveries;
    {
      std::lock_guard lock(mutex_);
      waits_.push_back(std::move(request));
      asked_.notify_all();
      // A note already queued answers the new request at once; otherwise the request stays in
      // waits_ until a note or Cancel takes it out.
      deliveries = TakeDeliveries();
    }
    Deliver(std::move(deliveries));
    return;
  }
  std::vector<Delivery> deliveries;
  {
    std::lock_guard lock(mutex_);
    Control(*request);
    // Taken after Control, since a release request queues notes that must go out now and not at
    // the next frame.
    deliveries = TakeDeliveries();
  }
  Deliver(std::move(deliveries));
}

void FrameGrabber::Cancel(const std::shared_ptr<Request>& request) {
  {
    std::lock_guard lock(mutex_);
    // Removed before it is completed, so no later note is paired with a request that has ended.
    std::erase(waits_, request);
  }
  request->Complete(ERROR_OPERATION_ABORTED);
}

// Runs with mutex_ held by Dispatch. A case that returns has completed its request; one that
// breaks leaves a refusal to the check at the end.
void FrameGrabber::Control(Request& request) {
  bool accepted = true;
  switch (request.control_code()) {
    case code::kIdentify:
      Identify(request);
      return;
    case code::kTest:
      accepted = Test(request);
      break;
    case code::kBuffers:
      Buffers(request);
      return;
    case code::kTicks:
      if (request.output().size() < 4) {
        accepted = false;
        break;
      }
      PutOutput(request, GetTickCount());
      return;
    case code::kCaptureOk:
      accepted = CaptureOk(request);
      break;
    case code::kLoadFpga:
      accepted = LoadFpga(request);
      break;
    case code::kCamera:
      accepted = Camera(request);
      break;
    case code::kCameraSpecial:
      accepted = CheckSpecial(request.input());
      if (accepted) request.Complete(ERROR_SUCCESS);
      break;
    case code::kCapture:
      Capture(request);
      return;
    case code::kRunStop:
      RunStop(request);
      return;
    case code::kShutDown:
      accepted = ShutDown(request);
      break;
    case code::kWatchdog:
      ++state_.watchdog_kicks;
      last_kick_ms_ = winlayer::CurrentClock().NowMs();
      request.Complete(ERROR_SUCCESS);
      return;
    case code::kTtl:
      ++state_.ttl_pulses;
      request.Complete(ERROR_SUCCESS);
      return;
    case code::kTtlOutput:
      accepted = TtlOutput(request);
      break;
    case code::kReadFlash:
      accepted = ReadFlash(request);
      break;
    case code::kWriteFlash:
      accepted = WriteFlash(request);
      break;
    case code::kRelease:
      Release(request);
      return;
    default:
      request.Complete(ERROR_INVALID_FUNCTION);
      return;
  }
  if (!accepted) request.Complete(ERROR_INVALID_PARAMETER);
}

bool FrameGrabber::Test(Request& request) {
  const std::optional<std::uint32_t> value = DecodeValue(request.input(), false);
  if (!value) return false;
  // Any value but 0 makes later captures carry the test pattern; PrepareLocked reads it for each
  // one.
  state_.test_value = *value;
  request.Complete(ERROR_SUCCESS);
  return true;
}

// Buffers are filled in the order they are handed over: the numbers 2, 1, 2 leave the indexes 1, 0
// in handed_. The number is echoed only if the output has room for four bytes.
bool FrameGrabber::CaptureOk(Request& request) {
  const std::optional<std::uint32_t> buffer = DecodeValue(request.input(), false);
  if (!buffer || *buffer < 1 || *buffer > 3) return false;
  const int index = static_cast<int>(*buffer) - 1;
  // A buffer handed over twice is still one buffer to fill.
  if (std::find(handed_.begin(), handed_.end(), index) == handed_.end()) handed_.push_back(index);
  if (request.output().size() >= 4) {
    PutOutput(request, *buffer);
  } else {
    request.Complete(ERROR_SUCCESS);
  }
  return true;
}

bool FrameGrabber::LoadFpga(Request& request) {
  const std::span<const std::byte> in = request.input();
  if (in.empty() || in.size() > kMaxFpgaBytes) return false;
  // Returning true means the request has been completed, not that the load worked; false would
  // make Control complete it a second time.
  if (settings_.board.model == 0) {
    request.Complete(ERROR_NOT_READY);  // there is no board to configure
    return true;
  }
  state_.fpga_loaded = true;
  request.Complete(ERROR_SUCCESS);
  return true;
}

bool FrameGrabber::Camera(Request& request) {
  const std::optional<CameraPacket> camera = DecodeCamera(request.input());
  // Depths from 1 to 16 are taken with either sign, and PrepareLocked uses just the magnitude. A
  // refused packet leaves the earlier one in force.
  if (!camera || camera->lens > 1 || camera->pixel_bits == 0 || std::abs(camera->pixel_bits) > 16) return false;
  camera_ = camera;
  request.Complete(ERROR_SUCCESS);
  return true;
}

bool FrameGrabber::ShutDown(Request& request) {
  const std::optional<std::uint32_t> value = DecodeValue(request.input(), true);
  if (!value) return false;
  // The board begins shut down, so a program has to send 0 before its first run. Sending 0 later
  // lifts the shutdown but does not restart a run that it stopped.
  state_.shut_down = *value != 0;
  if (state_.shut_down) state_.running = false;
  request.Complete(ERROR_SUCCESS);
  return true;
}

// The level (0 or 1) and the line of the board's TTL output.
bool FrameGrabber::TtlOutput(Request& request) {
  const std::span<const std::byte> in = request.input();
  if (in.size() != 4) return false;
  std::uint16_t level = 0;
  // The level is the first two bytes; the other two are required by the size check but not stored.
  std::memcpy(&level, in.data(), sizeof level);
  if (level > 1) return false;
  state_.ttl_level = level != 0;
  request.Complete(ERROR_SUCCESS);
  return true;
}

bool FrameGrabber::ReadFlash(Request& request) {
  const std::span<const std::byte> in = request.input();
  if (in.size() != kFlashPacketSize || request.output().empty()) return false;
  // Byte 1 of the packet is the address. A single byte reaches 255 at most, which stays within the
  // 256 bytes of flash.
  request.output()[0] = static_cast<std::byte>(flash_[std::to_integer<std::size_t>(in[1])]);
  request.Complete(ERROR_SUCCESS, 1);
  return true;
}

bool FrameGrabber::WriteFlash(Request& request) {
  const std::span<const std::byte> in = request.input();
  if (in.size() != kFlashPacketSize) return false;
  flash_[std::to_integer<std::size_t>(in[1])] = std::to_integer<std::uint8_t>(in[2]);
  request.Complete(ERROR_SUCCESS);
  return true;
}

// Each note completes one wait, so one is queued for each wait kept. Dispatch pairs them as soon
// as Control returns.
void FrameGrabber::Release(Request& request) {
  state_.running = false;
  handed_.clear();
  // The program is done with the board: the waits it keeps end.
  for (std::size_t i = 0; i < waits_.size(); ++i) Queue(kMessageEndWait, 0);
  request.Complete(ERROR_SUCCESS);
}

void FrameGrabber::Identify(Request& request) {
  const std::optional<std::uint32_t> window = DecodeIdentify(request.input());
  if (!window || request.output().size() < kIdentifySize) {
    request.Complete(ERROR_INVALID_PARAMETER);
    return;
  }
  // Queue stamps this window on each note when it is queued, so notes already waiting keep the
  // earlier one.
  state_.window = *window;
  const BoardSettings& b = settings_.board;
  IdentifyReply reply{};
  reply.status = static_cast<std::uint16_t>(b.status);
  reply.driver_version = static_cast<std::uint16_t>(b.driver_version);
  reply.model = static_cast<std::uint16_t>(b.model);
  reply.board_version = static_cast<std::uint16_t>(b.version);
  reply.serial_number = static_cast<std::uint16_t>(b.serial_number);
  reply.gain1 = static_cast<std::uint16_t>(b.gain1);
  reply.gain4 = static_cast<std::uint16_t>(b.gain4);
  reply.options = {b.option_4_camera, b.option_digital_camera, b.option_3, b.option_4};
  reply.black = static_cast<std::uint16_t>(b.black);
  for (std::size_t i = 0; i < 8; ++i) reply.gains[i] = static_cast<std::uint16_t>(b.gains[i]);
  // The reply is the request's own record with the board's fields filled in.
  std::memcpy(request.output().data(), request.input().data(), kIdentifySize);
  // Has to follow the copy, which would otherwise overwrite the board's fields. DecodeIdentify has
  // already made sure that the input is exactly kIdentifySize long.
  EncodeIdentify(reply, request.output().first<kIdentifySize>());
  request.Complete(ERROR_SUCCESS, kIdentifySize);
}

void FrameGrabber::Capture(Request& request) {
  const std::optional<CapturePacket> p = DecodeCapture(request.input());
  // Model 300 stores one byte per pixel, so 2048 x 2048 just fills its 4 MiB buffer. Other models
  // need two, and the same window just fills their 8 MiB.
  const std::size_t pixel_bytes = settings_.board.model == 300 ? 1 : 2;
  const bool fits = p && p->width > 0 && p->height > 0 && p->resolution <= 3 &&
                    std::size_t{p->width} * p->height * pixel_bytes <= buffer_bytes_;
  if (!fits) {
    request.Complete(ERROR_INVALID_PARAMETER);
    return;
  }
  capture_packet_ = p;
  request.Complete(ERROR_SUCCESS);
}

void FrameGrabber::RunStop(Request& request) {
  const std::optional<RunPacket> run = DecodeRun(request.input());
  if (!run) {
    request.Complete(ERROR_INVALID_PARAMETER);
    return;
  }
  if (run->run) {
    // PrepareLocked reads both packets without a check. Neither is cleared once set, so testing
    // them here is enough for the whole run.
    if (!state_.fpga_loaded || state_.shut_down || !capture_packet_ || !camera_) {
      request.Complete(ERROR_NOT_READY);
      return;
    }
    state_.running = true;
    // A counted run of zero or fewer frames is treated as uncounted and goes on until something
    // stops it.
    counted_ = run->counted != 0 && run->frames > 0;
    frames_left_ = run->frames;
    frames_since_capture_ = 0;
    // Without this, the time since an old kick would count against the new run.
    last_kick_ms_ = winlayer::CurrentClock().NowMs();
  } else {
    state_.running = false;
  }
  const std::size_t echo = std::min(request.output().size(), kRunPacketSize);
  if (echo > 0) std::memcpy(request.output().data(), request.input().data(), echo);
  request.Complete(ERROR_SUCCESS, static_cast<DWORD>(echo));
}

void FrameGrabber::Buffers(Request& request) {
  if (request.output().size() < kBufferMemorySize) {
    request.Complete(ERROR_INSUFFICIENT_BUFFER);
    return;
  }
  const auto length = static_cast<std::uint32_t>(buffer_bytes_);
  std::array<BufferEntry, 4> entries{};
  for (int i = 0; i < 3; ++i) entries[i] = {capture_[i]->handle(), info_[i]->handle(), length, length, 1};
  // The bitmap has no information block, so its header handle is 0.
  entries[3] = {bitmap_->handle(), 0, kBitmapBytes, kBitmapBytes, 1};
  EncodeBufferMemory(entries, request.output().first<kBufferMemorySize>());
  request.Complete(ERROR_SUCCESS, kBufferMemorySize);
}

// Called with mutex_ held. The message number is put into the note twice, as the message and as
// its wparam.
void FrameGrabber::Queue(std::uint32_t message, std::uint32_t lparam) {
  if (notes_.size() >= kMaxQueuedNotes) notes_.pop_front();  // nobody has asked for a while: the oldest go
  notes_.push_back(Notification{state_.window, message, message, lparam});
}

// Called with mutex_ held. Pairs the oldest wait with the oldest note until either runs out: three
// notes and two waits leave one note queued. The count in delivered_ lets OnFrame notice
// deliveries that Dispatch made.
std::vector<FrameGrabber::Delivery> FrameGrabber::TakeDeliveries() {
  std::vector<Delivery> deliveries;
  while (!notes_.empty() && !waits_.empty()) {
    deliveries.push_back({std::move(waits_.front()), notes_.front()});
    waits_.pop_front();
    notes_.pop_front();
    ++delivered_;
  }
  return deliveries;
}

// Called without mutex_, so a completion that leads the program back into Dispatch or Close can
// take the lock.
void FrameGrabber::Deliver(std::vector<Delivery> deliveries) {
  for (Delivery& d : deliveries) {
    EncodeNotification(d.note, d.wait->output().first<kNotificationSize>());
    d.wait->Complete(ERROR_SUCCESS, kNotificationSize);
  }
}

FrameGrabber::Job FrameGrabber::PrepareLocked(int index, std::uint32_t frames, std::uint64_t now_ms) const {
  const CapturePacket& p = *capture_packet_;
  const CameraPacket& c = *camera_;
  // The first camera input in use is the one captured.
  int input = 0;
  while (input < 3 && p.inputs[input] == 0) ++input;
  // The search stops at input 3 without testing it; if that one is unused too, input 0 is
  // captured.
  if (p.inputs[input] == 0) input = 0;
  const BoardSettings& b = settings_.board;
  const CameraSettings& cam = settings_.camera;

  Job job;
  job.index = index;
  job.geometry = {p.width, p.height, p.x, p.board_row, p.resolution, c.lens != 0};
  Exposure& e = job.exposure;
  e.spot = SpotAt(settings_.beam, cam.pixel_pitch_um, bench_->table_position_mm());
  // The mask keeps the shutter index within 0 to 7, and an integration of 0 counts as one frame.
  const double exposure = cam.shutter[p.shutter[input] & 7] * std::max<std::uint32_t>(1, p.integration);
  // A straight line through gain 1 at the board's gain1 value and gain 4 at its gain4 value. With
  // 100 and 400 for those, a setting of 200 gives 1 + 3 * 100 / 300 = 2. The floor of 0.05 keeps
  // low settings from giving a zero or negative gain.
  e.gain = std::max(0.05, 1.0 + 3.0 * (p.gain[input] - b.gain1) / static_cast<double>(b.gain4 - b.gain1));
  // Attenuation counts in powers of ten: 2 lets a hundredth of the light through.
  e.scale = exposure * e.gain * std::pow(10.0, -bench_->attenuation());
  // The black setting works the other way round on the 700 models: with a zero of 1000, a setting
  // of 900 is 100 steps up there and 100 steps down elsewhere.
  const int black_steps = IsSevenHundred() ? cam.black_zero - p.black[input] : p.black[input] - cam.black_zero;
  e.pedestal = black_steps * cam.black_step;
  e.read_noise = cam.read_noise;
  const int bits = std::clamp(std::abs(static_cast<int>(c.pixel_bits)), 1, 16);
  e.bytes = settings_.board.model == 300;
  // 12 bits give 4095. With one byte per pixel the limit is 255, so 10 bits give 255 and 6 bits
  // give 63.
  e.max_value = e.bytes ? std::min(255, (1 << bits) - 1) : (1 << bits) - 1;
  e.test_pattern = state_.test_value != 0;
  // The settings' seed fills the upper half and the capture count the lower, so successive
  // captures get different seeds and the same settings give the same series again.
  e.seed = std::uint64_t{cam.noise_seed} << 32 | static_cast<std::uint32_t>(state_.captures);

  CaptureInfo& info = job.info;
  info.capture_frames = frames;
  // Three frames at 30 a second make 100 ms.
  info.capture_ms = static_cast<std::uint32_t>(std::lround(frames * 1000.0 / cam.frame_rate));
  info.time = static_cast<std::uint32_t>(now_ms);
  info.camera_input = static_cast<std::uint16_t>(input);
  info.shutter = p.shutter[input];
  info.gain = p.gain[input];
  info.gain_effect = p.gain_effect[input];
  info.black = p.black[input];
  info.zoom_index = p.zoom_index;
  info.x = p.x;
  info.board_row = p.board_row;
  info.width = p.width;
  info.height = p.height;
  info.resolution = p.resolution;
  info.lens = c.lens;
  info.interlaced = 0;  // the camera is progressive
  return job;
}

void FrameGrabber::Fill(const Job& job) {
  RenderCapture(job.geometry, settings_.camera.width, settings_.camera.height, job.exposure,
                capture_[job.index]->data());
  // Pixels and information block are both written before OnFrame queues the note that tells the
  // program to read them.
  EncodeCaptureInfo(job.info, std::span<std::byte, kCaptureInfoSize>(info_[job.index]->data(), kCaptureInfoSize));
}

void FrameGrabber::OnFrame(std::uint64_t frame, std::uint64_t now_ms) {
  std::unique_lock lock(mutex_);
  // Frames the clock skipped count as well: from 5 to 8 is 3. A number that does not rise, as from
  // a restarted clock, counts as 1.
  const std::uint64_t elapsed = frame > last_frame_ ? frame - last_frame_ : 1;
  last_frame_ = frame;
  // An empty sync_reported_ differs from both true and false, so a new user always gets a first
  // report.
  if (state_.open_files > 0 && sync_reported_ != video_sync_) {
    Queue(kMessageVideoSync, video_sync_ ? 1 : 0);
    sync_reported_ = video_sync_;
  }
  const int watchdog = settings_.board.watchdog_ms;
  if (state_.running && watchdog > 0 && now_ms - last_kick_ms_ > static_cast<std::uint64_t>(watchdog)) {
    state_.running = false;
    Queue(kMessageCaptureError, kWatchdogError);
  }
  // The video trigger and the trigger input capture only on pulses.
  const bool triggered = capture_packet_ && (!grabber_wire::WaitsForTrigger(capture_packet_->trigger_type) ||
                                             settings_.board.trigger_pulses);
  if (state_.running && video_sync_ && triggered) {
    frames_since_capture_ += elapsed;
    const std::uint64_t interval = std::max<std::uint32_t>(1, capture_packet_->interval);
    // The count goes on while no buffer is handed over. With an interval of 2 and a first buffer
    // at frame 5, that frame is captured and its information block says 5 frames.
    if (frames_since_capture_ >= interval && !handed_.empty()) {
      const int index = handed_.front();
      handed_.pop_front();
      const Job job = PrepareLocked(index, static_cast<std::uint32_t>(frames_since_capture_), now_ms);
      frames_since_capture_ = 0;
      // Raised after PrepareLocked, which uses the old count in the noise seed, so the first
      // capture uses 0.
      ++state_.captures;
      // Rendering runs unlocked so that requests are still answered meanwhile. The buffer's index
      // has already left handed_.
      lock.unlock();
      Fill(job);
      lock.lock();
      Queue(kMessageBufferFilled, static_cast<std::uint32_t>(index + 1));
    }
    // Counts camera frames, not captures: ten frames at an interval of 5 give at most two
    // captures.
    if (counted_) {
      frames_left_ -= static_cast<std::int64_t>(elapsed);
      if (frames_left_ <= 0) state_.running = false;
    }
  }
  // Read before the lockstep wait, because Dispatch may deliver the notes while this thread
  // sleeps.
  const std::uint64_t delivered_before = delivered_;
  if (lockstep_ && state_.open_files > 0 && !notes_.empty() && waits_.empty()) {
    // News nobody has asked for yet: hold the frame until the user asks.
    asked_.wait_for(lock, std::chrono::seconds(1),
                    [this] { return !waits_.empty() || notes_.empty() || state_.open_files == 0; });
  }
  std::vector<Delivery> deliveries = TakeDeliveries();
  lock.unlock();
  Deliver(std::move(deliveries));
  lock.lock();
  if (lockstep_ && delivered_ != delivered_before) {
    // Answered (here, or by the wait that came meanwhile): hold the frame
    // until the user asks again, so whatever the answer made it do is done.
    asked_.wait_for(lock, std::chrono::seconds(1), [this] { return !waits_.empty() || state_.open_files == 0; });
  }
}

void FrameGrabber::SetLockstep(bool on) {
  std::lock_guard lock(mutex_);
  lockstep_ = on;
}

// Takes effect at the next OnFrame, which compares it with the last value reported; a change
// undone before then is not reported.
void FrameGrabber::SetVideoSync(bool present) {
  std::lock_guard lock(mutex_);
  video_sync_ = present;
}

FrameGrabber::State FrameGrabber::state() const {
  std::lock_guard lock(mutex_);
  State copy = state_;
  // Filled in only on the copy; the count in state_ itself is not kept up to date.
  copy.waits = waits_.size();
  return copy;
}

}  // namespace sim
