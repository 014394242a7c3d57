// TPanel (a raised or lowered window that holds controls, its caption in
// the middle), TPaintBox (OnPaint draws it), TImage (a picture) and TLabel
// (a text).
#pragma once

#include "platform/vcl/bitmap.h"
#include "platform/vcl/controls.h"

namespace vcl {

enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* AOwner);
  std::string ClassName() const override { return "TPanel"; }
  TBevelCut BevelOuter = bvRaised;
  TBevelCut BevelInner = bvNone;
  TAlignment Alignment = taCenter;

 protected:
  void Paint() override;
};

class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 105, 105); }
  std::string ClassName() const override { return "TPaintBox"; }
  TNotifyEvent OnPaint;

 protected:
  void Paint() override { Fire(OnPaint, this); }
};

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);
  std::string ClassName() const override { return "TImage"; }
  TPicture Picture;
  bool Stretch = false;
  bool Center = false;

 protected:
  void Paint() override;
};

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);
  std::string ClassName() const override { return "TLabel"; }
  // Fits the size to the text whenever it changes.
  bool AutoSize = true;
  bool Transparent = true;
  TAlignment Alignment = taLeftJustify;

 protected:
  void Paint() override;
  void TextChanged() override;
};

}  // namespace vcl
