/*
 * Provides page-file style mappings on top of POSIX shared memory: an unnamed mapping is a memfd,
 * a named one a shared memory object whose name is reference-counted across processes. Handles and
 * views both hold a shared Section, which owns the descriptor, so the memory lives until the last
 * of either is gone. One process-wide state records the open named sections and the mapped views.
 * Its mutex is taken before the namespace lock that guards names between processes, and code that
 * needs both must keep that order.
 */
#include "platform/win/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/win/internal/named_object.h"
#include "platform/win/kernel/last_error.h"

namespace {

using winlayer::internal::NameReference;

constexpr char kKind[] = "shm";
// Offsets must be multiples of 64 KiB, as on Windows, which is coarser than the usual page size
// mmap asks for.
constexpr std::uint64_t kViewAlignment = 64 * 1024;

// The memory of one mapping in this process: shared by every handle and view
// of it, and for a named mapping the process's hold on the name.
class Section {
 public:
  // Takes ownership of `fd`. An unnamed mapping passes no reference, and then the destructor only
  // closes the descriptor.
  Section(int fd, std::string shm_name, std::optional<NameReference> reference)
      : fd_(fd), shm_name_(std::move(shm_name)), reference_(std::move(reference)) {}
  // The release and the unlink happen under one namespace lock, so no other process can take the
  // name between them. Unlinking removes just the name; the memory goes when its last descriptor
  // and view do.
  ~Section() {
    if (reference_) {
      int error = 0;
      auto lock = winlayer::internal::LockNamespace(&error);
      if (reference_->ReleaseLast()) ::shm_unlink(shm_name_.c_str());
    }
    ::close(fd_);
  }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  int fd() const { return fd_; }
  // Asks the descriptor, because a process that opened an existing mapping was never told its
  // size. A failure gives 0, which makes MapViewOfFile refuse every offset.
  std::uint64_t Size() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  }

 private:
  int fd_;
  std::string shm_name_;  // empty when unnamed
  std::optional<NameReference> reference_;
};

// Write permission belongs to the handle, not to the section, so two handles to one mapping can
// differ in what they allow.
class MappingHandle final : public winlayer::KernelObject {
 public:
  MappingHandle(std::shared_ptr<Section> section, bool writable) : section(std::move(section)), writable(writable) {}
  std::shared_ptr<Section> section;
  bool writable;
};

// `length` is what was passed to mmap and is needed again for munmap, since UnmapViewOfFile
// receives only the address.
struct View {
  std::shared_ptr<Section> section;  // keeps the mapping alive as Windows does
  std::size_t length;
  bool writable;
};

// `named` holds weak pointers so that the table does not keep a mapping alive; `views` holds
// strong ones through View.
struct ProcessState {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<Section>> named;  // by object key
  std::map<std::uintptr_t, View> views;                 // by base address
};

ProcessState& State() {
  static ProcessState* state = new ProcessState;  // lives until exit: views may outlive statics
  return *state;
}

HANDLE FailMapping(DWORD code) {
  SetLastError(code);
  return nullptr;
}

HANDLE NewHandle(std::shared_ptr<Section> section, bool writable) {
  return winlayer::InsertHandle(std::make_shared<MappingHandle>(std::move(section), writable));
}

// Opens or creates the named section; `*existed` tells which. Call with the
// process state locked.
std::shared_ptr<Section> OpenNamed(const std::string& key, std::optional<std::uint64_t> create_size, bool* existed,
                                   DWORD* error_code) {
  ProcessState& state = State();
  // A section already open in this process is shared, so the process holds one reference on the
  // name however many handles it has.
  if (auto section = state.named[key].lock()) {
    *existed = true;
    return section;
  }
  int error = 0;
  auto lock = winlayer::internal::LockNamespace(&error);
  if (!lock) {
    *error_code = winlayer::ErrorFromErrno(error);
    return nullptr;
  }
  const std::string shm_name = winlayer::internal::SharedMemoryName(kKind, key);
  *existed = NameReference::IsHeld(kKind, key, [&] { ::shm_unlink(shm_name.c_str()); });
  int fd = -1;
  // For an existing mapping `create_size` is ignored and the size it was created with stands.
  if (*existed) {
    fd = ::shm_open(shm_name.c_str(), O_RDWR | O_CLOEXEC, 0);
  } else if (create_size) {
    // O_EXCL makes this fail instead of adopting an object that already bears the name. The fchmod
    // follows because the umask may have removed bits from the mode given here.
    fd = ::shm_open(shm_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 && (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, static_cast<off_t>(*create_size)) != 0)) {
      // Saved first, as close and shm_unlink may overwrite errno.
      error = errno;
      ::close(fd);
      ::shm_unlink(shm_name.c_str());
      *error_code = winlayer::ErrorFromErrno(error);
      return nullptr;
    }
  } else {
    *error_code = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  if (fd < 0) {
    *error_code = errno == ENOENT ? ERROR_FILE_NOT_FOUND : winlayer::ErrorFromErrno(errno);
    return nullptr;
  }
  // Taken while the namespace lock is still held, so the object cannot lose its last holder
  // between being opened and being counted here.
  std::optional<NameReference> reference = NameReference::Take(kKind, key, &error);
  if (!reference) {
    ::close(fd);
    // Removes only an object this call created; an existing one belongs to its other holders.
    if (!*existed) ::shm_unlink(shm_name.c_str());
    *error_code = winlayer::ErrorFromErrno(error);
    return nullptr;
  }
  auto section = std::make_shared<Section>(fd, shm_name, std::move(reference));
  state.named[key] = section;
  return section;
}

}  // namespace

HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximum_size_high,
                         DWORD maximum_size_low, LPCSTR name) {
  if (file != INVALID_HANDLE_VALUE) return FailMapping(ERROR_NOT_SUPPORTED);  // only page-file backed mappings
  // Only the low byte holds the page protection; the higher bits are dropped without a check.
  const DWORD page = protect & 0xFF;
  if (page != PAGE_READONLY && page != PAGE_READWRITE && page != PAGE_WRITECOPY) {
    return FailMapping(ERROR_INVALID_PARAMETER);
  }
  // The two halves form one 64-bit size: high 1 and low 0 mean 4 GiB. Zero is refused because
  // there is no file to take a size from.
  const std::uint64_t size = (std::uint64_t{maximum_size_high} << 32) | maximum_size_low;
  if (size == 0) return FailMapping(ERROR_INVALID_PARAMETER);
  const bool writable = page != PAGE_READONLY;

  if (!name) {
    const int fd = ::memfd_create("winlayer-mapping", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      const DWORD code = winlayer::ErrorFromErrno(errno);
      if (fd >= 0) ::close(fd);
      return FailMapping(code);
    }
    HANDLE handle = NewHandle(std::make_shared<Section>(fd, std::string(), std::nullopt), writable);
    SetLastError(ERROR_SUCCESS);
    return handle;
  }
  // Held across lookup and creation, so two threads creating the same name end up with one
  // Section.
  std::lock_guard guard(State().mutex);
  bool existed = false;
  DWORD error = ERROR_SUCCESS;
  std::shared_ptr<Section> section = OpenNamed(winlayer::internal::ObjectKey(name), size, &existed, &error);
  if (!section) return FailMapping(error);
  HANDLE handle = NewHandle(std::move(section), writable);
  // Success in both cases: the handle is valid, and the last error alone tells the caller that the
  // mapping was there before. It is set last so that nothing above can replace it.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Passes no size to OpenNamed, which therefore reports ERROR_FILE_NOT_FOUND for an unused name
// instead of creating it.
HANDLE OpenFileMapping(DWORD desired_access, BOOL, LPCSTR name) {
  if (!name) return FailMapping(ERROR_INVALID_PARAMETER);
  std::lock_guard guard(State().mutex);
  bool existed = false;
  DWORD error = ERROR_SUCCESS;
  std::shared_ptr<Section> section = OpenNamed(winlayer::internal::ObjectKey(name), std::nullopt, &existed, &error);
  if (!section) return FailMapping(error);
  const bool writable = (desired_access & (FILE_MAP_WRITE | FILE_MAP_COPY)) != 0;
  return NewHandle(std::move(section), writable);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desired_access, DWORD offset_high, DWORD offset_low, SIZE_T bytes) {
  auto handle = winlayer::LookupHandleAs<MappingHandle>(mapping);
  if (!handle) return FailMapping(ERROR_INVALID_HANDLE);
  // Write access wins when both bits are given: the view is then shared, and its changes reach the
  // other views.
  const bool copy = (desired_access & FILE_MAP_COPY) != 0 && (desired_access & FILE_MAP_WRITE) == 0;
  const bool write = (desired_access & FILE_MAP_WRITE) != 0;
  // A copy view passes even on a read-only handle, since its writes stay private to it.
  if (write && !handle->writable) return FailMapping(ERROR_ACCESS_DENIED);
  const std::uint64_t offset = (std::uint64_t{offset_high} << 32) | offset_low;
  if (offset % kViewAlignment != 0) return FailMapping(ERROR_MAPPED_ALIGNMENT);
  const std::uint64_t size = handle->section->Size();
  // Testing the offset first keeps `size - offset` from wrapping. With size 100000 and offset
  // 65536, up to 34464 bytes can be asked for.
  if (offset >= size || bytes > size - offset) return FailMapping(ERROR_ACCESS_DENIED);
  // Zero bytes means everything from the offset to the end, 34464 in that example.
  const std::size_t length = bytes ? bytes : static_cast<std::size_t>(size - offset);
  const int protection = (write || copy) ? PROT_READ | PROT_WRITE : PROT_READ;
  void* base = ::mmap(nullptr, length, protection, copy ? MAP_PRIVATE : MAP_SHARED, handle->section->fd(),
                      static_cast<off_t>(offset));
  if (base == MAP_FAILED) return FailMapping(winlayer::ErrorFromErrno(errno));
  std::lock_guard guard(State().mutex);
  State().views[reinterpret_cast<std::uintptr_t>(base)] = View{handle->section, length, write || copy};
  return base;
}

BOOL UnmapViewOfFile(LPCVOID base) {
  std::shared_ptr<Section> released;  // dropped outside the lock: it may end the mapping
  {
    std::lock_guard guard(State().mutex);
    // Needs the exact address MapViewOfFile returned; an address inside the view is not found.
    auto it = State().views.find(reinterpret_cast<std::uintptr_t>(base));
    if (it == State().views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    ::munmap(const_cast<void*>(base), it->second.length);
    // Moved out before the entry is erased, because erasing it would otherwise drop the reference
    // while the mutex is held.
    released = std::move(it->second.section);
    State().views.erase(it);
  }
  return TRUE;
}

// Knows only the views made here; any other address fails with ERROR_INVALID_PARAMETER, even if it
// is mapped memory.
SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* buffer, SIZE_T length) {
  if (!buffer || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_BAD_LENGTH);
    return 0;
  }
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  std::lock_guard guard(State().mutex);
  // Finds the first view starting above the address; the one before it is the only view that can
  // contain the address.
  auto it = State().views.upper_bound(where);
  if (it == State().views.begin()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  --it;
  const std::uintptr_t start = it->first;
  // Rounded up because mmap maps whole pages: with 4096-byte pages a view of 5000 bytes ends 8192
  // bytes after its start.
  const std::uintptr_t end = start + (it->second.length + page - 1) / page * page;
  if (where >= end) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The region reported runs from the page of the address to the view's end. For an address 4100
  // bytes into that view it begins at 4096 and is 4096 bytes long, while the allocation base stays
  // the view's start.
  const std::uintptr_t base = where / page * page;
  const DWORD protection = it->second.writable ? PAGE_READWRITE : PAGE_READONLY;
  *buffer = MEMORY_BASIC_INFORMATION{reinterpret_cast<PVOID>(base),
                                     reinterpret_cast<PVOID>(start),
                                     protection,
                                     end - base,
                                     MEM_COMMIT,
                                     protection,
                                     MEM_MAPPED};
  return sizeof(MEMORY_BASIC_INFORMATION);
}
