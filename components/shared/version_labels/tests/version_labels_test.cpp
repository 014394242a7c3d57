/*
 * These tests tie version labels to TVersionInfo components that read the test program's own data.
 * A label attaches through SetVersionInfo, and a change in the component must then show in its
 * Caption without further calls. The tests also move a label between components, destroy either
 * side first, and check the placeholders shown in the designer. LabelCount shows whether attaching
 * and detaching kept the component's list right.
 */
#include "components/shared/version_labels/version_labels.h"

#include <gtest/gtest.h>

#include <memory>

namespace components::shared {
namespace {

// A form-like owner with the component on it; the tests program describes
// itself ("Label tests", 4.3.2.1).
struct Form {
  // The owner frees the component and the labels created on it, so the tests use plain new for
  // them.
  Form() {
    info = new TVersionInfo(&owner);
    info->SetEnabled(true);
  }
  vcl::TComponent owner{nullptr};
  TVersionInfo* info;
};

TEST(VersionLabels, EachShowsItsEntryAndFollowsTheComponent) {
  Form form;
  auto* version = new TVersionInfoFileVersionLabel(&form.owner);
  auto* generic = new TVersionInfoGenericLabel(&form.owner);
  auto* product = new TVersionInfoProductNameLabel(&form.owner);
  auto* comments = new TVersionInfoCommentsLabel(&form.owner);
  // No component is attached yet, so the entry name is only remembered and the caption stays
  // empty.
  generic->SetStringEntry("FileVersion");
  const TCustomVersionInfoLabel* all[] = {version, generic, product, comments};
  for (const TCustomVersionInfoLabel* each : all) {
    auto* label = const_cast<TCustomVersionInfoLabel*>(each);
    EXPECT_EQ(label->Caption(), "");
    label->SetVersionInfo(form.info);
  }
  EXPECT_EQ(form.info->LabelCount(), 4);
  EXPECT_EQ(version->Caption(), "4.3.2.1");
  EXPECT_EQ(generic->Caption(), version->Caption());
  EXPECT_EQ(product->Caption(), "Label tests");
  EXPECT_EQ(comments->Caption(), "A & B");        // an ampersand as it stands
  EXPECT_GT(product->Width(), version->Width());  // sized to the text

  // Disabling clears the data and notifies, and the labels then fetch empty entries.
  form.info->SetEnabled(false);
  EXPECT_EQ(version->Caption(), "");
  EXPECT_EQ(generic->Caption(), "");
  EXPECT_EQ(product->Caption(), "");
  form.info->SetEnabled(true);
  EXPECT_EQ(product->Caption(), "Label tests");

  generic->SetStringEntry("");
  // Unlike the other placeholders, this one also appears outside the designer, as it is the
  // label's own text for an empty entry name.
  EXPECT_EQ(generic->Caption(), "(Undefined generic entry)");
  product->SetCaption("typed over");
  form.info->SetEnabled(false);
  EXPECT_EQ(product->Caption(), "");  // the text never comes from Caption
}

TEST(VersionLabels, MovingALabelLeavesItOnTheSecondComponentOnly) {
  Form form;
  auto* other = new TVersionInfo(&form.owner);
  auto* label = new TVersionInfoProductNameLabel(&form.owner);
  label->SetVersionInfo(form.info);
  label->SetVersionInfo(other);
  EXPECT_EQ(form.info->LabelCount(), 0);
  EXPECT_EQ(other->LabelCount(), 1);
  EXPECT_EQ(label->Caption(), "");  // the second is not enabled
  // Toggling the first component would refill the caption if the label were still on its list.
  form.info->SetEnabled(false);
  form.info->SetEnabled(true);
  EXPECT_EQ(label->Caption(), "");
  // This component has no file name either, so it too reads the running program.
  other->SetEnabled(true);
  EXPECT_EQ(label->Caption(), "Label tests");
}

TEST(VersionLabels, EitherSideMayGoFirst) {
  Form form;
  auto* label = new TVersionInfoProductNameLabel(&form.owner);
  label->SetVersionInfo(form.info);
  // The label hears of the removal through Notification, clears its pointer and refreshes to an
  // empty caption.
  delete form.info;  // the component goes: the label forgets it
  EXPECT_EQ(label->VersionInfo(), nullptr);
  EXPECT_EQ(label->Caption(), "");

  // A component of another owner, and a label that goes first.
  TVersionInfo info(nullptr);
  info.SetEnabled(true);
  {
    // Without an owner the label is freed by the unique_ptr at the end of the block, and its
    // destructor detaches it.
    auto label2 = std::make_unique<TVersionInfoProductNameLabel>(nullptr);
    label2->SetVersionInfo(&info);
    EXPECT_EQ(info.LabelCount(), 1);
  }
  EXPECT_EQ(info.LabelCount(), 0);
  info.SetEnabled(false);  // tells nobody gone
  auto* label3 = new TVersionInfoFileVersionLabel(&form.owner);
  {
    // The two sides share no owner, so the label learns of this component's end only because
    // SetVersionInfo asked for a free notification.
    TVersionInfo shortlived(nullptr);
    label3->SetVersionInfo(&shortlived);
  }
  EXPECT_EQ(label3->VersionInfo(), nullptr);
}

TEST(VersionLabels, TheDesignerSeesWhatIsMissing) {
  vcl::TComponent owner(nullptr);
  // Set before the labels are created, because their constructor already picks the placeholder.
  owner.SetDesigning(true);
  auto* info = new TVersionInfo(&owner);
  auto* label = new TVersionInfoCompanyNameLabel(&owner);
  auto* generic = new TVersionInfoGenericLabel(&owner);
  EXPECT_EQ(label->Caption(), "(Assign VersionInfo property)");
  label->SetVersionInfo(info);
  // The component was never enabled, so the entry is empty and the placeholder takes its place.
  EXPECT_EQ(label->Caption(), "(No VersionInfo data)");
  generic->SetVersionInfo(info);
  // The generic label's own hint is not empty, so it is not replaced by "(No VersionInfo data)".
  EXPECT_EQ(generic->Caption(), "(Undefined generic entry)");
}

}  // namespace
}  // namespace components::shared
