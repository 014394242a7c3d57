// A list of an overlay object (step list, saved pixels): a fixed size chosen
// before it is filled, kept as one block whose room is reused by later draws,
// so that drawing on every frame does not allocate once the largest list
// exists. Allocation never throws: it fails, and the caller shows its
// "No Memory" box. A list larger than kMaxOverlayListBytes (only reached with
// damaged sizes) fails the same way.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "morvane/config/neighbours.h"

namespace morvane::overlays::internal {

inline constexpr std::size_t kMaxOverlayListBytes = std::size_t{64} << 20;

template <class T>
class OverlayList {
 public:
  // Makes the list `count` entries long (contents undefined); false when the
  // room cannot be had, and the list is then released.
  [[nodiscard]] bool Allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    const auto& may_allocate = InstalledNeighbours().overlay_may_allocate;
    if (count > kMaxOverlayListBytes / sizeof(T) || (may_allocate && !may_allocate(bytes))) {
      Free();
      return false;
    }
    if (count > room_) {
      block_.reset(new (std::nothrow) T[count]);
      room_ = block_ ? count : 0;
      if (!block_) {
        size_ = 0;
        return false;
      }
    }
    size_ = count;
    held_ = true;
    return true;
  }
  // The list no longer exists for its owner; the room stays for the next one.
  void Release() {
    held_ = false;
    size_ = 0;
  }
  // Gives the room back as well.
  void Free() {
    Release();
    block_.reset();
    room_ = 0;
  }

  bool exists() const { return held_; }
  std::size_t size() const { return size_; }
  T* data() { return block_.get(); }
  const T* data() const { return block_.get(); }
  T* end() { return block_.get() + size_; }

 private:
  std::unique_ptr<T[]> block_;
  std::size_t room_ = 0;
  std::size_t size_ = 0;
  bool held_ = false;
};

}  // namespace morvane::overlays::internal
