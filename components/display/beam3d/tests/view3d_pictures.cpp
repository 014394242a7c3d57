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
#include "components/display/tests/bench_pictures.h"
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "testing/picture_program.h"

using namespace components::display;

// Exits with 2 when the arguments are not accepted, otherwise with the result of Finish(). The
// inner block destroys the application and the panel before that result is taken.
int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.Begin(argc, argv, "display_view3d_pictures")) return 2;
  {
    vcl::TApplication app;
    app.Title = "3-D view";
    // Rendered once and shown in both pictures, so they differ only in palette, colours and mode.
    auto frame = bench_pictures::RenderBenchFrame().frame;
    vcl::TBitmap panel;
    panel.SetPixelFormat(vcl::pf8bit);
    panel.SetSize(640, 480);

    auto* form = new vcl::TForm(&app);
    form->SetText("3-D view");
    form->SetClientWidth(640);
    form->SetClientHeight(480);
    // The window only copies the panel, which is captured by reference and must outlive the form.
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
      // The panel needs the colours too: the view paints indices, and the panel's palette turns
      // them into colours in the window.
      panel.SetPalette(bench_pictures::PaletteOf(map));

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

      // Paint() has changed the panel only; the window shows it after its next OnPaint.
      form->Invalidate();
      pictures.Photograph(form->Handle(), "view3d-" + std::string(picture.name) + ".png", picture.name);
      map.ReturnPalette(palette);
    }
    // Deleted by hand while the panel still exists; left to its owner app, the form would outlive
    // the panel its handler draws.
    delete form;
    present_test::Drain();
  }
  return pictures.Finish();
}
