// TComputations: measures one frame of the frame store in stages and keeps the
// results of the last completed frame.
//
// Compute does the aperture, the frame sums, the quantitative results, the
// ellipse angle, the beam widths and the roundness at once, posting stage
// kStageQuant, kStageWidths and kStageRoundness to the MDI client (message kResultsReady, wParam kResultsReady,
// lParam the stage). The optional stages (Gaussian fit kStageGauss, top hat kStageTophat,
// divergence kStageDivergence, histogram kStageHistogram) follow one at a time, each started when
// the previous stage's message comes back to CcResults through the client's
// relay; kStageComplete says that the frame is complete and its results are in the
// completed block (or that the measurement was abandoned). After every stage
// the pass/fail tester checks the new results before the stage is posted.
//
//   TComputations compute(config, frame_store);
//   config->SetComputations(&compute);
//   compute.Compute(frame, /*running=*/true);   // then the client's pump
//                                               // relays kResultsReady back here
//
// The measurements themselves are the kernels of aperture_region.h,
// frame_sums.h, quant.h, ellipse.h, second_moments.h, knife_edge.h,
// percent_width.h, divergence.h, gauss_fit.h and tophat.h; the M2 fit that
// fills M2Results is morvane/m2's caustic_fit.h and real_time.h.
#pragma once

#include <memory>

#include "morvane/compute/compute_work.h"
#include "morvane/config/config.h"
#include "morvane/config/config_services.h"
#include "morvane/caustic/caustic_fit.h"
#include "morvane/measure/frame_view.h"
#include "morvane/measure/m2_statistics.h"
#include "morvane/measure/quant.h"
#include "morvane/records/messages.h"
#include "platform/owl/event_handler.h"

template <class T>
class TFrame;

class TComputations : public TEventHandler, public morvane::ComputationsServices {
 public:
  TComputations(TConfig* config, morvane::FrameBufferServices* frames);
  // With the work buffers given (null: their allocation failed), for tests.
  TComputations(TConfig* config, morvane::FrameBufferServices* frames, std::unique_ptr<morvane::ComputeWork> work);
  ~TComputations() override;
  TComputations(const TComputations&) = delete;
  TComputations& operator=(const TComputations&) = delete;

  // Settings notifications kApertureChanged, kCameraChanged, kComputationsChanged, kPassFailChanged: recompute the last
  // measured frame unless an acquisition runs.
  virtual LRESULT CcUpdateConfig(WPARAM msg, LPARAM);
  // Result stage kResultsReady coming back: the next stage of the chain.
  virtual LRESULT CcResults(WPARAM, LPARAM stage);

  // Measures frame `frame`; `running` marks a frame of a running acquisition,
  // whose quantitative results go into its header at completion.
  void Compute(int frame, bool running) override;
  // False when the work buffers could not be had: Compute then does nothing
  // and posts nothing.
  bool Enabled() const { return Work != nullptr; }

  ResultsStruct GetResults(bool done) override { return done ? doneResults : Results; }
  M2ResultsStruct GetM2Results() override { return M2Results; }
  void ResetM2Results() override;
  M2StatisticsStruct GetStatistics() override { return Statistics.GetStatistics(); }
  void ResetStatistics() override { Statistics.ResetStatistics(); }
  // Adds the current M2 results as one more run.
  void UpdateStatistics() { Statistics.UpdateStatistics(M2Results); }
  ApertureStruct GetAutoAperture() override { return AutoAperture; }
  HistStruct* GetHistogram() override { return Work ? Work->Histogram.get() : nullptr; }

  // The stages, each on frame `frame` at level shift `shift`.
  void AperEndPointList(int frame, int shift, POINT& peak, POINT& valley);
  void Quant(int frame, int shift, POINT peak, POINT valley);
  void Ellip(int frame, int shift);
  void D4sigma(int frame, int shift);
  void KnifeEdge(int frame, int shift);
  void PeakEnergy(int frame, int shift);
  void Diverg(int frame, int shift);
  void GaussFit(int frame, int shift);
  void Tophat(int frame, int shift);

  // The caustic fit of an M2 run over frames 1..NumberOfFrames of the frame
  // store, with the current M2 and camera settings: fills M2Results, or
  // answers false and changes nothing when the frames allow no fit.
  bool M2Process(int NumberOfFrames, bool RemoveOutlier) override;
  bool M2Calculation(int frames);
  void M2Sigma(int frames);
  bool M2OutlierRemover(int frames, int removed);
  // Real-time divergence and M2 of one frame's widths against the last fit.
  void M2RealTime(ResultsStruct::QuantStruct quant);

  DECLARE_RESPONSE_TABLE(TComputations);

 protected:
  // The pixels of frame `frame` (sets Frame and Header); an empty view when
  // the frame store has no such frame.
  morvane::FrameView View(int frame);
  // Fetches the pass/fail tester and runs the checks of one stage.
  void PassFail(int stage);
  // Posts a stage to the MDI client.
  void Post(LPARAM stage);
  // The frame is complete: copies the results, checks, writes the header.
  void Complete();

  // The frame store as the M2 fit reads it: frames it holds, by number.
  class M2FrameSource : public morvane::CausticFrames {
   public:
    explicit M2FrameSource(morvane::FrameBufferServices* store) : store_(store) {}
    ZEVHeader* Header(int frame) override;

   private:
    morvane::FrameBufferServices* store_;
  };
  // What a fit works on now: the frames, the M2 settings and the pixel scales
  // of the camera at frame 1's capture resolution.
  morvane::CausticRun M2Run();

  TConfig* Config;                                   // not owned
  morvane::FrameBufferServices* FrameBuffer;         // not owned
  TFrame<short>* Frame = nullptr;                    // frame being measured
  ZEVHeader* Header = nullptr;                       // its header
  morvane::PassFailServices* PassFailObj = nullptr;  // fetched before each check; not owned
  std::unique_ptr<morvane::ComputeWork> Work;        // null: computations disabled
  std::int32_t Peak = 0;                             // peak level of the aperture
  std::int32_t Clip = 0;                             // clip level chosen by Quant
  std::int32_t ShiftC = 0;                           // level shift of the stages
  ComputationsStruct Comp{};                         // copy of the computations settings
  ResultsStruct Results{};                           // the frame being measured
  ResultsStruct doneResults{};                       // the last completed frame
  morvane::M2Statistics Statistics;                  // running and shown statistics of M2 results
  ApertureStruct AutoAperture{};                     // the automatic aperture
  M2ResultsStruct M2Results{};                       // written by the M2 fit
  M2FrameSource M2Frames{FrameBuffer};               // the frame store for the M2 fit
  morvane::CausticFit M2Fit;                         // kx, ky, ArtificialSigma, SigmaChange, FWeightedM2Fit
  bool wasRunning = false;                           // the frame belongs to a running acquisition
};
