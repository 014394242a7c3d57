// TStatusOp: the small progress window of a long operation on the GUI thread
// (making the gain frame, loading or saving a frame set): an MDI child whose
// client is dialog 25000 with a gauge laid over its shade frame. The
// operation makes it, shows it, moves the gauge as it proceeds and deletes it
// at the end. The frame store and the capture object reach it through the
// neighbours' progress-window maker (install.h).
//
//   TStatusOp status(client, morvane::kStatusOpResource, "File | Load Status", nullptr, true, nullptr);
//   status.Create();
//   status.SetValue(50);   // "50%"
#pragma once

#include "morvane/config/config_services.h"
#include "platform/owl/mdi_child.h"
#include "platform/ui/dialog_template.h"

class TGauge;

class TStatusOp : public TMDIChild, public morvane::StatusOpServices {
 public:
  // With no client window, dialog `resId` (no parent, no module) becomes it;
  // the placeholder 25001 and the gauge 25002 are made on it.
  TStatusOp(TMDIClient& parent, TResId resId, const char* title = nullptr, TWindow* client = nullptr,
            bool shrinkToClient = false, TModule* module = nullptr);

  void SetupWindow() override;
  // The gauge shows `percent` and is repainted at once.
  void SetValue(int percent) override;
  // Does nothing: the window has no text of its own.
  void SetText(const char*) {}
  TGauge* Gauge() const { return gauge_; }

 private:
  TResId resId_;
  bool shrink_;
  TGauge* gauge_ = nullptr;
};

namespace morvane {

inline constexpr int kStatusOpShade = 25001;
inline constexpr int kStatusOpGauge = 25002;
// Dialog 25000: a grey dialog with the shade frame that marks the gauge's place.
extern const ui::DialogTemplate kStatusOpDialog;

}  // namespace morvane
