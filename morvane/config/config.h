// TConfig: Morvane's one settings object, and the registry through which its
// long-lived objects find each other.
//
// It holds one record of each settings group. Getters hand out copies; every
// change goes through a setter, which forces the fields the program keeps fixed,
// passes what concerns the frame grabber to the driver access, updates the
// records that depend on it and posts the group's notification to the MDI
// client as (N, N, 0). The setters call each other through the virtual slots,
// so the overrides of the class actually created (TRemote) run on every such
// internal call too.
//
// The object is built by the MDI client's initialisation. Until the first
// configuration file is loaded (`inConstructor`) the setters only store: no
// notification (except from SetDisplay) and no rebuilt capture window.
//
//   TConfig* config = ...;
//   CaptureStruct capture = config->GetCapture();
//   capture.CaptureMethod = morvane::capture_method::kLiveVideo;
//   config->SetCapture(capture);   // posts kCaptureChanged
#pragma once

#include <cstdint>
#include <memory>

#include "morvane/config/config_services.h"
#include "morvane/frame_files/frame_file.h"
#include "morvane/records/frame_header.h"
#include "morvane/records/messages.h"
#include "morvane/lib/dblgeom.h"
#include "morvane/records/commands.h"
#include "morvane/records/passfail_flags.h"
#include "morvane/records/results_records.h"
#include "morvane/records/settings_records.h"
#include "morvane/records/statistics_records.h"
#include "platform/owl/event_handler.h"
#include "platform/win/kernel/windef.h"

class TWindow;  // the main frame window: only passed on, as the dialogs' parent
template <class T>
class TFrame;  // a frame of the frame store: handed out, never used here

// Answers the menu commands of its settings dialogs through its response
// table (CM_OPTIONSCAMERA, CM_OPTIONSCAPTURE, CM_OPTIONSM2).
class TConfig : public TEventHandler {
 public:
  // With `noInit` false the first configuration is loaded at once (InitConfig);
  // a derived class passes true and calls InitConfig itself, so that its
  // overrides already run while the file is read.
  TConfig(morvane::MDIClientServices* client, TWindow* mainWindow, morvane::BottomStatusBarServices* statusBar,
          const char* exePath, bool noInit);
  ~TConfig() override;
  TConfig(const TConfig&) = delete;
  TConfig& operator=(const TConfig&) = delete;

  // A modal box owned by the MDI client's window; returns the answer.
  virtual int QuorveldMessageBox(const char* text, const char* caption, UINT flags);

  // --- Settings records: copies out, normalising setters in.
  ApertureStruct GetAperture() const { return Aperture; }
  void SetAperture(const ApertureStruct& aperture);
  // The aperture in origin-relative physical units; stored in frame pixels.
  virtual void SetApertureWorld(const ApertureStruct& aperture);

  CameraStruct GetCamera() const { return Camera; }
  CameraStruct GetCameraInfo();  // of the current frame's header when there is one
  // `send` true sends the notification and waits for the client's handling.
  virtual void SetCamera(const CameraStruct& camera, bool send);

  CameraSpecialStruct GetCameraSpecial() const { return CameraSpecial; }
  virtual void SetCameraSpecial(const CameraSpecialStruct& special);

  CaptureStruct GetCapture() const { return Capture; }
  CaptureStruct GetCaptureInfo();  // of the current frame's header when there is one
  virtual void SetCapture(const CaptureStruct& capture);
  void SetMaxNumberFrames(int frames);
  void SetPanAndZoom(POINT& location, int zoom);

  ComputationsStruct GetComputations() const { return Computations; }
  virtual void SetComputations(const ComputationsStruct& computations);
  void SetComputations(double energyOfBeam, double energyOfFrame, int energyUnits);

  // The active beam window's settings when one is registered.
  DisplayStruct GetDisplay();
  virtual void SetDisplay(const DisplayStruct& display);
  void SetManualOrigin(POINT origin);

  ExportStruct GetExport() const { return Export; }
  void SetExport(const ExportStruct& settings) { Export = settings; }
  FROGStruct GetFROG() const { return FROG; }
  void SetFROG(const FROGStruct& settings) { FROG = settings; }
  PrintStruct GetPrintData() const { return PrintData; }
  void SetPrintData(const PrintStruct& settings) { PrintData = settings; }
  LoadSaveStruct GetLoadSave() const { return LoadSave; }
  void SetLoadSave(const LoadSaveStruct& settings) { LoadSave = settings; }

  LoggingStruct GetLogging() const { return Logging; }
  virtual void SetLogging(const LoggingStruct& logging);

  M2Struct GetM2() const { return M2; }
  void SetM2(const M2Struct& m2);
  void SetM2_ND(const M2Struct& m2);  // the wheels' table, index and list only
  void SetM2_Z(const M2Struct& m2);   // the table distances and scan only

  MiscStruct GetMisc() const { return Misc; }
  virtual void SetMisc(const MiscStruct& misc);
  void SetSticky(int mode, const char* comment);

  PassFailStruct GetPassFail() const { return PassFail; }
  void SetPassFail(const PassFailStruct& settings);

  // --- Object registry (registrations of objects owned elsewhere).
  morvane::BeamServices* GetBeam() const { return Beam; }
  void SetActiveBeam(morvane::BeamServices* beam) { Beam = beam; }
  morvane::BottomStatusBarServices* GetStatusBar() const { return StatusBar; }
  morvane::ComputationsServices* GetCompute() const { return Compute; }
  void SetComputations(morvane::ComputationsServices* compute) { Compute = compute; }
  morvane::FrameBufferServices* GetFrameBuffer() const { return FrameBuffer; }
  void SetFrameBuffer(morvane::FrameBufferServices* frameBuffer) { FrameBuffer = frameBuffer; }
  morvane::LoggingServices* GetLoggingObj() const { return LoggingObj; }
  void SetLoggingObj(morvane::LoggingServices* logging) { LoggingObj = logging; }
  morvane::M2ToolbarServices* GetM2Toolbar() const { return M2Toolbar; }
  void SetM2Toolbar(morvane::M2ToolbarServices* toolbar) { M2Toolbar = toolbar; }
  morvane::M2PlotWindowServices* GetM2PlotWindow() const { return M2Plot; }
  void SetM2PlotWindow(morvane::M2PlotWindowServices* plot) { M2Plot = plot; }
  morvane::MDIClientServices* GetClient() const { return Client; }
  morvane::PassFailServices* GetPassFailObj() const { return PassFailObj; }
  void SetPassFail(morvane::PassFailServices* passFail) { PassFailObj = passFail; }
  morvane::ResultsServices* GetResultsWin() const { return ResultsWin; }
  void SetResultsWin(morvane::ResultsServices* results) { ResultsWin = results; }
  morvane::UnitsServices* GetUnits() const { return Units.get(); }
  morvane::VxDCallServices* GetVxD() const { return VxD.get(); }
  TWindow* GetWindow() const { return MainWindow; }

  bool GetRunning() const { return isRunning; }
  void SetRunning(bool running) { isRunning = running; }
  bool GetAutoCal() const { return isAutoCal; }
  void SetAutoCal(bool autoCal) { isAutoCal = autoCal; }
  bool GetInitMotor() const { return InitMotor; }
  void SetInitMotor(bool initMotor) { InitMotor = initMotor; }
  bool GetContextHelp() const { return ContextHelp; }
  void SetContextHelp(bool on) { ContextHelp = on; }
  const char* GetHelpFileName() const { return HelpFileName; }
  void SetHelpFileName(const char* name) { HelpFileName = name; }
  std::int32_t GetPaletteBase() const { return PaletteBase; }
  const char* GetEXEPath() const { return EXEPath; }

  // --- Derived values and pass-throughs.
  bool GetLiveVideo() const { return Capture.CaptureMethod == morvane::capture_method::kLiveVideo; }
  bool GetSingleShot() const { return Capture.CaptureMethod == morvane::capture_method::kSingleShot; }
  bool GetWaitMove() const;
  static bool isHelivex(const CameraStruct& camera) { return camera.PixelBits < 0; }
  int GetPixelBits() const;
  int GetPixelBits(const ZEVHeader* header) const;
  int GetMaxPixel() const;  // the number of pixel values, 1 << GetPixelBits()
  int GetMaxPixel(const ZEVHeader* header) const;
  double GetPixelHScale() const { return Camera.PixelHScale; }
  double GetPixelVScale() const { return Camera.PixelVScale; }
  TDblPoint GetPixelScale() const { return TDblPoint(Camera.PixelHScale, Camera.PixelVScale); }
  int GetFrameGrabberModel() const { return Misc.FrameGrabberModel; }
  int GetMaxNumberFrames() const { return Capture.MaxNumberFrames; }
  int GetCurrentFrame();
  int SetCurrentFrame(int frame);
  int GetNextFrame(int frame) const;
  int GetNextAvailFrame(int frame);
  bool ValidFrame(int frame);
  ZEVHeader* GetInfo(int frame);
  TFrame<short>* GetFramePtr(int frame);
  int GetMemPerFrame() const;
  int GetMaxFrames() const;
  ResultsStruct GetResults(bool done);
  M2ResultsStruct GetM2Results();
  M2StatisticsStruct GetStatistics();
  HistStruct* GetHistogram();
  ApertureStruct GetAutoAperture();
  PassFailFlagStruct GetPassFailFlag();
  // Driver buffer i (0..2) and its information block.
  unsigned char* GetCaptureBuffer(int i) const;
  tagCaptureInfo* GetCaptureHeader(int i) const;
  void SetCaptureBuffer(int i, unsigned char* buffer, tagCaptureInfo* info);
  unsigned char* GetBitmapBuffer();

  // --- Zoom and pan. There is one zoom level: the full camera window.
  void MakeZoomTable(CameraStruct& camera, CaptureStruct& capture);
  POINT GetCaptureSize(int zoom) const;
  int GetResolution(int zoom) const;
  void GetPanAndZoom(POINT* location, int* zoomIndex, int* numZooms) const;
  // The capture location that centres the capture window on the camera window.
  POINT CenterPanZoom() const;
  // The largest capture size of a camera window x by y at binning exponent n;
  // the halving-and-even form for a digital camera (`even`, or SyncSource 1).
  void CaptureWidthHeight(int x, int y, int n, int* w, int* h) const;
  void CaptureWidthHeight(int x, int y, int n, int* w, int* h, bool even) const;

  // --- Coordinates (frame, sensor, origin-relative), with the current frame's
  // capture values, and the origin point of the display settings.
  void FrameXYtoPhysicalXY(int& x, int& y);
  void FrameXYtoPhysicalXY(double& x, double& y);
  void FrameXYtoPhysicalXY(TDblPoint& p, POINT location, int resolution);
  void PhysicalXYtoFrameXY(int& x, int& y);
  void PhysicalXYtoFrameXY(double& x, double& y);
  void PhysicalXYtoFrameXY(TDblPoint& p, POINT location, int resolution);
  void OriginXYtoPhysicalXY(int& x, int& y, int origin);
  void OriginXYtoPhysicalXY(double& x, double& y, int origin);
  void OriginXYtoPhysicalXY(TDblPoint& p, POINT location, POINT size, int resolution, int origin);
  void PhysicalXYtoOriginXY(int& x, int& y, int origin);
  void PhysicalXYtoOriginXY(double& x, double& y, int origin);
  void PhysicalXYtoOriginXY(TDblPoint& p, POINT location, POINT size, int resolution, int origin);
  TDblRect GetWorldCoordinates();
  POINT GetOrigin(const ZEVHeader* header);

  // --- Start-up and the configuration file.
  // Makes a record set read from a file consistent; true when it changed one.
  bool CheckConfig(CameraStruct& camera, CameraSpecialStruct& special, CaptureStruct& capture);
  // The built-in defaults through the setters (all but Misc).
  void DefaultConfig();
  // Chooses and loads the first configuration; ends the program without one.
  void InitConfig();
  // Whole-file load and save: a file without "Misc"/"Yorl" is refused; a
  // save replaces the file whole or leaves it as it was. Both name the file
  // in the misc record, the registry's "Config" and the main window's title.
  bool RestoreConfig(const char* file);
  bool SaveConfig(const char* file);
  // The registry's root values of the program (in camera-companion mode the
  // console camera's own); never removed by reading.
  bool GetKey(const char* key, char* buffer, ULONG size);
  bool WriteKey(const char* key, const char* value);
  // String resource `id` of the program (the main window's module) into
  // `buffer`; returns `buffer`, empty when there is no such text.
  char* LoadStringA(UINT id, char* buffer, int size);

  // --- The configuration file and the registry. A null `file` selects the
  // registry of the current user (config_registry.h), where a typed read
  // consumes the value it reads. Reads are overlays: a missing or empty value
  // leaves the variable as it is. A value that cannot be written to a file is
  // reported in a box captioned with the file's name.
  bool GetKey(const char* file, const char* section, const char* key, char* buffer, ULONG size, bool remove);
  bool GetKey(const char* file, const char* section, const char* key, double& value);
  bool GetKey(const char* file, const char* section, const char* key, int& value);
  bool GetKey(const char* file, const char* section, const char* key, unsigned short& value);
  bool GetKey(const char* file, const char* section, const char* key, bool& value);
  bool GetKey(const char* file, const char* section, const char* key, int& first, int& second);
  bool GetKey(const char* file, const char* section, const char* key, bool& first, bool& second);
  bool GetKey(const char* file, const char* section, const char* key, POINT& value);
  bool GetKey(const char* file, const char* section, const char* key, TDblPoint& value);
  bool GetKey(const char* file, const char* section, const char* key, int* list, int n);
  bool WriteKey(const char* file, const char* section, const char* key, const char* value);
  bool WriteKey(const char* file, const char* section, const char* key, int value);
  bool WriteKey(const char* file, const char* section, const char* key, bool value);
  bool WriteKey(const char* file, const char* section, const char* key, double value);
  bool WriteKey(const char* file, const char* section, const char* key, int first, int second);
  bool WriteKey(const char* file, const char* section, const char* key, bool first, bool second);
  bool WriteKey(const char* file, const char* section, const char* key, POINT value);
  bool WriteKey(const char* file, const char* section, const char* key, TDblPoint value);
  bool WriteKey(const char* file, const char* section, const char* key, int* list, int n);
  // One record as its section (config_records.h, frame_header_text.h). The
  // camera records report whether the record was complete (restore) or
  // written (save); a file is replaced whole, so a failed save leaves it as
  // it was.
  void RestoreConfig(const char* file, ApertureStruct& record);
  bool RestoreConfig(const char* file, CameraStruct& record);
  bool RestoreConfig(const char* file, CameraSpecialStruct& record);
  void RestoreConfig(const char* file, CaptureStruct& record);
  void RestoreConfig(const char* file, ComputationsStruct& record);
  void RestoreConfig(const char* file, DisplayStruct& record);
  void RestoreConfig(const char* file, ExportStruct& record);
  void RestoreConfig(const char* file, FROGStruct& record);
  void RestoreConfig(const char* file, LoadSaveStruct& record);
  void RestoreConfig(const char* file, LoggingStruct& record);
  void RestoreConfig(const char* file, M2Struct& record);
  void RestoreConfig(const char* file, MiscStruct& record);
  void RestoreConfig(const char* file, PassFailStruct& record);
  void RestoreConfig(const char* file, PrintStruct& record);
  void RestoreConfig(const char* file, ZEVHeader* header);
  void RestoreConfig(const char* file, M2Header& record);
  void RestoreConfig(const char* file, ResultsStruct::QuantStruct& record);
  void SaveConfig(const char* file, ApertureStruct& record);
  bool SaveConfig(const char* file, CameraStruct& record);
  bool SaveConfig(const char* file, CameraSpecialStruct& record);
  void SaveConfig(const char* file, CaptureStruct& record);
  void SaveConfig(const char* file, ComputationsStruct& record);
  void SaveConfig(const char* file, DisplayStruct& record);
  void SaveConfig(const char* file, ExportStruct& record);
  void SaveConfig(const char* file, FROGStruct& record);
  void SaveConfig(const char* file, LoadSaveStruct& record);
  void SaveConfig(const char* file, LoggingStruct& record);
  void SaveConfig(const char* file, M2Struct& record);
  void SaveConfig(const char* file, MiscStruct& record);
  void SaveConfig(const char* file, PassFailStruct& record);
  void SaveConfig(const char* file, PrintStruct& record);
  void SaveConfig(const char* file, ZEVHeader* header);
  void SaveConfig(const char* file, M2Header& record);
  void SaveConfig(const char* file, ResultsStruct::QuantStruct& record);
  // --- Data files: checks of a frame file against the configuration before
  // it is loaded or a frame set is saved into it.
  // Asks the user where file and configuration differ and adopts the file's
  // camera, resolution, pixel scale or energy calibration when loading, or
  // sets LoadSave.Append when saving; 1 go ahead, 2 refused.
  int CheckFile(const char* file, bool load);
  // What the file holds compared with the configuration, without asking.
  void CheckFile(const char* file, int& error, bool& exists, bool& hasHeader, bool& valid, bool& demoFrames,
                 ZEVHeader& header, HEADER_VERSION& version, bool& currentVersion, bool& sameCamera,
                 bool& sameResolution, bool& sameBits, bool& sameScale, bool& sameEnergy, int& records);
  // The records of a data file that can be loaded; 0 when it cannot be
  // opened or is no data file.
  int RecordsInFile(const char* file);
  // Same camera file (without regard to case) and same camera window as the
  // configuration's.
  bool CompareCamera(const CameraStruct& camera, const CameraSpecialStruct& special) const;
  // Takes the file's camera, keeping the configuration's camera path, frame
  // store size and lens; always true.
  bool ChangeCamera(CameraStruct& camera, CameraSpecialStruct& special);
  // The resolution exponent of a letter-format file; a letter outside 'A'..'C'
  // is returned as it is.
  int ZEVPCResolution(int letter, int cameraIndex) const;

  // --- Menu commands.
  void CmOptionsCamera();
  void CmOptionsCapture();
  void CmOptionsM2();

  // Read directly by the dialogs and output objects; written only through the
  // setters and the registry functions above.
  TWindow* MainWindow = nullptr;
  bool isRunning = false;
  ApertureStruct Aperture{};
  CameraStruct Camera{};
  CameraSpecialStruct CameraSpecial{};
  CaptureStruct Capture{};
  ComputationsStruct Computations{};
  DisplayStruct Display{};
  ExportStruct Export{};
  FROGStruct FROG{};
  PrintStruct PrintData{};
  LoadSaveStruct LoadSave{};
  LoggingStruct Logging{};
  M2Struct M2{};
  MiscStruct Misc{};
  PassFailStruct PassFail{};

 protected:
  // Posts (N, N, 0) to the MDI client; SendNotification sends it and waits.
  void PostNotification(UINT message);
  void SendNotification(UINT message);

  // The capture window of a new camera window or camera: the largest capture
  // size, one zoom level and the capture centred, stored through SetCapture.
  void RebuildCaptureWindow();
  // After SetCapture's zoom table changed the number of zoom levels: the zoom
  // index, capture size and resolution follow, and the capture window is
  // pulled back inside the camera window.
  void FollowZoomTable(CaptureStruct& capture, int old_num_zooms, int old_zoom_index, POINT old_size);

  morvane::BeamServices* Beam = nullptr;
  morvane::BottomStatusBarServices* StatusBar = nullptr;
  morvane::ComputationsServices* Compute = nullptr;
  morvane::FrameBufferServices* FrameBuffer = nullptr;
  morvane::LoggingServices* LoggingObj = nullptr;
  morvane::M2ToolbarServices* M2Toolbar = nullptr;
  morvane::M2PlotWindowServices* M2Plot = nullptr;
  morvane::MDIClientServices* Client = nullptr;
  morvane::PassFailServices* PassFailObj = nullptr;
  morvane::ResultsServices* ResultsWin = nullptr;
  std::unique_ptr<morvane::UnitsServices> Units;
  std::unique_ptr<morvane::VxDCallServices> VxD;  // null in camera-companion mode
  bool inConstructor = true;
  bool isAutoCal = false;
  bool InitMotor = false;
  std::int32_t PaletteBase = 0;
  bool ContextHelp = false;
  const char* HelpFileName = nullptr;  // not owned
  char EXEPath[260] = {};              // the program folder, with a trailing separator
  std::int32_t ZoomTableSize = 0;
  POINT ZoomTable[8] = {};
  POINT ZERO_POINT = {0, 0};
  std::int32_t ResolutionTable[8] = {};
  unsigned char* CaptureBuffer[3] = {};
  tagCaptureInfo* CaptureHeader[3] = {};
  unsigned char* BitmapBuffer = nullptr;

 private:
  // The capture location that centres a capture of this size.
  POINT CenterCapture(POINT capture_size) const;
  // The header of the status bar's current frame when it is a valid frame.
  ZEVHeader* CurrentFrameHeader();
  // Runs a settings dialog and reports a failure to make or run it.
  void RunDialog(int resource, morvane::UnitsServices* units);

  DECLARE_RESPONSE_TABLE(TConfig);
};
