// Buttons: TButton (a push button that can end a modal form), TBitBtn (one
// with a glyph), TCheckBox, and TSpeedButton (drawn on its parent, with a
// glyph; with a GroupIndex it stays down).
#pragma once

#include "platform/vcl/bitmap.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/dialogs.h"

namespace vcl {

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  std::string ClassName() const override { return "TButton"; }
  // Set on the parent form when clicked.
  TModalResult ModalResult = mrNone;
  bool Default = false;
  bool Cancel = false;
  // A click as the user makes it.
  void Click() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Notify(TMessage& Message) override;
};

class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* AOwner) : TButton(AOwner) {}
  std::string ClassName() const override { return "TBitBtn"; }
  // Drawn left of the caption; its bottom-left pixel's colour is transparent.
  TBitmap Glyph;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Notify(TMessage& Message) override;
};

class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* AOwner);
  std::string ClassName() const override { return "TCheckBox"; }
  bool Checked() const;
  // Calls OnClick when the state changes.
  void SetChecked(bool checked);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void HandleCreated() override;
  void Notify(TMessage& Message) override;

 private:
  bool checked_ = false;
};

class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* AOwner);
  std::string ClassName() const override { return "TSpeedButton"; }
  TBitmap Glyph;
  int GroupIndex = 0;
  bool AllowAllUp = false;
  bool Flat = false;
  bool Down() const { return down_; }
  void SetDown(bool down);
  void Click() override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  bool down_ = false;
  bool pressed_ = false;
};

// Draws `glyph` at (x, y) with its bottom-left colour left out.
void DrawGlyph(HDC dc, TBitmap& glyph, int x, int y, bool enabled);

}  // namespace vcl
