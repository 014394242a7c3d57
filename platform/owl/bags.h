// TIBagAsVector<T>: the class library's indirect bag kept in a vector, the
// container in which a window hands its dropped files (TFileDroplet) to their
// handler. It owns the items added to it and deletes them when it is flushed
// or goes away.
//
//   TIBagAsVector<TFileDroplet> files;
//   files.Add(new TFileDroplet("run.dat", POINT{10, 20}, true));
//   for (unsigned i = 0; i < files.GetItemsInContainer(); ++i) use(files[i]->GetName());
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class TIBagAsVector {
 public:
  // Takes ownership of `item`; a null item is not added.
  void Add(T* item) {
    if (item) items_.emplace_back(item);
  }
  unsigned GetItemsInContainer() const { return static_cast<unsigned>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  // The item at `index` (0-based), or null past the end.
  T* operator[](unsigned index) const { return index < items_.size() ? items_[index].get() : nullptr; }
  // Deletes every item.
  void Flush() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};
