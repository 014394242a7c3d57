#include "platform/win/mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/win/internal/named_object.h"
#include "platform/win/last_error.h"

namespace {

using winlayer::MutexTake;
using winlayer::internal::NameReference;

constexpr char kKind[] = "mutex";
constexpr auto kPollInterval = std::chrono::milliseconds(2);

// One mutex in this process, shared by all its handles. For a named mutex the
// owner file's byte 0 is 1 while a process owns it.
class MutexCore {
 public:
  MutexCore() = default;
  MutexCore(int owner_fd, std::string owner_path, NameReference reference)
      : owner_fd_(owner_fd), owner_path_(std::move(owner_path)), reference_(std::move(reference)) {}
  ~MutexCore() {
    if (reference_) {
      int error = 0;
      auto lock = winlayer::internal::LockNamespace(&error);
      if (reference_->ReleaseLast()) ::unlink(owner_path_.c_str());
    }
    if (owner_fd_ >= 0) ::close(owner_fd_);  // drops the flock if still owned: the mark stays, it was abandoned
  }
  MutexCore(const MutexCore&) = delete;
  MutexCore& operator=(const MutexCore&) = delete;

  MutexTake TryTake() {
    std::lock_guard lock(mutex_);
    return TryTakeLocked();
  }

  bool Release() {
    {
      std::lock_guard lock(mutex_);
      if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
      if (--count_ > 0) return true;
      owner_ = {};
      if (owner_fd_ >= 0) {
        const char free_mark = 0;
        (void)!::pwrite(owner_fd_, &free_mark, 1, 0);
        ::flock(owner_fd_, LOCK_UN);
      }
    }
    released_.notify_all();
    return true;
  }

  MutexTake Wait(DWORD timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock lock(mutex_);
    for (;;) {
      const MutexTake result = TryTakeLocked();
      if (result != MutexTake::kBusy) return result;
      auto slice = owner_fd_ >= 0 ? std::chrono::steady_clock::duration(kPollInterval)
                                  : std::chrono::steady_clock::duration(std::chrono::hours(1));
      if (timeout_ms != INFINITE) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return MutexTake::kBusy;
        slice = std::min(slice, left);
      }
      released_.wait_for(lock, slice);
    }
  }

 private:
  MutexTake TryTakeLocked() {
    const std::thread::id me = std::this_thread::get_id();
    if (count_ > 0) {
      if (owner_ != me) return MutexTake::kBusy;
      ++count_;
      return MutexTake::kTaken;
    }
    bool abandoned = false;
    if (owner_fd_ >= 0) {
      if (::flock(owner_fd_, LOCK_EX | LOCK_NB) != 0) return MutexTake::kBusy;
      char mark = 0;
      abandoned = ::pread(owner_fd_, &mark, 1, 0) == 1 && mark == 1;
      const char taken_mark = 1;
      (void)!::pwrite(owner_fd_, &taken_mark, 1, 0);
    }
    owner_ = me;
    count_ = 1;
    return abandoned ? MutexTake::kAbandoned : MutexTake::kTaken;
  }

  std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;
  unsigned count_ = 0;
  int owner_fd_ = -1;  // named only: the flock that other processes see
  std::string owner_path_;
  std::optional<NameReference> reference_;
};

class MutexHandle final : public winlayer::KernelObject {
 public:
  explicit MutexHandle(std::shared_ptr<MutexCore> core) : core(std::move(core)) {}
  std::shared_ptr<MutexCore> core;
};

struct ProcessState {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<MutexCore>> named;  // by object key
};

ProcessState& State() {
  static ProcessState* state = new ProcessState;  // lives until exit: handles may close during teardown
  return *state;
}

HANDLE Fail(DWORD code) {
  SetLastError(code);
  return nullptr;
}

// Opens the named mutex, creating it when `create`; `*existed` tells which.
std::shared_ptr<MutexCore> OpenNamed(const std::string& key, bool create, bool* existed, DWORD* error_code) {
  ProcessState& state = State();
  std::lock_guard guard(state.mutex);
  if (auto core = state.named[key].lock()) {
    *existed = true;
    return core;
  }
  int error = 0;
  auto lock = winlayer::internal::LockNamespace(&error);
  if (!lock) {
    *error_code = winlayer::ErrorFromErrno(error);
    return nullptr;
  }
  const std::string owner_path = winlayer::internal::RunFile(kKind, key, ".owner").string();
  *existed = NameReference::IsHeld(kKind, key, [&] { ::unlink(owner_path.c_str()); });
  if (!*existed && !create) {
    *error_code = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  const int fd = ::open(owner_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  std::optional<NameReference> reference;
  if (fd >= 0) reference = NameReference::Take(kKind, key, &error);
  if (fd < 0 || !reference) {
    *error_code = winlayer::ErrorFromErrno(fd < 0 ? errno : error);
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  auto core = std::make_shared<MutexCore>(fd, owner_path, std::move(*reference));
  state.named[key] = core;
  return core;
}

std::shared_ptr<MutexCore> Lookup(HANDLE handle) {
  auto mutex = winlayer::LookupHandleAs<MutexHandle>(handle);
  return mutex ? mutex->core : nullptr;
}

}  // namespace

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCSTR name) {
  std::shared_ptr<MutexCore> core;
  bool existed = false;
  if (name) {
    DWORD error = ERROR_SUCCESS;
    core = OpenNamed(winlayer::internal::ObjectKey(name), true, &existed, &error);
    if (!core) return Fail(error);
  } else {
    core = std::make_shared<MutexCore>();
  }
  if (initial_owner && !existed) core->TryTake();
  HANDLE handle = winlayer::InsertHandle(std::make_shared<MutexHandle>(std::move(core)));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE OpenMutex(DWORD, BOOL, LPCSTR name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  bool existed = false;
  DWORD error = ERROR_SUCCESS;
  std::shared_ptr<MutexCore> core = OpenNamed(winlayer::internal::ObjectKey(name), false, &existed, &error);
  if (!core) return Fail(error);
  return winlayer::InsertHandle(std::make_shared<MutexHandle>(std::move(core)));
}

BOOL ReleaseMutex(HANDLE mutex) {
  std::shared_ptr<MutexCore> core = Lookup(mutex);
  if (!core) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!core->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

namespace winlayer {

MutexTake TryTakeMutex(HANDLE mutex) {
  std::shared_ptr<MutexCore> core = Lookup(mutex);
  return core ? core->TryTake() : MutexTake::kNotAMutex;
}

MutexTake WaitForMutex(HANDLE mutex, DWORD timeout_ms) {
  std::shared_ptr<MutexCore> core = Lookup(mutex);
  return core ? core->Wait(timeout_ms) : MutexTake::kNotAMutex;
}

}  // namespace winlayer
