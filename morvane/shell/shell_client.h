// The MDI client as the application object and the main frame see it: the
// window in the main frame's client area that builds and owns the
// measurement objects. The MDI client's own class derives from this and from
// TMDIClient and comes through the neighbours' maker (neighbours.h); without
// one the shell takes a client that builds nothing.
//
//   ShellClientServices* client = MakeShellClient(module);
//   auto* frame = new ZEVPCFrame(title, TResId(), *client, true, module);
//   ...
//   client->Init(statusBar, exePath);   // the measurement objects
#pragma once

#include "morvane/records/settings_records.h"
#include "morvane/shell/outside_pictures.h"
#include "platform/owl/bags.h"
#include "platform/owl/file_droplet.h"
#include "platform/owl/mdi_client.h"

class TBottomStatusBar;
class TConfig;

namespace morvane {

class ShellClientServices {
 public:
  virtual ~ShellClientServices() = default;

  // The client's window object, owned by the frame it is given to.
  virtual TMDIClient& ClientWindow() = 0;
  // Builds the measurement objects, the configuration object first, with the
  // status bar and the program folder (ending in a separator).
  virtual void Init(TBottomStatusBar* statusBar, const char* exePath) = 0;
  // The configuration object; null before Init (and for a client without one).
  virtual TConfig* GetConfig() const = 0;
  // The first child windows: the beam, results and tilt/rotate windows.
  virtual void BeamNew() = 0;
  virtual void ResultsNew() = 0;
  virtual void TiltRotateNew() = 0;
  // The frame store: its display look-up table, and frame files to load
  // (which it may refuse, say while a run goes on).
  virtual void MakeLUT() = 0;
  virtual void LoadFiles(TIBagAsVector<TFileDroplet>& files) = 0;
  // Saves frames as the load/save settings `save` say; false when nothing
  // was saved (an outside client's request).
  virtual bool SaveFrames(LoadSaveStruct& save) {
    (void)save;
    return false;
  }
  // When the capture object is an M2 run mode: hands it the M2 control bar
  // and runs its baseline check, forced, with the shutter closed when
  // `closeShutter`; false (nothing done) for any other capture object, and
  // when the check ended with a run-control exception.
  virtual bool CheckBaseline(bool closeShutter) {
    (void)closeShutter;
    return false;
  }
  // The capture object sees a video input (Start/Stop needs one).
  virtual bool CaptureVideoInput() const { return false; }
  // The drawing surfaces of the active beam window and of the M2 plot
  // window; empty (no bits) while the window or its surface does not exist.
  virtual shell::SurfacePicture BeamPicture() const { return {}; }
  virtual shell::SurfacePicture PlotPicture() const { return {}; }
};

// A new client from the installed maker; without one, a client that builds
// no measurement objects.
ShellClientServices* MakeShellClient(TModule* module);

}  // namespace morvane
