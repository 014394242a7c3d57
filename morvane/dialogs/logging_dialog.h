// LoggingDialog: "Results Logging", the results log's switch, file and
// layout. It works on a copy of the logging settings taken when it is set up
// and stores the whole copy through the configuration on OK, so the fields
// it does not show keep their values; Cancel stores nothing. "Browse..."
// picks a file; the settings change only on OK.
//
//   RegisterLoggingDialog();                 // once: template and list texts
//   LoggingDialog dialog(frame, config);
//   dialog.Execute();
#pragma once

#include <cstdint>
#include <span>

#include "morvane/controls/dialogs.h"
#include "morvane/records/settings_output.h"
#include "platform/owl/list_data.h"
#include "platform/win/string_resource.h"

inline constexpr int kLoggingResource = 20000;

class LoggingDialog : public TTDialog {
 public:
  LoggingDialog(TWindow* parent, TConfig* config, TResId resId = kLoggingResource, TModule* module = nullptr);
  ~LoggingDialog() override;

  void SetupWindow() override;
  void CloseWindow(int retVal = IDCANCEL) override;

 protected:
  void EvFile();

  LoggingStruct Logging;
  bool BuildFailed = false;

  // In the order the controls are made.
  struct LoggingDialogXfer {
    std::uint16_t ResultsLogging;
    char ResultsFileName[260];
    TComboBoxData ResultsFormat;
  } LoggingDialogData{};

  DECLARE_RESPONSE_TABLE(LoggingDialog);
};

// The list's texts "Math Program" and "Spreadsheet", for the program's string table.
std::span<const winlayer::StringResource> LoggingDialogStrings();
// Registers template 20000 with the program's module.
void RegisterLoggingDialog();
