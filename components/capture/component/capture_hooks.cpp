// The capture component's operations that the frame store, the pixel
// processing, the calibrations and the run control fill in; until then they
// do nothing.
#include "components/capture/component/capture.h"
#include "components/capture/processing/pixel_processing.h"

namespace components::capture {

void TCapture::MakeGammaLUT(int bits) {
  if (Camera.Gamma == LUTCamera.Gamma && Camera.PixelBits == LUTCamera.PixelBits) return;
  LUTCamera = Camera;
  if (GammaLUT) BuildGammaLUT(GammaLUT, bits, Camera.Gamma);
}
void TCapture::DisableAutoCal() {}
void TCapture::AllocateFrameArray() {}
void TCapture::DeAllocateFrameArray(bool /*specials*/) {}
void TCapture::IdleHandler(vcl::TObject* /*Sender*/, bool& /*Done*/) {}

}  // namespace components::capture
