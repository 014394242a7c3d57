// TPaletteSelector: a small panel that shows the 128 ramp colours of a
// palette file as a vertical bar (level 0 at the bottom), with a button
// below it to choose another file from the program's "Palette" folder.
//
//   auto* selector = new TPaletteSelector(form);
//   selector->SetParent(form);
//   selector->SetButtonCaption("Palette...");
//   selector->SetPaletteName("Color 2D.pal");   // found in <program folder>/Palette
//   selector->OnColorClick = [&](TObject*) { Redraw(); };
//
// A name that does not exist is looked for in the "Palette" folder, then
// "~DEFAULT.PAL" there is taken; the hint shows the path that was loaded.
#pragma once

#include <string>

#include "components/display/palette/palette_map.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/panels.h"

namespace components::display {

class TPaletteSelector : public vcl::TPanel {
 public:
  explicit TPaletteSelector(vcl::TComponent* AOwner);
  std::string ClassName() const override { return "TPaletteSelector"; }

  const std::string& ButtonCaption() const { return button_caption_; }
  void SetButtonCaption(const std::string& caption);
  const std::string& PaletteName() const { return palette_name_; }
  void SetPaletteName(const std::string& name);
  vcl::TColor GetPaletteColor(int level) { return map_->GetPaletteColor(level); }

  vcl::TNotifyEvent OnColorClick;
  vcl::TNotifyEvent OnRightMouse;

  vcl::TBitBtn* Button() const { return button_; }
  vcl::TImage* Image() const { return image_; }
  components::display::TPaletteMap* PaletteMap() const { return map_; }
  // The program's "Palette" folder, with a separator at the end.
  static std::string PaletteFolder();

 protected:
  void Resize() override;
  void Click() override;

 private:
  void ChooseFile();
  void NewBitmap();
  void DrawBar();

  vcl::TBitBtn* button_;
  vcl::TImage* image_;
  components::display::TPaletteMap* map_;
  std::string button_caption_;
  std::string palette_name_;
};

}  // namespace components::display
