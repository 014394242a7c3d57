// Components: ownership, notifications, loading, names and class tests, and
// events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/component.h"
#include "platform/vcl/exceptions.h"

namespace vcl {
namespace {

// Records what it hears, into a log that outlives it.
class TProbe : public TComponent {
 public:
  TProbe(TComponent* owner, std::string name, std::vector<std::string>& log) : TComponent(owner), log_(log) {
    Name = std::move(name);
  }
  // Runs ahead of TComponent's destructor, so "free" is logged before anything the base tells the
  // others.
  ~TProbe() override { log_.push_back("free " + Name); }
  std::string ClassName() const override { return "TProbe"; }
  TNotifyEvent OnChange;
  void Change() { Fire(OnChange, this); }
  int loaded = 0;
  bool designing_at_load = false;

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    // Other operations are left out, so a component being added leaves no line in the log.
    if (op == opRemove) log_.push_back(Name + " hears " + c->Name + " go");
  }
  void Loaded() override {
    TComponent::Loaded();
    ++loaded;
    // Taken at the moment of loading, so a test can see that the state was already set by then.
    designing_at_load = Designing();
    log_.push_back("loaded " + Name);
  }

 private:
  std::vector<std::string>& log_;
};

// Differs from TProbe in its class alone, for telling ClassName and InheritsFrom apart in the walk
// below.
class TSubProbe : public TProbe {
 public:
  using TProbe::TProbe;
  std::string ClassName() const override { return "TSubProbe"; }
};

TEST(Component, TheOwnerFreesWhatItOwnsAndTheOthersHearOfIt) {
  std::vector<std::string> log;
  auto* form = new TProbe(nullptr, "Form", log);
  new TProbe(form, "A", log);
  auto* b = new TProbe(form, "B", log);
  new TProbe(b, "B1", log);
  ASSERT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(form->Components(0)->Name, "A");
  // The component is named "B" and asked for as "b": the search disregards case.
  EXPECT_EQ(form->FindComponent("b"), b);

  // One goes by itself: the owner and the rest hear of it.
  delete form->FindComponent("A");
  // The owner hears first, then the sibling. B1 belongs to B, not to Form, and has no line here.
  EXPECT_EQ(log, (std::vector<std::string>{"free A", "Form hears A go", "B hears A go"}));
  EXPECT_EQ(form->ComponentCount(), 1);

  log.clear();
  // No "hears" lines are expected: once ~TProbe has run, a virtual call on that object reaches
  // TComponent's Notification, not the override that logs.
  delete form;
  // The owner's own part goes first (C++ order), then what it owns, newest
  // first, each with what it owns.
  EXPECT_EQ(log, (std::vector<std::string>{"free Form", "free B", "free B1"}));
}

TEST(Component, FreeNotificationReachesAComponentOfAnotherOwner) {
  // Declared before the forms and so destroyed after them; their destructors still write to it.
  std::vector<std::string> log;
  TProbe form1(nullptr, "Form1", log);
  TProbe form2(nullptr, "Form2", log);
  auto* watcher = new TProbe(&form1, "Watcher", log);
  auto* watched = new TProbe(&form2, "Watched", log);
  // Watcher is not in Form2's tree, so this request is what lets it hear. It is told before the
  // owner.
  watched->FreeNotification(watcher);
  delete watched;
  EXPECT_EQ(log, (std::vector<std::string>{"free Watched", "Watcher hears Watched go", "Form2 hears Watched go"}));
  log.clear();
  delete watcher;  // nothing left to tell
  EXPECT_EQ(log, (std::vector<std::string>{"free Watcher", "Form1 hears Watcher go"}));
  log.clear();
}

TEST(Component, LoadedRunsOnceOwnedComponentsFirst) {
  std::vector<std::string> log;
  TProbe form(nullptr, "Form", log);
  auto* child = new TProbe(&form, "Child", log);
  // The first call loads the child and then the form. The second, and the child's own, must add
  // nothing, so each counter stays at 1.
  form.FinishLoading();
  form.FinishLoading();
  child->FinishLoading();
  EXPECT_EQ(form.loaded, 1);
  EXPECT_EQ(child->loaded, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"loaded Child", "loaded Form"}));
}

TEST(Component, DesigningPassesFromTheOwnerAndRunTimeIsTheDefault) {
  std::vector<std::string> log;
  TProbe runtime(nullptr, "Runtime", log);
  EXPECT_FALSE(runtime.Designing());

  TProbe designer(nullptr, "Designer", log);
  // Set on the owner alone, before Placed is made; the child has to report it without being told
  // itself.
  designer.SetDesigning(true);
  auto* placed = new TProbe(&designer, "Placed", log);
  EXPECT_TRUE(placed->Designing());
  EXPECT_TRUE(placed->ComponentState() & csDesigning);
  designer.FinishLoading();
  EXPECT_TRUE(placed->designing_at_load);
}

TEST(Component, AWalkGivesNamesClassesAndInheritance) {
  std::vector<std::string> log;
  TProbe form(nullptr, "Form", log);
  new TProbe(&form, "Plain", log);
  new TSubProbe(&form, "Sub", log);
  std::vector<std::string> seen;
  for (int i = 0; i < form.ComponentCount(); ++i) {
    TComponent* c = form.Components(i);
    // Sub passes both class tests and gets ":sub:probe"; Plain fails the first and gets ":probe".
    seen.push_back(c->Name + ":" + c->ClassName() + (c->InheritsFrom<TSubProbe>() ? ":sub" : "") +
                   (c->InheritsFrom<TProbe>() ? ":probe" : ""));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Plain:TProbe:probe", "Sub:TSubProbe:sub:probe"}));
  try {
    // With two components the valid indexes are 0 and 1, so 2 is the first one outside.
    form.Components(2);
    FAIL() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (2)");
  }
}

TEST(Component, AnEventIsCalledOnlyWhenAssignedWithTheComponentAsSender) {
  std::vector<std::string> log;
  TProbe probe(nullptr, "Probe", log);
  probe.Change();  // unassigned: nothing
  TObject* sender = nullptr;
  int calls = 0;
  probe.OnChange = [&](TObject* s) {
    sender = s;
    ++calls;
  };
  probe.Change();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, &probe);
}

}  // namespace
}  // namespace vcl
