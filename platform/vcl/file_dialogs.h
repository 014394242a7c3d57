// TOpenDialog and TSaveDialog over the user-interface layer's Open and Save
// As dialogs (scripted in tests like every modal dialog). While one runs the
// thread's forms take no input (TTaskWindowsDisabled, dialogs.h).
//
//   TOpenDialog open(nullptr);
//   open.Filter = "Data files (*.zev)|*.zev|All files (*.*)|*.*";
//   open.DefaultExt = "zev";
//   if (open.Execute()) Load(open.FileName);
#pragma once

#include <string>

#include "platform/vcl/component.h"

namespace vcl {

enum TOpenOption : unsigned {
  ofReadOnly = 1u << 0,
  ofOverwritePrompt = 1u << 1,
  ofHideReadOnly = 1u << 2,
  ofNoChangeDir = 1u << 3,
  ofNoValidate = 1u << 4,
  ofPathMustExist = 1u << 5,
  ofFileMustExist = 1u << 6,
  ofCreatePrompt = 1u << 7,
  ofShareAware = 1u << 8,
};

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TOpenDialog"; }
  std::string FileName;
  // "Description|pattern;pattern|...".
  std::string Filter;
  int FilterIndex = 1;
  std::string InitialDir;
  std::string DefaultExt;
  std::string Title;
  unsigned Options = ofHideReadOnly;
  // True when the user chose a file (FileName holds it, FilterIndex the
  // filter shown last).
  virtual bool Execute();

 protected:
  bool Run(bool save);
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
  std::string ClassName() const override { return "TSaveDialog"; }
  bool Execute() override { return Run(true); }
};

}  // namespace vcl
