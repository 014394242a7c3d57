/*
 * Routes settings changes and result stages to their handlers, builds the object on its work
 * buffers, and measures the last frame again when a setting changes and no acquisition runs.
 */
#include "morvane/compute/compute.h"

#include <cstring>
#include <utility>

#include "platform/ui/message_box.h"

// clang-format off
DEFINE_RESPONSE_TABLE1(TComputations, TEventHandler)
  EV_MESSAGE(morvane::kApertureChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kCameraChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kComputationsChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kPassFailChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kResultsReady, CcResults),
END_RESPONSE_TABLE;
// clang-format on

TComputations::TComputations(TConfig* config, morvane::FrameBufferServices* frames)
    : TComputations(config, frames, morvane::ComputeWork::Allocate()) {}

TComputations::TComputations(TConfig* config, morvane::FrameBufferServices* frames,
                             std::unique_ptr<morvane::ComputeWork> work)
    : Config(config), FrameBuffer(frames), Work(std::move(work)), Comp(config->GetComputations()), Statistics([this] {
        Config->QuorveldMessageBox("Resetting Statistics to zero.", "Statistics Overflow", MB_OK | MB_ICONEXCLAMATION);
      }) {
  // Null buffers still leave a usable object: Compute and CcResults return at once when Work is
  // null.
  if (!Work) {
    MessageBox(nullptr, "Not enough memory for Computations buffers.  Computations will be disabled.",
               "Insufficient Memory", MB_OK | MB_ICONEXCLAMATION);
  }
}

TComputations::~TComputations() = default;

void TComputations::ResetM2Results() { std::memset(&M2Results, 0, sizeof M2Results); }

LRESULT TComputations::CcUpdateConfig(WPARAM msg, LPARAM) {
  if (msg != morvane::kApertureChanged && msg != morvane::kCameraChanged && msg != morvane::kComputationsChanged &&
      msg != morvane::kPassFailChanged) {
    return 0;
  }
  // The stages read this copy, so it must be renewed before Compute; aperture and camera settings
  // are fetched from Config when needed.
  if (msg == morvane::kComputationsChanged) Comp = Config->GetComputations();
  // Compute clears Results, but the frame number is passed by value and survives. A number the
  // store does not hold ends at kStageComplete without a measurement.
  if (!Config->GetRunning()) Compute(Results.FrameNumber, false);
  return 0;
}
