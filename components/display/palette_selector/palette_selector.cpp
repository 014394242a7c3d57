/*
 * Shows a palette file's 128 ramp colours as a bar of horizontal lines in an image, with a file
 * button below. SetPaletteName resolves a name to a path, loads it into a hidden palette map,
 * resizes the bitmap to the panel and draws; Resize repeats the last two steps outside design mode
 * while a name is set. Left clicks and the file button end in OnColorClick, a right press on the
 * image in OnRightMouse.
 */
#include "components/display/palette_selector/palette_selector.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/vcl/file_dialogs.h"
#include "platform/vcl/streams.h"
#include "platform/win/module.h"

namespace components::display {

namespace {

constexpr int kBelowBar = 28;  // the button and its margins
// Where the original's single border, bevel and border width put the client
// origin and the aligned image; the layer's panel draws only the bevel.
constexpr int kBorder = 1;
constexpr int kImageInset = 3;

}  // namespace

TPaletteSelector::TPaletteSelector(vcl::TComponent* AOwner) : vcl::TPanel(AOwner) {
  button_ = new vcl::TBitBtn(this);
  button_->SetParent(this);
  button_->OnClick = [this](vcl::TObject*) { ChooseFile(); };
  image_ = new vcl::TImage(this);
  image_->SetParent(this);
  image_->OnClick = [this](vcl::TObject*) { vcl::Fire(OnColorClick, this); };
  image_->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int) {
    if (button == vcl::mbRight) vcl::Fire(OnRightMouse, this);
  };
  map_ = new components::display::TPaletteMap(this);
  map_->SetParent(this);
  map_->SetVisible(false);
  // Comes last because it leads to Resize, which lays out the button and the image.
  SetBounds(Left(), Top(), 50, 150);
}

std::string TPaletteSelector::PaletteFolder() {
  const std::filesystem::path program = winlayer::ModulePath(nullptr).value_or(std::filesystem::path());
  return (program.parent_path() / "Palette").string() + "/";
}

void TPaletteSelector::SetButtonCaption(const std::string& caption) {
  button_caption_ = caption;
  if (!Designing()) button_->SetCaption(caption);
}

void TPaletteSelector::NewBitmap() {
  vcl::TBitmap& bitmap = image_->Picture.Bitmap();
  // A panel less than 28 high gets a bitmap of no rows, which DrawBar then leaves alone.
  bitmap.SetSize(Width(), std::max(0, Height() - kBelowBar));
  image_->Invalidate();
}

void TPaletteSelector::Resize() {
  if (button_) {
    // At height 156 the top is 129 and the bottom 154, two pixels inside the panel.
    button_->SetBounds(kBorder + 1, kBorder + Height() - kBelowBar, Width() - 6, 25);
    image_->SetBounds(kImageInset, kImageInset, Width() - 6, std::max(0, Height() - kBelowBar));
    NewBitmap();
    if (!Designing() && !palette_name_.empty()) DrawBar();
  }
  vcl::TPanel::Resize();
}

void TPaletteSelector::Click() {
  vcl::TPanel::Click();
  vcl::Fire(OnColorClick, this);
}

void TPaletteSelector::SetPaletteName(const std::string& name) {
  palette_name_ = name;
  if (Designing()) return;
  // An empty name whitens the bar but leaves the map's record, so GetPaletteColor still answers
  // from the palette loaded before.
  if (name.empty()) {
    vcl::TCanvas& c = image_->Picture.Bitmap().Canvas();
    c.Pen.Color = vcl::clWhite;
    const int h = image_->Picture.Bitmap().Height();
    for (int y = h - 1; y >= 0; --y) {
      c.MoveTo(0, y);
      c.LineTo(Width(), y);
    }
    image_->Invalidate();
    return;
  }
  // Through the file layer, which finds a name given in another case.
  if (!vcl::FileExists(palette_name_)) {
    // The directory part is dropped: "/nowhere/A.pal" is looked for as "A.pal" in the palette
    // folder.
    palette_name_ = PaletteFolder() + std::filesystem::path(name).filename().string();
    if (!vcl::FileExists(palette_name_)) palette_name_ = PaletteFolder() + "~DEFAULT.PAL";
  }
  map_->LoadPalette(palette_name_);
  Hint = palette_name_;
  NewBitmap();
  DrawBar();
}

void TPaletteSelector::DrawBar() {
  // The bar is drawn in the map's colours; the map's palette object is not
  // handed to the bitmap, which would free it a second time.
  vcl::TBitmap& bitmap = image_->Picture.Bitmap();
  const int h = bitmap.Height();
  if (h <= 0) return;
  vcl::TCanvas& c = bitmap.Canvas();
  // Levels per row: 128 rows give 1, 64 rows give 2 (the top row shows level 126), 256 rows give
  // 0.5, so each level fills two rows.
  const double step = static_cast<double>(components::display::kRampLevels) / h;
  double sum = 0;
  for (int y = h - 1; y >= 0; --y) {
    // The cap keeps the index inside the ramp whatever rounding the running sum gathers.
    const int level = std::min(components::display::kRampLevels - 1, static_cast<int>(std::trunc(sum)));
    c.Pen.Color = map_->GetPaletteColor(level);
    c.MoveTo(0, y);
    c.LineTo(Width(), y);
    sum += step;
  }
  image_->Invalidate();
}

void TPaletteSelector::ChooseFile() {
  vcl::TOpenDialog dialog(nullptr);
  dialog.DefaultExt = ".PAL";
  dialog.FileName = "*.PAL";
  dialog.Filter = "Palette files (*.PAL)|*.PAL";
  dialog.InitialDir = PaletteFolder();
  dialog.Options =
      vcl::ofReadOnly | vcl::ofHideReadOnly | vcl::ofPathMustExist | vcl::ofFileMustExist | vcl::ofShareAware;
  if (dialog.Execute()) SetPaletteName(dialog.FileName);
  // Fired after a cancelled dialog too, when the name is unchanged.
  vcl::Fire(OnColorClick, this);
}

}  // namespace components::display
