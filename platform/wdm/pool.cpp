// Pool: blocks from the C++ heap, each exactly its size (so the address
// sanitizer sees overruns), counted with their tags.
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/wdm/ex.h"
#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/ke.h"

namespace wdm {
namespace {

struct BlockInfo {
  ULONG tag;
  std::size_t bytes;
};

std::mutex pool_mutex;
// Callers hold pool_mutex for as long as they use the returned map.
std::unordered_map<void*, BlockInfo>& Blocks() {
  static auto* blocks = new std::unordered_map<void*, BlockInfo>;  // lives until exit
  return *blocks;
}

}  // namespace

std::vector<PoolBlock> PoolBlocks() {
  std::lock_guard lock(pool_mutex);
  std::vector<PoolBlock> blocks;
  for (const auto& [address, info] : Blocks()) blocks.push_back({info.tag, info.bytes});
  return blocks;
}

// Reads the lowest byte first, undoing MakePoolTag: 0x656E6F4E gives "None". Unprintable bytes
// become dots, so the text is always four characters.
std::string PoolTagText(ULONG tag) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
    text += (c >= 0x20 && c < 0x7F) ? c : '.';
  }
  return text;
}

}  // namespace wdm

PVOID ExAllocatePoolWithTag(POOL_TYPE type, SIZE_T bytes, ULONG tag) {
  const KIRQL irql = KeGetCurrentIrql();
  if (irql > DISPATCH_LEVEL || (type == PagedPool && irql > APC_LEVEL)) {
    // Reports the fault, then continues with the allocation if ReportFault returns.
    wdm::internal::ReportFault("pool of type " + std::to_string(type) + " allocated at IRQL " + std::to_string(irql));
  }
  if (wdm::internal::AllocationFails(wdm::AllocationKind::kPool)) return nullptr;
  // A block of 0 bytes is still a distinct block to free.
  void* block = ::operator new(bytes ? bytes : 1, std::nothrow);
  if (!block) return nullptr;
  std::lock_guard lock(wdm::pool_mutex);
  // Records the size asked for, so a 0-byte request is listed as 0 although one byte was
  // allocated.
  wdm::Blocks().emplace(block, wdm::BlockInfo{tag, bytes});
  return block;
}

PVOID ExAllocatePool(POOL_TYPE type, SIZE_T bytes) {
  return ExAllocatePoolWithTag(type, bytes, MakePoolTag('N', 'o', 'n', 'e'));
}

void ExFreePool(PVOID block) {
  if (!block) {
    wdm::internal::ReportFault("ExFreePool of a null pointer");
    return;
  }
  {
    std::lock_guard lock(wdm::pool_mutex);
    // Erased before the memory is released; otherwise another thread could be given the same
    // address while the old entry was still there, and its emplace would change nothing. Nulling
    // the pointer marks an unknown block, so the fault is reported after the lock is dropped.
    if (wdm::Blocks().erase(block) == 0) {
      block = nullptr;
    }
  }
  if (!block) {
    wdm::internal::ReportFault("ExFreePool of memory that is no pool block (freed twice?)");
    return;
  }
  ::operator delete(block);
}

// The tag is not compared with the recorded one.
void ExFreePoolWithTag(PVOID block, ULONG) { ExFreePool(block); }
