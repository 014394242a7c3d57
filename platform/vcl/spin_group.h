// TUpDown, the spin button (arrows that step a position, shown in a buddy
// edit when one is associated), and TRadioGroup (a framed group of radio
// buttons, one chosen: ItemIndex).
#pragma once

#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/string_list.h"

namespace vcl {

enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;

class TUpDown : public TWinControl {
 public:
  explicit TUpDown(TComponent* AOwner);
  std::string ClassName() const override { return "TUpDown"; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetMin(int v);
  void SetMax(int v);
  int Position() const;
  void SetPosition(int v);
  int Increment = 1;
  bool Wrap = false;
  // The edit that shows the position (placed against the arrows' left side).
  void SetAssociate(TWinControl* buddy);
  TWinControl* Associate() const { return associate_; }
  TUDClickEvent OnClick;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void HandleCreated() override;
  void Notify(TMessage& Message) override;

 private:
  int min_ = 0, max_ = 100, position_ = 0;
  TWinControl* associate_ = nullptr;
};

class TRadioGroup : public TCustomControl {
 public:
  explicit TRadioGroup(TComponent* AOwner);
  std::string ClassName() const override { return "TRadioGroup"; }
  TStringList& Items() { return items_; }
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int index);
  TNotifyEvent OnChange;

 protected:
  void HandleCreated() override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void Resize() override;

 private:
  void Rebuild();
  void Arrange();
  TStringList items_;
  std::vector<HWND> buttons_;
  int item_index_ = -1;
};

}  // namespace vcl
