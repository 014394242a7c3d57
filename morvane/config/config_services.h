// The neighbours of the configuration object, as the configuration object sees
// them: for each long-lived object it registers or owns, the few operations it
// calls on it. The real classes derive from these interfaces, so the
// configuration object is built and tested before they exist.
//
// Naming: the interface of the neighbour class TXxx is morvane::XxxServices
// (TBeam -> BeamServices, TBottomStatusBar -> BottomStatusBarServices,
// M2PlotWindow -> M2PlotWindowServices). An interface with no operation is a
// registration only: the configuration object hands the pointer out again.
//
// All of them live on the GUI thread; none is owned by the configuration object
// except the units object and the driver access, which it deletes.
#pragma once

#include "morvane/records/frame_header.h"
#include "morvane/records/passfail_flags.h"
#include "morvane/records/results_records.h"
#include "morvane/records/settings_records.h"
#include "morvane/records/statistics_records.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/kernel/windef.h"

struct tagCaptureInfo;  // the driver's information block of a capture buffer
class TDialog;          // the client dialog of the export progress window
template <class T>
class TFrame;  // one frame of the frame store: header and pixels

namespace morvane {

// The MDI client: receiver of every notification, owner of message boxes.
class MDIClientServices {
 public:
  virtual ~MDIClientServices() = default;
  virtual HWND ClientHandle() const = 0;
};

// The active beam window, which keeps its own display settings.
class BeamServices {
 public:
  virtual ~BeamServices() = default;
  virtual DisplayStruct GetDisplay() const = 0;
  // Stores the settings and redraws the window.
  virtual void SetDisplay(const DisplayStruct& display) = 0;
  // The lower end of the window's colour scale, in camera counts.
  virtual int GetScaleBase() const = 0;
  // The 256 colours of the window's own 8-bit drawing surface.
  virtual const RGBQUAD* GetColorTable() const = 0;
  // True while the window is minimised: frames are then not drawn.
  virtual bool IsIconic() const = 0;
  // Redraws the window for `frame` and posts kDisplayDone with the frame to
  // the MDI client when the drawing is done. With `ready` the display bitmap
  // already holds the frame (the pixel processor wrote it) and is drawn as it
  // is; otherwise the window renders it from the frame store.
  virtual void UpdateConfig(int frame, bool ready) = 0;
  // The zoom level, 0 when the whole frame is shown.
  virtual int GetSPZ_Zoom() const = 0;
  // The part of the frame shown, in frame pixels (the whole frame at level 0).
  virtual RECT GetSPZRect() const = 0;
  // Frame pixels to client coordinates of the window (its drawing surface).
  virtual void ConvertPixeltoBW(double px, double py, double& bx, double& by) const = 0;
  // The window's logical palette, whose colours its drawing surface shows;
  // null before it has one.
  virtual HPALETTE GetPalette() const = 0;
  // What the status bar and the results window read; a beam without a
  // window (the default) counts as gone.
  // The window; null, or no longer a window, once it is gone.
  virtual HWND GetHandle() const { return nullptr; }
  // The cursor, in frame pixels.
  virtual POINT GetCursorPosition() const { return POINT{}; }
  // Takes the cursor position typed into the status bar and redraws.
  virtual void UpdateXYValue() {}
  // The window's place in the MDI client (its creation attributes X, Y,
  // X + W, Y + H).
  virtual RECT GetPlacement() const { return RECT{}; }
};

// The bottom status bar, the source of the current frame number.
class BottomStatusBarServices {
 public:
  virtual ~BottomStatusBarServices() = default;
  virtual int GetCurrentFrame() = 0;
  // Shows the frame (limited to the frame count) and returns the frame shown.
  virtual int SetCurrentFrame(int frame) = 0;
  // The three lamps (baseline calibration, reference subtraction, gain
  // correction): below 0 red, above 0 green, 0 grey.
  virtual void UpdateStatus(int ac, int rs, int gc) = 0;
  // Refreshes the cursor position and pixel value fields from the active beam
  // window; a bar without them does nothing.
  virtual void UpdateControlsXYVD() {}
  // The cursor position typed into the bar, frame pixels.
  virtual POINT GetCursorXY() { return POINT{0, 0}; }
  // Shows `frame` in the frame field (no limit, no notification).
  virtual void UpdateFrameNumber(int frame) = 0;
  // Shows the camera frames between results in the capture-rate field.
  virtual void UpdateCaptureRate(int count) = 0;
  // Below 0 the capture-rate field replaces the count-down; otherwise the
  // count-down shows `value`, as h:mm:ss of seconds when `time`.
  virtual void SetCountDown(int value, bool time, bool flag) = 0;
  // A short text (the driver's error number) in the debug field.
  virtual void UpdateDebug(const char* text) = 0;
  // The capture lost its device (true) or reached it again (false): while it
  // is lost the message field says so whenever no other text is shown; the
  // word that it answers again stays until the next capture start reaches it.
  virtual void SetOffLine(bool offLine) { (void)offLine; }
  // Shows the slots of filter wheels A and B; a bar without the field does
  // nothing.
  virtual void SetND(int wheelA, int wheelB) {
    (void)wheelA;
    (void)wheelB;
  }
};

// The computations object and the results it keeps.
class ComputationsServices {
 public:
  virtual ~ComputationsServices() = default;
  // The current results (`done` false) or the last completed ones.
  virtual ResultsStruct GetResults(bool done) = 0;
  virtual M2ResultsStruct GetM2Results() = 0;
  virtual M2StatisticsStruct GetStatistics() = 0;
  virtual HistStruct* GetHistogram() = 0;
  virtual ApertureStruct GetAutoAperture() = 0;
  // Clears the M2 statistics.
  virtual void ResetStatistics() {}
  // Fits the caustic to frames 1..NumberOfFrames of the frame store; false
  // when they do not allow a fit. Without the M2 fit there is none.
  virtual bool M2Process(int NumberOfFrames, bool RemoveOutlier) {
    (void)NumberOfFrames;
    (void)RemoveOutlier;
    return false;
  }
  // Sets the whole M2 results record to zero.
  virtual void ResetM2Results() {}
  // Measures frame `frame` of the frame store; `running` marks a frame of a
  // running acquisition.
  virtual void Compute(int frame, bool running) {
    (void)frame;
    (void)running;
  }
};

// The frame store.
class FrameBufferServices {
 public:
  virtual ~FrameBufferServices() = default;
  virtual bool ValidFrame(int frame) = 0;
  virtual ZEVHeader* GetInfo(int frame) = 0;
  virtual TFrame<short>* GetFramePtr(int frame) = 0;
  // The bits of the display bitmap.
  virtual unsigned char* GetWinGPtr() = 0;
};

// The logging object.
class LoggingServices {
 public:
  virtual ~LoggingServices() = default;
  // Frames still to log in a run whose logging is counted by frames.
  virtual int NumberFramesLeft() = 0;
  // Exports the frames the export settings name, showing progress in
  // `progress` (may be null): `replace` false asks before an existing file
  // is replaced (the image export), true replaces it (the FROG file).
  virtual void Export(TDialog* progress, bool replace) {
    (void)progress;
    (void)replace;
  }
  // What an M2 run tells the logging object: start the data and results logs
  // afresh rather than appending, write the spreadsheet headers again, log
  // the run's M2 results, and log the statistics of a series of runs.
  virtual void SetDataLogAppend(bool append) { (void)append; }
  virtual void SetResultsLogAppend(bool append) { (void)append; }
  virtual void SetSpreadSheetHeader() {}
  virtual void LogM2Results() {}
  virtual void LogStatisticsResults() {}
};

// The M2 control bar.
class M2ToolbarServices {
 public:
  virtual ~M2ToolbarServices() = default;
  // True while a table move or a homing is waited for.
  virtual bool GetWaitMove() = 0;
  // The bar's window: it is told of changes of the camera's video sync.
  virtual HWND GetHandle() const = 0;
  // Repaints the bar at once.
  virtual void UpdateWindow() = 0;
  // Whether the translation table's motor was found, and its controller's
  // type (MotorControllerTypeEnum; -1 without a controller).
  virtual bool isMotorXInstalled() { return false; }
  virtual int GetMotorXControllerType() { return -1; }
  // True after a motor controller error until the controller is restored.
  virtual bool GetDeviceError() { return false; }
  // Turns the filter wheels to entry `index` of the ND list and stores it as
  // the M2 settings' NDIndex; an index outside the list does nothing.
  virtual void SetND(int index) { (void)index; }
  // Closes the beam from entry `index` (the shutter, or the least
  // transmitting entry); the M2 settings' NDIndex is left as it was.
  virtual void SetShutter(int index) { (void)index; }
  // The table to `zlocstep` motor steps; with `wait` the call returns once
  // the move has ended. False when the target is refused or the table did
  // not stand in time.
  virtual bool SetZ(int zlocstep, bool wait) {
    (void)zlocstep;
    (void)wait;
    return false;
  }
  // The wheels to the entry for ND `nd` (1.20 for ND 120), as if typed.
  virtual void SetND(double nd) { (void)nd; }
  // Enables or greys the table's controls by the run state.
  virtual void EnableTableButtons() {}
  // Starts the motors again: calibrating or not, the table back to its
  // start (released without waiting with `releaseX`), the wheels homed.
  virtual void InitMotors(bool calibrate, bool initX, bool releaseX, bool initY) {
    (void)calibrate;
    (void)initX;
    (void)releaseX;
    (void)initY;
  }
  // Live video ends as a release of its button would: the frame grabber it
  // showed is lost, so the button must not stay down over no frames.
  virtual void EndLiveVideo() {}
};

// The M2 plot window.
class M2PlotWindowServices {
 public:
  virtual ~M2PlotWindowServices() = default;
  // Copies of the settings the plot draws with.
  virtual void SetComputations(const ComputationsStruct& computations) = 0;
  virtual void SetM2(const M2Struct& m2) = 0;
  // Draws the widths of frames 1..n and the fitted curves; `scale` spans the
  // position axis over the frames' positions instead of the run's range.
  virtual void PlotCurve(bool scale) = 0;
  // Clears the plot for a new run.
  virtual void InitPlot() {}
  // Takes the beam window's colour table when its palette changes.
  virtual void NewColors(BeamServices* beam) { (void)beam; }
  // Repaints the window at once.
  virtual void UpdateWindow() = 0;
  // The window; its rectangle bounds the results window's pane.
  virtual HWND GetHandle() const { return nullptr; }
};

// The pass/fail tester.
class PassFailServices {
 public:
  virtual ~PassFailServices() = default;
  virtual PassFailFlagStruct GetPassFailFlag() = 0;
  // Runs the tests of one result stage (kStageQuant..kStageComplete) against the current
  // results; the computations call it after each stage, before posting it.
  virtual void PassFailProc(int stage) = 0;
};

// The results window.
class ResultsServices {
 public:
  virtual ~ResultsServices() = default;
  // The window (shown maximised again when a sequence finds it minimised);
  // null before it exists.
  virtual HWND GetHandle() const { return nullptr; }
};

// Unit names and factors; owned by the configuration object.
class UnitsServices {
 public:
  virtual ~UnitsServices() = default;
  // The energy-density factor of the current energy and pixel units; false
  // when there is none.
  virtual bool GetEnergyDensity(double& factor) = 0;
  // The name of pixel unit n (CameraStruct.PixelUnits): "PX", "um", ...; never
  // null.
  virtual const char* GetPixelUnits(int n) const = 0;
};

// The progress window of long operations (loading and saving frame sets,
// making a gain frame): dialog resource 25000 with a text and a gauge, shown on
// the MDI client while the operation runs and closed when it is deleted.
class StatusOpServices {
 public:
  virtual ~StatusOpServices() = default;
  // Moves the gauge to `percent` (0..100) and repaints the window.
  virtual void SetValue(int percent) = 0;
};

// Access to the frame-grabber driver; owned by the configuration object.
// Every operation returns true on success.
class VxDCallServices {
 public:
  virtual ~VxDCallServices() = default;
  virtual bool GetBuffers(unsigned char** capture, tagCaptureInfo** info, unsigned char** bitmap) = 0;
  virtual bool SetPublicCamera(const CameraStruct& camera) = 0;
  virtual bool SetPublicSpecial(const CameraSpecialStruct& special) = 0;
  virtual bool SetPublicCapture(const CaptureStruct& capture) = 0;
  virtual bool SetShutDown(ULONG value) = 0;
  // Starts or stops capturing; `count` camera frames when `flag` (the run
  // counts frames) is true.
  virtual bool SetRunStop(bool run, bool flag, ULONG count) = 0;
  // The driver's notice that its device went away: true while it is still
  // lost (a notice from a device opened again since is stale). The user is
  // told of one loss once, by this notice or by a start that met it first.
  virtual bool NoticeLoss() = 0;
  // A lost device opened again when it is back; true when it is usable (also
  // when it was never lost).
  virtual bool ReopenIfLost() { return true; }
  // Hands buffer 1..3 back to the driver to be filled.
  virtual bool IncrCaptureOk(ULONG buffer, ULONG* result) = 0;
  // The driver's tick count, in milliseconds like the system's.
  virtual bool GetTicks(ULONG* ticks) = 0;
  virtual bool DoTest(int value) = 0;
  // A pulse on the board's TTL output.
  virtual bool TTL() = 0;
};

}  // namespace morvane
