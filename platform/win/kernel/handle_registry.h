// A thread-safe table of shared objects named by numbers that are never
// reused: multiples of four from a first value. The kernel-object handles and
// the GDI object handles are both kept in one of these.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace winlayer {

template <class T>
class HandleRegistry {
 public:
  explicit HandleRegistry(std::uintptr_t first) : next_(first) {}

  std::uintptr_t Insert(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    const std::uintptr_t value = next_;
    next_ += 4;
    objects_.emplace(value, std::move(object));
    return value;
  }

  // The object, or null for an unknown or erased value.
  std::shared_ptr<T> Find(std::uintptr_t value) const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(value);
    return it == objects_.end() ? nullptr : it->second;
  }

  // Drops the table's reference; false for an unknown value. The object, if
  // this was its last reference, is destroyed after the lock is released, so
  // its destructor may use the table.
  bool Erase(std::uintptr_t value) {
    std::shared_ptr<T> dropped;
    {
      std::lock_guard lock(mutex_);
      auto it = objects_.find(value);
      if (it == objects_.end()) return false;
      dropped = std::move(it->second);
      objects_.erase(it);
    }
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::uintptr_t, std::shared_ptr<T>> objects_;
  std::uintptr_t next_;
};

}  // namespace winlayer
