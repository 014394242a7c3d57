/*
 * Keeps a label's text in step with one entry of a TVersionInfo. SetVersionInfo attaches the label
 * by message and asks to be told when the component is freed; a later CM_VERSIONINFOCHANGE leads
 * to UpdateLabelContent, which fetches the text again through GetLabelText. The link has two
 * halves, the component's label list and the free notification, and both are undone together when
 * the label moves or dies.
 */
#include "components/shared/version_labels/version_labels.h"

namespace components::shared {

namespace {

// Calls Dispatch directly, so the label list is up to date on return. The component must not be
// null.
void Tell(TVersionInfo* info, UINT message, vcl::TControl* label) {
  vcl::TMessage m{message, 0, reinterpret_cast<LPARAM>(label), 0};
  info->Dispatch(m);
}

}  // namespace

// GetVersionLabelText is still pure virtual at this point; the null version_info_ makes
// GetLabelText return before calling it.
TCustomVersionInfoLabel::TCustomVersionInfoLabel(vcl::TComponent* AOwner) : vcl::TLabel(AOwner) {
  // The designer's placeholder from the start (no component yet, so no entry is asked).
  UpdateLabelContent();
}

TCustomVersionInfoLabel::~TCustomVersionInfoLabel() {
  if (version_info_) {
    Tell(version_info_, CM_VERSIONINFOUIDETACH, this);
    version_info_->RemoveFreeNotification(this);
  }
}

void TCustomVersionInfoLabel::SetVersionInfo(TVersionInfo* info) {
  // Assigning the same component again must not detach and attach anew.
  if (info == version_info_) return;
  if (version_info_) {
    Tell(version_info_, CM_VERSIONINFOUIDETACH, this);
    version_info_->RemoveFreeNotification(this);
  }
  version_info_ = info;
  if (version_info_) {
    Tell(version_info_, CM_VERSIONINFOUIATTACH, this);
    // Heard of its going also when it belongs to another owner.
    version_info_->FreeNotification(this);
  }
  UpdateLabelContent();
}

void TCustomVersionInfoLabel::UpdateLabelContent() {
  // Writes text_ directly, so a caption set by hand lasts only until the next refresh.
  text_ = GetLabelText();
  Perform(vcl::CM_TEXTCHANGED, 0, 0);
}

std::string TCustomVersionInfoLabel::GetLabelText() const {
  if (!version_info_) return Designing() ? "(Assign VersionInfo property)" : "";
  std::string text = GetVersionLabelText();
  if (text.empty() && Designing()) text = "(No VersionInfo data)";
  return text;
}

void TCustomVersionInfoLabel::Dispatch(vcl::TMessage& Message) {
  if (Message.Msg == CM_VERSIONINFOCHANGE) {
    UpdateLabelContent();
    Message.Result = 0;
    return;
  }
  vcl::TLabel::Dispatch(Message);
}

void TCustomVersionInfoLabel::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
  vcl::TLabel::Notification(AComponent, Operation);
  // No detach message is sent here, as the component is going away. The pointer must be cleared
  // before the refresh, which would otherwise query it.
  if (Operation == vcl::opRemove && AComponent == version_info_) {
    version_info_ = nullptr;
    UpdateLabelContent();
  }
}

void TVersionInfoGenericLabel::SetStringEntry(const std::string& entry) {
  string_entry_ = entry;
  UpdateLabelContent();
}

std::string TVersionInfoGenericLabel::GetVersionLabelText() const {
  if (string_entry_.empty()) return "(Undefined generic entry)";
  // VersionInfo() is not null here, because GetLabelText calls this only with a component
  // attached.
  return VersionInfo()->QueryStringValue(string_entry_);
}

}  // namespace components::shared
