// The settings dialogs' base answers Help with the topic of its resource.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "morvane/config/config.h"
#include "morvane/controls/dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui.h"
#include "platform/ui/dialog_template.h"
#include "platform/win/shell.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_message_boxes.h"
#include "testing/scripted_shell.h"
#include "testing/temp_dir.h"

namespace {

// Takes MakeConfig from its base. The dialog needs a config because the name of the help document
// is kept there.
class SettingsDialog : public morvane_test::ConfigTest {};

TEST_F(SettingsDialog, HelpOpensTheTopicOfTheDialogsResource) {
  static constexpr ui::DialogItem kItems[] = {
      {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 24, 50, 14},
      {kHelpButton, WC_BUTTON, "Help", BS_PUSHBUTTON | WS_TABSTOP, 60, 24, 50, 14},
  };
  static constexpr ui::DialogTemplate kTemplate{"Capture", WS_POPUP | WS_CAPTION, 0, 0, 120, 44, kItems};
  // The number the template is registered under is also the help topic, so the 13000 here must
  // come back as the data of the help call.
  ui::RegisterDialogTemplate(nullptr, 13000, kTemplate);
  auto config = MakeConfig();
  config->SetHelpFileName("help/m2_help.hlp");
  // Stands in for the system's shell while it lives and records each request, so no viewer is
  // started and the test can read what was asked for.
  testing_kit::RecordedShell shell;
  // Help first (the dialog stays open), then OK.
  std::vector<int> pressed;
  // Runs in place of the user while Execute has the dialog open. It gets the real window, presses
  // buttons by sending WM_COMMAND, and returns how the dialog ended.
  const ui::ScopedDialogHandler handler([&](const ui::DialogRequest& request) -> std::optional<INT_PTR> {
    for (const int id : {kHelpButton, static_cast<int>(IDOK)}) {
      // If Help were to close the dialog, the loop stops here, OK is never sent, and the result of
      // Execute differs from IDOK.
      if (!IsWindow(request.dialog)) break;
      pressed.push_back(id);
      SendMessage(request.dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                  reinterpret_cast<LPARAM>(GetDlgItem(request.dialog, id)));
    }
    return ui::EndedWith(request.dialog);
  });
  TTDialog dialog(nullptr, config.get(), 13000);
  EXPECT_EQ(dialog.Execute(), IDOK);
  // One call for two buttons: Help asks the shell, OK does not.
  ASSERT_EQ(shell.calls().size(), 1u);
  const winlayer::ShellRequest help = shell.calls()[0];
  EXPECT_EQ(help.kind, winlayer::ShellRequest::Kind::kWinHelp);
  EXPECT_EQ(help.file, "help/m2_help.hlp");
  EXPECT_EQ(help.command, HELP_CONTEXT);
  EXPECT_EQ(help.data, 13000u);
}

// When the shell can't start a viewer, the dialog shows a message with the path of the readable
// document, and still closes normally with OK afterwards.
TEST_F(SettingsDialog, HelpThatNothingCanShowSaysWhereTheDocumentIs) {
  static constexpr ui::DialogItem kItems[] = {
      {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 24, 50, 14},
      {kHelpButton, WC_BUTTON, "Help", BS_PUSHBUTTON | WS_TABSTOP, 60, 24, 50, 14},
  };
  static constexpr ui::DialogTemplate kTemplate{"Print", WS_POPUP | WS_CAPTION, 0, 0, 120, 44, kItems};
  ui::RegisterDialogTemplate(nullptr, 22200, kTemplate);
  testing_kit::TempDir dir("help");
  std::filesystem::create_directories(dir / "help");
  // Only the .html document exists; the configured name ends in .hlp. The message must therefore
  // name the .html file beside it, not the configured one.
  std::ofstream(dir / "help" / "m2_help.html") << "<html></html>";
  const std::string file = (dir / "help" / "m2_help.hlp").string();
  auto config = MakeConfig();
  config->SetHelpFileName(file.c_str());
  testing_kit::RecordedShell shell;
  // Makes the recorded shell refuse its requests. The attempt is still recorded, which is why one
  // call is expected below.
  shell.Fail();
  testing_kit::ScriptedMessageBoxes boxes;
  // Must be queued before Execute, since the message box opens while the Help command is being
  // handled.
  boxes.Answer(IDOK);
  const ui::ScopedDialogHandler handler([&](const ui::DialogRequest& request) -> std::optional<INT_PTR> {
    SendMessage(request.dialog, WM_COMMAND, MAKEWPARAM(kHelpButton, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(request.dialog, kHelpButton)));
    // OK is sent directly, without a notification code or a button handle, and only if the dialog
    // outlived the message box.
    if (IsWindow(request.dialog)) SendMessage(request.dialog, WM_COMMAND, IDOK, 0);
    return ui::EndedWith(request.dialog);
  });
  TTDialog dialog(nullptr, config.get(), 22200);
  EXPECT_EQ(dialog.Execute(), IDOK);
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].data, 22200u);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Help");
  // The path is built from the temporary directory, as it differs from run to run.
  EXPECT_EQ(boxes.shown()[0].text, "No viewer could be started to show the help.\n\nThe help is the document\n" +
                                       (dir / "help" / "m2_help.html").string());
}

}  // namespace
