// TRemote: the class of Morvane's one configuration object. TConfig is its
// virtual base; everything else sees the object as a TConfig.
//
// Its setters first run the TConfig setter, then keep the value ranges that
// bound the settings dialogs in step with the settings: world coordinates of
// the aperture, the camera's memory limits, the frame counts, the display
// thresholds and the 14-bit boards' gain and black-level limits. It also routes
// the short log names to the remote-control channel and lets that channel take
// the message boxes of a remote command.
//
// At construction it loads the remote-control library "remote.dll" when there
// is one and hands it the MDI client's window; the library drives the program
// by posting remote commands and its acknowledgement kRemoteAcknowledge to that window.
// No command has a handler here and no report function is ever registered, so
// `inRemote` stays false and `ErrorMsg` null: every report goes nowhere.
//
// It also raises the consumer signals kFrameDataLogged/kResultsLogged of a frame when no log of
// that kind is written, and offers live frames to an outside M2 client that
// asked for them.
#pragma once

#include <cstdint>

#include "morvane/config/config.h"
#include "morvane/records/messages.h"
#include "platform/win/module.h"

class TRemote : public virtual TConfig {
 public:
  // The library's report function: (code, text), C calling convention.
  using ErrorMsgFunction = void (*)(std::int32_t code, const char* text);

  // Builds the TConfig part without loading, so that the first configuration
  // is read through this class's overrides. A class derived from this one
  // builds the virtual base itself and must pass noInit true as well.
  TRemote(morvane::MDIClientServices* client, TWindow* mainWindow, morvane::BottomStatusBarServices* statusBar,
          const char* exePath);
  ~TRemote() override;

  // `flags` with every bit set sends the text only to the remote caller, as
  // does a box asked for during a remote command; both answer 1.
  int QuorveldMessageBox(const char* text, const char* caption, UINT flags) override;

  void SetCamera(const CameraStruct& camera, bool send) override;
  void SetCameraSpecial(const CameraSpecialStruct& special) override;
  void SetCapture(const CaptureStruct& capture) override;
  using TConfig::SetComputations;
  void SetComputations(const ComputationsStruct& computations) override;
  void SetDisplay(const DisplayStruct& display) override;
  void SetLogging(const LoggingStruct& logging) override;
  void SetMisc(const MiscStruct& misc) override;
  // Not virtual: hides TConfig::SetM2 for callers that hold a TRemote.
  void SetM2(const M2Struct& m2);

  // The aperture ranges from the frame's world rectangle.
  void UpdateWorldCoordinates();
  // kInitDone, posted once the MDI client has built its objects: the aperture
  // ranges are set again now that the frame store exists.
  LRESULT CcInitDone(WPARAM, LPARAM);
  // Reports to the remote-control library; nothing without one.
  void ErrorMessage(std::int32_t code, const char* text);
  // The capture state reports, the log requests, the library's acknowledgement
  // and the finished display of a frame.
  void CcRQS(UINT notification, std::int32_t param);

  // The library's "InitRemote": (MDI client window, demo flag), C calling convention.
  using InitRemoteFunction = int (*)(HWND client, std::int32_t demo);
  static constexpr const char* kRemoteLibrary = "remote.dll";
  static constexpr const char* kInitRemote = "InitRemote";
  // How often one frame is offered to an outside client that keeps asking
  // for it again before the frame is let go.
  static constexpr int kFrameOfferLimit = 1000;

 protected:
  bool inRemote = false;                // a remote command is being executed
  ErrorMsgFunction ErrorMsg = nullptr;  // the library's report function
  HMODULE hinstRemote = nullptr;        // the loaded library, null when there is none
  int FrameOfferLimit = kFrameOfferLimit;

 private:
  void LoadRemoteLibrary();
  // Offers the frame just shown to an outside client that switched on live
  // frames, again while it answers non-zero.
  void OfferLiveFrame();
  bool OfferingFrame = false;  // an offer is under way (its pumping may bring the next frame)

  // One handler per notification, each passing its own number on.
  LRESULT CcConsoleFrame(WPARAM, LPARAM lParam);
  LRESULT CcGainGenerated(WPARAM, LPARAM lParam);
  LRESULT CcLoggingRunEnded(WPARAM, LPARAM lParam);
  LRESULT CcCaptureStateReport(WPARAM, LPARAM lParam);
  LRESULT CcPrintingDone(WPARAM, LPARAM lParam);
  LRESULT CcStatisticsRunEnded(WPARAM, LPARAM lParam);
  LRESULT CcBaselineCalibrated(WPARAM, LPARAM lParam);
  LRESULT CcRemoteAcknowledge(WPARAM, LPARAM lParam);
  LRESULT CcLogFrameData(WPARAM, LPARAM lParam);
  LRESULT CcLogResults(WPARAM, LPARAM lParam);
  LRESULT CcDisplayDone(WPARAM, LPARAM lParam);

  DECLARE_RESPONSE_TABLE(TRemote);
};
