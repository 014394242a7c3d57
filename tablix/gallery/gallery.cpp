// Tablix's small components on one form, photographed:
//
//   tablix_gallery --out DIR    writes DIR/form.png and DIR/help_popup.png (the
//                               help button's text pop-up), then DIR/ready
//
// The display test runs it under Xvfb; it also runs headless.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "components/display/palette/palette_map.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/help_popup.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/panels.h"
#include "components/display/palette_selector/palette_selector.h"
#include "components/shared/spin_edits/d_spin_edit.h"
#include "components/shared/spin_edits/i_spin_edit.h"
#include "components/shared/spin_edits/t_spin_edit.h"
#include "components/shared/version_info/version_info.h"
#include "components/shared/version_labels/version_labels.h"
#include "components/shared/whats_this/whats_this.h"
#include "testing/picture_program.h"

namespace {

// A blue-to-red ramp over the 128 levels.
void WriteRamp(const std::string& file) {
  // The 128 levels take entries 11 to 138 of the 256. Level 0 comes out as (0, 0, 255) and level
  // 127 as (255, 0, 0), with green at its strongest near t = 0.5.
  components::display::LogPal record;
  record.palVersion = 0x300;
  record.palNumEntries = 256;
  for (int i = 0; i < 128; ++i) {
    const double t = i / 127.0;
    // Clamping comes before the cast because the ramps overshoot. At t = 0 the red formula gives
    // -0.5, which unclamped would round to -128 and wrap to 128 in a BYTE.
    const auto channel = [](double v) { return static_cast<BYTE>(std::lround(255 * std::clamp(v, 0.0, 1.0))); };
    record.palPalEntry[static_cast<std::size_t>(11 + i)] = {
        channel(2 * t - 0.5), channel(1.5 - std::fabs(2 * t - 1) * 1.5), channel(1.5 - 2 * t), 0};
  }
  components::display::TPaletteMap map(nullptr);
  map.SetPalette(record);
  map.SavePalette(file);
}

// The form is both owner and parent, so it frees the control. The returned pointer is borrowed and
// is good only until the form is deleted.
template <class Control>
Control* Place(vcl::TForm* form, int x, int y, int w, int h) {
  auto* control = new Control(form);
  control->SetParent(form);
  control->SetBounds(x, y, w, h);
  return control;
}

vcl::TLabel* Caption(vcl::TForm* form, int x, int y, const char* text) {
  auto* label = Place<vcl::TLabel>(form, x, y, 10, 10);
  label->SetCaption(text);
  return label;
}

}  // namespace

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  // Exit code 2 means the run could not begin; after that the result comes from Finish.
  if (!pictures.Begin(argc, argv, "tablix_gallery")) return 2;
  {
    // The inner block destroys the application object before Finish gives the verdict.
    vcl::TApplication app;
    app.Title = "Tablix components";
    auto* form = new vcl::TForm(&app);
    form->SetCaption("Tablix components");
    form->SetBounds(40, 40, 470, 290);

    auto* help = Place<components::shared::TWhatsThis>(form, 8, 8, 28, 28);
    // A group of its own together with AllowAllUp lets the button stay down after a click and
    // still come up again.
    help->GroupIndex = 1;
    help->AllowAllUp = true;
    Caption(form, 44, 14, "What's this?");

    Caption(form, 8, 52, "Position (mm)");
    auto* d = Place<components::shared::TDSpinEdit>(form, 110, 48, 110, 24);
    d->SetMaxValue(100);
    d->SetValue(12.5);
    Caption(form, 8, 84, "Filter");
    auto* i = Place<components::shared::TISpinEdit>(form, 110, 80, 110, 24);
    i->SetMaxValue(8);
    i->SetValue(4);
    Caption(form, 8, 116, "Interval");
    auto* t = Place<components::shared::TTSpinEdit>(form, 110, 112, 110, 24);
    t->SetText("1:02:03");

    auto* info = new components::shared::TVersionInfo(form);
    info->SetEnabled(true);
    Caption(form, 8, 160, "Product:");
    auto* product = Place<components::shared::TVersionInfoProductNameLabel>(form, 110, 160, 10, 10);
    product->SetVersionInfo(info);
    Caption(form, 8, 180, "File version:");
    auto* version = Place<components::shared::TVersionInfoFileVersionLabel>(form, 110, 180, 10, 10);
    version->SetVersionInfo(info);
    Caption(form, 8, 200, "Company:");
    auto* company = Place<components::shared::TVersionInfoGenericLabel>(form, 110, 200, 10, 10);
    // The generic label has to be told which version entry to show; the other labels here are
    // given only the version info.
    company->SetStringEntry("CompanyName");
    company->SetVersionInfo(info);
    Caption(form, 8, 220, "Comments:");
    auto* comments = Place<components::shared::TVersionInfoCommentsLabel>(form, 110, 220, 10, 10);
    comments->SetVersionInfo(info);

    // The palette file must be on disk before SetPaletteName names it to the selector.
    const std::string ramp = (pictures.Out() / "ramp.pal").string();
    WriteRamp(ramp);
    auto* selector = Place<components::display::TPaletteSelector>(form, 300, 8, 60, 220);
    selector->SetButtonCaption("Palette");
    selector->SetPaletteName(ramp);
    // The selector spans x from 300 to 360, so x = 370 puts both captions just to its right, one
    // near the top and one near the bottom.
    Caption(form, 370, 14, "level 127");
    Caption(form, 370, 184, "level 0");

    // What-is-this help for the position: the text pop-up of its negative Tag.
    d->Tag = -1;
    // The pop-up text and the help file are both written to the output folder below.
    help->PopupFile = "popups.txt";
    app.HelpFile = (pictures.Out() / "gallery.html").string();
    std::ofstream(app.HelpFile) << "<html></html>";
    // Topic 1 is the one the position field's Tag of -1 refers to. The stream is a temporary, so
    // the text is flushed and closed before any click asks for it.
    std::ofstream(pictures.Out() / "popups.txt")
        << ".topic 1\r\nThe table's position in millimetres from its home switch: type it, or step it with the "
           "arrows.\r\n";

    form->FinishLoading();
    form->Show();
    // Taken before the clicks, so the picture shows the form outside help mode.
    pictures.Photograph(form->Handle(), "form.png", "the form's screenshot");

    // The button, then the position field, clicked as the user does.
    const auto click = [&](int x, int y) {
      // Both messages go to the form's own window in form coordinates, not to a child control.
      // SendMessage returns once they are handled, and ProcessMessages then runs whatever they
      // queued.
      const LPARAM at = MAKELPARAM(x, y);
      SendMessage(form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessage(form->Handle(), WM_LBUTTONUP, 0, at);
      app.ProcessMessages();
    };
    // (20, 20) lies inside the help button, which covers 8 to 36 both ways. The second click, at
    // (140, 58), lies inside the position field and must come while help mode is on.
    click(20, 20);
    pictures.Check(help->HelpMode(), "help mode after the button");
    click(d->Left() + 30, d->Top() + 10);
    // The pop-up is looked up by window class as a top-level window, whatever its title. If there
    // is none, the check above the branch records it and the picture is skipped.
    const HWND popup = FindWindow(ui::kHelpPopupClass, nullptr);
    pictures.Check(popup != nullptr, "the position's help pop-up");
    if (popup) {
      pictures.Photograph(popup, "help_popup.png", "the help pop-up's screenshot");
      DestroyWindow(popup);
    }
    // Deleting the form here also frees the controls and the version info it owns. It leaves its
    // owner's list as it goes, so the application does not free it a second time.
    delete form;
    present_test::Drain();
  }
  return pictures.Finish();
}
