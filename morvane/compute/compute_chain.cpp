// The chain of result stages: Compute starts it, the stage messages carry it,
// completion (or abandonment) ends it with kStageComplete.
#include <algorithm>

#include "morvane/compute/compute.h"
#include "morvane/frame_store/frame.h"
#include "morvane/measure/frame_sums.h"
#include "morvane/measure/quant.h"
#include "platform/win/post.h"

morvane::FrameView TComputations::View(int frame) {
  Frame = FrameBuffer->GetFramePtr(frame);
  Header = Frame != nullptr ? Frame->header : nullptr;
  if (Frame == nullptr || Header == nullptr || Frame->p == nullptr) return morvane::FrameView{};
  // The capture size says how much of the frame holds data; never more than
  // the frame itself. A 16-bit pixel has 0 to 15 fraction bits, whatever a
  // frame file says.
  const POINT size = Header->Capture.CaptureSize;
  const int fraction = Header->PixelBitsFraction;
  return morvane::FrameView{Frame->p[0], Frame->Stride, std::clamp<int>(size.y, 0, Frame->Rows),
                            std::clamp<int>(size.x, 0, Frame->Cols), std::clamp(fraction, 0, 15)};
}

void TComputations::PassFail(int stage) {
  PassFailObj = Config->GetPassFailObj();
  if (PassFailObj != nullptr) PassFailObj->PassFailProc(stage);
}

void TComputations::Post(LPARAM stage) {
  const morvane::MDIClientServices* client = Config->GetClient();
  if (client != nullptr) PostMessage(client->ClientHandle(), morvane::kResultsReady, morvane::kResultsReady, stage);
}

void TComputations::Compute(int frame, bool running) {
  if (!Work) return;  // disabled: the work buffers could not be allocated
  wasRunning = running;
  Results = ResultsStruct{};
  Results.FrameNumber = frame;
  if (!FrameBuffer->ValidFrame(frame) || FrameBuffer->GetFramePtr(frame) == nullptr) {
    wasRunning = false;
    Post(morvane::kStageComplete);
    return;
  }
  const morvane::FrameView view = View(frame);
  // The threads wake while the aperture is set up.
  Work->Sums->WakeWorkers(view);
  ShiftC = 0;

  POINT peak{}, valley{};
  AperEndPointList(frame, 0, peak, valley);
  morvane::FrameSumsRequest request;
  request.level_sample = !morvane::ClipFromPeak(Comp);
  // The second-moment widths in beam axes come from the rows' first moments.
  request.row_moments = Comp.Ellip && Comp.BeamWidthMethod == morvane::beam_width::kFourSigma;
  request.frame_total = Work->FrameTotal;
  // The top hat takes the whole level table: counted in the same read.
  request.level_table = Comp.Tophat;
  Results.Quant.FrameTotal = morvane::Histograms(view, *Work->Sums, 0, peak, valley, request);
  Quant(frame, 0, peak, valley);
  if (Config->GetAutoCal()) {
    // Nothing else is computed or checked while the automatic calibration runs.
    doneResults = Results;
    Post(morvane::kStageComplete);
    wasRunning = false;
    return;
  }
  // Where the pass could not count it, counted now: it describes the frame as
  // this call sees it, like every other result.
  if (Comp.Tophat) Work->Sums->CountLevelsFrom(view, -32768);
  PassFail(morvane::kStageQuant);
  Post(morvane::kStageQuant);

  if (Comp.Ellip) {
    Ellip(frame, 0);
  } else {
    Results.Ellip.Rotation = 0.0;
  }
  if (Results.Quant.ApertureTotal > 0) {
    switch (Comp.BeamWidthMethod) {
      case morvane::beam_width::kFourSigma:
        D4sigma(frame, 0);
        break;
      case morvane::beam_width::kKnifeEdge9010:
      case morvane::beam_width::kKnifeEdge:
        KnifeEdge(frame, 0);
        break;
      default:
        PeakEnergy(frame, 0);
        break;
    }
  }
  PassFail(morvane::kStageWidths);
  Post(morvane::kStageWidths);

  const double wx = Results.Quant.BeamWidth.x, wy = Results.Quant.BeamWidth.y;
  Results.Ellip.Roundness = std::min(wx, wy) > 0 ? (wx < wy ? wx / wy : wy / wx) : 0.0;
  PassFail(morvane::kStageRoundness);
  Post(morvane::kStageRoundness);
}

LRESULT TComputations::CcResults(WPARAM, LPARAM stage) {
  if (!Work) return 0;
  if (stage != morvane::kStageComplete && !FrameBuffer->ValidFrame(Results.FrameNumber)) {
    // The frame was removed while its stages were queued.
    wasRunning = false;
    Post(morvane::kStageComplete);
    return 0;
  }
  if (stage < morvane::kStageWidths || stage > morvane::kStageComplete - 1) return 0;
  const int frame = Results.FrameNumber;
  if (stage < morvane::kStageGauss && Comp.Gauss) {
    GaussFit(frame, ShiftC);
    PassFail(morvane::kStageGauss);
    Post(morvane::kStageGauss);
  } else if (stage < morvane::kStageTophat && Comp.Tophat) {
    Tophat(frame, ShiftC);
    PassFail(morvane::kStageTophat);
    Post(morvane::kStageTophat);
  } else if (stage < morvane::kStageDivergence && Comp.Divergence) {
    Diverg(frame, ShiftC);
    PassFail(morvane::kStageDivergence);
    Post(morvane::kStageDivergence);
  } else if (stage < morvane::kStageHistogram && Comp.Histogram) {
    Post(morvane::kStageHistogram);
  } else {
    Complete();
  }
  return 0;
}

void TComputations::Complete() {
  doneResults = Results;
  if (PassFailObj != nullptr) PassFailObj->PassFailProc(morvane::kStageComplete);
  if (wasRunning) {
    ZEVHeader* header = FrameBuffer->GetInfo(Results.FrameNumber);
    if (header != nullptr) header->Quant = Results.Quant;
  }
  Post(morvane::kStageComplete);
  wasRunning = false;
}
