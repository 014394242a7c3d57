// TCaptureHostForm: a host program's form for the two component libraries.
// It places a TCapture, a TSurfaceII with its TResults and a TConfig on
// one form, as the libraries expect of a host: each finished frame goes from
// the capture component's OnNewFrame to the results component and is shown
// on the surface panel; the setup block of a frame data file is written and
// read by the configuration component through the capture component's
// SaveSetup and RestoreSetup events (a block that is not this form's is left
// out). Beside the panel two palette selectors choose the 2-D and the 3-D
// view's palettes; a what-is-this button opens each control's help.
//
//   auto* form = new TCaptureHostForm(&app, "bench-camera.cam");
//   form->Show();
//   form->StartLive();            // a baseline first, then frames into frame 1
//   form->SaveFrameData("a.dat"); // what Save... does after its dialog
#pragma once

#include <string>

#include "components/capture/component/capture.h"
#include "components/display/config/config.h"
#include "components/display/results/results.h"
#include "components/display/surface/surface.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/panels.h"
#include "components/display/palette_selector/palette_selector.h"
#include "components/shared/whats_this/whats_this.h"

namespace components::capture_host {

class TCaptureHostForm : public vcl::TForm {
 public:
  // `camera_file`: a camera file (the configuration component's format) read
  // over the capture component's default camera; empty keeps the defaults.
  TCaptureHostForm(vcl::TComponent* owner, const std::string& camera_file);

  // Live capture: one frame after another into the host's frame 1.
  void StartLive();
  void StopLive();
  bool Live() const { return live_; }
  // The capture component's baseline check (the beam to be blocked):
  // `force` calibrates anew, else only without a valid or with a drifted
  // reference. A live capture goes on afterwards.
  void Baseline(bool force);
  // The surface panel's 2-D or 3-D view.
  void ShowView(bool three_d);
  // The frame on view into a frame data file, and one back from a file; a
  // failure is told to the user and answered false.
  bool SaveFrameData(const std::string& file);
  bool LoadFrameData(const std::string& file);

  // Frames finished since the form was made.
  int FramesShown() const { return frames_shown_; }
  // The frame the host captures into and shows; null before the first one.
  display::TVCLFrame<int>* HostFrame();

  capture::TCapture* Capture = nullptr;  // owned by the form, as all below
  display::TResults* Results = nullptr;
  display::TSurfaceII* Surface = nullptr;
  display::TConfig* Config = nullptr;
  vcl::TButton* StartButton = nullptr;
  vcl::TButton* StopButton = nullptr;
  vcl::TButton* View2DButton = nullptr;
  vcl::TButton* View3DButton = nullptr;
  vcl::TButton* BaselineButton = nullptr;
  vcl::TButton* SaveButton = nullptr;
  vcl::TButton* OpenButton = nullptr;
  // The palettes of the 2-D and the 3-D view, each chosen with its button,
  // beside the surface panel.
  components::display::TPaletteSelector* Palette2D = nullptr;
  components::display::TPaletteSelector* Palette3D = nullptr;
  // What-is-this help: pressed, the next click on a control opens its part
  // of the host's help file.
  components::shared::TWhatsThis* HelpButton = nullptr;
  vcl::TPanel* StatusBar = nullptr;    // along the bottom, the window's width
  vcl::TLabel* StatusLabel = nullptr;  // in the bar

 private:
  void ApplyCameraFile(const std::string& camera_file);
  // The results' pixel scales and length unit from the camera in use.
  void ApplyCameraScales();
  void CheckBaseline(bool force);
  void RunLive();
  void NewFrame(vcl::TObject* sender);
  void ShowHostFrame();
  void SaveClick(vcl::TObject* sender);
  void OpenClick(vcl::TObject* sender);
  void UpdateButtons();
  // The palette of the view on display, as its selector names it.
  void ApplyPalette();
  // The frame data file's setup block into the form; one that is not this
  // form's is left out and noted for the load's status.
  bool RestoreSetup(const std::string& file);
  // The controls along the window's edges for its client size.
  void Arrange();
  void SetStatus(const std::string& text);
  // The status in the bar's width: a text too wide ends in "..." where it is cut.
  void FitStatus();
  // The frame grabber went away under the host (a Start opens it again).
  bool BoardLost() const;
  // The capture component's sync or board changed.
  void VSyncChange();

  std::string status_;      // the whole text, kept for a wider window
  std::string setup_note_;  // why the last load left its setup block out
  bool live_ = false;
  bool told_ = false;  // the lost board was told since the last Start
  int frames_shown_ = 0;
  int host_frame_ = 0;  // the store's number of the host's frame; 0 before the first
  // The surface's plot reads the store's frames 1 .. up to the first empty one.
  display::TVCLFrame<int>** StoreFrames();
};

}  // namespace components::capture_host
