// Opening documents and help: ShellExecute, WinHelp and HtmlHelp, behind one
// replaceable handler so tests record the calls instead of starting viewers.
//
// The default handler opens a document or help file that exists with the
// desktop's viewer (`xdg-open`, started on its own, never through a shell)
// when a display is there and WIN_LAYER_PRESENTER does not say "headless";
// otherwise it opens nothing. A help file that is missing is looked for as
// an HTML document of the same name (m2_help.hlp: m2_help.html, app.chm:
// app.html), which HELP_CONTEXT and HH_HELP_CONTEXT open at the anchor named
// by the context number (file:///.../m2_help.html#17000). A text pop-up
// ("app.chm::popups.txt") is the topic of that name's file beside the help
// document (help_popups.h), shown by the layer's help display. No verb but
// "open" is carried out and parameters are never passed on, so a caller's
// text can never become a command.
//
// A WinHelp or HtmlHelp call that shows nothing (no viewer, no desktop, no
// document, no such pop-up) says so once, with the document's path, through
// the help display's notice; the caller adds nothing of its own. The call
// returns once the viewer's launcher runs; a launcher that then ends with a
// failure is told the same way, on the calling thread at its next look at
// its queue. A document that ShellExecute opened is the caller's to tell:
// its launcher's end is not told.
//
// "open" on an executable regular file starts that program instead, display
// or not: executed directly (no shell), detached, without arguments, in
// ShellExecute's folder when one is given. Parameters given with a program
// are refused (SE_ERR_NOASSOC) rather than dropped; a program that cannot
// run gives SE_ERR_BADFORMAT, a folder that cannot be entered SE_ERR_PNF.
#pragma once

#include <functional>
#include <string>

#include "platform/win/kernel/windef.h"

// ShellExecute's failures (results of 32 or less).
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_PNF = 3;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_NOASSOC = 31;
// A program that is not one this system can run (a bad executable).
inline constexpr int SE_ERR_BADFORMAT = 11;

// Returns a value above 32 when the document was opened.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show_command);

// WinHelp commands.
inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_CONTENTS = 0x0003;
inline constexpr UINT HELP_HELPONHELP = 0x0004;
inline constexpr UINT HELP_FINDER = 0x000B;
inline constexpr UINT HELP_PARTIALKEY = 0x0105;

BOOL WinHelp(HWND hwnd, LPCSTR help_file, UINT command, ULONG_PTR data);

// HtmlHelp commands.
inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
inline constexpr UINT HH_DISPLAY_TEXT_POPUP = 0x000E;
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;
inline constexpr UINT HH_CLOSE_ALL = 0x0012;

// The data of HH_DISPLAY_TEXT_POPUP.
struct HH_POPUP {
  int cbStruct;            // the record's size as the caller's build has it
  HINSTANCE hinst;         // module of idString
  UINT idString;           // topic number in the file's text popups, or a string id
  LPCSTR pszText;          // text shown when idString is 0
  POINT pt;                // top centre of the popup, screen coordinates
  COLORREF clrForeground;  // -1: the default
  COLORREF clrBackground;  // -1: the default
  RECT rcMargins;          // -1 each: the default
  LPCSTR pszFont;
};

// The window it opened, null when none (always null here: the viewer is a
// program of its own).
HWND HtmlHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

namespace winlayer {

// One call as the handler sees it.
struct ShellRequest {
  enum class Kind { kShellExecute, kWinHelp, kHtmlHelp };
  Kind kind = Kind::kShellExecute;
  HWND hwnd = nullptr;
  std::string operation;    // ShellExecute's verb ("" for null)
  std::string file;         // the document, help file or "file::popup"
  std::string parameters;   // ShellExecute's parameters
  std::string directory;    // ShellExecute's folder
  int show = 0;             // ShellExecute's SW_* value
  UINT command = 0;         // HELP_* or HH_* command
  ULONG_PTR data = 0;       // the help command's data (HH_POPUP: its idString)
  POINT popup_point{0, 0};  // HH_DISPLAY_TEXT_POPUP: where
};

// Carries a call out; true when it showed what was asked.
using ShellHandler = std::function<bool(const ShellRequest&)>;

// Installs `handler` for every thread and returns the one it replaces; an
// empty handler restores the default.
ShellHandler SetShellHandler(ShellHandler handler);

// The default handler.
bool OpenWithDesktop(const ShellRequest& request);

// What the layer shows of help itself, drawn by the user-interface layer,
// which installs both at start: a text pop-up whose top centre is `at`
// (screen coordinates; true when shown), and the notice that a help call
// showed nothing. Without them a pop-up is not shown and a notice goes to
// stderr.
using HelpPopupProc = bool (*)(HWND owner, const std::string& text, POINT at);
using HelpNoticeProc = void (*)(HWND owner, const std::string& text);
void SetHelpDisplay(HelpPopupProc popup, HelpNoticeProc notice);

// The same notice for a help document (a manual) that the caller opened with
// ShellExecute and nothing showed: where it is, or that it is not there.
void SayHelpDocumentNotShown(HWND owner, const std::string& file);

// Installs a handler for its lifetime and puts the previous one back.
class ScopedShellHandler {
 public:
  explicit ScopedShellHandler(ShellHandler handler) : previous_(SetShellHandler(std::move(handler))) {}
  ~ScopedShellHandler() { SetShellHandler(std::move(previous_)); }
  ScopedShellHandler(const ScopedShellHandler&) = delete;
  ScopedShellHandler& operator=(const ScopedShellHandler&) = delete;

 private:
  ShellHandler previous_;
};

}  // namespace winlayer
