// TPrintDialog: the Print and Print Setup dialogs over a TData record that
// keeps the chosen printer (device, driver, port), its settings (DEVMODE) and
// the page range between calls. TPrinter holds one.
#pragma once

#include <string>
#include <vector>

#include "platform/owl/window.h"
#include "platform/ui/print_dialog.h"

class TPrintDialog {
 public:
  class TData {
   public:
    TData();

    DWORD Flags = PD_ALLPAGES;
    DWORD Error = 0;
    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    int Copies = 1;

    const char* GetDeviceName() const { return Device.c_str(); }
    const char* GetDriverName() const { return Driver.c_str(); }
    const char* GetOutputName() const { return Output.c_str(); }
    const DEVMODE* GetDevMode() const { return DevMode.empty() ? nullptr : &DevMode.front(); }
    // Takes the PRINTDLG's answer into the record.
    void Take(const PRINTDLG& pd);
    // The record as a PRINTDLG's blocks (global memory the caller frees).
    void Give(PRINTDLG& pd) const;

   private:
    std::string Device, Driver, Output;
    std::vector<DEVMODE> DevMode;
  };

  TPrintDialog(TWindow* parent, TData& data, TModule* module = nullptr);
  // IDOK when the choice was made (taken into the record), else IDCANCEL
  // with the record's Error set.
  int Execute();
  // The default printer into the record, without a dialog; false with Error.
  bool GetDefaultPrinter();

 private:
  int Run(DWORD extraFlags);
  TWindow* Parent;
  TData& Data;
};
