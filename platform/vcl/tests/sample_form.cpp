/*
 * Builds a small form and its settings dialog entirely in code, with no form resource. The
 * constructors create, place and wire the controls. The track bar's position is the one source for
 * the table position: a typed target only moves the track, and the position text, progress bar and
 * status line are all derived from it in one method. The beam picture is computed once at
 * construction, as palette indices, and stretched onto the paint box at each paint. The settings
 * dialog is made once and shown again each time.
 */
#include "platform/vcl/tests/sample_form.h"

#include <cmath>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/sys_utils.h"

namespace vcl_sample {

namespace {

// Separates the two relations a control has: the owner passed to the constructor and the parent
// window it is shown in. Callers keep plain pointers and delete nothing, because lifetime follows
// the owner.
template <class T>
T* Place(TWinControl* parent, TComponent* owner, int x, int y, int w, int h) {
  auto* control = new T(owner);
  control->SetParent(parent);
  control->SetBounds(x, y, w, h);
  return control;
}

// Blue through green and yellow to red, as a beam view shows intensity.
HPALETTE FalseColours() {
  // LOGPALETTE already ends in one entry, so the block is one entry larger than 256 colours need.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    // The channels are ramps over t from 0 to 1, clamped before the cast so that they stay within
    // a byte. Entry 0 is (0, 0, 255), entry 128 is (128, 255, 0) and entry 255 is (255, 0, 0).
    const double t = i / 255.0;
    const auto r = static_cast<BYTE>(255 * std::clamp(2 * t - 0.5, 0.0, 1.0));
    const auto g = static_cast<BYTE>(255 * std::clamp(1.5 - std::fabs(3 * t - 1.5), 0.0, 1.0));
    const auto b = static_cast<BYTE>(255 * std::clamp(1 - 2 * t, 0.0, 1.0));
    palette->palPalEntry[i] = PALETTEENTRY{r, g, b, PC_NOCOLLAPSE};
  }
  return CreatePalette(palette);
}

}  // namespace

TSettingsDialog::TSettingsDialog(TComponent* owner) : TForm(owner) {
  Name = "SettingsDialog";
  BorderStyle = bsDialog;
  SetCaption("Display Settings");
  SetBounds(160, 140, 300, 230);
  auto* label = Place<TLabel>(this, this, 12, 16, 60, 16);
  label->SetCaption("Palette:");
  Palette = Place<TComboBox>(this, this, 90, 12, 180, 21);
  Palette->Style = csDropDownList;
  // A space separates items as a comma does, so "Hot iron" needs its quotes to stay one item. The
  // order matters: the index is what the sample form keeps as PaletteChoice, with Grey as 1.
  Palette->Items().SetCommaText("Rainbow,Grey,\"Hot iron\"");
  Palette->SetItemIndex(0);
  Grid = Place<TCheckBox>(this, this, 12, 44, 200, 20);
  Grid->SetCaption("Show the grid");
  Notes = Place<TMemo>(this, this, 12, 72, 258, 60);
  Notes->Lines().Add("Beam of the bench's laser");
  Ok = Place<TButton>(this, this, 110, 150, 75, 25);
  Ok->SetCaption("OK");
  // The button needs no click handler: its ModalResult ends ShowModal with that value.
  Ok->ModalResult = mrOk;
  Cancel = Place<TButton>(this, this, 195, 150, 75, 25);
  Cancel->SetCaption("Cancel");
  Cancel->ModalResult = mrCancel;
}

TSampleForm::TSampleForm(TComponent* owner) : TForm(owner) {
  Name = "SampleForm";
  SetCaption("Table Position");
  SetBounds(80, 60, 520, 360);
  PositionLabel = Place<TLabel>(this, this, 16, 16, 100, 16);
  PositionLabel->SetCaption("Position (mm):");
  PositionEdit = Place<TEdit>(this, this, 120, 12, 90, 22);
  PositionEdit->SetReadOnly(true);
  Track = Place<TTrackBar>(this, this, 12, 44, 300, 40);
  // One step is half a millimetre, so 0 to 200 covers 0 to 100 mm and a page of 20 steps is 10 mm.
  Track->SetRange(0, 200);
  Track->SetFrequency(20);
  Track->SetPageSize(20);
  // TrackChanged writes to Progress and Status, which are created further down, so the track must
  // not be moved before they exist.
  Track->OnChange = [this](TObject*) { TrackChanged(); };
  auto* target = Place<TLabel>(this, this, 16, 100, 100, 16);
  target->SetCaption("Go to (mm):");
  TargetEdit = Place<TEdit>(this, this, 120, 96, 90, 22);
  Go = Place<TButton>(this, this, 220, 95, 75, 24);
  Go->SetCaption("Go");
  Go->OnClick = [this](TObject*) { GoClicked(); };
  OnTop = Place<TCheckBox>(this, this, 16, 132, 180, 20);
  OnTop->SetCaption("Stay on top");
  OnTop->OnClick = [this](TObject*) { SetFormStyle(OnTop->Checked() ? fsStayOnTop : fsNormal); };
  Progress = Place<TProgressBar>(this, this, 16, 164, 296, 18);
  Settings = Place<TBitBtn>(this, this, 16, 196, 110, 28);
  Settings->SetCaption("Settings...");
  Settings->Glyph.SetPixelFormat(pf8bit);
  Settings->Glyph.SetSize(16, 16);
  Settings->Glyph.SetPalette(FalseColours());
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Squared distance from pixel (7, 7). The centre gets 255 and the rim, at d = 49, gets 59.
      // The cut-off also keeps the value from going negative, as it would in the corner at d =
      // 128.
      const int d = (x - 7) * (x - 7) + (y - 7) * (y - 7);
      Settings->Glyph.ScanLine(y)[x] = static_cast<std::uint8_t>(d > 49 ? 0 : 255 - d * 4);
    }
  }
  Settings->OnClick = [this](TObject*) { ShowSettings(); };
  auto* steps = Place<TLabel>(this, this, 150, 203, 40, 16);
  steps->SetCaption("Steps:");
  StepEdit = Place<TEdit>(this, this, 196, 199, 50, 22);
  Step = Place<TUpDown>(this, this, 0, 0, 16, 22);
  Step->SetMax(50);
  Step->SetPosition(5);
  Step->SetAssociate(StepEdit);
  Axis = Place<TRadioGroup>(this, this, 332, 188, 160, 92);
  Axis->SetCaption("Axis");
  Axis->Items().SetCommaText("\"Table (X)\",\"Filter wheels (Y)\"");
  Axis->SetItemIndex(0);
  Beam = Place<TPaintBox>(this, this, 332, 16, 160, 160);
  Beam->OnPaint = [this](TObject*) { PaintBeam(); };
  Status = Place<TPanel>(this, this, 0, 296, 504, 24);
  Status->BevelOuter = bvLowered;
  Status->Alignment = taLeftJustify;
  Dialog = new TSettingsDialog(this);
  BuildPicture();
  // Fills the position, progress and status for the starting position, and so has to come after
  // all three are created.
  TrackChanged();
}

void TSampleForm::BuildPicture() {
  Picture.SetPixelFormat(pf8bit);
  Picture.SetSize(64, 64);
  Picture.SetPalette(FalseColours());
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // A bell shape centred between pixels at (30.5, 33.5), wider across (150) than down (90).
      // The four pixels round the centre get 254, close to the red end of the palette.
      const double r2 = ((x - 30.5) * (x - 30.5)) / 150.0 + ((y - 33.5) * (y - 33.5)) / 90.0;
      Picture.ScanLine(y)[x] = static_cast<std::uint8_t>(255 * std::exp(-r2 / 2));
    }
  }
}

void TSampleForm::PaintBeam() {
  Beam->Canvas.StretchDraw(Rect(0, 0, Beam->Width(), Beam->Height()), Picture);
  Beam->Canvas.Pen.Color = clWhite;
  Beam->Canvas.Pen.Style = psDash;
  // A clear brush keeps the ellipse from filling over the beam, which has to be drawn first.
  Beam->Canvas.Brush.Style = bsClear;
  Beam->Canvas.Ellipse(30, 40, 130, 120);
  Beam->Canvas.Font.Color = clWhite;
  Beam->Canvas.TextOut(4, 2, "8-bit beam");
}

void TSampleForm::TrackChanged() {
  const double mm = Track->Position() * 0.5;
  PositionEdit->SetText(FormatFloat("0.00", mm));
  // Whole percent, rounded down: position 85 of 200 gives 42. The max keeps the divisor at 1 or
  // more.
  Progress->SetPosition(Track->Position() * 100 / std::max(Track->Max(), 1));
  Status->SetCaption("Table at " + FormatFloat("#,##0.0", mm) + " mm");
  Status->Invalidate();
}

void TSampleForm::GoClicked() {
  double mm = 0;
  // The range is tested only if the text parsed. A refused target leaves the track where it was.
  if (!TryStrToFloat(TargetEdit->Text(), mm) || mm < 0 || mm > 100) {
    std::string text = "'";
    MessageDlg(text.append(TargetEdit->Text()).append("' is not a position between 0 and 100 mm."), mtError, {mbOK}, 0);
    return;
  }
  // Rounds to the nearest half millimetre: 42.25 mm is 84.5 steps and becomes 85, or 42.50 mm. The
  // limit of 100 mm gives 200, the end of the track's range.
  Track->SetPosition(static_cast<int>(std::lround(mm * 2)));
}

void TSampleForm::ShowSettings() {
  // Any result but OK keeps the earlier choice. Nothing resets the combo box, so the dialog opens
  // next time with whatever was last selected in it.
  if (Dialog->ShowModal() == mrOk) PaletteChoice = Dialog->Palette->ItemIndex();
}

}  // namespace vcl_sample
