// TComponent: an object with an owner, a name and a list of the components it
// owns. The owner frees what it owns, newest first. Before a component goes,
// its owner and everything the owner holds hear Notification(it, opRemove),
// so a neighbour can drop its reference; FreeNotification asks for the same
// from a component of another owner.
//
//   auto* form = new TForm(nullptr);
//   auto* edit = new TEdit(form);       // owned: goes with the form
//   edit->Name = "Edit1";
//   form->FinishLoading();              // components made in code: once, by hand
//
// The owned components go in TComponent's destructor, after a derived
// class's own part; a derived owner that must still hear them go calls
// DestroyComponents in its destructor.
//
// A component made with a designing owner is designing too
// (ComponentState has csDesigning): its run-time set-up is for it to skip.
// Loaded, the override point, runs once per component: FinishLoading (what
// a form's streaming would do) loads the owned components first, then the
// component itself, and a second call does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/object.h"

namespace vcl {

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : std::uint32_t {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // The owned components in the order they were made.
  TComponent* Components(int index) const;
  // The owned component of that name (case-insensitive), or null.
  TComponent* FindComponent(const std::string& name) const;

  std::string Name;
  int Tag = 0;

  std::uint32_t ComponentState() const { return state_; }
  bool Designing() const { return (state_ & csDesigning) != 0; }
  // Makes this component and everything it owns designing (or not).
  void SetDesigning(bool designing);

  // After its properties are set: for components made in code, call it once
  // by hand.
  void FinishLoading();
  bool IsLoaded() const { return loaded_; }

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Frees every owned component, newest first.
  void DestroyComponents();

  // Asks for Notification(this, opRemove) when `component` goes, though it
  // has another owner (and tells it the same of this one).
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

 protected:
  // Hears of components coming into (opInsert) and leaving (opRemove) the
  // owner's list, and of free-notified ones going.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // The component's own work after loading; overrides call the base first.
  virtual void Loaded();

 private:
  void NotifyAll(TComponent* component, TOperation operation);

  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> free_notifies_;
  std::uint32_t state_ = 0;
  bool loaded_ = false;
};

// Design-time registration on the component palette: nothing at run time.
template <class... Classes>
void RegisterComponents(const char* /*page*/) {}

}  // namespace vcl
