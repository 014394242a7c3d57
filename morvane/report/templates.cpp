// The templates of the frame comment dialog, the about box and the print
// dialog.
#include "morvane/controls/dialog_styles.h"
#include "morvane/report/about_dialog.h"
#include "morvane/report/frame_comment.h"
#include "morvane/report/print_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_control.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

using namespace morvane::dialog_styles;

// Each row gives id, window class, text, style, then x, y, width and height in dialog units.
// Prompt and edit have no text here because the caller supplies both. The style bits do not make
// the two check boxes exclude each other; the dialog's own code has to untick one when the other
// is ticked.
constexpr ui::DialogItem kCommentItems[] = {
    {kCommentPrompt, WC_STATIC, "", SS_LEFT | SS_NOPREFIX, 8, 6, 164, 10},
    {kCommentEdit, WC_EDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 18, 164, 12},
    {kAssignAll, WC_BUTTON, "Assign to All frames", kCheck | WS_GROUP, 8, 36, 164, 10},
    {kAssignAllFuture, WC_BUTTON, "Assign to All and Future frames", kCheck, 8, 50, 164, 10},
    {IDOK, WC_BUTTON, "OK", kDefault | WS_GROUP, 36, 68, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 94, 68, 50, 14},
};
constexpr ui::DialogTemplate kCommentDialog{"", kDialogStyle, 0, 0, 180, 88, kCommentItems};

// Items that no code addresses have the id -1. The word "Version" is what the user sees when the
// module has no version resource, so it must read well alone. The five text lines are 9 high at a
// pitch of 10, and the last ends at 57, inside the frame's lower edge at 62.
constexpr ui::DialogItem kAboutItems[] = {
    {-1, WC_STATIC, "", SS_ETCHEDFRAME, 6, 4, 187, 58},
    {kAboutPicture, WC_BUTTON, "Button", BS_PUSHBUTTON | BS_ICON, 12, 10, 28, 28},
    {kAboutSystem, WC_STATIC, "", SS_LEFT | SS_NOPREFIX, 48, 8, 140, 9},
    {kAboutVersion, WC_STATIC, "Version", SS_LEFT | SS_NOPREFIX, 48, 18, 140, 9},
    {kAboutCopyright, WC_STATIC, "", SS_LEFT | SS_NOPREFIX, 48, 28, 140, 9},
    {kAboutSerial, WC_STATIC, "", SS_LEFT | SS_NOPREFIX, 48, 38, 140, 9},
    {kAboutSpecialBuild, WC_STATIC, "", SS_RIGHT | SS_NOPREFIX, 48, 48, 140, 9},
    {-1, WC_STATIC, "For Help using Zentra please refer to your Operator's Manual.", SS_CENTER, 16, 65, 167, 17},
    {IDOK, WC_BUTTON, "OK", kDefault, 75, 84, 50, 14},
};
constexpr ui::DialogTemplate kAboutDialog{"About Zentra", kDialogStyle, 0, 0, 199, 102, kAboutItems};

// The hex escape \xB2 is the superscript two of code page 1252; the blank after it ends the
// escape, which would otherwise swallow a following hex digit. The spin controls beside the two
// number fields are not listed here, although the dialog has them once it is open.
constexpr ui::DialogItem kPrintItems[] = {
    {IDOK, WC_BUTTON, "OK", kDefault, 172, 16, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 172, 34, 50, 14},
    {kPrintSetupButton, WC_BUTTON, "Print Setup...", kPush, 172, 52, 50, 14},
    {-1, WC_BUTTON, "M\xB2 ", BS_GROUPBOX, 16, 12, 138, 48},
    {kPrintM2Plot, WC_BUTTON, "M\xB2 Plot", kCheck, 24, 28, 90, 10},
    {kPrintM2Results, WC_BUTTON, "M\xB2 Results", kCheck, 24, 42, 96, 10},
    {-1, WC_BUTTON, "Beam", BS_GROUPBOX, 16, 68, 138, 116},
    {kPrintResults, WC_BUTTON, "Results", kCheck, 24, 86, 126, 10},
    {kPrintBeamImage, WC_BUTTON, "Beam Image(s)", kCheck, 24, 101, 80, 10},
    {kPrintCurrentOnly, WC_BUTTON, "Current Frame Only", kCheck, 24, 115, 96, 10},
    {kPrintStartLabel, WC_STATIC, "From Start Frame", SS_LEFT, 35, 133, 69, 10},
    {kPrintStartFrame, WC_EDIT, "", kNumber, 108, 132, 32, 12},
    {kPrintNumberLabel, WC_STATIC, "Number of Frames", SS_LEFT, 35, 149, 69, 10},
    {kPrintNumberFrames, WC_EDIT, "", kNumber, 108, 148, 32, 12},
    {kPrintDarkBackground, WC_BUTTON, "2D Dark Background", kCheck, 24, 166, 96, 10},
};
constexpr ui::DialogTemplate kPrintDialog{"PRINT", kDialogStyle, 0, 0, 238, 198, kPrintItems};

}  // namespace

// Must run before any of the three dialogs is executed, since they find their templates by these
// resource numbers. The null module files them under the program itself; a dialog that takes its
// resources from a library needs the template registered for that library too.
void RegisterReportDialogs() {
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kFrameCommentResource), kCommentDialog);
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kAboutResource), kAboutDialog);
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kPrintDialogResourceId), kPrintDialog);
}
