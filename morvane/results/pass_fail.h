// TPassFail: judges each frame's results against the limits of the pass/fail
// settings, stage by stage as the computations finish them, and during a run
// acts on the outcome (a TTL pulse on the frame grabber, beeps, stopping the
// run). One per process, made by the MDI client and registered with the
// configuration object; the computations call PassFailProc after each result
// stage, the results window and the logging read the flags through
// TConfig::GetPassFailFlag.
//
// Every comparison uses the value as its engineering text shows it (four
// significant digits), so a value that differs from a limit only beyond the
// fourth digit counts as equal to it; both ends of a limit pair are inclusive.
//
//   TPassFail passFail(config, frameBuffer);
//   config->SetPassFail(&passFail);
//   passFail.PassFailProc(morvane::kStageQuant);   // ... then the later stages
#pragma once

#include "morvane/config/config_services.h"
#include "morvane/lib/dblgeom.h"
#include "morvane/records/commands.h"
#include "morvane/records/passfail_flags.h"
#include "morvane/records/results_records.h"
#include "morvane/records/settings_records.h"
#include "platform/owl/event_handler.h"

class TConfig;

class TPassFail : public TEventHandler, public morvane::PassFailServices {
 public:
  TPassFail(TConfig* config, morvane::FrameBufferServices* frameBuffer);

  // Runs the tests of one result stage (kStageQuant .. kStageComplete) of the
  // frame in work; kStageComplete also sets the overall flag and acts.
  void PassFailProc(int stage) override;
  void UpdateConfig(int stage) { PassFailProc(stage); }
  PassFailFlagStruct GetPassFailFlag() override { return PassFailFlag; }

  // The tests; each returns -1 failed, 0 not tested, 1 passed.
  int CheckPassFail(const PassFailDbl& limits, double value);
  int CheckPassFailFrac(const PassFailDbl& limits, double value);
  int CheckPassFailFluence(const PassFailDbl& limits, double value);
  int CheckPassFailTotal(const PassFailDbl& limits, double value);
  int CheckPassFailArea(const PassFailDbl& limits, double value);
  int CheckPassFailDiam(const PassFailDbl& limits, double value);
  int CheckPassFailWidth(const PassFailDbl& limits, double value, bool major);
  int CheckPassFailCtr(bool on, double x, double y, double radius, TDblPoint centre);
  int CheckPassFailXY(bool on, double location, double radius, double measured, bool x);

 private:
  void TestQuant();
  void TestRoundness();
  void TestWidths();
  void TestGauss();
  void TestTophat();
  void Finish();
  int CheckOrientation() const;
  // Resolution exponent and pixel scales of the frame in work's header.
  struct FrameScale {
    int resolution;
    double h, v;
  };
  FrameScale Scale();

  TConfig* Config;
  morvane::FrameBufferServices* FrameBuffer;
  ComputationsStruct Comp{};
  ResultsStruct Results{};
  PassFailStruct PassFail{};
  PassFailFlagStruct PassFailFlag{};
};

namespace morvane {

// A value as its engineering text ("%.3le") reads back.
double RoundedAsShown(double value);

}  // namespace morvane
