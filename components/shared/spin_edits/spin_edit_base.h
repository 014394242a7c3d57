// What the three spin edits share: an edit with its button pair at the right
// edge, steps from the buttons and the arrow keys, acceleration of held
// steps, and OnReturn after every step (ReturnAll) or once per gesture: when
// the button is let go, on Enter, or when the edit loses the focus.
//
// Acceleration: after each step that is not a release, the step count grows;
// unless it is a multiple of AccelRate the multiplier becomes
// min(AccelMax, multiplier × AccelIncr), for the next step. A released
// button click makes its step, fires OnReturn and returns to multiplier 1.
#pragma once

#include "platform/vcl/edits.h"
#include "components/shared/spin_edits/spin_button.h"

namespace components::shared {

class TCustomSpinEdit : public vcl::TCustomEdit {
 public:
  std::string ClassName() const override { return "TCustomSpinEdit"; }

  TSpinButton* Button() const { return button_; }
  bool Accelerate = false;
  int AccelIncr = 2;
  int AccelMax = 100;
  int AccelRate = 300;
  bool ReturnAll = true;
  vcl::TNotifyEvent OnReturn;
  vcl::TNotifyEvent OnEnter;
  vcl::TNotifyEvent OnExit;

  // The factor of the next step.
  int Multiplier() const { return multiplier_; }

  virtual void UpClick(vcl::TObject* Sender) = 0;
  virtual void DownClick(vcl::TObject* Sender) = 0;
  virtual void SpinMouseUp(vcl::TObject* Sender);
  virtual bool IsValidChar(char Key) const;

  void SetBounds(int left, int top, int width, int height) override;
  void Dispatch(vcl::TMessage& Message) override;

 protected:
  // Each edit has the pair of its own class (TDSpinButton, ...), owned by it.
  using PairMaker = TSpinButton* (*)(vcl::TComponent* owner);
  template <class Pair>
  static TSpinButton* MakePair(vcl::TComponent* owner) {
    return new Pair(owner);
  }
  TCustomSpinEdit(vcl::TComponent* AOwner, PairMaker make_pair);
  void CreateParams(vcl::TCreateParams& Params) override;
  void Loaded() override;

  // After each step: records the value, fires OnReturn, accelerates.
  void DoClick();
  // The value now shown becomes the last applied one.
  virtual void RecordApplied() = 0;
  // Enter in the edit (the key itself is consumed).
  virtual void EnterPressed() = 0;
  virtual void FocusGained() { RecordApplied(); }
  // After OnExit.
  virtual void FocusLost() { EnterPressed(); }
  // The characters every spin edit takes besides digits and signs.
  virtual bool TakesDecimalSeparator() const { return true; }
  void Beep() const;
  int MinHeight();

  TSpinButton* button_;

 private:
  void Arrange();

  int multiplier_ = 1;
  int step_count_ = 0;
  bool release_ = false;
};

}  // namespace components::shared
