#include "components/capture/host/host_form.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/frame_files/frame_data_file.h"
#include "platform/ui/message_box.h"
#include "platform/vcl/application.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/file_dialogs.h"
#include "platform/vcl/streams.h"
#include "platform/win/kernel/layer_home.h"

namespace components::capture_host {
namespace {

constexpr int kSurfaceWidth = 800;
constexpr int kBarHeight = 40;
constexpr int kSurfaceHeight = 520;
// The two palette selectors in a strip right of the surface panel, one
// above the other.
constexpr int kPaletteWidth = 60;
constexpr int kPaletteMargin = 4;
constexpr int kClientWidth = kSurfaceWidth + kPaletteWidth;
constexpr int kHelpButtonSize = 28;
constexpr int kButtonsRight = 552;  // the Open button's right edge and a margin
// The status bar along the bottom, as wide as the window: the offline
// reasons are long.
constexpr int kStatusHeight = 22;
constexpr int kStatusMargin = 6;
constexpr char kFileFilter[] = "Frame data files (*.dat)|*.dat|All files (*.*)|*.*";
// The host's help, opened by the what-is-this button at the part of the
// control clicked (its Tag).
constexpr char kHelpFile[] = "capture-host.html";
enum HelpContext {
  kHelpStart = 1,
  kHelpStop,
  kHelpView2D,
  kHelpView3D,
  kHelpBaseline,
  kHelpSave,
  kHelpOpen,
  kHelpSurface,
  kHelpPalette2D,
  kHelpPalette3D,
  kHelpStatus,
};
constexpr char kLetTheBeamThrough[] = "The baseline is taken: let the beam through again.";
constexpr char kStoppedForSave[] = "The live capture stopped for the save: Start captures again.";
// What the user does about a frame grabber that went away.
constexpr char kStartTheBench[] = "The frame grabber (the bench) must be started again; then press Start to capture.";

vcl::TButton* Button(TCaptureHostForm* form, const char* name, const char* caption, int left, int width) {
  auto* button = new vcl::TButton(form);
  button->Name = name;
  button->SetParent(form);
  button->SetBounds(left, 8, width, 26);
  button->SetCaption(caption);
  return button;
}

// What the user reads of a failed save or load.
std::string FailureText(const vcl::Exception& e) {
  if (const auto* frame = dynamic_cast<const capture::EFrameError*>(&e)) {
    static const struct {
      int code;
      const char* text;
    } kTexts[] = {{160, "The file's frames are of another size than the camera's."},
                  {161, "The file is not a frame data file this program reads."},
                  {162, "The file ends before its frame."},
                  {164, "The file holds another number of frames than one."},
                  {165, "There is no frame for it, or no memory for one."}};
    std::string text = frame->Message;
    for (const auto& t : kTexts) {
      if (t.code == frame->Code) text = t.text;
    }
    return text;
  }
  return e.Message.empty() ? e.ClassName() : e.Message;
}

// The frames a frame data file holds whole: the reader's count, which for
// type 14 takes whole frames only; the older types' count also takes a
// frame cut short by the file's end, so there the first frame's record is
// measured against the file. 0 for a file that is not a frame data file.
int WholeFrames(const std::string& file) {
  const std::uint8_t type = capture::DetectFrameFileVersion(file);
  if (type == 0) return 0;
  const int count = capture::CountFrames(file);
  if (count == 0 || type == capture::kTypeF300) return count;
  std::ifstream in(file, std::ios::binary);
  display::VCLHeader first;
  in.seekg(capture::FrameStart(type));
  capture::ReadFrameHeader(in, type, first);
  in.clear();
  in.seekg(0, std::ios::end);
  const std::int64_t end = capture::FrameStart(type) + capture::RecordSize(type, first.Width, first.Height);
  return end <= static_cast<std::int64_t>(in.tellg()) ? count : 0;
}

}  // namespace

TCaptureHostForm::TCaptureHostForm(vcl::TComponent* owner, const std::string& camera_file) : vcl::TForm(owner) {
  Name = "CaptureHost";  // the section of its setup block
  SetCaption("Capture host");
  SetClientWidth(kClientWidth);
  SetClientHeight(kBarHeight + kSurfaceHeight + kStatusHeight);
  if (vcl::Application && vcl::Application->HelpFile.empty()) {
    vcl::Application->HelpFile = (winlayer::ProgramDir() / kHelpFile).string();
  }

  Config = new display::TConfig(this);
  Results = new display::TResults(this);
  Surface = new display::TSurfaceII(this);
  Surface->Name = "Surface";
  Surface->SetParent(this);
  Surface->SetBounds(0, kBarHeight, kSurfaceWidth, kSurfaceHeight);
  Surface->SetResults(Results);
  Capture = new capture::TCapture(this);
  Capture->Name = "Capture";
  Capture->SetParent(this);
  Capture->SetSurface(Surface);

  StartButton = Button(this, "StartButton", "Start", 8, 72);
  StopButton = Button(this, "StopButton", "Stop", 84, 72);
  View2DButton = Button(this, "View2DButton", "2-D", 172, 52);
  View3DButton = Button(this, "View3DButton", "3-D", 228, 52);
  BaselineButton = Button(this, "BaselineButton", "Baseline", 292, 80);
  SaveButton = Button(this, "SaveButton", "Save...", 384, 80);
  OpenButton = Button(this, "OpenButton", "Open...", 468, 80);
  HelpButton = new components::shared::TWhatsThis(this);
  HelpButton->Name = "HelpButton";
  HelpButton->SetParent(this);
  HelpButton->GroupIndex = 1;  // stays down while help is asked for
  HelpButton->AllowAllUp = true;
  HelpButton->Hint = "What is this? Press, then click a control";
  auto selector = [this](const char* name, const char* caption, const char* hint) {
    auto* s = new components::display::TPaletteSelector(this);
    s->Name = name;
    s->SetParent(this);
    s->SetButtonCaption(caption);
    s->Button()->Hint = hint;
    s->OnColorClick = [this](vcl::TObject*) { ApplyPalette(); };
    return s;
  };
  Palette2D = selector("Palette2D", "2-D...", "The 2-D view's palette: choose another");
  Palette3D = selector("Palette3D", "3-D...", "The 3-D view's palette: choose another");
  StatusBar = new vcl::TPanel(this);
  StatusBar->Name = "_StatusBar";  // laid out by the window, not by a setup block
  StatusBar->SetParent(this);
  StatusBar->BevelOuter = vcl::bvLowered;
  StatusLabel = new vcl::TLabel(this);
  StatusLabel->SetParent(StatusBar);
  StatusLabel->SetBounds(kStatusMargin, 4, 10, 10);
  const std::pair<vcl::TControl*, int> kHelp[] = {
      {StartButton, kHelpStart},   {StopButton, kHelpStop},         {View2DButton, kHelpView2D},
      {View3DButton, kHelpView3D}, {BaselineButton, kHelpBaseline}, {SaveButton, kHelpSave},
      {OpenButton, kHelpOpen},     {Surface, kHelpSurface},         {Palette2D, kHelpPalette2D},
      {Palette3D, kHelpPalette3D}, {StatusBar, kHelpStatus}};
  for (const auto& [control, context] : kHelp) control->Tag = context;
  Arrange();

  StartButton->OnClick = [this](vcl::TObject*) { StartLive(); };
  StopButton->OnClick = [this](vcl::TObject*) { StopLive(); };
  View2DButton->OnClick = [this](vcl::TObject*) { ShowView(false); };
  View3DButton->OnClick = [this](vcl::TObject*) { ShowView(true); };
  BaselineButton->OnClick = [this](vcl::TObject*) { Baseline(true); };
  SaveButton->OnClick = [this](vcl::TObject* sender) { SaveClick(sender); };
  OpenButton->OnClick = [this](vcl::TObject* sender) { OpenClick(sender); };

  OnResize = [this](vcl::TObject*) { Arrange(); };
  OnClose = [this](vcl::TObject*, vcl::TCloseAction&) { StopLive(); };

  // Streams the components in: the capture component opens its board and
  // takes its default settings, the panel its palette and bitmap.
  FinishLoading();
  ApplyCameraFile(camera_file);
  // Whichever camera that left in use (the default one when its file was
  // missing, unreadable or refused), the results are in its units.
  ApplyCameraScales();

  Capture->FOnNewFrame = [this](vcl::TObject* sender) { NewFrame(sender); };
  Capture->FOnVSyncChange = [this](vcl::TObject*) { VSyncChange(); };
  Capture->FSaveSetup = [this](const std::string& cfg, bool) {
    Config->SaveSetup(this, cfg);
    Config->SaveCAMSetup(cfg, Capture->Camera, Capture->CameraSpecial);
    return true;
  };
  Capture->FRestoreSetup = [this](const std::string& cfg, bool, bool) { return RestoreSetup(cfg); };

  // The beam image with its crosshair and aperture, its results and the
  // colour bar, in the built-in colour palettes of each view.
  Palette2D->SetPaletteName(Surface->FPaletteDir + "Color 2D.pal");
  Palette3D->SetPaletteName(Surface->FPaletteDir + "Color 3D.pal");
  ApplyPalette();
  for (int index : {2, 3, 4, 5, 8, 12}) Surface->SetShow(index, true);
  Surface->SetShowWhichBeamResults(display::BeamResultLines({1, 2, 5, 6}));
  // 3-D as the panel's wire frame: its lines take the colours of their
  // heights, which the colour bar tells; a solid surface is coloured by its
  // lighting instead.
  Surface->SetShow(10, false);
  Surface->FHideM2Results = true;  // no M² runs here

  if (Capture->GetOffline()) {
    SetStatus("No frame grabber: " + Capture->GetOfflineReason());
  } else {
    SetStatus("Stopped");
  }
  UpdateButtons();
}

void TCaptureHostForm::Arrange() {
  const int surface_width = std::max(1, ClientWidth() - kPaletteWidth);
  const int surface_height = std::max(1, ClientHeight() - kBarHeight - kStatusHeight);
  Surface->SetBounds(0, kBarHeight, surface_width, surface_height);
  HelpButton->SetBounds(std::max(kButtonsRight, ClientWidth() - kHelpButtonSize - 8), 7, kHelpButtonSize,
                        kHelpButtonSize);
  const int selector_height = std::max(40, (surface_height - 3 * kPaletteMargin) / 2);
  const int left = surface_width + kPaletteMargin, width = kPaletteWidth - 2 * kPaletteMargin;
  Palette2D->SetBounds(left, kBarHeight + kPaletteMargin, width, selector_height);
  Palette3D->SetBounds(left, kBarHeight + 2 * kPaletteMargin + selector_height, width, selector_height);
  StatusBar->SetBounds(0, std::max(kBarHeight, ClientHeight() - kStatusHeight), ClientWidth(), kStatusHeight);
  FitStatus();
}

void TCaptureHostForm::ApplyPalette() {
  const std::string& name = (Surface->Show3D() ? Palette3D : Palette2D)->PaletteName();
  // A selector that found no file keeps the palette as it is.
  if (!name.empty() && vcl::FileExists(name) && name != Surface->FPALFile) Surface->SetPALFile(name);
}

bool TCaptureHostForm::RestoreSetup(const std::string& file) {
  setup_note_.clear();
  try {
    Config->RestoreSetup(this, file, "");
  } catch (const vcl::Exception&) {
    // Another program's setup block (or none, or one of an older file whose
    // block is another layout): the frames load with this window as it is.
    setup_note_ = "its setup is another program's and was left out";
  }
  ApplyPalette();
  return true;
}

void TCaptureHostForm::ApplyCameraFile(const std::string& camera_file) {
  if (camera_file.empty()) return;
  capture::CameraStruct camera = Capture->Camera;
  capture::CameraSpecialStruct special = Capture->CameraSpecial;
  try {
    Config->RestoreCAMFile(camera_file, camera, special);
  } catch (const vcl::Exception& e) {
    vcl::ShowMessage(e.Message);
    return;
  }
  const capture::CameraStruct defaults = Capture->Camera;
  const capture::CameraSpecialStruct default_special = Capture->CameraSpecial;
  try {
    Capture->SetCamera(camera);
    Capture->SetCameraSpecial(special);
    Capture->SetCapture(Capture->Capture);  // the frame size of the camera's window
  } catch (const vcl::Exception& e) {
    // A window the frame grabber cannot take (or no memory for its frames):
    // the host starts with the component's defaults.
    Capture->SetCameraSpecial(default_special);
    Capture->SetCamera(defaults);
    Capture->SetCapture(Capture->Capture);
    const std::string why = e.Message.empty() ? "there is no memory for frames of its size" : e.Message;
    vcl::ShowMessage("The camera file '" + camera_file + "' cannot be used: " + why + ". The default camera is used.");
  }
}

void TCaptureHostForm::ApplyCameraScales() {
  const capture::CameraStruct& camera = Capture->Camera;
  Results->SetPixelHScale(camera.PixelHScale);
  Results->SetPixelVScale(camera.PixelVScale);
  Results->SetPixelUnits(static_cast<display::TPixelUnits>(camera.PixelUnits));
}

display::TVCLFrame<int>** TCaptureHostForm::StoreFrames() {
  return Capture->FrameTable.data() + capture::kFrameTableOffset;
}

display::TVCLFrame<int>* TCaptureHostForm::HostFrame() {
  return host_frame_ > 0 && host_frame_ <= Capture->FrameCount ? Capture->GetFrame(host_frame_) : nullptr;
}

bool TCaptureHostForm::BoardLost() const { return !Capture->HelivexIII() && Capture->VxD && Capture->VxD->Lost; }

void TCaptureHostForm::VSyncChange() {
  if (Capture->GetOffline() && !Capture->HelivexIII()) {
    // The board went away: the capture has stopped, and the frame on view
    // is the last one it gave.
    live_ = false;
    const std::string text = "No frame grabber: " + Capture->GetOfflineReason();
    SetStatus(text);
    UpdateButtons();
    // Only a board that went away while in use is told in a box; one that
    // was never there (or a console mode that ended) shows in the status.
    if (BoardLost() && !told_) {
      told_ = true;
      vcl::ShowMessage(text + "\n\n" + kStartTheBench);
    }
    return;
  }
  SetStatus(Capture->GetVSync() ? (live_ ? "Capturing" : "Stopped") : "No video sync from the camera");
}

void TCaptureHostForm::StartLive() {
  if (live_) return;
  told_ = false;  // a board still away is told again
  // A lost board is opened again by the capture's start.
  if (Capture->GetOffline() && !BoardLost()) {
    SetStatus("No frame grabber: " + Capture->GetOfflineReason());
    return;
  }
  // Without a baseline the camera's dark level and noise weigh in every
  // result: the first start (or one after the reference was dropped)
  // calibrates, asking for the beam to be blocked. A camera console
  // calibrates its own frames.
  if (!Capture->HelivexIII() && !Capture->HasData(capture::kReferenceFrame)) CheckBaseline(false);
  RunLive();
}

void TCaptureHostForm::Baseline(bool force) {
  if (Capture->GetOffline()) return;
  const bool was_live = live_;
  StopLive();
  CheckBaseline(force);
  if (was_live) RunLive();
}

void TCaptureHostForm::CheckBaseline(bool force) {
  if (!HostFrame()) host_frame_ = Capture->GetNextFrameNumber();
  Capture->CurrentFrame = host_frame_;  // the check's last frame goes there
  // The host checks only to calibrate (forced, or without a reference): a
  // reference that is new afterwards is the baseline taken, none is an abort.
  const auto reference_time = [this] {
    return Capture->HasData(capture::kReferenceFrame)
               ? Capture->GetFrame(capture::kReferenceFrame)->GetHeader()->DateTime
               : -1.0;
  };
  const double before = reference_time();
  SetStatus("Baseline: the beam must be blocked");
  Capture->BaselyneCheck(force);
  const double after = reference_time();
  if (after < 0 || after == before) {
    SetStatus(after < 0 ? "No baseline" : "No new baseline: the one before stays");
    return;
  }
  // The live view stays dark until the beam is back.
  SetStatus(kLetTheBeamThrough);
  if (vcl::Application) vcl::Application->MessageBox(kLetTheBeamThrough, "Baseline", MB_OK | MB_ICONINFORMATION);
  SetStatus("Baseline taken");
}

void TCaptureHostForm::RunLive() {
  if (!HostFrame()) host_frame_ = Capture->GetNextFrameNumber();
  Capture->CurrentFrame = host_frame_;
  live_ = true;
  Capture->RunStop(true);
  if (!Capture->Running) {  // a lost board that is still away: told by VSyncChange
    live_ = false;
    UpdateButtons();
    return;
  }
  SetStatus("Capturing");
  UpdateButtons();
}

void TCaptureHostForm::StopLive() {
  if (!live_) return;
  live_ = false;
  Capture->RunStop(false);
  SetStatus("Stopped after frame " + std::to_string(frames_shown_));
  UpdateButtons();
}

void TCaptureHostForm::ShowView(bool three_d) {
  Surface->SetShow3D(three_d);
  ApplyPalette();
  ShowHostFrame();
  UpdateButtons();
}

void TCaptureHostForm::NewFrame(vcl::TObject*) {
  ++frames_shown_;
  Results->SetFrame(Capture->GetFrame(Capture->CurrentFrame));
  ShowHostFrame();
  if (!live_) return;
  SetStatus("Capturing: frame " + std::to_string(frames_shown_));
  Capture->RunStop(true);  // the next one into the same frame
}

void TCaptureHostForm::ShowHostFrame() {
  if (!HostFrame()) return;
  Surface->FPlot->SetFrameArray(StoreFrames());
  Surface->SetCurrentFrame(host_frame_);
}

bool TCaptureHostForm::SaveFrameData(const std::string& file) {
  const bool was_live = live_;
  StopLive();
  if (!HostFrame() || !Capture->HasData(host_frame_)) {
    vcl::ShowMessage("There is no frame to save yet.");
    return false;
  }
  try {
    Capture->SaveData(file, host_frame_);
  } catch (const vcl::Exception& e) {
    vcl::ShowMessage("The frame could not be saved to '" + file + "'. " + FailureText(e));
    return false;
  }
  SetStatus("Saved " + std::filesystem::path(file).filename().string() +
            (was_live ? std::string(". ") + kStoppedForSave : std::string()));
  return true;
}

bool TCaptureHostForm::LoadFrameData(const std::string& file) {
  StopLive();
  int frames = 0;
  try {
    // A frame the file ends inside is no frame: its picture would be cut
    // while its header gives the whole frame's results.
    frames = WholeFrames(file);
    if (frames == 0 && capture::DetectFrameFileVersion(file) != 0) throw capture::EFrameError("", 162);
    if (!HostFrame()) host_frame_ = Capture->GetNextFrameNumber();
    Capture->LoadData(file, host_frame_);
  } catch (const vcl::Exception& e) {
    vcl::ShowMessage("The frame could not be loaded from '" + file + "'. " + FailureText(e));
    return false;
  }
  // Shown with the results the file holds.
  ShowHostFrame();
  UpdateButtons();
  std::string status = "Loaded " + std::filesystem::path(file).filename().string();
  if (frames > 1) status += " (its first frame of " + std::to_string(frames) + ")";
  if (!setup_note_.empty()) status += "; " + setup_note_;
  SetStatus(status);
  return true;
}

void TCaptureHostForm::SaveClick(vcl::TObject*) {
  // The frame on view is saved, not one captured while the dialog is open.
  const bool was_live = live_;
  StopLive();
  if (was_live) SetStatus(kStoppedForSave);
  vcl::TSaveDialog dialog(nullptr);
  dialog.Title = "Save frame data";
  dialog.Filter = kFileFilter;
  dialog.DefaultExt = "dat";
  dialog.Options |= vcl::ofOverwritePrompt;
  if (dialog.Execute() && SaveFrameData(dialog.FileName) && was_live) SetStatus(status_ + ". " + kStoppedForSave);
}

void TCaptureHostForm::OpenClick(vcl::TObject*) {
  StopLive();
  vcl::TOpenDialog dialog(nullptr);
  dialog.Title = "Open frame data";
  dialog.Filter = kFileFilter;
  dialog.DefaultExt = "dat";
  dialog.Options |= vcl::ofFileMustExist;
  if (dialog.Execute()) LoadFrameData(dialog.FileName);
}

void TCaptureHostForm::UpdateButtons() {
  const bool online = !Capture->GetOffline();
  StartButton->SetEnabled((online || BoardLost()) && !live_);
  BaselineButton->SetEnabled(online);
  StopButton->SetEnabled(live_);
  View2DButton->SetEnabled(Surface->Show3D());
  View3DButton->SetEnabled(!Surface->Show3D());
}

void TCaptureHostForm::SetStatus(const std::string& text) {
  status_ = text;
  FitStatus();
}

void TCaptureHostForm::FitStatus() {
  // The label sizes itself to its text: cut until it fits, and say so.
  const int room = StatusBar->Width() - 2 * kStatusMargin;
  std::string shown = status_;
  StatusLabel->SetCaption(shown);
  while (StatusLabel->Width() > room && !shown.empty()) {
    shown.pop_back();
    StatusLabel->SetCaption(shown + "...");
  }
}

}  // namespace components::capture_host
