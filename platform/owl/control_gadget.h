// TControlGadget: a gadget that holds a child control (an edit field, a
// static lamp) of the gadget window; the control is moved to the gadget's
// place and made with the window. Removed, its control is hidden; the
// control object stays a child of the window until it is deleted.
#pragma once

#include "platform/owl/gadget.h"

class TWindow;

class TControlGadget : public TGadget {
 public:
  explicit TControlGadget(TWindow& control, TBorderStyle borderStyle = None);

  TWindow* GetControl() const { return Control; }
  void GetDesiredSize(TSize& size) override;
  void SetBounds(const TRect& rect) override;
  void Paint(TDC& dc) override;
  void Inserted() override;
  void Removed() override;

 protected:
  TWindow* Control;
};
