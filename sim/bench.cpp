/*
 * Builds the bench's devices in order of dependence and takes them down again. The boards and the
 * motor controller share one OpticalBench, and a single frame clock drives all the boards. A
 * failed step in Start returns null, which destroys the half-built bench, so the destructor must
 * cope with members that were never set.
 */
#include "sim/bench.h"

#include "platform/win/kernel/last_error.h"
#include "sim/motor_device.h"

namespace sim {

std::unique_ptr<Bench> Bench::Start(const BenchSettings& settings, BenchOptions options) {
  std::unique_ptr<Bench> bench(new Bench(settings));
  bench->optical_bench_ = std::make_shared<OpticalBench>(settings.bench);
  bench->frame_grabber_ = FrameGrabber::Make(settings, bench->optical_bench_);
  if (!bench->frame_grabber_) return nullptr;
  bench->frame_grabber_->SetLockstep(options.lockstep);
  bench->interface_ = winlayer::DeviceInterface::Register(
      kFrameGrabberClass, "framegrabber", {kFrameGrabberNtName, kFrameGrabber95Name}, bench->frame_grabber_);
  if (!bench->interface_) return nullptr;
  std::vector<FrameGrabber*> grabbers = {bench->frame_grabber_.get()};
  // Board k is entry k - 1 of more_boards; k = 1 registers as "framegrabber2".
  for (std::size_t k = 1; k <= settings.more_boards.size(); ++k) {
    BenchSettings one = settings;
    one.board = settings.Board(k);
    one.more_boards.clear();
    auto grabber = FrameGrabber::Make(one, bench->optical_bench_);
    if (!grabber) return nullptr;
    grabber->SetLockstep(options.lockstep);
    // The older families' device names reach the first board only.
    auto registered =
        winlayer::DeviceInterface::Register(kFrameGrabberClass, "framegrabber" + std::to_string(k + 1), {}, grabber);
    if (!registered) return nullptr;
    grabbers.push_back(grabber.get());
    bench->more_grabbers_.push_back(std::move(grabber));
    bench->more_interfaces_.push_back(std::move(registered));
  }
  // The callback holds its own copy of the list, so every board must be in it by now. The pointers
  // are plain ones: the bench owns the boards and must outlive the clock's calls.
  bench->clock_ =
      FrameClock::Start(options.clock, settings.camera.frame_rate, [grabbers](std::uint64_t frame, std::uint64_t now) {
        for (FrameGrabber* grabber : grabbers) grabber->OnFrame(frame, now);
      });
  if (!bench->clock_) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bench->motor_ = std::make_shared<MotorController>(settings, bench->optical_bench_);
  bench->motor_interface_ = winlayer::DeviceInterface::Register(kMotorControllerClass, "usbmotor", {kMotorDeviceName},
                                                                std::make_shared<MotorDevice>(bench->motor_));
  if (!bench->motor_interface_) return nullptr;
  bench->motor_ports_ = MotorSerialPorts::Start(bench->motor_, settings.motor);
  if (!bench->motor_ports_) return nullptr;
  // Last, once the USB device and both serial ports exist.
  bench->motor_->StartTiming();
  return bench;
}

Bench::~Bench() {
  // The clock goes first because its callback uses the boards through plain pointers; the boards
  // themselves are released only after this body.
  clock_.reset();
  interface_.reset();
  more_interfaces_.clear();
  // A handle of this process may keep the controller alive; its clock stops here all the same.
  if (motor_) motor_->StopTiming();
  motor_ports_.reset();
  motor_interface_.reset();
}

}  // namespace sim
