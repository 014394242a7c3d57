// DORUVAro while the program runs: the pre-processing of every message, the
// idle work, the Help menu, dropped and handed-over files, the printer.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "morvane/config/config.h"
#include "morvane/config/neighbours.h"
#include "morvane/config/run_rule.h"
#include "morvane/controls/help.h"
#include "morvane/persist/file_io.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/records/outside_client.h"
#include "morvane/shell/application.h"
#include "morvane/shell/main_frame.h"
#include "morvane/shell/shell_values.h"
#include "morvane/report/frame_comment.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/win/ini_profile.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/module.h"
#include "platform/win/paths.h"
#include "platform/win/post.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/cursor.h"
#include "platform/win/shared_memory.h"
#include "platform/win/shell.h"
#include "platform/win/user_defaults.h"
#include "platform/win/window_state.h"

namespace {

// One name of "FileDrop": 260 bytes, zero-terminated.
constexpr std::size_t kDropRecord = 260;
// The position of the factory pop-up on the menu bar.
constexpr int kFactoryPosition = 7;

// GetKeyState sets the high bit of its short result for a pressed key, which makes it negative. It
// tells the state as of the message being handled, not of this instant.
bool KeyDown(int key) { return GetKeyState(key) < 0; }

// Whether the lower-cased extension of `name` holds ".cfg".
bool NamesConfiguration(const char* name) {
  // The extension starts at the last dot, and a dot before the last slash belongs to a folder:
  // "runs.cfg/shot" has no extension and gives false, while "Setup.CFG1" gives ".cfg1" and true.
  const std::string text = name;
  const std::size_t slash = text.find_last_of("/\\");
  const std::size_t dot = text.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = text.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension.find(".cfg") != std::string::npos;
}

using ListenCallback = int (*)(int, int, int, int, int);

}  // namespace

HWND DORUVAro::ClientHandle() const { return mdiClient ? mdiClient->ClientWindow().GetHandle() : nullptr; }

// Runs for each message before it is dispatched. True means the message ends here; a break leads
// to the base class at the bottom, with any change made to msg.
bool DORUVAro::ProcessAppMsg(MSG& msg) {
  switch (msg.message) {
    case WM_COMMAND:
      if (PreCommand(msg)) return true;
      break;
    case morvane::kBufferFilled:
    case morvane::kConsoleFrame: {
      const TConfig* config = GetConfig();
      // While calibrating automatically, showing live video or taking a single shot, frame
      // messages go through at once. Otherwise, and also without a configuration, they wait in
      // CaptureMessage for IdleAction.
      if (config && (config->GetAutoCal() || config->GetLiveVideo() || config->GetSingleShot())) break;
      DeferCaptureMessage(
          msg, msg.message == morvane::kBufferFilled ? morvane::kDeferredBufferFilled : morvane::kDeferredConsoleFrame);
      return true;
    }
    // The second half of the detour: IdleAction posts the held message under its deferred number,
    // and here it gets its original number back. The switch has already chosen its case, so the
    // message is not held a second time.
    case morvane::kDeferredBufferFilled:
      msg.message = morvane::kBufferFilled;
      break;
    case morvane::kDeferredConsoleFrame:
      msg.message = morvane::kConsoleFrame;
      break;
    case WM_KEYDOWN:
      if (PreKeyDown(msg)) return true;
      break;
    case WM_INITMENU:
      if (ContextHelp) {  // the What's-This cursor stays
        SetCursor(HelpCursor);
        return true;
      }
      break;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      if (ContextHelp) SetCursor(HelpCursor);
      break;
    case WM_ENTERIDLE:
      if (msg.wParam == 2 && KeyDown(VK_F1)) {  // MSGF_MENU: the highlighted item's help
        // The mode is set and an Enter key posted, so that the menu chooses its highlighted item;
        // the command this produces reaches PreCommand, which shows its help instead of running
        // it.
        ContextHelp = true;
        ::PostMessage(MainWindow ? MainWindow->GetHandle() : nullptr, WM_KEYDOWN, VK_RETURN, 0);
        return true;
      }
      break;
    case WM_DROPFILES:
      EvDropFiles(reinterpret_cast<HDROP>(msg.wParam));
      return true;
    case WM_WININICHANGE:
      EvWinIniChange(reinterpret_cast<char*>(msg.lParam));
      return true;
    case morvane::kFileDrop:
      CcFileDrop(msg.wParam, msg.lParam);
      return true;
    default:
      // Outside messages that Morvane never posts itself: of a burst only the last.
      if (msg.message >= morvane::kShowFrame && msg.message <= morvane::kShowFrame + 7) {
        MSG waiting;
        // The same message is waiting again, so this one is dropped; the peek leaves the later one
        // in the queue. Of three equal messages in a row, the first two end here and the third
        // goes on. Each of the eight numbers is compared with its own kind only.
        if (PeekMessage(&waiting, nullptr, msg.message, msg.message, PM_NOREMOVE)) return true;
      }
      break;
  }
  return TApplication::ProcessAppMsg(msg);
}

// True swallows the command. The tests go from the help toggle, to help on a command, to the
// refusals for the motors, so help can be had on a command even while the motors keep it from
// running.
bool DORUVAro::PreCommand(MSG& msg) {
  const UINT id = LOWORD(msg.wParam);
  // Tested before the help branch below, as otherwise choosing the toggle in help mode would ask
  // for help on the toggle itself instead of switching the mode off.
  if (id == morvane::CM_CONTEXTHELP) {
    SetContextHelp(!ContextHelp);
    if (ContextHelp) {
      ::PostMessage(ClientHandle(), morvane::kContextHelpOn, morvane::kContextHelpOn, 0);
    }
    return false;  // the command goes on
  }
  if (ContextHelp || KeyDown(VK_F1)) {
    // The command's number serves as the help context. The mode covers one command and is switched
    // off afterwards.
    morvane::ShowHelp(MainWindow ? MainWindow->GetHandle() : nullptr, HelpFileName, HELP_CONTEXT, msg.wParam);
    SetContextHelp(false);
    return true;
  }
  const TConfig* config = GetConfig();
  if (!config) return false;
  // A start promised to the outside client is kept, not eaten: it begins
  // once the motors are still (IdleAction).
  if (id == morvane::CM_RUNSTOP && morvane::OutsideClient().StartPromised && morvane::MotorsBusy(*config)) {
    HeldStart = true;
    return true;
  }
  // While the motors initialise, every command that got this far is swallowed.
  return config->GetInitMotor();
}

// Keeps the flag, the cursor and the configuration's copy of the flag in step. The cursor is
// loaded only when none is held, so switching on twice does not load a second one; switching off
// frees it and brings back the arrow.
void DORUVAro::SetContextHelp(bool on) {
  ContextHelp = on;
  if (on) {
    if (!HelpCursor) HelpCursor = LoadCursor(GetHandle(), MAKEINTRESOURCE(static_cast<WORD>(kHelpCursor)));
    SetCursor(HelpCursor);
  } else if (HelpCursor) {
    DestroyCursor(HelpCursor);
    HelpCursor = nullptr;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
  }
  if (TConfig* config = GetConfig()) config->SetContextHelp(on);
}

// True keeps the key from going further. The letter keys act only when the "HotKeys" registry
// value, read at start, is not zero; F1, Escape and the navigation keys work without it.
bool DORUVAro::PreKeyDown(MSG& msg) {
  const bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT), alt = KeyDown(VK_MENU);
  const bool hot_keys = morvane::shell::Values().HOTKEYS != 0;
  const UINT key = static_cast<UINT>(msg.wParam);
  switch (key) {
    case 'D':
      if (hot_keys && ctrl) {
        ::PostMessage(ClientHandle(), morvane::kConfigLock, morvane::kConfigLock, 0);
        return true;
      }
      return false;
    case 'F':
      // The key is passed on even after the menu was toggled, unlike Ctrl+D.
      if (hot_keys && ctrl) ToggleFactoryMenu();
      return false;
    case 'R':
      // Consumed only if the prompt was confirmed; after a cancel, or without the library, the key
      // goes on.
      return hot_keys && ctrl && alt && RemoteCommand();
    case 'T':
      if (hot_keys && ctrl && alt) {
        if (TConfig* config = GetConfig(); config && config->GetVxD()) config->GetVxD()->DoTest(0);
        return true;
      }
      return false;
    case VK_F1:
      if (shift) {
        SetContextHelp(true);
      } else {
        HelpState = morvane::ShowHelp(MainWindow ? MainWindow->GetHandle() : nullptr, HelpFileName, HELP_CONTENTS, 0);
      }
      return true;
    case VK_ESCAPE:
      if (!ContextHelp) return false;
      SetContextHelp(false);
      return true;
    default:
      break;
  }
  // VK_LEFT to VK_DOWN is an unbroken range that covers the four arrows: left, up, right, down.
  const bool navigation = key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME ||
                          (key >= VK_LEFT && key <= VK_DOWN) || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9);
  if (!navigation) return false;
  // Ctrl wins when both keys are down. The key goes in the low word and the flags in the high one:
  // Ctrl+Right is 0x00110027, Shift+Right 0x00100027.
  const WORD flags = ctrl ? 0x11 : shift ? 0x10 : 0;
  ::PostMessage(ClientHandle(), morvane::kVirtualKey, morvane::kVirtualKey,
                static_cast<LPARAM>(MAKELONG(static_cast<WORD>(key), flags)));
  // A plain navigation key is both reported to the client and passed on to the window that has the
  // focus; with Ctrl or Shift it goes to the client alone.
  return ctrl || shift;
}

// The first message to arrive keeps slot 0 and later ones overwrite slot 1. If A, B and C come
// before the next idle call, A and C are kept. An empty slot is known by its message number 0, so
// the replacement must not be 0.
void DORUVAro::DeferCaptureMessage(const MSG& msg, UINT replacement) {
  MSG& slot = CaptureMessage[0].message == 0 ? CaptureMessage[0] : CaptureMessage[1];
  slot = msg;
  slot.message = replacement;
}

bool DORUVAro::IdleAction(long idleCount) {
  if (CaptureMessage[0].message != 0) {
    // A reference to slot 0, so the message has to be posted before slot 1 is moved down over it.
    // One message is released per idle call, the older first.
    const MSG& held = CaptureMessage[0];
    ::PostMessage(ClientHandle(), held.message, held.wParam, held.lParam);
    CaptureMessage[0] = CaptureMessage[1];
    CaptureMessage[1] = MSG{};
  }
  if (const TConfig* config = GetConfig(); HeldStart && config && !morvane::MotorsBusy(*config)) {
    // Cleared before posting, because the posted command passes through PreCommand again and may
    // be held once more if the motors have become busy meanwhile.
    HeldStart = false;
    ::PostMessage(ClientHandle(), WM_COMMAND, morvane::CM_RUNSTOP, 0);
  }
  return TApplication::IdleAction(idleCount);
}

// The menu's presence is read from the bar itself, not from a flag: a pop-up at position 7 counts
// as the factory menu. As AppendMenu adds at the end, this relies on the main menu having seven
// entries before it; a change to the main menu must change kFactoryPosition too.
void DORUVAro::ToggleFactoryMenu() {
  const HWND main = MainWindow ? MainWindow->GetHandle() : nullptr;
  HMENU bar = main ? GetMenu(main) : nullptr;
  if (!bar) return;
  if (GetSubMenu(bar, kFactoryPosition)) {
    // DeleteMenu also destroys the pop-up, which is why showing it again loads it afresh.
    DeleteMenu(bar, kFactoryPosition, MF_BYPOSITION);
    DrawMenuBar(main);
    if (TConfig* config = GetConfig()) {
      MiscStruct misc = config->GetMisc();
      misc.IntGain = false;
      misc.VxDError = false;
      misc.PanZoom = false;
      config->SetMisc(misc);
    }
    return;
  }
  if (HMENU factory = LoadMenu(kFactoryMenu)) {
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(factory), "Factor&y");
    DrawMenuBar(main);
  }
}

std::string DORUVAro::RemoteCommandFile() const {
  // A setting of the installation; by default below the program folder.
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char path[260] = "";
    DWORD size = sizeof path, type = 0;
    const LONG read = RegQueryValueEx(key, "RemoteCommandFile", nullptr, &type, reinterpret_cast<LPBYTE>(path), &size);
    RegCloseKey(key);
    path[sizeof path - 1] = '\0';
    // Only a non-empty text value replaces the default path. The key is read at each call, so a
    // changed setting counts from the next command on.
    if (read == ERROR_SUCCESS && type == REG_SZ && path[0] != '\0') return path;
  }
  return EXEPath + "remote/remotein.txt";
}

// The command travels through a file, and the library's function is called with zeros just to have
// it looked at. Without the library no prompt appears; without the exported function the file is
// still written, but nothing is called.
bool DORUVAro::RemoteCommand() {
  HMODULE library = LoadLibrary("remote.dll");
  if (!library) return false;
  const auto listen =
      reinterpret_cast<ListenCallback>(reinterpret_cast<void (*)()>(GetProcAddress(library, "ListenCallback")));
  char command[128] = "";
  RegisterReportDialogs();
  TFrameComment prompt(mdiClient ? &mdiClient->ClientWindow() : nullptr, "Remote Command", "prompt", command,
                       sizeof command, nullptr, this);
  const bool ok = prompt.Execute() == IDOK;
  if (ok) {
    command[sizeof command - 1] = '\0';
    // The command on its first line, its argument after it. A file that
    // cannot be written whole is no command: the library is not called.
    std::string text = command;
    // Only the first blank is replaced, so later ones stay in the argument: "move 12 4" becomes
    // "move" and, on the next line, "12 4". A command without a blank just gets a line end.
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos) {
      text += '\n';
    } else {
      text[blank] = '\n';
    }
    const bool written = morvane::WriteWholeFile(RemoteCommandFile(), text, morvane::FileWrite::kReplace);
    if (written && listen) listen(0, 0, 0, 0, 0);
  }
  // The function pointer is dead after this, so the library is released only when the call has
  // returned.
  FreeLibrary(library);
  return ok;
}

void DORUVAro::CmHelpContents() {
  // The result is kept because CanClose uses it to decide whether the help viewer must be told to
  // quit.
  HelpState = morvane::ShowHelp(MainWindow ? MainWindow->GetHandle() : nullptr, HelpFileName, HELP_CONTENTS, 0);
}

void DORUVAro::CmHelpUsing() {
  HelpState = morvane::ShowHelp(MainWindow ? MainWindow->GetHandle() : nullptr, HelpFileName, HELP_HELPONHELP, 0);
}

void DORUVAro::CmHelpSearch() {
  HelpState = morvane::ShowHelp(MainWindow ? MainWindow->GetHandle() : nullptr, HelpFileName, HELP_PARTIALKEY,
                                reinterpret_cast<ULONG_PTR>(""));
}

void DORUVAro::CmHelpAbout() {
  std::unique_ptr<morvane::ModalDialogServices> about =
      morvane::MakeDialog({kAboutDialog, MainWindow, GetConfig(), nullptr});
  if (about) about->Execute();
}

// The manual when it is installed; the help document stands in for it
// otherwise, and either way the user learns where it is when nothing shows.
void DORUVAro::CmHelpManual() {
  const HWND owner = MainWindow ? MainWindow->GetHandle() : nullptr;
  const std::string manual = EXEPath + "Zentra Operator's Manual.pdf";
  if (!morvane::FileExists(winlayer::NativePath(manual))) {
    morvane::ShowHelp(owner, HelpFileName, HELP_CONTENTS, 0);
    return;
  }
  const auto opened =
      reinterpret_cast<std::uintptr_t>(ShellExecute(owner, "open", manual.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute reports success by a value above 32; lower ones are error codes, such as 31 when
  // no program is associated with the file type.
  if (opened <= 32) winlayer::SayHelpDocumentNotShown(owner, manual);
}

// The first name decides for the whole list: if it is a configuration, that one is restored and
// the remaining names are not looked at. A configuration is reached through mdiClient, so once the
// check below has passed, mdiClient is not null either.
void DORUVAro::TakeFiles(TIBagAsVector<TFileDroplet>& files) {
  if (files.IsEmpty()) return;
  TConfig* config = GetConfig();
  if (!config) return;  // before the start sequence ends; looked at again then
  if (NamesConfiguration(files[0]->GetName())) {
    config->RestoreConfig(files[0]->GetName());
    return;
  }
  mdiClient->LoadFiles(files);
}

LRESULT DORUVAro::CcFileDrop(WPARAM count, LPARAM) {
  // The count comes from any program: the names are bounded by the mapping's
  // size and each is cut at its record's end. No mapping: nothing to do.
  HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, "FileDrop");
  if (!mapping) return 0;
  const auto* base = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  if (base && count > 1) {
    MEMORY_BASIC_INFORMATION region{};
    const std::size_t size = VirtualQuery(base, &region, sizeof region) ? region.RegionSize : 0;
    // The count is one more than the number of names: 4 announces three. A mapping of one
    // 4096-byte page holds at most 4096 / 260 = 15 whole records, whatever the count says.
    const std::size_t names = std::min<std::size_t>(count - 1, size / kDropRecord);
    TIBagAsVector<TFileDroplet>& files = morvane::shell::Files();
    // The list is shared with the start sequence, so names of an earlier hand-over are dropped
    // before the new ones go in.
    files.Flush();
    for (std::size_t i = 0; i < names; ++i) {
      char name[kDropRecord];
      std::memcpy(name, base + i * kDropRecord, kDropRecord);
      name[kDropRecord - 1] = '\0';
      if (name[0] == '\0') break;  // past the names written (the view ends on a page)
      files.Add(new TFileDroplet(name, POINT{0, 0}, false));
    }
    TakeFiles(files);
  }
  if (base) UnmapViewOfFile(base);
  CloseHandle(mapping);
  return 0;
}

void DORUVAro::EvDropFiles(HDROP drop) {
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  TIBagAsVector<TFileDroplet> files;
  POINT point{};
  const bool in_client = DragQueryPoint(drop, &point) != FALSE;
  for (UINT i = 0; i < count; ++i) {
    char name[260];
    DragQueryFile(drop, i, name, sizeof name);
    files.Add(new TFileDroplet(name, point, in_client));
  }
  TakeFiles(files);
  // Frees the memory behind the drop handle, so it comes after the last query on it.
  DragFinish(drop);
}

void DORUVAro::EvWinIniChange(char* section) {
  // Other sections do not concern the printer, and with no printer object yet there is nothing to
  // replace; the first print command makes one.
  if (!section || std::strcmp(section, "windows") != 0 || !Printer) return;
  char device[256] = "";
  const DWORD read = GetProfileString("windows", "device", "", device, sizeof device);
  bool replace = read == 0;
  if (!replace) {
    // "device,driver,port"; a missing part counts as a change.
    std::string parts[3];
    int part = 0;
    bool complete = false;
    for (const char* c = device; *c; ++c) {
      // Only the first two commas separate, so any further comma stays in the port.
      // "Laser,winspool,LPT1:" gives three parts; "Laser,winspool" never reaches part 2 and stays
      // incomplete.
      if (*c == ',' && part < 2) {
        ++part;
        complete = part == 2;
      } else {
        parts[part] += *c;
      }
    }
    const TPrintDialog::TData& setup = Printer->GetSetup();
    replace = Printer->GetError() != TPrinter::NoError || !complete || parts[0] != setup.GetDeviceName() ||
              parts[1] != setup.GetDriverName() || parts[2] != setup.GetOutputName();
  }
  if (replace) Printer = std::make_unique<TPrinter>(this);
}
