// The settings dialogs' base answers Help with the topic of its resource.
#include <gtest/gtest.h>

#include "morvane/config/config.h"
#include "morvane/controls/dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui.h"
#include "platform/ui/dialog_template.h"
#include "platform/win/shell.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_shell.h"

namespace {

class SettingsDialog : public morvane_test::ConfigTest {};

TEST_F(SettingsDialog, HelpOpensTheTopicOfTheDialogsResource) {
  static constexpr ui::DialogItem kItems[] = {
      {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 24, 50, 14},
      {kHelpButton, WC_BUTTON, "Help", BS_PUSHBUTTON | WS_TABSTOP, 60, 24, 50, 14},
  };
  static constexpr ui::DialogTemplate kTemplate{"Capture", WS_POPUP | WS_CAPTION, 0, 0, 120, 44, kItems};
  ui::RegisterDialogTemplate(nullptr, 13000, kTemplate);
  auto config = MakeConfig();
  config->SetHelpFileName("help/m2_help.hlp");
  testing_kit::RecordedShell shell;
  // Help first (the dialog stays open), then OK.
  std::vector<int> pressed;
  const ui::ScopedDialogHandler handler([&](const ui::DialogRequest& request) -> std::optional<INT_PTR> {
    for (const int id : {kHelpButton, static_cast<int>(IDOK)}) {
      if (!IsWindow(request.dialog)) break;
      pressed.push_back(id);
      SendMessage(request.dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                  reinterpret_cast<LPARAM>(GetDlgItem(request.dialog, id)));
    }
    return ui::EndedWith(request.dialog);
  });
  TTDialog dialog(nullptr, config.get(), 13000);
  EXPECT_EQ(dialog.Execute(), IDOK);
  ASSERT_EQ(shell.calls().size(), 1u);
  const winlayer::ShellRequest help = shell.calls()[0];
  EXPECT_EQ(help.kind, winlayer::ShellRequest::Kind::kWinHelp);
  EXPECT_EQ(help.file, "help/m2_help.hlp");
  EXPECT_EQ(help.command, HELP_CONTEXT);
  EXPECT_EQ(help.data, 13000u);
}

}  // namespace
