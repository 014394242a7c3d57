// TComboBox (a drop-down list, or an edit with a list) and TListBox; their
// Items are lists kept in step with the control.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/string_list.h"

namespace vcl {

enum TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* AOwner);
  std::string ClassName() const override { return "TComboBox"; }
  TComboBoxStyle Style = csDropDown;
  TStringList& Items() { return items_; }
  // -1: none.
  int ItemIndex() const;
  void SetItemIndex(int index);
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void HandleCreated() override;
  void Notify(TMessage& Message) override;

 private:
  void Fill();
  TStringList items_;
  int item_index_ = -1;
};

class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* AOwner);
  std::string ClassName() const override { return "TListBox"; }
  TStringList& Items() { return items_; }
  int ItemIndex() const;
  void SetItemIndex(int index);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void HandleCreated() override;
  void Notify(TMessage& Message) override;

 private:
  void Fill();
  TStringList items_;
  int item_index_ = -1;
};

}  // namespace vcl
