/*
 * Builds a fixed-size progress dialog wholly inside its constructor, which ends by showing it, so
 * the window is already visible when construction returns and later calls only change its caption
 * and bar.
 */
#include "components/capture/load_status/load_status.h"

#include "platform/vcl/screen.h"

namespace components::capture {
TLoadStatus::TLoadStatus(vcl::TComponent* owner) : vcl::TForm(owner), ProgressBar(new vcl::TProgressBar(this)) {
  Name = "LoadStatus";
  SetCaption("LoadStatus");
  BorderStyle = vcl::bsDialog;
  BorderIcons = 0;
  SetFormStyle(vcl::fsStayOnTop);
  Color = vcl::clBtnFace;
  Font.Name = "MS Sans Serif";
  Font.SetHeight(-13);
  SetClientWidth(434);
  SetClientHeight(89);

  ProgressBar->Name = "ProgressBar";
  ProgressBar->SetParent(this);
  ProgressBar->SetBounds(28, 32, 381, 20);
  ProgressBar->SetMin(0);
  ProgressBar->SetMax(100);
  ProgressBar->TabOrder = 0;

  FinishLoading();
  // Integer quarters of the screen: 1024 x 768 puts the corner at 256, 192.
  SetLeft(vcl::Screen->Width() / 4);
  SetTop(vcl::Screen->Height() / 4);
  Show();
}

}  // namespace components::capture
