// TBottomStatusBar: the status bar along the bottom of the main frame. After
// the message field it carries the measurement fields the rest of the program
// writes into: three lamps (baseline calibration, reference subtraction, gain
// correction of the frame shown), the cursor position in physical units with
// spins, the pixel value under the cursor, the two filter-wheel positions,
// the current frame with its spin, and the frames-between-captures field,
// which a timed capture turns into a count-down of frames or time.
//
// Its frame field is the program's current frame: choosing a frame there
// (Enter or the spin) announces it with kCurrentFrameChanged to the MDI
// client. The MDI client binds the bar to the configuration object and the
// frame store (SetConfig) and offers it every notification first.
//
//   auto* bar = new TBottomStatusBar(frame, TGadget::None, 0, nullptr, nullptr);
//   frame->Insert(*bar, TDecoratedFrame::Bottom);
//   bar->SetConfig(config, frameStore);
#pragma once

#include <cmath>

#include "morvane/config/config_services.h"
#include "morvane/lib/dblgeom.h"
#include "morvane/records/settings_records.h"
#include "morvane/controls/edit_sizes.h"
#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "platform/owl/gdi_objects.h"
#include "platform/owl/static.h"
#include "platform/owl/status_bar.h"
#include "platform/win/string_resource.h"

class TConfig;

namespace morvane {

// The ids of the bar's fields.
enum : int {
  kAutoCalibrateLamp = 12101,
  kReferenceLamp = 12102,
  kGainLamp = 12103,
  kXCursorField = 12104,
  kXCursorSpin = 12105,
  kYCursorField = 12106,
  kYCursorSpin = 12107,
  kValueField = 12108,
  kFrameField = 12110,
  kFrameSpin = 12111,
  kRateField = 12112,
  kTimeField = 12114,
  kWheelAField = 17505,
  kWheelBField = 17507,
};
// What a context-help click on no field posts.
inline constexpr UINT kNoFieldHelp = 32040;

namespace status {

// Whether `value` lies between the bounds of a cursor field, both included;
// the origin can put the larger bound first.
inline bool Within(double value, double a, double b) { return value >= std::fmin(a, b) && value <= std::fmax(a, b); }

}  // namespace status

// The tooltip texts of the fields; the program registers them with its texts.
extern const winlayer::StringResource kStatusBarStrings[11];

}  // namespace morvane

class TBottomStatusBar : public TStatusBar, public morvane::BottomStatusBarServices {
 public:
  TBottomStatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle borderStyle = TGadget::None,
                   UINT modeIndicators = 0, TFont* font = nullptr, TModule* module = nullptr);
  ~TBottomStatusBar() override;

  void SetConfig(TConfig* config, morvane::FrameBufferServices* frameBuffer);
  void SetupWindow() override;
  bool CanClose() override { return true; }
  bool IdleAction(long idleCount) override;
  void LayoutGadgets(TTileDirection direction, TLayoutInfo& layout) override;

  // The current frame: the number in the frame field.
  int GetCurrentFrame() override;
  // Writes `frame` (at most the number of frame slots) and, unless a run is
  // active, sends kCurrentFrameChanged; returns the frame written.
  int SetCurrentFrame(int frame) override;
  // Writes `frame` without a notice; the capture object as frames arrive.
  void UpdateFrameNumber(int frame) override;
  void UpdateMaxFrames();
  void UpdateCaptureRate(int rate) override;
  // Below 0 ends a count-down; otherwise shows `count` frames, or seconds
  // when `time`, to go.
  void SetCountDown(int count, bool time, bool flag) override;
  // The two filter wheels' slots.
  void SetND(int a, int b) override;
  // Lamps: below 0 light red (off), above 0 light green (on), 0 grey and
  // disabled.
  void UpdateStatus(int ac, int rs, int gc) override;
  void UpdateDebug(const char* text) override;
  void SetOffLine(bool offLine) override;
  // The message field's text while the frame grabber is lost: what the user
  // can do (capture takes up again by itself once it answers); and the text
  // that says it answers again.
  static constexpr const char* kOffLineText = "Off-Line: start the frame grabber (the bench)";
  static constexpr const char* kOnLineText = "On-Line: the frame grabber answers again";
  void UpdateControlsXYVD() override;
  // The cursor fields as a frame pixel.
  POINT GetCursorXY() override;
  void GetCursorPosition(TDblPoint& xy, double& value);
  void SetCursorPosition(TDblPoint xy);

  LRESULT CcVirtualKey(WPARAM, LPARAM) { return 0; }
  LRESULT CcUpdateConfig(WPARAM message, LPARAM);
  LRESULT EvReturn(WPARAM id, LPARAM);
  bool EvSpin(TNmUpDown& notify);
  void EvLButtonDown(UINT modKeys, TPoint& point);
  void EvParentNotify(UINT event, UINT x, UINT y);
  HBRUSH EvCtlColor(HDC dc, HWND child, UINT ctlType);

  // The fields, for the program's tests and pictures.
  TIntEdit* FrameNumberField() const { return FrameNumber; }
  TIntEdit* CaptureRateField() const { return CaptureRate; }
  TTimeEdit* LogTimeField() const { return LogTime; }
  TDblEdit* ValueField() const { return ValueAtCursor; }
  TDblEdit* XField() const { return XCursorPos; }
  TDblEdit* YField() const { return YCursorPos; }
  TIntSpin* FrameSpin() const { return FrameNumberSpin; }
  // The lamp of a state: -1 off, 0 disabled, 1 on.
  int LampState(int id) const;
  TColor LampColor(int id) const;

 private:
  TStatic* MakeStatic(int id, const char* text, int w, int h, DWORD style);
  TIntEdit* MakeIntField(int id, int spinId, int w, UINT limit, bool focus);
  TDblEdit* MakeDblField(int id, int spinId, int w, bool focus);
  void Append(TWindow& field);
  void ShowFields(bool show);
  void Repaint(TWindow* field);
  void SetAllFocus(bool focus);
  // The frame field and its spin take the focus only while no run is active.
  void FollowRunning();
  void Relayout();
  HWND ClientHandle() const;

  morvane::EditSizes Sizes;
  TTimeEdit* LogTime = nullptr;
  TStatic* AutoCalibrate;
  TStatic* ReferenceSubtract;
  TStatic* GainCorrect;
  TStatic* XPos;
  TDblEdit* XCursorPos;
  TDblSpin* XCursorSpin;
  TStatic* YPos;
  TDblEdit* YCursorPos;
  TDblSpin* YCursorSpin;
  TFont* SmallFont;
  TConfig* Config = nullptr;
  morvane::FrameBufferServices* FrameBuffer = nullptr;
  CameraStruct Camera{};
  DisplayStruct Display{};
  TStatic* Rate;
  TIntEdit* CaptureRate;
  TStatic* Value;
  TDblEdit* ValueAtCursor;
  TStatic* WheelALabel;
  TIntEdit* WheelA;
  TStatic* WheelBLabel;
  TIntEdit* WheelB;
  TStatic* Frame;
  TIntEdit* FrameNumber;
  TIntSpin* FrameNumberSpin;

  bool isLogCount = false;
  int lamps_[3] = {0, 0, 0};
  HBRUSH lamp_brushes_[3] = {};  // light red, light grey, light green
  bool tooltips_ = true;
  bool off_line_ = false;  // the capture lost its device
  // What UpdateControlsXYVD wrote last: the value, and the fields' show state.
  double last_value_ = 0.0;
  int last_shown_ = -1;

  DECLARE_RESPONSE_TABLE(TBottomStatusBar);
};
