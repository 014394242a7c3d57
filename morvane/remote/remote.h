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
// The remote-control library itself (loading it, its reports, and the remote
// commands and state notifications in the response table) joins this class
// later; until then no remote command ever runs, so `inRemote` stays false and
// `ErrorMsg` null.
#pragma once

#include <cstdint>

#include "morvane/config/config.h"
#include "morvane/records/messages.h"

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

 protected:
  bool inRemote = false;                // a remote command is being executed
  ErrorMsgFunction ErrorMsg = nullptr;  // the library's report function

  DECLARE_RESPONSE_TABLE(TRemote);
};
