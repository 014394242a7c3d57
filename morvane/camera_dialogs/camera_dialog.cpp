/*
 * Runs the camera dialog on private copies of the camera and special records. The list of cameras
 * is built from the current record and the files of the camera folder; choosing one sends its
 * entry through LoadDialog, which fills Xfer, transfers it to the controls and lets UpdateText
 * work out the frame size and limits. Buffer size and frame count drive each other, and
 * Camera.FramesNotSize remembers which of the two leads. Closing goes through CanClose, which asks
 * before frames are lost, and then CloseWindow, which hands the copies to the configuration unless
 * a run is on.
 */
#include "morvane/camera_dialogs/camera_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <strings.h>

#include "morvane/camera_dialogs/buffer_math.h"
#include "morvane/camera_dialogs/camera_special_dialog.h"
#include "morvane/config/config.h"
#include "morvane/config/config_services.h"
#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "morvane/lib/int_math.h"
#include "morvane/lib/number_text.h"
#include "morvane/persist/config_registry.h"
#include "morvane/frame_files/data_file.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/ranges.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/owl/combo_box.h"
#include "platform/owl/open_save_dialog.h"
#include "platform/ui/ui.h"
#include "platform/win/error_text.h"
#include "platform/win/find_files.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/memory.h"
#include "platform/win/windows.h"

namespace {

// The controls are bound to the dialog template by these numbers, so a change here needs the same
// change in the template.
constexpr int kCameraList = 12001;
constexpr int kSyncSource = 12002;
constexpr int kHScale = 12003, kHScaleSpin = 12004;
constexpr int kVScale = 12005, kVScaleSpin = 12006;
constexpr int kPixelUnits = 12007;
constexpr int kGamma = 12008, kGammaSpin = 12009;
constexpr int kSyncSourceLabel = 12015;
constexpr int kResolution = 12046;
constexpr int kPixelBits = 12047, kPixelBitsSpin = 12051, kPixelBitsLabel = 12052;
constexpr int kCAMPath = 12048;
constexpr int kSaveCAM = 12055;
constexpr int kBufferSize = 12080, kBufferSizeSpin = 12081;
constexpr int kSpecial = 12082;
constexpr int kMaxFrameSize = 12083;
constexpr int kHLabel = 12085;
constexpr int kFrames = 21405, kFramesSpin = 21406;

constexpr char kCaption[] = "Camera";
constexpr char kOutOfMemory[] = "Out of memory.";
constexpr char kFilter[] = "Cameras|*.cam|All Files (*.*)|*.*|";
constexpr char kResolutionRefused[] =
    "X1 Camera Buffer Resolution is not allowed with this style camera and Trigger In/Out or Video Trigger.";

// The pixel unit names when no units object is at hand.
constexpr const char* kPixelUnitNames[] = {"PX", "um", "mm", "cm", "m ", "in", "mils", "mrad"};

// A stored -11 is shown as -12, and a -12 read back is stored as -11.
int ShownPixelBits(int stored) { return stored == -11 ? -12 : stored; }
int StoredPixelBits(int shown) { return shown == -12 ? -11 : shown; }

bool SameName(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Selects `name` in the list without regard to case; a name it does not hold
// becomes the box's text.
void SelectName(TComboBoxData& list, const char* name) {
  // The first match wins, and it is selected by index, so the box shows the list's spelling and
  // not that of `name`.
  const auto& names = list.GetStrings();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (SameName(names[i].c_str(), name)) {
      list.Select(static_cast<int>(i));
      return;
    }
  }
  list.SelectString(name);
}

template <std::size_t N>
void Copy(char (&to)[N], const std::string& from) {
  // The array's size comes from its type; a longer text is cut to N - 1 characters and is still
  // terminated.
  std::snprintf(to, N, "%s", from.c_str());
}

// The folder and the name joined by the usual path merge.
std::string Merge(const char* folder, const char* name) {
  // An empty folder gives the bare name, and either kind of slash at the end is kept: "C:\CAM" and
  // "A.CAM" give "C:\CAM\A.CAM", while "cams/" gives "cams/A.CAM".
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path + name;
}

// Leaves `value` as it was when the key or the value is absent or is not a DWORD, so the caller's
// earlier setting stands.
bool ReadAnyCameraValue(bool& value) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, morvane::kProgramKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // The size goes in as the room available and must be set before the query.
  DWORD number = 0, size = sizeof number, type = 0;
  const bool read =
      RegQueryValueEx(key, "AnyCamera", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) == ERROR_SUCCESS &&
      type == REG_DWORD;
  RegCloseKey(key);
  if (read) value = number != 0;
  return read;
}

// Physical memory in bytes, or 0 when the system call fails. The call refuses a structure whose
// dwLength was not filled in first.
std::uint64_t MachineMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

void Enable(HWND dialog, std::initializer_list<int> ids, bool enable) {
  for (const int id : ids) ::EnableWindow(::GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

}  // namespace

// Shared by every camera dialog of the process and refreshed by each constructor. When set, it
// lets cameras that are not digital into the list on a kZentra12 grabber and leaves the resolution
// box enabled.
bool CameraDialog::AnyCamera = false;

// clang-format off
DEFINE_RESPONSE_TABLE1(CameraDialog, TTDialog)
  EV_CBN_SELCHANGE(kCameraList, EvSelectCamera),
  EV_CBN_SELCHANGE(kResolution, UpdateText),
  EV_CBN_SELCHANGE(kSyncSource, EvSelectSyncSource),
  EV_BN_CLICKED(kCAMPath, EvCAMPath),
  EV_BN_CLICKED(kSaveCAM, EvSaveCAM),
  EV_BN_CLICKED(kSpecial, EvSpecialSettings),
  EV_EN_UPDATE(kBufferSize, UpdateBufferSize),
  EV_EN_UPDATE(kFrames, UpdateNumberFrames),
  EV_UDN_DELTAPOS(kBufferSizeSpin, EvSpin),
  EV_UDN_DELTAPOS(kFramesSpin, EvSpin),
END_RESPONSE_TABLE;
// clang-format on

CameraDialog::CameraDialog(TWindow* parent, TConfig* config, morvane::UnitsServices* units, TResId resourceId,
                           TModule* module, std::optional<std::uint64_t> totalMemory)
    : TTDialog(parent, config, resourceId, module),
      TotalMemory(totalMemory ? *totalMemory : MachineMemory()),
      FrameBytes(std::int64_t{config->GetMemPerFrame()} + 16384),
      Camera(config->GetCamera()),
      CameraSpecial(config->GetCameraSpecial()),
      Units(units) {
  ReadAnyCameraValue(AnyCamera);
  const auto& r = CameraRange;
  // The table's limit once the configuration has set it, else the memory's.
  const std::int32_t bufferMax =
      r.FrameBufferSize.MAX > 0 ? r.FrameBufferSize.MAX : camera_dialogs::WholeKB(TotalMemory);
  // The smallest buffer holds one frame. The same figure is the buffer spin's step, so a click
  // adds or removes one frame's worth; UpdateText renews both when the frame size changes.
  const std::int32_t bufferMin = camera_dialogs::BufferKB(1, FrameBytes);
  const std::int32_t framesMax =
      r.NumberFrames.MAX > 0 ? r.NumberFrames.MAX : camera_dialogs::FramesIn(bufferMax, FrameBytes);
  // OWL moves transfer data through the children in the order they were made, so this order and
  // the text limits (8 and 16) must agree with the fields of CameraDialogXfer. The parent window
  // owns the controls, and that is why the spins and validators are not kept here.
  try {
    CameraBox = new TComboBox(this, kCameraList, 260);
    ResolutionList = new TComboBox(this, kResolution);
    BufferSize = new TIntEdit(this, kBufferSize, kBufferSizeSpin, 8);
    BufferSize->SetValidator(new TIntValidator(bufferMin, bufferMax));
    new TIntSpin(this, kBufferSizeSpin, bufferMin, bufferMin, bufferMax, BufferSize);
    Frames = new TIntEdit(this, kFrames, kFramesSpin, 8);
    Frames->SetValidator(new TIntValidator(r.NumberFrames.MIN, framesMax));
    new TIntSpin(this, kFramesSpin, 1, r.NumberFrames.MIN, framesMax, Frames);
    SyncSourceList = new TComboBox(this, kSyncSource);
    PixelBits = new TIntEdit(this, kPixelBits, kPixelBitsSpin, 8);
    PixelBits->SetValidator(new TIntValidator(r.PixelBits.MIN, r.PixelBits.MAX));
    new TIntSpin(this, kPixelBitsSpin, 1, r.PixelBits.MIN, r.PixelBits.MAX, PixelBits);
    HScale = new TDblEdit(this, kHScale, kHScaleSpin, 16, 0);
    HScale->SetValidator(new TDoubleValidator(r.PixelHScale.MIN, r.PixelHScale.MAX));
    new TDblSpin(this, kHScaleSpin, 1.0, r.PixelHScale.MIN, r.PixelHScale.MAX, HScale, true);
    VScale = new TDblEdit(this, kVScale, kVScaleSpin, 16, 0);
    VScale->SetValidator(new TDoubleValidator(r.PixelVScale.MIN, r.PixelVScale.MAX));
    new TDblSpin(this, kVScaleSpin, 1.0, r.PixelVScale.MIN, r.PixelVScale.MAX, VScale, true);
    PixelUnitsList = new TComboBox(this, kPixelUnits);
    Gamma = new TDblEdit(this, kGamma, kGammaSpin, 16, 0);
    Gamma->SetValidator(new TDoubleValidator(r.Gamma.MIN, r.Gamma.MAX));
    new TDblSpin(this, kGammaSpin, 0.1, r.Gamma.MIN, r.Gamma.MAX, Gamma, true);
  } catch (const std::bad_alloc&) {
    // The exception ends here, leaving some control pointers null; SetupWindow sees the flag and
    // cancels the dialog before it uses them.
    BuildFailed = true;
    ::MessageBox(nullptr, kOutOfMemory, kCaption, MB_OK | MB_ICONSTOP);
  }
}

// Takes the window down while the members its handlers use still exist.
CameraDialog::~CameraDialog() { Destroy(IDCANCEL); }

// The buffer is attached for this one call only, so Xfer and the controls exchange data just when
// the dialog asks for it. Filling Xfer alone changes nothing on the screen.
void CameraDialog::Transfer(TTransferDirection direction) {
  SetTransferBuffer(&Xfer);
  TransferData(direction);
  SetTransferBuffer(nullptr);
}

void CameraDialog::SetupWindow() {
  TTDialog::SetupWindow();
  if (BuildFailed) {
    // Posted and not called directly, so that the window finishes its set-up before the cancel is
    // handled.
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return;
  }
  try {
    BuildCameraList();
  } catch (const std::bad_alloc&) {
    ::MessageBox(nullptr, kOutOfMemory, kCaption, MB_OK | MB_ICONSTOP);
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // The names go in before one is selected, since filling clears the list. The box itself is still
  // empty at this point, so LoadDialog keeps this selection and does not read the box back over
  // it.
  FillCameraList();
  SelectName(Xfer.CameraList, Camera.CAMFile);
  Xfer.SyncSource.Clear();
  Xfer.SyncSource.AddString("Genlock");
  Xfer.SyncSource.AddString("Digital");
  Xfer.PixelUnits.Clear();
  // Stops at the range's limit or at the end of the name table, whichever comes first, so the
  // fallback names are not read past their end.
  for (int i = 0; i <= CameraRange.PixelUnits.MAX && i < static_cast<int>(std::size(kPixelUnitNames)); ++i)
    Xfer.PixelUnits.AddString(Units != nullptr ? Units->GetPixelUnits(i) : kPixelUnitNames[i]);
  LoadDialog(&Camera, &CameraSpecial);
}

// Rebuilds the list from nothing, which makes references from SelectedEntry invalid. The callers
// catch bad_alloc, as the list can grow with the folder.
void CameraDialog::BuildCameraList() {
  CameraList.clear();
  // The current camera goes in first and needs no file, so its settings as edited so far stay
  // available. SelectedEntry counts on this entry when it falls back to the end of the list.
  CameraList.push_back(CameraListEntry{Camera, CameraSpecial, {}});
  const std::string folder = CameraFolder();
  const std::string pattern = Merge(folder.c_str(), "*.CAM");
  WIN32_FIND_DATA found{};
  HANDLE search = FindFirstFile(pattern.c_str(), &found);
  // With no matching file the list holds the current camera alone.
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string file = Merge(folder.c_str(), found.cFileName);
    // Each file starts from fresh default records, so nothing read from the previous file carries
    // over.
    CameraListEntry entry{morvane::DefaultCameraStruct(), morvane::DefaultCameraSpecialStruct(), file};
    // Both readers run, as a file is read whole for either record.
    const bool camera = Config->RestoreConfig(file.c_str(), entry.Camera);
    const bool special = Config->RestoreConfig(file.c_str(), entry.CameraSpecial);
    // A file counts as a camera only if it yields both records; others with the same extension are
    // passed over.
    if (!camera || !special) continue;
    // The current camera is in the list already, and its copy here goes before the one on disk.
    if (SameName(entry.Camera.CAMFile, Camera.CAMFile)) continue;
    // On a kZentra12 grabber only digital cameras are offered, unless the any-camera flag lifts
    // the limit.
    if (!AnyCamera && entry.Camera.SyncSource != morvane::sync_source::kDigital &&
        Config->GetMisc().FrameGrabberModel == morvane::grabber_model::kZentra12)
      continue;
    // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
    // can have.
    for (char* c = entry.Camera.CAMFile; *c != '\0'; ++c)
      *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    CameraList.push_back(entry);
  } while (FindNextFile(search, &found));
  FindClose(search);
}

// Fills the transfer copy only. The callers select a name next and then transfer, directly or
// through LoadDialog, to show it.
void CameraDialog::FillCameraList() {
  Xfer.CameraList.Clear();
  for (const CameraListEntry& entry : CameraList) Xfer.CameraList.AddString(entry.Camera.CAMFile);
}

std::string CameraDialog::SelectedCameraName() { return CameraBox->GetWindowText(); }

// Finds the entry by name, without regard to case, as the box may hold typed text as well as a
// chosen line. The result points into CameraList and lasts until the next BuildCameraList.
CameraListEntry& CameraDialog::SelectedEntry() {
  // The text of the box: a chosen entry is in it already when the selection changes.
  const int index = CameraBox->GetSelIndex();
  // A selected line goes before the box's text; the text counts only when the index is -1.
  const std::string name = index >= 0 ? CameraBox->GetString(index) : SelectedCameraName();
  for (CameraListEntry& entry : CameraList)
    if (SameName(entry.Camera.CAMFile, name.c_str())) return entry;
  // A name that matches nothing yields the last entry: with A.CAM and B.CAM listed, a typed C.CAM
  // gives the entry of B.CAM.
  return CameraList.back();
}

// The one way from a camera's records to the screen, used at set-up, after a choice and after the
// special settings. It can change `*camera`: with negative pixel bits "2x" is not offered and the
// record's Resolution is set to 0.
void CameraDialog::LoadDialog(CameraStruct* camera, CameraSpecialStruct* special) {
  Xfer.Resolution.Clear();
  Xfer.Resolution.AddString("1x");
  if (camera->PixelBits >= 0)
    Xfer.Resolution.AddString("2x");
  else
    camera->Resolution = 0;
  // A frame-transfer camera whose trigger is not free running may not use 1x, so 2x is preselected
  // below for such a record. This spares the user the refusal in UpdateText, which then takes the
  // selection into Camera.
  Xfer.Resolution.Select(camera->Resolution);
  if (special->TransferMode == morvane::transfer_mode::kFrame &&
      Config->GetCapture().TriggerType != grabber_wire::kTriggerFreeRunning && camera->Resolution == 0)
    Xfer.Resolution.Select(1);

  // Buffer size and frame count come from the dialog's own Camera and not from `*camera`, so
  // choosing another camera keeps the size of the store.
  std::snprintf(Xfer.FrameBufferSize, sizeof Xfer.FrameBufferSize, "%d", static_cast<int>(Camera.FrameBufferSize));
  std::snprintf(Xfer.NumberFrames, sizeof Xfer.NumberFrames, "%d", static_cast<int>(Camera.NumberFrames));
  Xfer.SyncSource.Select(camera->SyncSource);
  std::snprintf(Xfer.PixelBits, sizeof Xfer.PixelBits, "%d", ShownPixelBits(camera->PixelBits));
  EngNotation(camera->PixelHScale, Xfer.PixelHScale);
  EngNotation(camera->PixelVScale, Xfer.PixelVScale);
  Xfer.PixelUnits.Select(camera->PixelUnits);
  EngNotation(camera->Gamma, Xfer.Gamma);

  // Must precede UpdateText, which reads the transfer mode and picture size from this copy.
  CameraSpecial = *special;
  // The camera box keeps what it shows: the camera chosen or typed.
  if (CameraBox->GetCount() > 0) CameraBox->Transfer(&Xfer.CameraList, tdGetData);
  // From here on the steps read the controls, so the transfer has to come first.
  Transfer(tdSetData);

  // Sets the horizontal scale and the enabling of the digital fields to suit the sync source just
  // shown.
  EvSelectSyncSource();
  // Enabled first and disabled after: DisableRunning may take the sync source away again, and in
  // the other order this line would undo that.
  Enable(GetHandle(), {kSyncSourceLabel, kSyncSource}, true);
  DisableAlways();
  const bool running = Config->GetRunning() || Config->GetWaitMove();
  // HeliVex3 locks the camera choice even while nothing runs; `running` tells DisableRunning
  // whether the buffer fields are to be locked too.
  if (running || morvane::GetHeliVex3()) DisableRunning(running);
  UpdateText();
}

// Only a digital camera has pixel bits and a horizontal scale of its own. For any other selection,
// an empty one included, the vertical scale's text is copied over the horizontal one and the
// fields are disabled.
void CameraDialog::EvSelectSyncSource() {
  const bool digital = SyncSourceList->GetSelIndex() == morvane::sync_source::kDigital;
  if (!digital) {
    char vertical[16] = {};
    ::GetDlgItemText(GetHandle(), kVScale, vertical, sizeof vertical);
    ::SetDlgItemText(GetHandle(), kHScale, vertical);
  }
  Enable(GetHandle(), {kPixelBitsLabel, kPixelBits, kPixelBitsSpin, kHLabel, kHScale, kHScaleSpin}, digital);
}

// Shows these fields without letting them be edited; the buffer size and frame count still follow
// UpdateText. It only disables, so it has to run after anything that enables.
void CameraDialog::DisableAlways() {
  Enable(GetHandle(), {kBufferSize, kBufferSizeSpin, kFrames, kFramesSpin, kPixelUnits}, false);
  if (!AnyCamera) Enable(GetHandle(), {kResolution}, false);
}

void CameraDialog::DisableRunning(bool running) {
  Enable(GetHandle(), {kSpecial, kCameraList, kResolution, kSyncSource, kPixelBits}, false);
  if (running) Enable(GetHandle(), {kBufferSize, kBufferSizeSpin, kFrames, kFramesSpin}, false);
}

// Takes resolution and sync source from the boxes into Camera and derives from them the frame
// size, the limits and the buffer or frame count. It runs on a new resolution and at the end of
// each LoadDialog.
void CameraDialog::UpdateText() {
  if (CameraSpecial.TransferMode == morvane::transfer_mode::kFrame &&
      Config->GetCapture().TriggerType != grabber_wire::kTriggerFreeRunning && ResolutionList->GetSelIndex() == 0) {
    ::MessageBox(nullptr, kResolutionRefused, "", MB_OK | MB_ICONSTOP);
    // After the refusal the box goes back to the resolution Camera holds.
    ResolutionList->SetSelIndex(Camera.Resolution);
  }
  // A list with nothing chosen (a stored value it does not offer) keeps the stored value.
  if (ResolutionList->GetSelIndex() >= 0) Camera.Resolution = ResolutionList->GetSelIndex();
  // Both selections must be in Camera before the size is asked for, as the call below depends on
  // them.
  if (SyncSourceList->GetSelIndex() >= 0) Camera.SyncSource = SyncSourceList->GetSelIndex();
  int width = 0, height = 0;
  Config->CaptureWidthHeight(CameraSpecial.HorizontalSize, CameraSpecial.VerticalSize, Camera.Resolution, &width,
                             &height, Camera.SyncSource == morvane::sync_source::kDigital);
  char text[64];
  std::snprintf(text, sizeof text, "Max %d X %d Frame Size", width, height);
  ::SetDlgItemText(GetHandle(), kMaxFrameSize, text);
  // For example, 640 x 480 makes 630784 bytes, so one frame takes 616 KB, which becomes the
  // smallest buffer and the spin's step.
  FrameBytes = camera_dialogs::FrameBytes(width, height);
  const std::int32_t oneFrame = camera_dialogs::BufferKB(1, FrameBytes);
  BufferSize->SetMin(oneFrame);
  // The spin is not kept as a member, so it is looked up by its number; a missing child or one of
  // another type is skipped.
  if (auto* spin = dynamic_cast<TIntSpin*>(ChildWithId(kBufferSizeSpin))) spin->SetDelta(oneFrame);
  // No more frames than memory holds, nor than the largest buffer holds.
  const std::int32_t framesMax =
      morvane::Saturate(static_cast<std::int64_t>(TotalMemory / static_cast<std::uint64_t>(FrameBytes)));
  // With 64 MB of memory (106 frames of 630784 bytes) and a largest buffer of 61600 KB (100
  // frames) the limit is 100.
  Frames->SetMax(std::min(framesMax, camera_dialogs::FramesIn(BufferSize->GetMax(), FrameBytes)));
  // The quantity the user set last is held and the other is worked out again for the new frame
  // size.
  if (Camera.FramesNotSize)
    UpdateNumberFrames();
  else
    UpdateBufferSize();
}

// Makes the frame count follow the buffer size; UpdateNumberFrames is its mirror image.
void CameraDialog::UpdateBufferSize() {
  // An edit notification can arrive before both controls exist, and then there is nothing to
  // couple.
  if (BufferSize == nullptr || Frames == nullptr || !BufferSize->GetHandle()) return;
  int buffer = BufferSize->GetValue();
  // std::clamp needs its lower bound not above its upper one. If a single frame outgrows the
  // largest buffer, the inner max lets the minimum win: 616 against 500 gives 616.
  const int clamped = std::clamp(buffer, BufferSize->GetMin(), std::max(BufferSize->GetMin(), BufferSize->GetMax()));
  if (clamped != buffer) {
    buffer = clamped;
    BufferSize->SetValue(buffer);
  }
  // Rounds down to whole frames: 6200 KB at 616 KB a frame gives 10.
  const int frames = std::min(camera_dialogs::FramesIn(buffer, FrameBytes), Frames->GetMax());
  // Writing only a changed value matters, as setting an edit's text can raise its update event and
  // call the other handler, which would write back in turn.
  if (frames != Frames->GetValue()) Frames->SetValue(frames);
  // Set last, so that it overrides what a handler called in between left in the flag.
  Camera.FramesNotSize = false;
}

// Makes the buffer size follow the frame count, with the same guards and the same need to write
// only on a change.
void CameraDialog::UpdateNumberFrames() {
  if (BufferSize == nullptr || Frames == nullptr || !Frames->GetHandle()) return;
  int frames = Frames->GetValue();
  const int clamped = std::clamp(frames, Frames->GetMin(), std::max(Frames->GetMin(), Frames->GetMax()));
  if (clamped != frames) {
    frames = clamped;
    Frames->SetValue(frames);
  }
  // Rounds up so that every frame fits: 10 frames of 630784 bytes need 6160 KB.
  const int buffer = std::min(camera_dialogs::BufferKB(frames, FrameBytes), BufferSize->GetMax());
  if (buffer != BufferSize->GetValue()) BufferSize->SetValue(buffer);
  Camera.FramesNotSize = true;
}

// Both spins of the response table arrive here, and the sender's number tells them apart.
// Returning false lets the up-down control carry out its step.
bool CameraDialog::EvSpin(TNmUpDown& notify) {
  if (notify.hdr.idFrom == kBufferSizeSpin)
    UpdateBufferSize();
  else
    UpdateNumberFrames();
  return false;
}

// With `reload` the camera record is read from its file again, which drops edits made to it in the
// list; the special record is left as it is. EvSelectCamera reloads, while EvCAMPath does not,
// having just read the files.
void CameraDialog::SelectCamera(bool reload) {
  CameraListEntry& entry = SelectedEntry();
  if (reload) {
    // The current camera's entry has no file of its own, so its path is built from the camera
    // folder and its name.
    const std::string file = !entry.File.empty() ? entry.File : Merge(CameraFolder().c_str(), entry.Camera.CAMFile);
    Config->RestoreConfig(file.c_str(), entry.Camera);
  }
  // The resolution on the screen is carried over to the chosen camera, since LoadDialog shows the
  // entry's value.
  if (ResolutionList->GetSelIndex() >= 0) entry.Camera.Resolution = ResolutionList->GetSelIndex();
  LoadDialog(&entry.Camera, &entry.CameraSpecial);
}

// Needs live controls, so it has to run before Destroy. A list with nothing selected gives -1, and
// the stored value is then kept.
void CameraDialog::ReadControls() {
  Transfer(tdGetData);
  Copy(Camera.CAMFile, SelectedCameraName());
  if (Xfer.Resolution.GetSelIndex() >= 0) Camera.Resolution = Xfer.Resolution.GetSelIndex();
  Camera.FrameBufferSize = BufferSize->GetValue();
  Camera.NumberFrames = Frames->GetValue();
  if (Xfer.SyncSource.GetSelIndex() >= 0) Camera.SyncSource = Xfer.SyncSource.GetSelIndex();
  Camera.PixelBits = StoredPixelBits(PixelBits->GetValue());
  Camera.PixelHScale = HScale->GetValue();
  Camera.PixelVScale = VScale->GetValue();
  if (Xfer.PixelUnits.GetSelIndex() >= 0) Camera.PixelUnits = Xfer.PixelUnits.GetSelIndex();
  Camera.Gamma = Gamma->GetValue();
}

// Saves the screen into the chosen entry before the special settings open, because LoadDialog
// refills every field from that entry afterwards. Buffer size and frame count go to Camera, where
// LoadDialog looks for them.
void CameraDialog::EvSpecialSettings() {
  CameraListEntry& entry = SelectedEntry();
  Copy(Camera.CAMFile, SelectedCameraName());
  if (ResolutionList->GetSelIndex() >= 0) entry.Camera.Resolution = ResolutionList->GetSelIndex();
  Camera.FrameBufferSize = BufferSize->GetValue();
  Camera.NumberFrames = Frames->GetValue();
  if (SyncSourceList->GetSelIndex() >= 0) entry.Camera.SyncSource = SyncSourceList->GetSelIndex();
  entry.Camera.PixelBits = StoredPixelBits(PixelBits->GetValue());
  entry.Camera.PixelHScale = HScale->GetValue();
  entry.Camera.PixelVScale = VScale->GetValue();
  if (PixelUnitsList->GetSelIndex() >= 0) entry.Camera.PixelUnits = PixelUnitsList->GetSelIndex();
  entry.Camera.Gamma = Gamma->GetValue();
  // The special dialog writes straight into the list's entry, so CameraList must not be rebuilt
  // while it is open.
  CameraSpecialDialog special(this, Config, &entry.CameraSpecial);
  special.Execute();
  // Copies the special record into CameraSpecial and works out the limits for a changed picture
  // size.
  LoadDialog(&entry.Camera, &entry.CameraSpecial);
}

// Without a camera path the cameras are those of the program folder, for the
// list and for reading a chosen camera again alike.
std::string CameraDialog::CameraFolder() const {
  return Camera.CAMPath[0] != '\0' ? Camera.CAMPath : Config->GetEXEPath();
}

// Drops the separators at the end that EvCAMPath stores: "/cams/" becomes "/cams". A lone "/"
// stays, as it names the root.
std::string CameraDialog::InitialFolder() const {
  std::string folder = Camera.CAMPath;
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

void CameraDialog::EvCAMPath() {
  // The chosen file's folder is taken; the process's current folder stays.
  TOpenSaveDialog::TData data(OFN_PATHMUSTEXIST | OFN_NOVALIDATE | OFN_NOCHANGEDIR, kFilter, nullptr,
                              InitialFolder().c_str());
  data.SetFileName("");
  const int answer = TFileSaveDialog(this, data, TResId(), "Select the CAM File Path").Execute();
  if (answer != IDOK) {
    // Zero means that the user simply cancelled, which needs no message.
    if (data.Error != 0) {
      char text[64];
      std::snprintf(text, sizeof text, "TFileOpenDialog returned Error #%lx", static_cast<unsigned long>(data.Error));
      ::MessageBox(nullptr, text, "WARNING", MB_OK | MB_ICONSTOP);
    }
    return;
  }
  // Taking the parent drops the separator at the end, so it is put back: "/cams/A.CAM" gives
  // "/cams/".
  const std::string chosen = std::filesystem::path(data.FileName).parent_path().string() + "/";
  Copy(Camera.CAMPath, chosen);
  Transfer(tdGetData);
  // Read before the list is rebuilt, so that the same camera can be selected again in the new
  // folder's list.
  const std::string selected = SelectedCameraName();
  try {
    BuildCameraList();
  } catch (const std::bad_alloc&) {
    ::MessageBox(nullptr, kOutOfMemory, kCaption, MB_OK | MB_ICONSTOP);
    return;
  }
  FillCameraList();
  SelectName(Xfer.CameraList, selected.c_str());
  Transfer(tdSetData);
  // Shows the entry that now matches the name, without reading its file a second time.
  SelectCamera(false);
}

// Camera is what gets written, so the controls are read into it first. CameraSpecial already holds
// the shown camera's special settings from the last LoadDialog.
void CameraDialog::EvSaveCAM() {
  ReadControls();
  TOpenSaveDialog::TData data(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR, kFilter,
                              nullptr, InitialFolder().c_str());
  data.SetFileName(std::filesystem::path(Camera.CAMFile).filename().string().c_str());
  if (TFileSaveDialog(this, data).Execute() != IDOK) {
    if (data.Error != 0) {
      char text[64];
      std::snprintf(text, sizeof text, "TFileOpenDialog returned Error #%lx", static_cast<unsigned long>(data.Error));
      ::MessageBox(nullptr, text, "WARNING", MB_OK | MB_ICONSTOP);
    }
    return;
  }
  std::filesystem::path path(data.FileName);
  const std::string extension = path.extension().string();
  // A name without an extension or with a bare dot gets one: "cam1" and "cam1." both become
  // "cam1.CAM", while "cam1.dat" stays.
  if (extension.size() < 2 || extension[0] != '.') path.replace_extension(".CAM");
  // Kept so that the name can be put back if writing fails.
  const std::string previous = Camera.CAMFile;
  Copy(Camera.CAMFile, path.filename().string());
  // Under genlock the horizontal scale equals the vertical one, as EvSelectSyncSource shows it.
  if (SyncSourceList->GetSelIndex() == morvane::sync_source::kGenlock) Camera.PixelHScale = +Camera.PixelVScale;
  const std::string file = path.string();
  // Both records go into the one file, because BuildCameraList accepts a file only if it yields
  // both. If the first write fails, the second is not tried.
  if (!Config->SaveConfig(file.c_str(), Camera) || !Config->SaveConfig(file.c_str(), CameraSpecial)) {
    // The camera named by a file that was not written is not chosen.
    DWORD error = GetLastError();
    // A failure that left no system error is reported as a write fault, so the message does not
    // speak of success.
    if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
    Copy(Camera.CAMFile, previous);
    ::MessageBox(nullptr, morvane::SystemErrorText(error).c_str(), file.c_str(), MB_OK | MB_ICONSTOP);
    return;
  }
  try {
    // Camera now bears the saved name and becomes the first entry; a file with that name in the
    // folder is passed over as its double.
    BuildCameraList();
  } catch (const std::bad_alloc&) {
    ::MessageBox(nullptr, kOutOfMemory, kCaption, MB_OK | MB_ICONSTOP);
    return;
  }
  FillCameraList();
  SelectName(Xfer.CameraList, Camera.CAMFile);
  Transfer(tdSetData);
}

// Compares the edited camera with the configuration's and asks before frames are lost. The tests
// stop at the first difference, so there is at most one question, and declining it keeps the
// dialog open.
bool CameraDialog::CanClose() {
  if (!TTDialog::CanClose()) return false;
  Transfer(tdGetData);
  Copy(Camera.CAMFile, SelectedCameraName());
  if (Xfer.Resolution.GetSelIndex() >= 0) Camera.Resolution = Xfer.Resolution.GetSelIndex();
  if (Xfer.SyncSource.GetSelIndex() >= 0) Camera.SyncSource = Xfer.SyncSource.GetSelIndex();
  Camera.PixelBits = StoredPixelBits(PixelBits->GetValue());
  // Only a smaller count asks: going from 100 frames to 80 does, from 100 to 120 does not.
  Camera.NumberFrames = Frames->GetValue();
  const CameraStruct current = Config->GetCamera();
  const char* text = nullptr;
  const char* caption = nullptr;
  if (!SameName(Camera.CAMFile, current.CAMFile)) {
    text = "You have changed the Camera.  All frame data will be lost.  Press OK to continue.";
    caption = "Camera Changed";
  } else if (Camera.Resolution != current.Resolution) {
    text = "You have changed the Resolution.  All frame data will be lost.  \nPress OK to continue.";
    caption = "Resolution Changed";
  } else if (Camera.NumberFrames < current.NumberFrames) {
    text =
        "You have reduced the number of Frames.  Frames at the end of the buffer will be lost.  \nPress OK to "
        "continue.";
    caption = "Number Frames Changed";
  }
  return text == nullptr || ::MessageBox(nullptr, text, caption, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

// While a run is on the dialog closes without storing anything. Otherwise ReadControls adds the
// scales, gamma and buffer size that CanClose did not take, and this must happen before Destroy
// removes the controls.
void CameraDialog::CloseWindow(int retVal) {
  if (!CanClose()) return;
  if (!Config->GetRunning()) {
    ReadControls();
    Config->SetCamera(Camera, false);
    Config->SetCameraSpecial(CameraSpecial);
  }
  Destroy(retVal);
}
