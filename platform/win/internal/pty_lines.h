// The shared block behind PseudoTerminalLines (pty_modem_lines.h), as the
// serial port reaches it: four 32-bit words in a file of the run folder,
// mapped by the simulator and by every port opened on the pty.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace winlayer::internal {

struct PtyLineBlock {
  std::atomic<std::uint32_t> input;       // TIOCM_CTS, TIOCM_DSR, TIOCM_RI, TIOCM_CD: driven by the far end
  std::atomic<std::uint32_t> output;      // TIOCM_RTS, TIOCM_DTR: driven by the port
  std::atomic<std::uint32_t> rts_raised;  // rising edges of RTS
  std::atomic<std::uint32_t> dtr_raised;  // rising edges of DTR
};
static_assert(sizeof(PtyLineBlock) == 16);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "the block is shared between processes");

// The block's file for a device path.
std::string PtyLinesFile(const std::string& device_path);

// A port's view of the lines of `device_path`: none when no live simulator
// gave that pty lines.
class PtyLines {
 public:
  static std::shared_ptr<PtyLines> Find(const std::string& device_path);
  ~PtyLines();
  PtyLines(const PtyLines&) = delete;
  PtyLines& operator=(const PtyLines&) = delete;

  int input() const { return static_cast<int>(block_->input.load(std::memory_order_acquire)); }
  void SetOutput(int line, bool on);

 private:
  explicit PtyLines(PtyLineBlock* block) : block_(block) {}
  PtyLineBlock* const block_;
};

}  // namespace winlayer::internal
