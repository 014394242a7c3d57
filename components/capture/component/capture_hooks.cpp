// The capture component's operations that the frame store, the pixel
// processing, the calibrations and the run control fill in; until then they
// do nothing.
#include "components/capture/component/capture.h"
#include "components/capture/processing/pixel_processing.h"
#include "components/display/surface/surface.h"

#include "platform/vcl/dialogs.h"

namespace components::capture {

void TCapture::MakeGammaLUT(int bits) {
  if (Camera.Gamma == LUTCamera.Gamma && Camera.PixelBits == LUTCamera.PixelBits) return;
  LUTCamera = Camera;
  if (GammaLUT) BuildGammaLUT(GammaLUT, bits, Camera.Gamma);
}
void TCapture::DisableAutoCal() {
  if (FrameTable.size() < 4) return;  // at design time there is no store
  if (display::TVCLFrame<int>* reference = FrameTable[kReferenceFrame + kFrameTableOffset];
      reference && reference->GetHeader()) {
    reference->GetHeader()->Flags &= ~display::kFlagComplete;
  }
}

// The results component behind the surface panel, or a word to the host
// that forgot one of the two.
display::TResults* TCapture::SurfaceResults() {
  if (FSurface == nullptr) {
    vcl::ShowMessage(kNoSurfaceText);
    return nullptr;
  }
  if (FSurface->Results == nullptr) {
    vcl::ShowMessage(kNoResultsText);
    return nullptr;
  }
  return FSurface->Results;
}

}  // namespace components::capture
