/*
 * Carries one help request from the button press to the help viewer. Click copies the button's
 * Down state into help_mode_, the mouse capture and the cursor, so these change together. While
 * the mode is on, MouseDown takes the next press, ends the mode through EndHelpMode and passes the
 * screen point to ShowHelp. That asks ControlFromPoint for the tagged control there, and the sign
 * of its Tag picks the kind of help.
 */
#include "components/shared/whats_this/whats_this.h"

#include "platform/vcl/application.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/screen.h"
#include "platform/win/shell.h"

namespace components::shared {

namespace {

// The size of the pop-up record as the help viewer's callers declare it.
constexpr int kPopupRecordSize = 52;

std::string HelpFile() { return vcl::Application ? vcl::Application->HelpFile : std::string(); }

// True when the control lies on a page or panel that is hidden.
bool Hidden(const vcl::TControl* control) {
  const vcl::TForm* main = vcl::Application ? vcl::Application->MainForm() : nullptr;
  for (const vcl::TWinControl* parent = control->Parent(); parent && parent != main; parent = parent->Parent()) {
    const std::string name = parent->ClassName();
    // The nearest match decides: a toolbar ends the climb, so a control on it counts as shown even
    // if a panel further out is hidden.
    if (name == "TToolbar97") return false;
    // An inactive tab sheet is a hidden one.
    if ((name == "TTabSheet" || name == "TPanel") && !parent->Visible()) return true;
  }
  return false;
}

}  // namespace

void MakeWhatsThisGlyph(vcl::TBitmap& glyph) {
  // The loops below index 24 rows of 24 characters unchecked, so an edited row must keep its
  // length. A dot takes the default, silver.
  static const char* const kRows[] = {
      "........................", "........................", "........................", ".k......................",
      ".kk..............nnnn...", ".kwk............nngggnn.", ".kwwk...........nng..nng", ".kwwwk..........nng..nng",
      ".kwwwwk..............nng", ".kwwwwwk............nng.", ".kwwwwwwk..........nng..", ".kwwwwwwwk........nng...",
      ".kwwwwwkkkk.......nng...", ".kwwkwwk..........nng...", ".kwk.kwwk.........nng...", ".kk..kwwk..........gg...",
      ".k....kwwk..............", "......kwwk........nn....", ".......kk.........nng...", "...................gg...",
      "........................", "........................", "........................", "........................",
  };
  glyph.SetSize(24, 24);
  vcl::TCanvas& c = glyph.Canvas();
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      vcl::TColor colour = vcl::clSilver;
      switch (kRows[y][x]) {
        case 'k':
          colour = vcl::clBlack;
          break;
        case 'w':
          colour = vcl::clWhite;
          break;
        case 'n':
          colour = vcl::clNavy;
          break;
        case 'g':
          colour = vcl::clGray;
          break;
        default:
          break;
      }
      c.SetPixel(x, y, colour);
    }
  }
}

TWhatsThis::TWhatsThis(vcl::TComponent* AOwner) : vcl::TSpeedButton(AOwner) {
  // The search starts at AOwner itself and takes the nearest form. With none, form_ stays null and
  // Click never enters help mode.
  for (vcl::TComponent* owner = AOwner; owner; owner = owner->Owner()) {
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
      form_ = form;
      break;
    }
  }
  MakeWhatsThisGlyph(Glyph);
}

void TWhatsThis::Click() {
  vcl::TSpeedButton::Click();
  if (!form_) return;
  help_mode_ = Down();
  SetMouseCapture(Down());
  vcl::Screen->Cursor = Down() ? vcl::crHelp : vcl::crDefault;
}

// X and Y count from the button even when the capture brings a press from elsewhere: with the
// button at screen (200, 50), a press at (-30, 100) is screen point (170, 150).
void TWhatsThis::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
  if (!help_mode_) {
    vcl::TSpeedButton::MouseDown(Button, Shift, X, Y);
    return;
  }
  // Help mode ends first: a box or pop-up that the help shows is the user's
  // next thing, under the usual cursor and with the mouse free.
  const vcl::TPoint at = ClientToScreen(vcl::Point(X, Y));
  EndHelpMode();
  ShowHelp(at);
}

void TWhatsThis::ShowHelp(vcl::TPoint at) {
  vcl::TControl* control = ControlFromPoint(form_, at);
  // A press on the button itself just leaves help mode.
  if (!control || control == this || !control->Visible()) return;
  const int context = control->Tag;
  if (context > 0) {
    HtmlHelp(nullptr, HelpFile().c_str(), HH_HELP_CONTEXT, static_cast<DWORD_PTR>(context));
  } else if (context < 0) {
    if (PopupFile.empty()) {
      vcl::ShowMessage("Please specify a Popup TX File (PopupFile)");
      return;
    }
    HH_POPUP popup{};
    popup.cbStruct = kPopupRecordSize;
    // Widened before the sign is turned, since the lowest int has no positive int: -7 gives 7,
    // -2147483648 gives 2147483648.
    popup.idString = static_cast<UINT>(-static_cast<long long>(context));
    popup.pt = vcl::Point(at.x - 150, at.y);
    // -1 in the colours and margins asks HTML Help for its defaults.
    popup.clrForeground = static_cast<COLORREF>(-1);
    popup.clrBackground = static_cast<COLORREF>(-1);
    popup.rcMargins = RECT{-1, -1, -1, -1};
    const std::string file = HelpFile() + "::" + PopupFile;
    HtmlHelp(nullptr, file.c_str(), HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
  }
}

void TWhatsThis::EndHelpMode() {
  help_mode_ = false;
  SetDown(false);
  SetMouseCapture(false);
  vcl::Screen->Cursor = vcl::crDefault;
}

vcl::TControl* TWhatsThis::ControlFromPoint(vcl::TForm* form, vcl::TPoint point) {
  if (!form) return nullptr;
  vcl::TControl* best = nullptr;
  long long best_area = 0;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    auto* control = dynamic_cast<vcl::TControl*>(form->Components(i));
    // Tag 0 is passed over here, so an untagged label does not hide the tagged panel beneath it.
    if (!control || !control->Visible() || control->Tag == 0) continue;
    const vcl::TPoint local = control->ScreenToClient(point);
    if (local.x < 0 || local.y < 0 || local.x > control->ClientWidth() || local.y > control->ClientHeight()) continue;
    if (Hidden(control)) continue;
    const long long area = static_cast<long long>(control->ClientWidth()) * control->ClientHeight();
    // An 80 x 20 edit (1600) beats the 300 x 200 panel (60000) around it; on equal areas the
    // earlier component stays.
    if (!best || area < best_area) {
      best = control;
      best_area = area;
    }
  }
  return best;
}

}  // namespace components::shared
