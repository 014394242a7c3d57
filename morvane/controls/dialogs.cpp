/*
 * Builds the two file-exists questions from in-memory templates and gives the settings dialogs a
 * base with a Help command. The templates must be registered before a question is executed, since
 * the dialog objects name them only by resource number. TAppendOverDialog ties its control objects
 * to the template by id, and its SetupWindow turns the same template into a plain overwrite
 * question when appending is not offered. The Ev handlers close a question with the pressed
 * button's id as its result.
 */
#include "morvane/controls/dialogs.h"

#include "morvane/controls/help.h"

#include "morvane/config/config.h"
#include "platform/owl/button.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"
#include "platform/win/shell.h"
#include "platform/win/windows.h"

namespace {

constexpr DWORD kQuestionStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The two texts have their own ids because SetupWindow may replace them. The buttons step by 60,
// so the last ends at 130 + 50 = 180, 10 short of the dialog's width.
constexpr ui::DialogItem kAppendOverItems[] = {
    {kFileExistsText, WC_STATIC, "The file already exists.", SS_LEFT, 10, 10, 170, 9},
    {kFileExistsQuestion, WC_STATIC, "Do you want to Append or Overwrite?", SS_LEFT, 10, 22, 170, 9},
    {kAppendButton, WC_BUTTON, "Append", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 42, 50, 14},
    {kOverwriteButton, WC_BUTTON, "Overwrite", BS_PUSHBUTTON | WS_TABSTOP, 70, 42, 50, 14},
    {kNoButton, WC_BUTTON, "No", BS_PUSHBUTTON | WS_TABSTOP, 130, 42, 50, 14},
};
constexpr ui::DialogTemplate kAppendOverDialog{
    "File Exists - Append or Overwrite?", kQuestionStyle | DS_CENTER, 0, 0, 190, 64, kAppendOverItems};

// Yes and Cancel carry IDOK and IDCANCEL, which the class's response table does not list, so they
// are left to TDialog. The texts are not changed later and share the id -1.
constexpr ui::DialogItem kOverWriteItems[] = {
    {-1, WC_STATIC, "The file already exists.", SS_LEFT, 10, 10, 210, 9},
    {-1, WC_STATIC, "Do you want to overwrite?", SS_LEFT, 10, 22, 210, 9},
    {IDOK, WC_BUTTON, "Yes", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 42, 50, 14},
    {kOverwriteButton, WC_BUTTON, "Yes to All", BS_PUSHBUTTON | WS_TABSTOP, 64, 42, 50, 14},
    {kNoButton, WC_BUTTON, "No", BS_PUSHBUTTON | WS_TABSTOP, 118, 42, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 172, 42, 50, 14},
};
constexpr ui::DialogTemplate kOverWriteDialog{
    "this caption is replaced by the file name", kQuestionStyle | DS_CENTER, 0, 0, 232, 64, kOverWriteItems};

}  // namespace

void RegisterFileExistsDialogs() {
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kAppendOverResource), kAppendOverDialog);
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kOverWriteResource), kOverWriteDialog);
}

// ---- TTDialog ---------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TTDialog, TDialog)
  EV_COMMAND(kHelpButton, CmHelp),
END_RESPONSE_TABLE;
// clang-format on

TTDialog::TTDialog(TWindow* parent, TConfig* config, TResId resourceId, TModule* module)
    : TDialog(parent, resourceId, module), Config(config) {}

// Destroy is called here while this class's part of the object still exists; in the base
// destructor it would be gone.
TTDialog::~TTDialog() { Destroy(IDCANCEL); }

void TTDialog::CmHelp() {
  // A null configuration or name becomes an empty string, because ShowHelp takes a std::string,
  // which must not be built from a null pointer.
  const char* file = Config != nullptr && Config->GetHelpFileName() ? Config->GetHelpFileName() : "";
  morvane::ShowHelp(GetHandle(), file, HELP_CONTEXT, static_cast<ULONG_PTR>(ResId.GetInt()));
}

// ---- TAppendOverDialog ------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TAppendOverDialog, TDialog)
  EV_COMMAND(kAppendButton, EvYes),
  EV_COMMAND(kOverwriteButton, EvIgnore),
  EV_COMMAND(kNoButton, EvNo),
END_RESPONSE_TABLE;
// clang-format on

TAppendOverDialog::TAppendOverDialog(TWindow* parent, const char* caption, bool canAppend, TResId resourceId,
                                     TModule* module)
    : TDialog(parent, resourceId, module),
      CanAppend(canAppend),
      Append(new TButton(this, kAppendButton)),
      Overwrite(new TButton(this, kOverwriteButton)),
      No(new TButton(this, kNoButton)),
      Exists(new TStatic(this, kFileExistsText)),
      Question(new TStatic(this, kFileExistsQuestion)) {
  if (caption != nullptr) SetCaption(caption);
}

TAppendOverDialog::~TAppendOverDialog() { Destroy(IDCANCEL); }

void TAppendOverDialog::SetupWindow() {
  // The base call comes first: the controls need their windows before they can be hidden or
  // reworded.
  TDialog::SetupWindow();
  if (CanAppend) return;
  Append->ShowWindow(SW_HIDE);
  // Only the wording changes: the button keeps its id, so overwriting gives the caller 5 in both
  // forms.
  Overwrite->SetWindowText("Yes");
  Exists->SetText("This file already exists.");
  Question->SetText("Do you want to Overwrite?");
  // The overwrite question's answer is the default one.
  Overwrite->SetIsDefPB(true);
  // The template makes Append the default button; now that it is hidden, it must give that up to
  // Overwrite.
  Append->SetIsDefPB(false);
}

// ---- TOverWriteDialog -------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TOverWriteDialog, TDialog)
  EV_COMMAND(kAppendButton, EvYes),
  EV_COMMAND(kOverwriteButton, EvYesToAll),
  EV_COMMAND(kNoButton, EvNo),
END_RESPONSE_TABLE;
// clang-format on

TOverWriteDialog::TOverWriteDialog(const char* caption, TWindow* parent, TResId resourceId, TModule* module)
    : TDialog(parent, resourceId, module) {
  if (caption != nullptr) SetCaption(caption);
}
