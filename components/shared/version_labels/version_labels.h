// Labels that show one string entry of a TVersionInfo and refresh whenever
// its content changes: TVersionInfoGenericLabel for any named entry and one
// label for each of the ten standard entries.
//
//   auto* label = new TVersionInfoProductNameLabel(form);
//   label->SetParent(form);
//   label->SetVersionInfo(info);     // attaches; the label follows the component
//
// In the form designer a label says what is missing instead of staying blank.
#pragma once

#include <string>

#include "platform/vcl/panels.h"
#include "components/shared/version_info/version_info.h"

namespace components::shared {

class TCustomVersionInfoLabel : public vcl::TLabel {
 public:
  explicit TCustomVersionInfoLabel(vcl::TComponent* AOwner);
  // Leaves the component's list, so a label that goes first is never told again.
  ~TCustomVersionInfoLabel() override;

  std::string ClassName() const override { return "TCustomVersionInfoLabel"; }

  TVersionInfo* VersionInfo() const { return version_info_; }
  void SetVersionInfo(TVersionInfo* info);
  // Fetches the text anew (resizing with AutoSize) and repaints.
  void UpdateLabelContent();
  // The text shown: the entry, or the designer's placeholders.
  std::string GetLabelText() const;

  void Dispatch(vcl::TMessage& Message) override;

 protected:
  virtual std::string GetVersionLabelText() const = 0;
  void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

 private:
  TVersionInfo* version_info_ = nullptr;
};

class TVersionInfoGenericLabel : public TCustomVersionInfoLabel {
 public:
  explicit TVersionInfoGenericLabel(vcl::TComponent* AOwner) : TCustomVersionInfoLabel(AOwner) {}
  std::string ClassName() const override { return "TVersionInfoGenericLabel"; }
  const std::string& StringEntry() const { return string_entry_; }
  void SetStringEntry(const std::string& entry);

 protected:
  std::string GetVersionLabelText() const override;

 private:
  std::string string_entry_;
};

// One label class per standard entry, each showing its entry.
#define SHARED_VERSION_LABEL(Class, Entry)                                              \
  class Class : public TCustomVersionInfoLabel {                                        \
   public:                                                                              \
    explicit Class(vcl::TComponent* AOwner) : TCustomVersionInfoLabel(AOwner) {}        \
    std::string ClassName() const override { return #Class; }                           \
                                                                                        \
   protected:                                                                           \
    std::string GetVersionLabelText() const override { return VersionInfo()->Entry(); } \
  }

SHARED_VERSION_LABEL(TVersionInfoCommentsLabel, Comments);
SHARED_VERSION_LABEL(TVersionInfoCompanyNameLabel, CompanyName);
SHARED_VERSION_LABEL(TVersionInfoFileDescriptionLabel, FileDescription);
SHARED_VERSION_LABEL(TVersionInfoFileVersionLabel, FileVersion);
SHARED_VERSION_LABEL(TVersionInfoInternalNameLabel, InternalName);
SHARED_VERSION_LABEL(TVersionInfoLegalCopyrightLabel, LegalCopyright);
SHARED_VERSION_LABEL(TVersionInfoLegalTrademarksLabel, LegalTrademarks);
SHARED_VERSION_LABEL(TVersionInfoOriginalFileNameLabel, OriginalFileName);
SHARED_VERSION_LABEL(TVersionInfoProductNameLabel, ProductName);
SHARED_VERSION_LABEL(TVersionInfoProductVersionLabel, ProductVersion);

#undef SHARED_VERSION_LABEL

}  // namespace components::shared
