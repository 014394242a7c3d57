// TOpenSaveDialog, TFileOpenDialog and TFileSaveDialog: the common Open and
// Save As dialogs over a TData record. The filter is written with "|"
// between its parts ("Configuration|*.cfg|All Files (*.*)|*.*|"). Execute
// returns IDOK with the chosen path in FileName, or IDCANCEL; after a cancel
// Error holds the dialog's extended error (0 when the user cancelled).
#pragma once

#include <string>
#include <vector>

#include "platform/owl/window.h"
#include "platform/ui/open_save_dialog.h"

class TOpenSaveDialog {
 public:
  class TData {
   public:
    TData(DWORD flags = 0, const char* filter = nullptr, const char* customFilter = nullptr,
          const char* initialDir = nullptr, const char* defExt = nullptr, int maxPath = 0, int filterIndex = 0);

    void SetFilter(const char* filter);
    void SetInitialDir(const char* initialDir) { InitialDir = initialDir ? initialDir : ""; }
    void SetDefExt(const char* defExt) { DefExt = defExt ? defExt : ""; }
    void SetFileName(const char* fileName);

    DWORD Flags;
    DWORD Error = 0;
    char* FileName;  // MaxPath characters, the chosen path on IDOK
    int FilterIndex;
    int MaxPath;
    std::string Filter;  // with NULs between its parts, as the dialog takes it
    std::string InitialDir;
    std::string DefExt;

   private:
    std::vector<char> file_name_;
  };

  TOpenSaveDialog(TWindow* parent, TData& data, const char* title = nullptr, TModule* module = nullptr);
  virtual ~TOpenSaveDialog() = default;
  virtual int Execute() = 0;
  TData& GetData() { return Data; }

 protected:
  // Fills the common record and runs `dialog` (GetOpenFileName or GetSaveFileName).
  int Run(BOOL (*dialog)(LPOPENFILENAME));

  TWindow* Parent;
  TData& Data;
  std::string Title;
  TModule* Module;
};

class TFileOpenDialog : public TOpenSaveDialog {
 public:
  TFileOpenDialog(TWindow* parent, TData& data, TResId templateId = TResId(), const char* title = nullptr,
                  TModule* module = nullptr)
      : TOpenSaveDialog(parent, data, title, module) {
    (void)templateId;
  }
  int Execute() override;
};

class TFileSaveDialog : public TOpenSaveDialog {
 public:
  TFileSaveDialog(TWindow* parent, TData& data, TResId templateId = TResId(), const char* title = nullptr,
                  TModule* module = nullptr)
      : TOpenSaveDialog(parent, data, title, module) {
    (void)templateId;
  }
  int Execute() override;
};
