// Edits: TCustomEdit (one line, or several with a formatting rectangle),
// TEdit and TMemo (several lines, its Lines a list kept in step with the
// text).
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/string_list.h"

namespace vcl {

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomEdit"; }

  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);
  // Selects the whole text when the edit gets the focus.
  bool AutoSelect = true;
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int length);
  bool Modified() const;

  void SelectAll();
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int start);
  void SetSelLength(int length);
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Clear() { SetText(""); }
  // The rectangle the text is laid out in (several lines only); the layer's
  // edit keeps to its client area.
  void SetFormattingRect(const TRect& r);

  TNotifyEvent OnChange;

  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void HandleCreated() override;
  void Notify(TMessage& Message) override;
  virtual void Change() { Fire(OnChange, this); }
  bool multi_line_ = false;

 private:
  bool read_only_ = false;
  int max_length_ = 0;
};

class TEdit : public TCustomEdit {
 public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
  std::string ClassName() const override { return "TEdit"; }
};

class TMemo : public TCustomEdit {
 public:
  explicit TMemo(TComponent* AOwner);
  std::string ClassName() const override { return "TMemo"; }
  // The text as lines; changing the list changes the text.
  TStringList& Lines();

 protected:
  void Change() override;

 private:
  TStringList lines_;
  bool syncing_ = false;
};

}  // namespace vcl
