/*
 * Keeps the tree of owners and owned components and spreads the news when one comes or goes.
 * Inserting, removing and destroying meet in InsertComponent and RemoveComponent, which change the
 * list and the owner pointer and pass the news through NotifyAll to the owner and its other
 * components. Free-notification links lie beside that tree and are kept on both sides, so either
 * end can undo them when it is destroyed.
 */
#include "platform/vcl/component.h"

#include <algorithm>

#include "platform/vcl/exceptions.h"
#include "platform/win/string_compare.h"

namespace vcl {

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) {
    if (AOwner->Designing()) state_ |= csDesigning;
    // The opInsert news goes out while only the TComponent part exists, so a ClassName call or
    // dynamic_cast in a Notification does not see the derived class yet.
    AOwner->InsertComponent(this);
  }
}

TComponent::~TComponent() {
  state_ |= csDestroying;
  // Those who asked hear of it first, then the owner's family.
  const std::vector<TComponent*> watchers = free_notifies_;
  free_notifies_.clear();
  for (TComponent* watcher : watchers) {
    auto& list = watcher->free_notifies_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    watcher->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return components_[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  // Unnamed components have an empty Name too, so an empty search would hit the first of them.
  if (name.empty()) return nullptr;
  for (TComponent* component : components_) {
    if (lstrcmpi(component->Name.c_str(), name.c_str()) == 0) return component;
  }
  return nullptr;
}

void TComponent::SetDesigning(bool designing) {
  if (designing) {
    state_ |= csDesigning;
  } else {
    state_ &= ~std::uint32_t{csDesigning};
  }
  for (TComponent* component : components_) component->SetDesigning(designing);
}

void TComponent::FinishLoading() {
  if (loaded_) return;
  loaded_ = true;
  // Indexed, with the size read each round: a Loaded that makes further components may move the
  // vector's storage, and those are then loaded too.
  for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->FinishLoading();
  Loaded();
}

void TComponent::Loaded() { state_ &= ~std::uint32_t{csLoading}; }

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->owner_ == this) return;
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  NotifyAll(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it == components_.end()) return;
  NotifyAll(component, opRemove);
  // The notified may have changed the list.
  it = std::find(components_.begin(), components_.end(), component);
  if (it != components_.end()) components_.erase(it);
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    // Clears the child's owner_, so its destructor does not come back here to remove itself.
    RemoveComponent(last);
    delete last;
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  auto add = [](std::vector<TComponent*>& list, TComponent* c) {
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  };
  add(free_notifies_, component);
  add(component->free_notifies_, this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  auto drop = [](std::vector<TComponent*>& list, TComponent* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
  };
  drop(free_notifies_, component);
  drop(component->free_notifies_, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  (void)AComponent;
  (void)Operation;
}

void TComponent::NotifyAll(TComponent* component, TOperation operation) {
  Notification(component, operation);
  // A copy, since a Notification may insert or remove components and so invalidate the loop's
  // iterators.
  const std::vector<TComponent*> family = components_;
  for (TComponent* member : family) {
    if (member != component) member->Notification(component, operation);
  }
}

}  // namespace vcl
