/*
 * Memory queries are answered from /proc and the control group's files, read afresh on each call.
 * ReadFigures gathers physical memory and swap in bytes, and Fill turns them into a
 * MEMORYSTATUSEX. Both status functions go through Fill, the older one copying the result field by
 * field. LocalAlloc and LocalFree are separate from this and sit directly on the C heap.
 */
#include "platform/win/memory.h"

#include <sys/sysinfo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "platform/win/kernel/last_error.h"

namespace {

constexpr std::uint64_t kUserAddressSpace = std::uint64_t{1} << 47;  // x86-64 user half

struct MemoryFigures {
  std::uint64_t total_phys = 0;
  std::uint64_t avail_phys = 0;
  std::uint64_t total_swap = 0;
  std::uint64_t free_swap = 0;
};

// A "Name:   123 kB" figure of a /proc file, in bytes.
std::optional<std::uint64_t> ProcFigure(const char* file, std::string_view name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // The size test keeps the index in range, and the colon test rejects a longer name that merely
    // begins with this one.
    if (line.size() <= name.size() || line.compare(0, name.size(), name) != 0 || line[name.size()] != ':') continue;
    // strtoull skips the blanks and stops at the unit, so "MemTotal:   2048 kB" gives 2048 * 1024
    // = 2097152.
    return std::strtoull(line.c_str() + name.size() + 1, nullptr, 10) * 1024;
  }
  return std::nullopt;
}

// A plain number in a cgroup file; nullopt for "max" or a missing file.
std::optional<std::uint64_t> CgroupFigure(const char* file) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text) || text.empty() || text == "max") return std::nullopt;
  char* end = nullptr;
  const std::uint64_t value = std::strtoull(text.c_str(), &end, 10);
  return end && *end == '\0' ? std::optional(value) : std::nullopt;
}

MemoryFigures ReadFigures() {
  MemoryFigures figures;
  const auto total = ProcFigure("/proc/meminfo", "MemTotal");
  auto available = ProcFigure("/proc/meminfo", "MemAvailable");
  // Kernels before MemAvailable existed still report MemFree, a lower figure because it leaves out
  // reclaimable cache.
  if (!available) available = ProcFigure("/proc/meminfo", "MemFree");
  if (total && available) {
    figures.total_phys = *total;
    figures.avail_phys = *available;
    figures.total_swap = ProcFigure("/proc/meminfo", "SwapTotal").value_or(0);
    figures.free_swap = ProcFigure("/proc/meminfo", "SwapFree").value_or(0);
  } else {
    struct sysinfo info {};
    if (::sysinfo(&info) == 0) {
      // sysinfo counts in blocks of mem_unit bytes, hence the multiplication.
      figures.total_phys = std::uint64_t{info.totalram} * info.mem_unit;
      figures.avail_phys = std::uint64_t{info.freeram} * info.mem_unit;
      figures.total_swap = std::uint64_t{info.totalswap} * info.mem_unit;
      figures.free_swap = std::uint64_t{info.freeswap} * info.mem_unit;
    }
  }
  const auto limit = CgroupFigure("/sys/fs/cgroup/memory.max");
  // With 8 GiB in the machine, a 2 GiB limit and 1.5 GiB used, the total becomes 2 GiB and the
  // available memory at most 0.5 GiB. If no total could be read it is 0, and the limit is not
  // applied.
  if (limit && *limit < figures.total_phys) {
    const std::uint64_t used = CgroupFigure("/sys/fs/cgroup/memory.current").value_or(0);
    figures.total_phys = *limit;
    // Usage can reach or pass the limit; the test keeps the unsigned subtraction from wrapping to
    // a huge value.
    const std::uint64_t left = used < *limit ? *limit - used : 0;
    if (left < figures.avail_phys) figures.avail_phys = left;
  }
  // Fill subtracts available from total, so available must never be the larger.
  if (figures.avail_phys > figures.total_phys) figures.avail_phys = figures.total_phys;
  return figures;
}

void Fill(MEMORYSTATUSEX& status) {
  const MemoryFigures figures = ReadFigures();
  // An unknown total reports a load of 0 instead of dividing by zero; 8 GiB total with 2 GiB
  // available gives 75.
  status.dwMemoryLoad = figures.total_phys == 0
                            ? 0
                            : static_cast<DWORD>((figures.total_phys - figures.avail_phys) * 100 / figures.total_phys);
  status.ullTotalPhys = figures.total_phys;
  status.ullAvailPhys = figures.avail_phys;
  status.ullTotalPageFile = figures.total_phys + figures.total_swap;
  status.ullAvailPageFile = figures.avail_phys + figures.free_swap;
  status.ullTotalVirtual = kUserAddressSpace;
  // When VmSize cannot be read, the whole address space counts as available.
  const std::uint64_t mapped = ProcFigure("/proc/self/status", "VmSize").value_or(0);
  status.ullAvailVirtual = mapped < kUserAddressSpace ? kUserAddressSpace - mapped : 0;
  status.ullAvailExtendedVirtual = 0;
}

}  // namespace

void GlobalMemoryStatus(LPMEMORYSTATUS buffer) {
  if (!buffer) return;
  MEMORYSTATUSEX status{};
  Fill(status);
  // The length is written here and not checked on entry, unlike in the Ex form.
  buffer->dwLength = sizeof(MEMORYSTATUS);
  buffer->dwMemoryLoad = status.dwMemoryLoad;
  buffer->dwTotalPhys = status.ullTotalPhys;
  buffer->dwAvailPhys = status.ullAvailPhys;
  buffer->dwTotalPageFile = status.ullTotalPageFile;
  buffer->dwAvailPageFile = status.ullAvailPageFile;
  buffer->dwTotalVirtual = status.ullTotalVirtual;
  buffer->dwAvailVirtual = status.ullAvailVirtual;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX buffer) {
  if (!buffer || buffer->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Fill(*buffer);
  return TRUE;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  // A request for 0 bytes allocates one, because malloc(0) may return null, which would look like
  // a failure.
  void* block = (flags & LMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

HLOCAL LocalFree(HLOCAL memory) {
  // free ignores null, so a null handle is accepted.
  std::free(memory);
  return nullptr;
}
