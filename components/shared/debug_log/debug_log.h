// TDebugLog: diagnostic texts appended to a plain file, each run starting
// with an empty one.
//
//   TDebugLog log(form);
//   log.Enabled = true;
//   log.DebugLogFileName = "debug.log";
//   log.FinishLoading();          // deletes the old file
//   log.Log("moving to 12\n");    // written as it stands, no line end added
//
// The registry value "DebugLog" under HKEY_CURRENT_USER
// "SOFTWARE\Quorveld\<program name>\Debug" switches the log on at load time
// (it never switches off one enabled on the form). An empty file name becomes
// the executable's path plus ".log".
#pragma once

#include <string>

#include "platform/vcl/component.h"

namespace components::shared {

class TDebugLog : public vcl::TComponent {
 public:
  explicit TDebugLog(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}

  std::string ClassName() const override { return "TDebugLog"; }

  bool Enabled = false;
  // A relative path is taken from the current folder.
  std::string DebugLogFileName;

  // True when the text was written; false when disabled or the file cannot
  // be written.
  bool Log(const std::string& text);

 protected:
  void Loaded() override;
};

}  // namespace components::shared
