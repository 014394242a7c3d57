/*
 * Serves global memory blocks from a handle registry, each block a byte vector with a lock count.
 * GlobalAlloc registers a block, GlobalLock and GlobalUnlock find it and move its count under one
 * mutex shared by all blocks, and GlobalFree takes it out of the registry whatever its count.
 */
#include "platform/win/global_memory.h"

#include <mutex>
#include <new>
#include <vector>

#include "platform/win/kernel/handle_registry.h"
#include "platform/win/kernel/last_error.h"

namespace {

struct Block {
  std::vector<unsigned char> bytes;
  int locks = 0;  // under lock_count_mutex
};

// Global handles start far from the kernel and GDI objects' numbers, so one
// is never taken for the other.
winlayer::HandleRegistry<Block>& Blocks() {
  static auto* blocks = new winlayer::HandleRegistry<Block>(0x60000000);  // lives until exit
  return *blocks;
}

std::mutex lock_count_mutex;

std::shared_ptr<Block> Find(HGLOBAL memory) {
  std::shared_ptr<Block> block = Blocks().Find(reinterpret_cast<std::uintptr_t>(memory));
  if (!block) SetLastError(ERROR_INVALID_HANDLE);
  return block;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  (void)flags;  // blocks always start zeroed: GMEM_ZEROINIT costs nothing extra
  auto block = std::make_shared<Block>();
  try {
    block->bytes.resize(bytes);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    // resize throws length_error rather than bad_alloc for a size beyond what a vector can ever
    // hold; both end as the same error.
    return nullptr;
  } catch (const std::length_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<HGLOBAL>(Blocks().Insert(std::move(block)));
}

LPVOID GlobalLock(HGLOBAL memory) {
  std::shared_ptr<Block> block = Find(memory);
  if (!block || block->bytes.empty()) return nullptr;
  std::lock_guard lock(lock_count_mutex);
  ++block->locks;
  // The address holds because the vector is never resized after GlobalAlloc.
  return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
  std::shared_ptr<Block> block = Find(memory);
  if (!block) return FALSE;
  std::lock_guard lock(lock_count_mutex);
  if (block->locks > 0) --block->locks;
  // FALSE has two meanings, told apart by the last error: after two locks the first unlock gives
  // TRUE, the second FALSE with ERROR_SUCCESS, while an unknown handle gives FALSE with
  // ERROR_INVALID_HANDLE.
  if (block->locks == 0) SetLastError(ERROR_SUCCESS);
  return block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  std::shared_ptr<Block> block = Find(memory);
  return block ? block->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (!Blocks().Erase(reinterpret_cast<std::uintptr_t>(memory))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return memory;
  }
  return nullptr;
}
