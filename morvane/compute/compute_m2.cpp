// The computations object's M2 members: the caustic fit and the real-time
// figures of morvane/m2, given the frame store and the current settings.
#include "morvane/compute/compute.h"

#include "morvane/caustic/real_time.h"

ZEVHeader* TComputations::M2FrameSource::Header(int frame) {
  // A frame the store does not hold would answer with the store's shared
  // generic header: it takes no part.
  return store_->ValidFrame(frame) ? store_->GetInfo(frame) : nullptr;
}

morvane::CausticRun TComputations::M2Run() {
  const ZEVHeader* first = FrameBuffer->GetInfo(1);
  const int resolution = first != nullptr ? first->Capture.CaptureResolution : 0;
  return morvane::CausticRun{M2Frames, Config->GetM2(), morvane::CausticPixelScales(Config->GetCamera(), resolution)};
}

bool TComputations::M2Process(int NumberOfFrames, bool RemoveOutlier) {
  morvane::CausticRun run = M2Run();
  return M2Fit.M2Process(run, NumberOfFrames, RemoveOutlier, M2Results);
}

bool TComputations::M2Calculation(int frames) {
  morvane::CausticRun run = M2Run();
  return M2Fit.M2Calculation(run, frames);
}

void TComputations::M2Sigma(int frames) {
  morvane::CausticRun run = M2Run();
  M2Fit.M2Sigma(run, frames);
}

bool TComputations::M2OutlierRemover(int frames, int removed) {
  morvane::CausticRun run = M2Run();
  return M2Fit.M2OutlierRemover(run, frames, removed);
}

void TComputations::M2RealTime(ResultsStruct::QuantStruct quant) {
  const morvane::CausticRun run = M2Run();
  morvane::M2RealTime(quant, run.m2, run.scales, M2Results);
}
