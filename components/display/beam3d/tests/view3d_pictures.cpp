// The 3-D view of a bench beam in a window, photographed solid and as a wire
// frame with the 3-D palettes:
//
//   display_view3d_pictures --out DIR   writes DIR/view3d-solid.png,
//                                      DIR/view3d-wire.png, then DIR/ready
//
// The display test runs it under Xvfb; it also runs headless.
#include <filesystem>
#include <memory>
#include <vector>

#include "components/display/beam3d/beam3d.h"
#include "components/display/palette/palette_map.h"
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "sim/beam_model.h"
#include "sim/frame_render.h"
#include "testing/picture_program.h"

using namespace components::display;

namespace {

// The bench's default beam on a 640 x 480 camera of 12 bits.
std::unique_ptr<TVCLFrame<int>> BenchFrame() {
  constexpr int kWidth = 640, kHeight = 480;
  sim::BeamSettings beam;
  beam.centre_x = 330;
  beam.centre_y = 250;
  sim::Exposure exposure;
  exposure.spot = sim::SpotAt(beam, 9.9, 500.0);
  exposure.scale = exposure.spot.peak > 0 ? 3600 / exposure.spot.peak : 1;
  exposure.pedestal = 40;
  exposure.read_noise = 6;
  exposure.max_value = 4095;
  sim::CaptureGeometry geometry{kWidth, kHeight, 0, 0, 0, true};
  std::vector<std::byte> buffer(2 * kWidth * kHeight);
  sim::RenderCapture(geometry, kWidth, kHeight, exposure, buffer.data());

  auto frame = std::make_unique<TVCLFrame<int>>(kHeight, kWidth);
  VCLHeader& h = *frame->GetHeader();
  h.Flags = kFlagComplete;
  h.PixelBits = 12;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t at = 2 * (static_cast<std::size_t>(y) * kWidth + x);
      frame->GetRow(y)[x] = (std::to_integer<int>(buffer[at]) | std::to_integer<int>(buffer[at + 1]) << 8) * 128;
    }
  }
  return frame;
}

HPALETTE PaletteOf(TPaletteMap& map) {
  const LogPal& record = *map.GetLogPalette();
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  std::copy(record.palPalEntry.begin(), record.palPalEntry.end(), logical->palPalEntry);
  return CreatePalette(logical);
}

}  // namespace

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.Begin(argc, argv, "display_view3d_pictures")) return 2;
  {
    vcl::TApplication app;
    app.Title = "3-D view";
    auto frame = BenchFrame();
    vcl::TBitmap panel;
    panel.SetPixelFormat(vcl::pf8bit);
    panel.SetSize(640, 480);

    auto* form = new vcl::TForm(&app);
    form->SetText("3-D view");
    form->SetClientWidth(640);
    form->SetClientHeight(480);
    form->OnPaint = [&](vcl::TObject*) { form->Canvas.Draw(0, 0, panel); };
    form->FinishLoading();
    form->Show();

    struct Picture {
      const char* palette;
      const char* name;
      bool solid;
    };
    for (const Picture& picture :
         {Picture{"Yellow 3D Solid.pal", "solid", true}, Picture{"Color 3D.pal", "wire", false}}) {
      TPaletteMap map(nullptr);
      pictures.Check(
          map.LoadPalette((std::filesystem::path(DISPLAY_PALETTE_DIR) / picture.palette).string()) != nullptr,
          picture.palette);
      HPALETTE palette = map.GetAPalette();
      panel.SetPalette(PaletteOf(map));

      TBeam3D view(nullptr);
      view.FBitmap = &panel;
      view.FBackColor = map.Background3D();
      view.FColor146 = map.Fill3D();
      view.SetCanvas(&panel.Canvas());
      view.SetPalette(palette);
      view.SetSolid3D(picture.solid);
      view.FActive = true;
      view.SetFrame(frame.get());
      view.Paint();

      form->Invalidate();
      pictures.Photograph(form->Handle(), "view3d-" + std::string(picture.name) + ".png", picture.name);
      map.ReturnPalette(palette);
    }
    delete form;
    present_test::Drain();
  }
  return pictures.Finish();
}
