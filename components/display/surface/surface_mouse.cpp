// The panel's mouse: presses, moves and releases go to the view first (and
// moves to the plot), clicks to the plot, double clicks of either button to
// the view's zoom.
#include "components/display/surface/surface.h"
#include "platform/vcl/screen.h"

namespace components::display {

void TSurfaceII::Click() {
  if (!Designing()) FPlot->Click();
  vcl::TPaintBox::Click();
}

void TSurfaceII::DblClick() {
  if (!Designing() && FBeamMouse) {
    FBeam->DblClick();
    PaintSurface();
  }
  vcl::TPaintBox::DblClick();
}

void TSurfaceII::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
  if (!Designing()) {
    FBeam->MouseDown(button, shift, x, y);
    if (FBeam->FDragging) {
      vcl::Screen->Cursor = FBeam->FCursor;
      SetMouseCapture(true);
      PaintSurface();
    }
  }
  vcl::TPaintBox::MouseDown(button, shift, x, y);
}

void TSurfaceII::MouseMove(vcl::TShiftState shift, int x, int y) {
  if (!Designing()) {
    FBeam->MouseMove(shift, x, y);
    if (MouseCapture()) {
      PaintSurface();
    } else {
      vcl::Screen->Cursor = FBeam->FCursor;
      // The control's own pointer: while it is the cross the plot is not asked.
      if (Cursor != vcl::crCross) {
        FPlot->MouseMove(shift, x, y);
        if (FPlot->FCursor != 0) vcl::Screen->Cursor = FPlot->FCursor;
      }
    }
  }
  vcl::TPaintBox::MouseMove(shift, x, y);
}

void TSurfaceII::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
  if (!Designing()) {
    FBeam->MouseUp(button, shift, x, y);
    SetMouseCapture(false);
    vcl::Screen->Cursor = vcl::crDefault;
  }
  vcl::TPaintBox::MouseUp(button, shift, x, y);
}

void TSurfaceII::Dispatch(vcl::TMessage& message) {
  if (message.Msg == kWMRButtonDblClk) {
    WMRButtonDblClk(message);
    return;
  }
  vcl::TPaintBox::Dispatch(message);
}

void TSurfaceII::WMRButtonDblClk(vcl::TMessage& message) {
  DblClick();
  message.Result = 0;
}

}  // namespace components::display
