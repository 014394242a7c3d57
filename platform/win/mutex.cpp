#include "platform/win/mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/internal/named_object.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/kernel/waitable.h"

namespace {

using winlayer::internal::NameReference;

constexpr char kKind[] = "mutex";

// One mutex of this process, shared by all its handles. The owner and count
// live under the wait lock. For a named mutex the owner file's byte 0 is 1
// while some process owns it, and this process holds the file's flock while
// one of its threads owns it (or has just found it free for a wait).
class MutexObject final : public winlayer::Waitable, public std::enable_shared_from_this<MutexObject> {
 public:
  MutexObject() = default;
  MutexObject(int owner_fd, std::string owner_path, NameReference reference)
      : owner_fd_(owner_fd), owner_path_(std::move(owner_path)), reference_(std::move(reference)) {}
  ~MutexObject() override;
  MutexObject(const MutexObject&) = delete;
  MutexObject& operator=(const MutexObject&) = delete;

  bool IsSignaled(DWORD thread_id) const override;
  bool Acquire(DWORD thread_id) override;

  // Takes it for the calling thread if that needs no waiting (CreateMutex's initial owner).
  void TakeIfFree() {
    std::lock_guard lock(WaitLock());
    const DWORD me = GetCurrentThreadId();
    if (IsSignaled(me)) Acquire(me);
  }
  bool Release();
  // Lets waiters look again (another process may have released it).
  void Poke() {
    ChangeState([] {});
  }
  // The thread `thread_id` has ended: if it still owns the mutex, the mutex
  // is free again and the next taker learns that it was abandoned.
  void Abandon(DWORD thread_id);

 private:
  DWORD owner_ = 0;  // thread id; 0 when unowned
  unsigned count_ = 0;
  bool abandoned_ = false;           // its owner ended without releasing it
  mutable bool flock_held_ = false;  // named: this process holds the flock
  int owner_fd_ = -1;                // named only
  std::string owner_path_;
  std::optional<NameReference> reference_;
};

// Wakes the waiters of named mutexes that another process holds, every few
// milliseconds while such a mutex was found taken in the last second.
class ContentionPoller {
 public:
  static ContentionPoller& Instance() {
    static ContentionPoller* poller = new ContentionPoller;  // lives until exit, like its thread
    return *poller;
  }
  void Note(const MutexObject* mutex, std::weak_ptr<MutexObject> object) {
    std::lock_guard lock(mutex_);
    watched_[mutex] = Entry{std::move(object), std::chrono::steady_clock::now()};
    if (!running_) {
      running_ = true;
      std::thread([this] { Run(); }).detach();
    }
    wake_.notify_one();
  }

 private:
  struct Entry {
    std::weak_ptr<MutexObject> object;
    std::chrono::steady_clock::time_point noted;
  };
  void Run() {
    for (;;) {
      std::vector<std::shared_ptr<MutexObject>> poke;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !watched_.empty(); });
        const auto now = std::chrono::steady_clock::now();
        for (auto it = watched_.begin(); it != watched_.end();) {
          auto object = it->second.object.lock();
          if (!object || now - it->second.noted > std::chrono::seconds(1)) {
            it = watched_.erase(it);
          } else {
            poke.push_back(std::move(object));
            ++it;
          }
        }
      }
      for (const auto& object : poke) object->Poke();
      poke.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<const MutexObject*, Entry> watched_;
  bool running_ = false;
};

// The mutexes a thread owns, so that its end can abandon them.
class OwnedMutexes {
 public:
  OwnedMutexes() : thread_id_(GetCurrentThreadId()) {}
  ~OwnedMutexes() {
    for (const std::weak_ptr<MutexObject>& owned : owned_) {
      if (auto mutex = owned.lock()) mutex->Abandon(thread_id_);
    }
  }
  void Add(std::weak_ptr<MutexObject> mutex) { owned_.push_back(std::move(mutex)); }
  void Remove(const MutexObject* mutex) {
    std::erase_if(owned_, [&](const std::weak_ptr<MutexObject>& owned) {
      auto locked = owned.lock();
      return !locked || locked.get() == mutex;
    });
  }

 private:
  const DWORD thread_id_;
  std::vector<std::weak_ptr<MutexObject>> owned_;
};

OwnedMutexes& ThreadOwned() {
  thread_local OwnedMutexes owned;
  return owned;
}

MutexObject::~MutexObject() {
  if (reference_) {
    int error = 0;
    auto lock = winlayer::internal::LockNamespace(&error);
    if (reference_->ReleaseLast()) ::unlink(owner_path_.c_str());
  }
  // Closing drops the flock; if a thread still owned it the mark stays, so the
  // next owner learns that it was abandoned.
  if (owner_fd_ >= 0) ::close(owner_fd_);
}

bool MutexObject::IsSignaled(DWORD thread_id) const {
  if (count_ > 0) return owner_ == thread_id;
  if (owner_fd_ < 0 || flock_held_) return true;
  if (::flock(owner_fd_, LOCK_EX | LOCK_NB) == 0) {
    flock_held_ = true;  // kept for the Acquire that follows
    return true;
  }
  // Another process owns it: nothing here will tell us when it lets go.
  ContentionPoller::Instance().Note(this, std::const_pointer_cast<MutexObject>(shared_from_this()));
  return false;
}

bool MutexObject::Acquire(DWORD thread_id) {
  if (count_ > 0) {
    ++count_;
    return false;
  }
  bool abandoned = abandoned_;
  abandoned_ = false;
  if (owner_fd_ >= 0) {
    char mark = 0;
    abandoned = (::pread(owner_fd_, &mark, 1, 0) == 1 && mark == 1) || abandoned;
    const char taken = 1;
    (void)!::pwrite(owner_fd_, &taken, 1, 0);
  }
  owner_ = thread_id;
  count_ = 1;
  // A wait takes the mutex on the waiting thread itself.
  ThreadOwned().Add(weak_from_this());
  return abandoned;
}

void MutexObject::Abandon(DWORD thread_id) {
  ChangeState([&] {
    if (count_ == 0 || owner_ != thread_id) return;
    count_ = 0;
    owner_ = 0;
    abandoned_ = true;
    if (owner_fd_ >= 0) {
      // The mark stays set: another process that takes it learns the same.
      ::flock(owner_fd_, LOCK_UN);
      flock_held_ = false;
    }
  });
}

bool MutexObject::Release() {
  const DWORD me = GetCurrentThreadId();
  bool released = false;
  ChangeState([&] {
    if (count_ == 0 || owner_ != me) return;
    released = true;
    if (--count_ > 0) return;
    owner_ = 0;
    ThreadOwned().Remove(this);
    if (owner_fd_ >= 0) {
      const char free_mark = 0;
      (void)!::pwrite(owner_fd_, &free_mark, 1, 0);
      ::flock(owner_fd_, LOCK_UN);
      flock_held_ = false;
    }
  });
  return released;
}

struct ProcessState {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<MutexObject>> named;  // by object key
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
std::shared_ptr<MutexObject> OpenNamed(const std::string& key, bool create, bool* existed, DWORD* error_code) {
  ProcessState& state = State();
  std::lock_guard guard(state.mutex);
  if (auto mutex = state.named[key].lock()) {
    *existed = true;
    return mutex;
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
  auto mutex = std::make_shared<MutexObject>(fd, owner_path, std::move(*reference));
  state.named[key] = mutex;
  return mutex;
}

}  // namespace

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCSTR name) {
  std::shared_ptr<MutexObject> mutex;
  bool existed = false;
  if (name) {
    DWORD error = ERROR_SUCCESS;
    mutex = OpenNamed(winlayer::internal::ObjectKey(name), true, &existed, &error);
    if (!mutex) return Fail(error);
  } else {
    mutex = std::make_shared<MutexObject>();
  }
  if (initial_owner && !existed) mutex->TakeIfFree();
  HANDLE handle = winlayer::InsertHandle(std::move(mutex));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE OpenMutex(DWORD, BOOL, LPCSTR name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  bool existed = false;
  DWORD error = ERROR_SUCCESS;
  std::shared_ptr<MutexObject> mutex = OpenNamed(winlayer::internal::ObjectKey(name), false, &existed, &error);
  if (!mutex) return Fail(error);
  return winlayer::InsertHandle(std::move(mutex));
}

BOOL ReleaseMutex(HANDLE mutex) {
  std::shared_ptr<MutexObject> object = winlayer::LookupHandleAs<MutexObject>(mutex);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
