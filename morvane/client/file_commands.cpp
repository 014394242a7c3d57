// The File commands: settings dialogs and common file dialogs, then a call
// into the frame store, the configuration object, the logging object or the
// printer.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "morvane/client/mdi_client.h"
#include "morvane/config/neighbours.h"
#include "morvane/frame_files/data_file.h"
#include "morvane/frame_store/frame.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/remote/remote.h"
#include "morvane/shell/application.h"
#include "morvane/status/status_bar.h"
#include "platform/owl/application.h"
#include "platform/owl/open_save_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/win/post.h"

namespace {

constexpr const char* kConfigFilter = "Configuration|*.cfg|All Files (*.*)|*.*|";
constexpr const char* kGainFilter = "Gain|*.gai|All Files (*.*)|*.*|";
// The save dialog itself asks before an existing file is replaced and insists on an existing
// folder, so the save commands use the returned name without asking again.
constexpr DWORD kSaveFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST;

// One common file dialog of the File commands.
struct FileChoice {
  bool save;
  const char* title;
  const char* filter;
  std::string start;  // the start name: its folder opens, its name is offered
  bool offerName;     // false: the name field starts empty
  bool trimFolder;    // the folder loses a trailing separator
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Runs the dialog; the chosen name, or none after a cancel. A cancel with a
// dialog error is reported in a message box owned by `errorOwner`.
std::optional<std::string> AskFileName(TWindow* parent, const FileChoice& choice, HWND errorOwner) {
  // Walks back to just after the last separator: "C:\data\run.cfg" gives split 8, the folder
  // "C:\data\" and the name "run.cfg". A start name without a separator gives split 0, so the
  // folder is empty and the whole text is the name.
  std::size_t split = choice.start.size();
  while (split > 0 && !IsSeparator(choice.start[split - 1])) --split;
  std::string folder = choice.start.substr(0, split);
  // The size test keeps a folder that is nothing but a root separator.
  if (choice.trimFolder && folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  const std::string name = choice.offerName ? choice.start.substr(split) : std::string();

  TOpenSaveDialog::TData data(choice.save ? kSaveFlags : kOpenFlags, choice.filter, nullptr, folder.c_str());
  data.SetFileName(name.c_str());
  int answer = IDCANCEL;
  if (choice.save) {
    answer = TFileSaveDialog(parent, data, TResId(), choice.title).Execute();
  } else {
    answer = TFileOpenDialog(parent, data, TResId(), choice.title).Execute();
  }
  if (answer == IDOK) return std::string(data.FileName);
  // An error of 0 means the user cancelled, which needs no message.
  if (data.Error != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "TFileOpenDialog returned Error #%lx", static_cast<unsigned long>(data.Error));
    MessageBox(errorOwner, text, "WARNING", MB_OK | MB_ICONSTOP);
  }
  return std::nullopt;
}

// ".cfg" for a name whose last part has no extension.
std::string WithConfigExtension(std::string name) {
  // Only a dot after the last separator counts as an extension: "C:\run.1\beam" becomes
  // "C:\run.1\beam.cfg", while "beam.v2" stays as it is.
  std::size_t last = name.size();
  while (last > 0 && !IsSeparator(name[last - 1])) --last;
  if (name.find('.', last) == std::string::npos) name += ".cfg";
  return name;
}

// Copies into a fixed field of the settings and always ends it with a zero. A name that does not
// fit is cut: a field of 8 bytes would keep "beam01." of "beam01.cfg". The file operations take
// the full string, not this copy.
void CopyName(char* field, std::size_t size, const std::string& name) {
  std::snprintf(field, size, "%s", name.c_str());
}

}  // namespace

TWindow* ZEVPCMDIClient::MainWindowObject() const {
  TApplication* app = GetApplicationObject();
  return app ? app->GetMainWindow() : nullptr;
}

HMENU ZEVPCMDIClient::MainMenu() const {
  TWindow* main = MainWindowObject();
  return main && main->GetHandle() ? ::GetMenu(main->GetHandle()) : nullptr;
}

// Flips the check mark and returns the new state. The menu's own mark decides; `current` counts
// only when there is no menu or it lacks the item, which GetMenuState reports as -1. So a checked
// item is unchecked and gives false, and without a menu a `current` of false gives true.
bool ZEVPCMDIClient::ToggleMenuCheck(UINT id, bool current) {
  HMENU menu = MainMenu();
  const UINT state = menu ? ::GetMenuState(menu, id, MF_BYCOMMAND) : static_cast<UINT>(-1);
  const bool checked = state == static_cast<UINT>(-1) ? current : (state & MF_CHECKED) != 0;
  if (menu) ::CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_UNCHECKED : MF_CHECKED));
  return !checked;
}

// True only when the dialog ended with OK. No configuration, no dialog made, a cancel and a lack
// of memory all give false, so a caller that goes on after true can use Config without testing it.
// The dialog is given the configuration object, and the callers read the settings back from there.
bool ZEVPCMDIClient::RunSettingsDialog(int resource, TPrinter* printer) {
  if (!Config) return false;
  morvane::DialogRequest request{resource, MainWindowObject(), Config.get(), nullptr};
  request.printer = printer;
  try {
    const std::unique_ptr<morvane::ModalDialogServices> dialog = morvane::MakeDialog(request);
    return dialog && dialog->Execute() == IDOK;
  } catch (const std::bad_alloc&) {
    ::MessageBox(nullptr, "Insufficient memory for dialog box.", "No Memory", MB_OK);
    return false;
  }
}

// Uses Config untested, so it must follow a RunSettingsDialog that returned true. The progress
// window is optional, and it lives until Export has returned because Export holds a pointer to its
// client dialog.
void ZEVPCMDIClient::ExportRun(bool mode) {
  std::unique_ptr<morvane::ExportProgressServices> progress =
      morvane::MakeExportProgress({this, morvane::kExportProgressResource, "Export Image Status"});
  // The object registered with the configuration: the client's own.
  morvane::LoggingServices* logging = Config->GetLoggingObj();
  if (logging) logging->Export(progress ? progress->GetClientDialog() : nullptr, mode);
}

void ZEVPCMDIClient::ReportCommandFailure() {
  char text[32] = "";
  TApplication* app = GetApplicationObject();
  // The fixed English text stands in when there is no application object or the string resource
  // cannot be loaded.
  if (!app || app->LoadString(morvane::kFileFailedText, text, sizeof text) <= 0) {
    std::snprintf(text, sizeof text, "The command failed.");
  }
  const std::string caption = GetHandle() ? GetWindowText() : std::string();
  ::MessageBox(nullptr, text, caption.c_str(), MB_OK | MB_ICONSTOP);
}

void ZEVPCMDIClient::CmFileOpen() {
  if (!RunSettingsDialog(morvane::kLoadDialogResource)) return;
  LoadSaveStruct load = Config->GetLoadSave();
  // Read before Load receives the structure, so the status bar gets the frame asked for even if
  // Load changes the structure.
  const int startFrame = load.StartFrame;
  FrameBuffer->Load(load);
  if (StatusBar) StatusBar->SetCurrentFrame(startFrame);
}

bool ZEVPCMDIClient::SaveFrames(LoadSaveStruct& save) { return FrameBuffer && FrameBuffer->Save(save) == 0; }

void ZEVPCMDIClient::CmFileSaveAs() {
  if (!RunSettingsDialog(morvane::kSaveDialogResource)) return;
  LoadSaveStruct save = Config->GetLoadSave();
  FrameBuffer->Save(save);
}

void ZEVPCMDIClient::CmFileLogging() { RunSettingsDialog(morvane::kLoggingDialogResource); }

void ZEVPCMDIClient::CmFileExportImage() {
  if (!RunSettingsDialog(morvane::kExportDialogResource)) return;
  ExportRun(false);
}

// Borrows the ordinary export: the export settings are replaced by a set for the current frame
// alone, ExportRun works from them, and the kept settings go back at the end.
void ZEVPCMDIClient::CmFileSaveFROG() {
  if (!RunSettingsDialog(morvane::kFROGDialogResource)) return;
  const ExportStruct kept = Config->GetExport();
  ExportStruct frog{};
  // Copies as many bytes as the export field holds, so FROGFileName must be at least that large.
  // The next line ends the text even if the source filled the field.
  std::memcpy(frog.ExportFileName, Config->GetFROG().FROGFileName, sizeof frog.ExportFileName);
  frog.ExportFileName[sizeof frog.ExportFileName - 1] = '\0';
  frog.StartFrame = Config->GetCurrentFrame();
  frog.NumberFrames = 1;
  frog.ExportData = true;
  frog.FROG = true;
  Config->SetExport(frog);
  // The user's export settings come back whatever the export does.
  struct Restore {
    // Holds references only. `kept` is declared earlier and so is destroyed later, which leaves it
    // valid when the destructor runs, also when ExportRun throws.
    TConfig& config;
    const ExportStruct& settings;
    ~Restore() { config.SetExport(settings); }
  } restore{*Config, kept};
  ExportRun(true);
}

void ZEVPCMDIClient::CmFileSaveConfig() {
  try {
    const std::optional<std::string> name =
        AskFileName(this, {true, "Save Config As", kConfigFilter, Misc.ConfigFileName, true, true}, nullptr);
    if (!name) return;
    // The name goes into the configuration before SaveConfig runs, so the configuration being
    // saved already holds it. It is recorded as chosen: for "run" the setting says "run" while the
    // file is "run.cfg".
    MiscStruct misc = Config->GetMisc();
    CopyName(misc.ConfigFileName, sizeof misc.ConfigFileName, *name);
    Config->SetMisc(misc);
    Config->SaveConfig(WithConfigExtension(*name).c_str());
  } catch (...) {
    ReportCommandFailure();
  }
}

void ZEVPCMDIClient::CmFileRestoreConfig() {
  try {
    const std::optional<std::string> name =
        AskFileName(this, {false, "Restore Config", kConfigFilter, Misc.ConfigFileName, true, true}, nullptr);
    if (!name) return;
    MiscStruct misc = Config->GetMisc();
    CopyName(misc.ConfigFileName, sizeof misc.ConfigFileName, *name);
    Config->SetMisc(misc);
    Config->RestoreConfig(WithConfigExtension(*name).c_str());
  } catch (...) {
    ReportCommandFailure();
  }
}

void ZEVPCMDIClient::CmFileLoadGain() {
  try {
    const std::optional<std::string> name =
        AskFileName(this, {false, "Load Gain File", kGainFilter, Misc.GainFileName, false, false}, nullptr);
    if (!name) return;
    // The load comes first, so a load that throws leaves the recorded gain file name as it was.
    FrameBuffer->LoadGain(name->c_str());
    MiscStruct misc = Config->GetMisc();
    CopyName(misc.GainFileName, sizeof misc.GainFileName, *name);
    Config->SetMisc(misc);
  } catch (...) {
    ReportCommandFailure();
  }
}

void ZEVPCMDIClient::CmFileSaveGainAs() {
  try {
    const std::optional<std::string> name =
        AskFileName(this, {true, "Save Gain As", kGainFilter, Misc.GainFileName, true, true}, GetHandle());
    if (!name) return;
    // The gain frame itself, as one record: the frame store's Save writes
    // the numbered frames whatever its settings name.
    if (TFrame<short>* gain = FrameBuffer->GetFramePtr(morvane::kGainFrame)) {
      // Zero means success; another result is taken as a system error code and shown as its text,
      // with the file name as caption.
      const DWORD result = gain->Save(name->c_str(), false);
      if (result != 0) Config->QuorveldMessageBox(morvane::SystemErrorText(result).c_str(), name->c_str(), MB_ICONHAND);
    } else {
      Config->QuorveldMessageBox("The gain frame contains no data.  Save aborted", name->c_str(), MB_ICONHAND);
    }
    MiscStruct misc = Config->GetMisc();
    CopyName(misc.GainFileName, sizeof misc.GainFileName, *name);
    Config->SetMisc(misc);
  } catch (...) {
    ReportCommandFailure();
  }
}

void ZEVPCMDIClient::CmFileSaveConfigOnExit() {
  MiscStruct misc = Config->GetMisc();
  misc.SaveConfigOnExit = ToggleMenuCheck(morvane::CM_FILESAVECONFIGONEXIT, misc.SaveConfigOnExit);
  Config->SetMisc(misc);
}

void ZEVPCMDIClient::CmFileSetReference() {
  // Other reference sources need no frame from here, and the command then does nothing.
  const int source = Config->GetCapture().ReferenceSource;
  if (source == morvane::reference_source::kCurrentFrame || source == morvane::reference_source::kLastGauss)
    FrameBuffer->SetReference(source, Config->GetCurrentFrame());
}
