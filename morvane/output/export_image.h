// TExportImage: the small progress window of the frame export, an MDI child
// whose client is dialog 21500 "Export Image Status": the frame being
// exported, the file it goes to, and a gauge laid over the shaded panel. The
// export commands make it through the neighbours' export-progress maker,
// hand its dialog to TLogging::Export and delete it afterwards.
//
//   auto progress = morvane::MakeExportProgress({client, morvane::kExportProgressResource, "Export Image Status"});
//   logging->Export(progress ? progress->GetClientDialog() : nullptr, false);
#pragma once

#include "morvane/config/neighbours.h"
#include "platform/owl/mdi_child.h"
#include "platform/ui/dialog_template.h"

class TControl;
class TGauge;
class TStatic;

class TExportImage : public TMDIChild, public morvane::ExportProgressServices {
 public:
  // With no client window, dialog `resId` (no parent) becomes it; the two
  // texts, the panel and the gauge are made on it.
  TExportImage(TMDIClient& parent, TResId resId, const char* title = nullptr, TWindow* client = nullptr,
               bool shrinkToClient = false, TModule* module = nullptr);

  void SetupWindow() override;
  TDialog* GetClientDialog() override;

 private:
  TResId ResId;
  bool Shrink;
  TStatic* Frame = nullptr;
  TStatic* File = nullptr;
  TControl* Panel = nullptr;
  TGauge* Gauge = nullptr;
};

namespace morvane::output {

inline constexpr int kExportFrameText = 21501;
inline constexpr int kExportFileText = 21502;
inline constexpr int kExportPanel = 25001;
inline constexpr int kExportGauge = 25002;
// Dialog 21500.
extern const ui::DialogTemplate kExportImageDialog;

// The maker the program installs: a shown TExportImage on the MDI client, or
// null without the client's window. Registers dialog 21500.
ExportProgressMaker TExportImageMaker();

}  // namespace morvane::output
