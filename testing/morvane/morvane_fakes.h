// Fakes of the configuration object's neighbours (morvane/config/config_services.h)
// and the guard of Morvane's process-wide state, for tests of Morvane. Each
// fake keeps what it was told in public members and answers from them.
//
//   testing_kit::FakeStatusBar status_bar;
//   testing_kit::ScopedMorvaneState state;   // test neighbours; all process-wide state put back
//   state.vxd = ...;                           // the driver access to hand out
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "morvane/config/config_services.h"
#include "morvane/config/neighbours.h"
#include "platform/grabber_wire/grabber_records.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/ranges.h"

namespace morvane {
struct ProcessState;
}

namespace testing_kit {

// A plain top-level window of this thread that stands for the MDI client's
// window; what is still queued for it is dispatched before it goes.
class ClientWindow {
 public:
  ClientWindow();
  ~ClientWindow();
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

class FakeMDIClient : public morvane::MDIClientServices {
 public:
  explicit FakeMDIClient(HWND window = nullptr) : window(window) {}
  HWND ClientHandle() const override { return window; }
  HWND window;
};

// The active beam window. UpdateConfig is recorded; with `client` set the
// window posts kDisplayDone with the frame there, as it does when it has
// drawn, unless `hold_drawing` keeps the frame undrawn.
class FakeBeam : public morvane::BeamServices {
 public:
  struct Update {
    int frame;
    bool ready;
    bool operator==(const Update&) const = default;
  };
  DisplayStruct GetDisplay() const override { return display; }
  void SetDisplay(const DisplayStruct& settings) override {
    display = settings;
    ++set_calls;
  }
  int GetScaleBase() const override { return scale_base; }
  const RGBQUAD* GetColorTable() const override { return colors; }
  bool IsIconic() const override { return iconic; }
  void UpdateConfig(int frame, bool ready) override;
  int GetSPZ_Zoom() const override { return zoom; }
  RECT GetSPZRect() const override { return zoom_rect; }
  // The window's conversion: the zoom rectangle stretched over the client.
  void ConvertPixeltoBW(double px, double py, double& bx, double& by) const override {
    bx = (client_rect.right - client_rect.left) * (px - zoom_rect.left) / (zoom_rect.right - zoom_rect.left);
    by = (client_rect.bottom - client_rect.top) * (py - zoom_rect.top) / (zoom_rect.bottom - zoom_rect.top);
  }
  HPALETTE GetPalette() const override { return palette; }
  DisplayStruct display{};
  int set_calls = 0;
  int scale_base = 0;
  RGBQUAD colors[256] = {};
  bool iconic = false;
  std::vector<Update> updates;
  HWND client = nullptr;
  bool hold_drawing = false;
  std::function<void(int frame, bool ready)> on_update;  // the drawing, when set
  int zoom = 0;
  RECT zoom_rect{0, 0, 1, 1};    // frame pixels shown
  RECT client_rect{0, 0, 1, 1};  // the client area they fill
  HPALETTE palette = nullptr;
};

class FakeStatusBar : public morvane::BottomStatusBarServices {
 public:
  struct Lamps {
    int ac, rs, gc;
  };
  struct CountDown {
    int value;
    bool time, flag;
    bool operator==(const CountDown&) const = default;
  };
  int GetCurrentFrame() override { return current_frame; }
  // As the bar: the frame is announced unless a run is active (`running`,
  // when set, says whether one is).
  int SetCurrentFrame(int frame) override {
    if (running && !running()) announced.push_back(frame);
    return current_frame = frame;
  }
  void UpdateStatus(int ac, int rs, int gc) override { lamps.push_back(Lamps{ac, rs, gc}); }
  void UpdateFrameNumber(int frame) override { frame_numbers.push_back(frame); }
  void UpdateCaptureRate(int count) override { capture_rates.push_back(count); }
  void SetCountDown(int value, bool time, bool flag) override { count_downs.push_back(CountDown{value, time, flag}); }
  void UpdateDebug(const char* text) override { debug_texts.emplace_back(text); }
  void SetOffLine(bool offLine) override { off_line.push_back(offLine); }
  void SetND(int wheelA, int wheelB) override { wheels = {wheelA, wheelB}; }
  int current_frame = 0;
  std::pair<int, int> wheels{-1, -1};  // the wheel slots shown last
  std::function<bool()> running;
  std::vector<int> announced;  // the frames SetCurrentFrame announced
  std::vector<Lamps> lamps;
  std::vector<int> frame_numbers;
  std::vector<int> capture_rates;
  std::vector<CountDown> count_downs;
  std::vector<std::string> debug_texts;
  std::vector<bool> off_line;  // each SetOffLine
};

class FakeComputations : public morvane::ComputationsServices {
 public:
  FakeComputations();
  ResultsStruct GetResults(bool done) override { return done ? done_results : results; }
  M2ResultsStruct GetM2Results() override { return m2_results; }
  M2StatisticsStruct GetStatistics() override { return statistics; }
  HistStruct* GetHistogram() override { return histogram.get(); }
  ApertureStruct GetAutoAperture() override { return auto_aperture; }
  void ResetStatistics() override { ++reset_statistics_calls; }
  bool M2Process(int frames, bool remove_outlier) override {
    m2_process_calls.push_back({frames, remove_outlier});
    return true;
  }
  struct M2ProcessCall {
    int frames;
    bool remove_outlier;
  };
  int reset_statistics_calls = 0;
  std::vector<M2ProcessCall> m2_process_calls;
  ResultsStruct results{};
  ResultsStruct done_results{};
  M2ResultsStruct m2_results{};
  M2StatisticsStruct statistics{};
  std::unique_ptr<HistStruct> histogram;
  ApertureStruct auto_aperture{};
};

// Frames are valid when they have a header here.
class FakeFrameBuffer : public morvane::FrameBufferServices {
 public:
  bool ValidFrame(int frame) override { return headers.count(frame) != 0; }
  ZEVHeader* GetInfo(int frame) override;
  TFrame<short>* GetFramePtr(int) override { return nullptr; }
  unsigned char* GetWinGPtr() override { return bitmap; }
  // Adds a valid frame whose header holds these settings.
  ZEVHeader& AddFrame(int frame, const CameraStruct& camera, const CaptureStruct& capture);
  std::map<int, std::unique_ptr<ZEVHeader>> headers;
  ZEVHeader generic_header{};
  unsigned char bitmap[16] = {};
};

class FakeM2Toolbar : public morvane::M2ToolbarServices {
 public:
  bool GetWaitMove() override { return wait_move; }
  HWND GetHandle() const override { return window; }
  void UpdateWindow() override { ++repaints; }
  bool isMotorXInstalled() override { return motor_type >= 0; }
  int GetMotorXControllerType() override { return motor_type; }
  void EndLiveVideo() override { ++live_video_ends; }
  bool wait_move = false;
  int live_video_ends = 0;
  int motor_type = -1;  // no table motor
  HWND window = nullptr;
  int repaints = 0;
};

class FakeLogging : public morvane::LoggingServices {
 public:
  int NumberFramesLeft() override { return frames_left; }
  void LogM2Results() override { ++m2_logs; }
  void LogStatisticsResults() override { ++statistics_logs; }
  int frames_left = 0;
  int m2_logs = 0;
  int statistics_logs = 0;
};

// Records what the plot is given and asked to draw.
class FakeM2PlotWindow : public morvane::M2PlotWindowServices {
 public:
  void SetComputations(const ComputationsStruct& settings) override { computations.push_back(settings); }
  void SetM2(const M2Struct& settings) override { m2.push_back(settings); }
  void PlotCurve(bool scale) override { plots.push_back(scale); }
  void UpdateWindow() override { ++repaints; }
  void NewColors(morvane::BeamServices* beam) override { colour_tables.push_back(beam); }
  int repaints = 0;
  std::vector<morvane::BeamServices*> colour_tables;  // whose colour table, each time
  std::vector<ComputationsStruct> computations;
  std::vector<M2Struct> m2;
  std::vector<bool> plots;
};

class FakePassFail : public morvane::PassFailServices {
 public:
  PassFailFlagStruct GetPassFailFlag() override { return flags; }
  void PassFailProc(int stage) override {
    stages.push_back(stage);
    if (on_stage) on_stage(stage);
  }
  PassFailFlagStruct flags{};
  std::vector<int> stages;            // every stage tested, in order
  std::function<void(int)> on_stage;  // called with each stage, when set
};

class FakeUnits : public morvane::UnitsServices {
 public:
  ~FakeUnits() override {
    if (on_delete) on_delete();
  }
  bool GetEnergyDensity(double& factor) override {
    if (!has_factor) return false;
    factor = energy_density;
    return true;
  }
  const char* GetPixelUnits(int) const override { return pixel_units.c_str(); }
  bool has_factor = false;
  double energy_density = 1.0;
  std::string pixel_units = "um";
  std::function<void()> on_delete;
};

// Records every request. GetBuffers hands out `buffer_memory` or, with
// `capture_bytes` set before, three buffers of that size; their information
// blocks are `infos`. GetTicks answers `ticks` when `has_ticks`.
class FakeVxDCall : public morvane::VxDCallServices {
 public:
  struct RunStop {
    bool run, flag;
    ULONG count;
    bool operator==(const RunStop&) const = default;
  };
  bool GetBuffers(unsigned char** capture, tagCaptureInfo** info, unsigned char** bitmap) override;
  bool SetPublicCamera(const CameraStruct& camera) override;
  bool SetPublicSpecial(const CameraSpecialStruct& special) override;
  bool SetPublicCapture(const CaptureStruct& capture) override;
  bool SetShutDown(ULONG value) override;
  bool SetRunStop(bool run, bool flag, ULONG count) override;
  bool NoticeLoss() override { return true; }
  bool ReopenIfLost() override { return !reopen || reopen(); }
  bool IncrCaptureOk(ULONG buffer, ULONG* result) override;
  bool GetTicks(ULONG* value) override;
  bool DoTest(int value) override;
  bool TTL() override {
    ++ttl_pulses;
    return true;
  }

  int ttl_pulses = 0;
  std::vector<CameraStruct> cameras;
  std::vector<CameraSpecialStruct> specials;
  std::vector<CaptureStruct> captures;
  std::vector<ULONG> shut_downs;
  std::vector<RunStop> run_stops;
  std::vector<ULONG> handed_back;  // IncrCaptureOk's buffers, in order
  std::vector<int> tests;
  std::function<void(ULONG buffer)> on_hand_back;
  bool has_ticks = false;
  ULONG ticks = 0;
  std::size_t capture_bytes = 0;
  std::vector<unsigned char> large_buffers[3];
  tagCaptureInfo infos[3] = {};
  unsigned char buffer_memory[3][8] = {};
  unsigned char bitmap_memory[8] = {};
  std::function<void()> on_delete;
  std::function<bool()> reopen;  // whether a lost device answers again (yes without)
  ~FakeVxDCall() override;
};

// Changes members of the installed neighbours for its lifetime, then puts the
// set it replaced back.
class ChangedNeighbours {
 public:
  explicit ChangedNeighbours(const std::function<void(morvane::Neighbours&)>& change);
  ~ChangedNeighbours() { morvane::InstallNeighbours(std::move(previous_)); }
  ChangedNeighbours(const ChangedNeighbours&) = delete;
  ChangedNeighbours& operator=(const ChangedNeighbours&) = delete;

 private:
  morvane::Neighbours previous_;
};

// The settings dialogs as a script: each request is recorded and answered by
// the next step (the default step answers IDCANCEL).
class ScriptedSettingsDialogs {
 public:
  struct Step {
    enum class Kind { kAnswer, kNoMemory, kThrowOnExecute } kind = Kind::kAnswer;
    int answer = 2;                                   // IDCANCEL
    std::string error;                                // text of the exception thrown
    std::function<void(TConfig* config)> on_execute;  // what the dialog applies
  };
  ScriptedSettingsDialogs();
  ScriptedSettingsDialogs(const ScriptedSettingsDialogs&) = delete;
  ScriptedSettingsDialogs& operator=(const ScriptedSettingsDialogs&) = delete;

  void Add(Step step) { steps_.push_back(std::move(step)); }
  const std::vector<morvane::DialogRequest>& requests() const { return requests_; }
  const std::vector<int>& answers() const { return answers_; }

 private:
  std::unique_ptr<morvane::ModalDialogServices> Make(const morvane::DialogRequest& request);
  std::vector<Step> steps_;
  std::vector<morvane::DialogRequest> requests_;
  std::vector<int> answers_;
  ChangedNeighbours scope_;  // last: installed once the state it uses exists
};

// Installs the neighbours of a test and restores, when it goes, all of
// Morvane's process-wide state (the list in morvane/program/process_state.h):
// the neighbours, the start-up settings, the value-range tables, the shell's
// values, the class-wide members and the rest. While it
// lives the units and driver-access makers hand out `units` and `vxd` (once
// each) when set, and a settings dialog that no ScriptedSettingsDialogs answers fails
// the test.
class ScopedMorvaneState {
 public:
  ScopedMorvaneState();
  ~ScopedMorvaneState();
  ScopedMorvaneState(const ScopedMorvaneState&) = delete;
  ScopedMorvaneState& operator=(const ScopedMorvaneState&) = delete;

  std::unique_ptr<morvane::UnitsServices> units;
  std::unique_ptr<morvane::VxDCallServices> vxd;

 private:
  std::unique_ptr<const morvane::ProcessState> kept_;  // all of it as it was
};

}  // namespace testing_kit
