// Modem lines of pseudo-terminals: the simulator's side (PseudoTerminalLines)
// and the port's (internal::PtyLines). The block's file is held under a shared
// flock by its simulator; a port that can take it exclusively knows that no
// simulator is left and ignores it.
#include "platform/win/pty_modem_lines.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/internal/named_object.h"
#include "platform/win/internal/pty_lines.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/serial_port.h"

namespace winlayer {
namespace internal {
namespace {

// MAP_SHARED makes the stores of one process visible to the other; a private mapping would cut the
// two sides apart.
PtyLineBlock* Map(int fd) {
  void* memory = ::mmap(nullptr, sizeof(PtyLineBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return memory == MAP_FAILED ? nullptr : static_cast<PtyLineBlock*>(memory);
}

}  // namespace

// Both sides derive the file name here from the device path, so they meet only if they pass the
// same one.
std::string PtyLinesFile(const std::string& device_path) {
  return RunFile("ptylines", ObjectKey(device_path), "").string();
}

// Gives null when there is no file, no simulator holding it, or no complete block, so the caller
// can treat the port as one without lines.
std::shared_ptr<PtyLines> PtyLines::Find(const std::string& device_path) {
  const std::string file = PtyLinesFile(device_path);
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  struct stat info {};
  // Only EWOULDBLOCK proves that somebody holds the lock. If the lock is won instead, the file is
  // a leftover, and closing the descriptor gives the lock back.
  const bool live = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  PtyLineBlock* block = nullptr;
  // The size check matters because touching a mapped page past the end of the file raises SIGBUS.
  // It also turns down a block that Create has just truncated.
  if (live && ::fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(sizeof(PtyLineBlock))) block = Map(fd);
  ::close(fd);  // the mapping stays
  if (!block) return nullptr;
  return std::shared_ptr<PtyLines>(new PtyLines(block));
}

PtyLines::~PtyLines() { ::munmap(block_, sizeof(PtyLineBlock)); }

// `line` is a TIOCM_ bit, used directly as the mask in the shared word.
void PtyLines::SetOutput(int line, bool on) {
  const std::uint32_t bit = static_cast<std::uint32_t>(line);
  const std::uint32_t before =
      on ? block_->output.fetch_or(bit, std::memory_order_acq_rel) : block_->output.fetch_and(~bit);
  // Only a change from off to on counts: on, on, off, on adds 2. The value from the atomic
  // operation itself decides this, so two threads raising the line together count once.
  if (!on || (before & bit)) return;
  if (line == TIOCM_RTS) block_->rts_raised.fetch_add(1, std::memory_order_acq_rel);
  if (line == TIOCM_DTR) block_->dtr_raised.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace internal

std::unique_ptr<PseudoTerminalLines> PseudoTerminalLines::Create(const std::string& device_path) {
  std::string file = internal::PtyLinesFile(device_path);
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    SetLastErrorFromErrno(errno);
    return nullptr;
  }
  // Exclusive while the block is set to all-off, then shared for as long as the lines live.
  internal::PtyLineBlock* block = nullptr;
  // Cutting to 0 drops what an earlier run left, and growing again fills the block with zero
  // bytes, so every line and counter starts at 0.
  if (::flock(fd, LOCK_EX) == 0 && ::ftruncate(fd, 0) == 0 && ::ftruncate(fd, sizeof(internal::PtyLineBlock)) == 0) {
    block = internal::Map(fd);
  }
  if (!block || ::flock(fd, LOCK_SH) != 0) {
    // The error is saved first because munmap and close may overwrite errno.
    SetLastErrorFromErrno(errno);
    if (block) ::munmap(block, sizeof(internal::PtyLineBlock));
    ::close(fd);
    return nullptr;
  }
  // The constructor is private, so make_unique cannot be used. The object takes over the
  // descriptor, the mapping and the file name.
  return std::unique_ptr<PseudoTerminalLines>(new PseudoTerminalLines(fd, block, std::move(file)));
}

PseudoTerminalLines::PseudoTerminalLines(int fd, internal::PtyLineBlock* block, std::string file)
    : fd_(fd), block_(block), file_(std::move(file)) {}

// The name goes first, while the lock is still held; closing the descriptor then ends the shared
// lock that marks the lines as live.
PseudoTerminalLines::~PseudoTerminalLines() {
  ::unlink(file_.c_str());
  ::munmap(block_, sizeof(internal::PtyLineBlock));
  ::close(fd_);
}

// Replaces all four lines in one store: a flag missing from `status` goes off, and the port never
// sees half a change.
void PseudoTerminalLines::SetModemStatus(DWORD status) {
  std::uint32_t lines = 0;
  if (status & MS_CTS_ON) lines |= TIOCM_CTS;
  if (status & MS_DSR_ON) lines |= TIOCM_DSR;
  if (status & MS_RING_ON) lines |= TIOCM_RI;
  if (status & MS_RLSD_ON) lines |= TIOCM_CD;
  block_->input.store(lines, std::memory_order_release);
}

DWORD PseudoTerminalLines::modem_status() const {
  const std::uint32_t lines = block_->input.load(std::memory_order_acquire);
  DWORD status = 0;
  if (lines & TIOCM_CTS) status |= MS_CTS_ON;
  if (lines & TIOCM_DSR) status |= MS_DSR_ON;
  if (lines & TIOCM_RI) status |= MS_RING_ON;
  if (lines & TIOCM_CD) status |= MS_RLSD_ON;
  return status;
}

bool PseudoTerminalLines::rts() const { return block_->output.load(std::memory_order_acquire) & TIOCM_RTS; }
bool PseudoTerminalLines::dtr() const { return block_->output.load(std::memory_order_acquire) & TIOCM_DTR; }
// Compare with an earlier reading to notice a pulse that rts() was too late to see.
std::uint32_t PseudoTerminalLines::rts_raised() const { return block_->rts_raised.load(std::memory_order_acquire); }
std::uint32_t PseudoTerminalLines::dtr_raised() const { return block_->dtr_raised.load(std::memory_order_acquire); }

}  // namespace winlayer
