/*
 * Turns the window messages that reach the main window into work for the control bar, the MDI
 * client window and the configuration. Notifications pass through CcUpdateConfig, which makes the
 * bar and then hands them to it; motor, focus and palette messages are posted on to the client
 * window; moves and sizes end in WritePlacement. The configuration is fetched through Client at
 * each use and may be null, so it is tested first. The table also routes the outside client's
 * messages to SetupQuorveldData, CommandM2 and EvCopyData, whose shared block the destructor
 * closes.
 */
#include "morvane/shell/main_frame.h"

#include <cstdio>
#include <cstdint>
#include <string>

#include "morvane/config/config.h"
#include "morvane/config/neighbours.h"
#include "morvane/records/messages.h"
#include "morvane/shell/application.h"
#include "morvane/shell/shell_values.h"
#include "platform/owl/gadget_window.h"
#include "platform/ui/controls.h"
#include "platform/win/drop_files.h"
#include "platform/win/post.h"
#include "platform/win/window_position.h"

// A handler shared by several messages is not told which one arrived: it reads the number from
// wParam. Whoever sends one of these messages must therefore repeat its number there.
DEFINE_RESPONSE_TABLE1(ZEVPCFrame, TDecoratedMDIFrame)
EV_MESSAGE(morvane::kNewFrame, CcUpdateConfig), EV_MESSAGE(morvane::kDisplayDone, CcUpdateConfig),
    EV_MESSAGE(morvane::kCurrentFrameChanged, CcUpdateConfig), EV_MESSAGE(morvane::kMainWindowShown, CcUpdateConfig),
    EV_MESSAGE(morvane::kDisplayChanged, CcUpdateConfig), EV_MESSAGE(morvane::kM2Changed, CcUpdateConfig),
    EV_MESSAGE(morvane::kCreateM2Toolbar, CcUpdateConfig), EV_MESSAGE(morvane::kVirtualKey, CcUpdateConfig),
    EV_MESSAGE(morvane::kFrameExclusion, CcUpdateConfig), EV_MESSAGE(morvane::kContextHelpOn, CcUpdateConfig),
    EV_COMMAND(morvane::CM_INITMOTORS, CmUpdateConfig), EV_MESSAGE(morvane::kMotorControllerError, CcMotor),
    EV_MESSAGE(morvane::kMotorControllerBack, CcMotor), EV_MESSAGE(WM_DROPFILES, EvDropFiles), EV_WM_NCLBUTTONDOWN,
    EV_WM_MOVE, EV_WM_SIZE, EV_WM_SETFOCUS, EV_WM_PALETTECHANGED,
    EV_REGISTERED(morvane::shell::kBuffersMessageName, SetupQuorveldData), EV_MESSAGE(WM_COPYDATA, EvCopyData),
    EV_MESSAGE(morvane::kClientCopySettings, CommandM2), EV_MESSAGE(morvane::kClientStart, CommandM2),
    EV_MESSAGE(morvane::kClientLiveVideo, CommandM2), EV_MESSAGE(morvane::kClientRealTime, CommandM2),
    EV_MESSAGE(morvane::kClientBaseline, CommandM2), EV_MESSAGE(morvane::kClientStop, CommandM2),
    EV_MESSAGE(morvane::kClientUnused1, CommandM2), EV_MESSAGE(morvane::kClientUnused2, CommandM2),
    EV_MESSAGE(morvane::kClientUnregister, CommandM2), EV_MESSAGE(morvane::kClientEndProgram, CommandM2),
    EV_MESSAGE(morvane::kClientBeamWidthMethod, CommandM2), EV_MESSAGE(morvane::kClientRunning, CommandM2),
    EV_MESSAGE(morvane::kClientUnused3, CommandM2), EV_MESSAGE(morvane::kClientHold, CommandM2),
    EV_MESSAGE(morvane::kBaselineCalibrated, CommandM2), EV_MESSAGE(morvane::kOfferFrame, CommandM2),
    EV_MESSAGE(morvane::kOfferRun, CommandM2), EV_MESSAGE(morvane::kClientSignal, CommandM2),
    EV_MESSAGE(morvane::kClientTablePosition, CommandM2),
    EV_MESSAGE(morvane::kClientNDValue, CommandM2), END_RESPONSE_TABLE;

ZEVPCFrame::ZEVPCFrame(const char* title, TResId menu, morvane::ShellClientServices& client, bool trackMenuSelection,
                       TModule* module)
    : TDecoratedMDIFrame(title, menu, client.ClientWindow(), trackMenuSelection, module), Client(&client) {
  // The application shows the frame itself at the end of the start sequence.
  Attr.Style &= ~WS_VISIBLE;
}

ZEVPCFrame::~ZEVPCFrame() { CloseOutsideClient(); }

void ZEVPCFrame::SetupWindow() {
  TDecoratedMDIFrame::SetupWindow();
  SetIcon(GetModule(), kFrameIcon);
  SetIconSm(GetModule(), kFrameIcon);
}

// The request for a new bar is itself passed on to that bar afterwards. Without a bar the message
// is dropped.
LRESULT ZEVPCFrame::CcUpdateConfig(WPARAM msg, LPARAM lParam) {
  const UINT message = static_cast<UINT>(msg);
  if (message == morvane::kCreateM2Toolbar) {
    // With no maker installed, or a maker that returns null, the present bar stays in use.
    const morvane::M2ToolbarMaker& maker = morvane::InstalledNeighbours().make_m2_toolbar;
    if (TWindow* bar = maker ? maker(Config(), this) : nullptr) {
      // Each request makes a new bar; the one before stays a child of the frame.
      M2Toolbar = bar;
      // Before the frame has a window the bar is only inserted; OWL creates child windows together
      // with their parent.
      if (GetHandle()) bar->Create();
      Insert(*bar, TDecoratedFrame::Top);
      LayoutClient();
    }
  }
  if (M2Toolbar) {
    TEventHandler::TEventInfo as_message(message);
    if (M2Toolbar->Find(as_message)) M2Toolbar->Dispatch(as_message, msg, lParam);
    // Message 0 with an id is how OWL looks up a command entry, so the bar may answer the same
    // number through EV_MESSAGE, EV_COMMAND or both. The pointer is tested again because the first
    // dispatch may have run code that changed it.
    TEventHandler::TEventInfo as_command(0, message);
    if (M2Toolbar && M2Toolbar->Find(as_command)) M2Toolbar->Dispatch(as_command, msg, lParam);
  }
  return 0;
}

void ZEVPCFrame::CmUpdateConfig() { CcUpdateConfig(morvane::CM_INITMOTORS, 0); }

// wParam serves twice, as the number of the message to post and as that message's own wParam.
LRESULT ZEVPCFrame::CcMotor(WPARAM wParam, LPARAM lParam) {
  ::PostMessage(Client->ClientWindow().GetHandle(), static_cast<UINT>(wParam), wParam, lParam);
  return 0;
}

void ZEVPCFrame::EvNCLButtonDown(UINT hitTest, TPoint& point) {
  // No closing, moving or sizing while the motors initialise.
  if (const TConfig* config = Config(); config && config->GetInitMotor()) return;
  // The default handling of this click starts the move, size or close, so returning before it
  // makes the click do nothing.
  TWindow::EvNCLButtonDown(hitTest, point);
}

void ZEVPCFrame::EvMove(TPoint& clientOrigin) {
  TWindow::EvMove(clientOrigin);
  // An iconic or maximised window has a position that must not replace the restored one.
  if (IsIconic() || IsZoomed()) return;
  RECT rect{};
  ::GetWindowRect(GetHandle(), &rect);
  // The outer rectangle is taken because clientOrigin is the corner of the client area, not of the
  // window.
  Attr.X = rect.left;
  Attr.Y = rect.top;
  WritePlacement(0);
}

void ZEVPCFrame::EvSize(UINT sizeType, TSize& size) {
  TFrameWindow::EvSize(sizeType, size);
  if (sizeType == SIZE_MINIMIZED) return;
  if (sizeType == SIZE_RESTORED) {
    // The attributes keep the restored size, which a maximised start restores to.
    RECT rect{};
    ::GetWindowRect(GetHandle(), &rect);
    Attr.W = rect.right - rect.left;
    Attr.H = rect.bottom - rect.top;
  }
  // A window restored at 100,50 with size 800 by 600 and then maximised is written as
  // "2,100,50,800,600": the new state with the old rectangle.
  WritePlacement(static_cast<int>(sizeType));
}

void ZEVPCFrame::WritePlacement(int state) {
  TConfig* config = Config();
  if (!config || !GetHandle()) return;
  char text[64];
  // Five numbers of at most 11 characters, four commas and the terminator need 60 bytes, so the
  // text fits.
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", state, Attr.X, Attr.Y, Attr.W, Attr.H);
  config->WriteKey("MainWindow", text);
}

void ZEVPCFrame::EvSetFocus(HWND hWndLostFocus) {
  TFrameWindow::EvSetFocus(hWndLostFocus);
  ::PostMessage(Client->ClientWindow().GetHandle(), WM_PALETTECHANGED, reinterpret_cast<WPARAM>(hWndLostFocus), 0);
}

// Windows sends this message to top-level windows only, so the client window, a child, learns of
// it through this post.
void ZEVPCFrame::EvPaletteChanged(HWND hWndPalChg) {
  ::PostMessage(Client->ClientWindow().GetHandle(), WM_PALETTECHANGED, reinterpret_cast<WPARAM>(hWndPalChg), 0);
}

void ZEVPCFrame::EvCommandEnable(TCommandEnabler& commandEnabler) {
  const UINT id = commandEnabler.GetId();
  // Ids 10000 to 10999 belong to the MDI client's enablers.
  if (id < 10000 || id >= 11000) commandEnabler.Enable(true);
  // Tooltip requests end inside this block and do not reach the base class, which could otherwise
  // replace the text chosen here.
  if (dynamic_cast<TTooltipEnabler*>(&commandEnabler)) {
    char text[51];
    if (GetHintText(GetModule(), id, text, sizeof text, htTooltip) > 0) {
      commandEnabler.SetText(text);
      return;
    }
    // Without a hint the id is the handle of the tool's window.
    const HWND tool = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
    // An id that is neither a hint nor a live window leaves the enabler's text as it was.
    if (!::IsWindow(tool)) return;
    char class_name[64] = "";
    ::GetClassName(tool, class_name, sizeof class_name);
    // The arrows of an up-down control get an empty text, so they show no tooltip of their own.
    if (std::string(class_name) == UPDOWN_CLASS) {
      commandEnabler.SetText("");
      return;
    }
    // A child window's control id leads to its hint; 0 means it has none.
    const UINT control_id = static_cast<UINT>(::GetWindowLongPtr(tool, GWLP_ID));
    if (control_id && GetHintText(GetModule(), control_id, text, sizeof text, htTooltip) > 0) {
      commandEnabler.SetText(text);
    }
    return;
  }
  TDecoratedMDIFrame::EvCommandEnable(commandEnabler);
}

LRESULT ZEVPCFrame::EvDropFiles(WPARAM drop, LPARAM) {
  const auto dropped = reinterpret_cast<HDROP>(drop);
  if (auto* app = dynamic_cast<DORUVAro*>(GetApplicationObject())) {
    app->EvDropFiles(dropped);
  } else {
    // The drop's memory is freed here only when no application object takes the handle.
    DragFinish(dropped);
  }
  return 0;
}
