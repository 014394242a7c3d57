/*
 * Asks the user a question with a choice of up to five buttons. The template holds every button,
 * SetupWindow hides those the mask leaves out, and the constructor builds the caption from the
 * same mask. Each button's handler closes the dialog with a fixed id, which Execute returns. The
 * template has to be registered before the dialog is executed.
 */
#include "morvane/m2/dialogs/run_choice.h"

#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

// Control ids and also the results callers compare with; they differ from the mask bits, for
// example Skip is id 5 but bit 2.
constexpr int kRetry = 4, kSkip = 5, kAbort = 3, kEnd = 8;

// Buttons stand 48 units apart and keep their places when others are hidden, so a short choice
// leaves gaps.
constexpr ui::DialogItem kRunChoiceItems[] = {
    {kRunChoiceMessage, WC_STATIC, "", SS_LEFT, 10, 8, 230, 34},
    {kRetry, WC_BUTTON, "Retry", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 48, 40, 14},
    {kSkip, WC_BUTTON, "Skip", BS_PUSHBUTTON | WS_TABSTOP, 58, 48, 40, 14},
    {kAbort, WC_BUTTON, "Abort", BS_PUSHBUTTON | WS_TABSTOP, 106, 48, 40, 14},
    {kEnd, WC_BUTTON, "End", BS_PUSHBUTTON | WS_TABSTOP, 154, 48, 40, 14},
    {IDCANCEL, WC_BUTTON, "Continue", BS_PUSHBUTTON | WS_TABSTOP, 202, 48, 40, 14},
};
constexpr ui::DialogTemplate kRunChoiceDialog{"Retry, Skip, Abort, End",
                                              DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                              0,
                                              0,
                                              252,
                                              70,
                                              kRunChoiceItems};

}  // namespace

void RegisterRunChoiceDialog() {
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kRunChoiceResource), kRunChoiceDialog);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TRSAE, TDialog)
  EV_COMMAND(kRetry, EvRetry),
  EV_COMMAND(kSkip, EvSkip),
  EV_COMMAND(kAbort, EvAbort),
  EV_COMMAND(kEnd, EvEnd),
  EV_COMMAND(IDCANCEL, EvOops),
END_RESPONSE_TABLE;
// clang-format on

TRSAE::TRSAE(TWindow* parent, const char* message, int whichButtons, TResId resourceId, TModule* module)
    : TDialog(parent, resourceId, module), WhichButtons(whichButtons), Message(message != nullptr ? message : "") {
  // Replaces the template's caption, which names four buttons whatever the mask is.
  SetCaption(Title(whichButtons).c_str());
}

// Closes a window still open while Message and the mask exist.
TRSAE::~TRSAE() { Destroy(IDCANCEL); }

// Names follow the table's order, not the mask's: 17 gives "Retry, Continue". Bit 0x80 has no
// entry and adds nothing, and a mask without a named bit gives an empty caption.
std::string TRSAE::Title(int whichButtons) {
  static constexpr struct {
    int bit;
    const char* name;
  } kNames[] = {{kRsaeRetry, "Retry"},
                {kRsaeSkip, "Skip"},
                {kRsaeAbort, "Abort"},
                {kRsaeEnd, "End"},
                {kRsaeEndContinues, "Continue"}};
  std::string title;
  for (const auto& n : kNames) {
    if ((whichButtons & n.bit) == 0) continue;
    if (!title.empty()) title += ", ";
    title += n.name;
  }
  return title;
}

void TRSAE::SetupWindow() {
  TDialog::SetupWindow();
  const struct {
    int bit, id;
  } kButtons[] = {
      {kRsaeRetry, kRetry}, {kRsaeSkip, kSkip}, {kRsaeAbort, kAbort}, {kRsaeEnd, kEnd}, {kRsaeContinue, IDCANCEL}};
  for (const auto& b : kButtons)
    if ((WhichButtons & b.bit) == 0) ::ShowWindow(GetDlgItem(b.id), SW_HIDE);
  // Must follow the hiding loop: with bit 16 but not bit 8, End has just been hidden and is shown
  // again here. Only its text changes, so it still answers 8.
  if ((WhichButtons & kRsaeEndContinues) != 0) {
    const HWND end = GetDlgItem(kEnd);
    ::ShowWindow(end, SW_SHOW);
    ::SetWindowText(end, "Continue");
  }
  ::SetDlgItemText(GetHandle(), kRunChoiceMessage, Message.c_str());
}
