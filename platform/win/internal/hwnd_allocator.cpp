/*
 * Hands out window handle values from blocks reserved in a counter file that the processes of one
 * layer home share. AllocateWindowHandle serves values from the current block in memory and goes
 * to ReserveBlock only when that block is used up or the home has changed. Each block taken is
 * also recorded, and AllocatedHere searches that record. One mutex guards both the block and the
 * record among threads, while the flock keeps processes apart.
 */
#include "platform/win/internal/hwnd_allocator.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/layer_home.h"

namespace winlayer::internal {
namespace {

struct Block {
  std::filesystem::path file;  // where the block came from
  std::uint32_t next = 0;
  std::uint32_t end = 0;
};

// Closes the descriptor (and so drops the flock) on every path.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reserves [first, first + kHandleBlock) in the counter file.
std::optional<std::uint32_t> ReserveBlock(const std::filesystem::path& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX) != 0) {
    SetLastErrorFromErrno(errno);
    return std::nullopt;
  }
  char text[32] = {};
  const ssize_t length = ::pread(fd.get(), text, sizeof(text) - 1, 0);
  std::uint32_t first = kFirstHandle;
  if (length > 0) {
    std::uint32_t stored = 0;
    auto [end, error] = std::from_chars(text, text + length, stored);
    // An empty, unreadable or out-of-range counter restarts at kFirstHandle. The largest accepted
    // value is 0xFFFFFEC0; it stores 0xFFFFFF00 as the next one, which the following caller
    // rejects and so wraps.
    if (error == std::errc() && stored >= kFirstHandle && stored <= kLastHandle - kHandleBlock) first = stored;
  }
  const std::string next = std::to_string(first + kHandleBlock) + "\n";
  // Truncated first, because a shorter number, as after the wrap, would leave old digits behind
  // it.
  if (::ftruncate(fd.get(), 0) != 0 ||
      ::pwrite(fd.get(), next.data(), next.size(), 0) != static_cast<ssize_t>(next.size())) {
    SetLastErrorFromErrno(errno);
    return std::nullopt;
  }
  return first;
}

struct Allocator {
  std::mutex mutex;
  Block block;                                                         // under `mutex`
  std::vector<std::pair<std::filesystem::path, std::uint32_t>> taken;  // blocks taken, under `mutex`
};

Allocator& TheAllocator() {
  static Allocator* allocator = new Allocator;  // lives until exit: other threads may still ask
  return *allocator;
}

}  // namespace

std::optional<std::uint32_t> AllocateWindowHandle() {
  Allocator& allocator = TheAllocator();
  std::lock_guard lock(allocator.mutex);
  Block& block = allocator.block;
  std::filesystem::path file = LayerDir("run") / "hwnd-next";
  // A fresh Block has next and end both 0, so the first call reserves too.
  if (block.next == block.end || block.file != file) {
    std::optional<std::uint32_t> first = ReserveBlock(file);
    if (!first) return std::nullopt;
    block = Block{file, *first, *first + kHandleBlock};
    allocator.taken.emplace_back(file, *first);
  }
  return block.next++;
}

bool AllocatedHere(std::uint32_t value) {
  const std::filesystem::path file = LayerDir("run") / "hwnd-next";
  Allocator& allocator = TheAllocator();
  std::lock_guard lock(allocator.mutex);
  for (const auto& [from, first] : allocator.taken) {
    // The first test keeps the unsigned subtraction from wrapping.
    if (value >= first && value - first < kHandleBlock && from == file) return true;
  }
  return false;
}

}  // namespace winlayer::internal
