// The context table and each thread's current context.
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/gl/internal/context.h"
#include "platform/gl/internal/pixel_formats.h"
#include "platform/gl/wgl.h"
#include "platform/win/kernel/last_error.h"

namespace gl::internal {
namespace {

struct Entry {
  std::shared_ptr<Context> context;
  std::thread::id owner;  // the thread it is current on, if any
};

struct Table {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, Entry> entries;
  std::uintptr_t next = 0x30000;  // never reused
};

// Allocated once and not destroyed, so a thread that ends during program shutdown can still lock
// the mutex from ~ThreadCurrent.
Table& Contexts() {
  static auto* table = new Table;
  return *table;
}

// The thread's current context; a thread that ends gives its context up.
struct ThreadCurrent {
  std::shared_ptr<Context> context;
  // 0 while context is null; table handles start at 0x30000, so 0 matches no entry.
  std::uintptr_t handle = 0;

  // Locks the table's mutex itself, and std::mutex is not recursive, so callers must not hold it.
  void Release() {
    if (!context) return;
    Table& table = Contexts();
    std::lock_guard lock(table.mutex);
    auto it = table.entries.find(handle);
    if (it != table.entries.end()) it->second.owner = {};
    context.reset();
    handle = 0;
  }
  ~ThreadCurrent() { Release(); }
};

ThreadCurrent& ThisThread() {
  thread_local ThreadCurrent current;
  return current;
}

std::uintptr_t Value(HGLRC context) { return reinterpret_cast<std::uintptr_t>(context); }

}  // namespace

// Null when the thread has none. The pointer is borrowed: the thread's reference keeps it valid
// only while the context stays current.
Context* Current() { return ThisThread().context.get(); }

}  // namespace gl::internal

using gl::internal::Contexts;
using gl::internal::ThisThread;

HGLRC wglCreateContext(HDC dc) {
  if (!gl::internal::HasPixelFormat(dc)) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  auto& table = Contexts();
  std::lock_guard lock(table.mutex);
  // Handles step by 4: 0x30000, then 0x30004. A deleted context's handle therefore finds no entry
  // rather than a newer context.
  const std::uintptr_t handle = table.next;
  table.next += 4;
  table.entries.emplace(handle, gl::internal::Entry{std::make_shared<gl::internal::Context>(), {}});
  return reinterpret_cast<HGLRC>(handle);
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
  auto& current = ThisThread();
  if (!context) {
    current.Release();
    return TRUE;
  }
  const std::uintptr_t handle = gl::internal::Value(context);
  // This thread already owns the context, so only the DC may change. Without this branch the
  // lookup below would meet the thread's own id as owner and report ERROR_BUSY.
  if (handle == current.handle) {
    if (!gl::internal::HasPixelFormat(dc)) {
      SetLastError(ERROR_INVALID_PIXEL_FORMAT);
      return FALSE;
    }
    current.context->MakeCurrentOn(dc);
    return TRUE;
  }
  std::shared_ptr<gl::internal::Context> chosen;
  {
    auto& table = Contexts();
    std::lock_guard lock(table.mutex);
    auto it = table.entries.find(handle);
    if (it == table.entries.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (it->second.owner != std::thread::id{}) {
      SetLastError(ERROR_BUSY);
      return FALSE;
    }
    if (!gl::internal::HasPixelFormat(dc)) {
      SetLastError(ERROR_INVALID_PIXEL_FORMAT);
      return FALSE;
    }
    // Keeps the context alive while the mutex is free between the two lookups. Failures up to here
    // leave the thread's previous context current.
    chosen = it->second.context;
  }
  current.Release();
  {
    auto& table = Contexts();
    std::lock_guard lock(table.mutex);
    auto it = table.entries.find(handle);
    // Deleted or taken by another thread in between: the thread keeps none.
    if (it == table.entries.end() || it->second.owner != std::thread::id{}) {
      SetLastError(it == table.entries.end() ? ERROR_INVALID_HANDLE : ERROR_BUSY);
      return FALSE;
    }
    it->second.owner = std::this_thread::get_id();
  }
  current.context = std::move(chosen);
  current.handle = handle;
  current.context->MakeCurrentOn(dc);
  return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
  const std::uintptr_t handle = gl::internal::Value(context);
  auto& current = ThisThread();
  // Comes before the lock below, because Release locks too. It also clears the owner, which would
  // otherwise lead to ERROR_BUSY.
  if (handle != 0 && handle == current.handle) current.Release();
  // Declared before the lock, so it is destroyed after the unlock: if this is the last reference,
  // the context's destructor runs without the mutex held.
  std::shared_ptr<gl::internal::Context> dropped;
  auto& table = Contexts();
  std::lock_guard lock(table.mutex);
  auto it = table.entries.find(handle);
  if (it == table.entries.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (it->second.owner != std::thread::id{}) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  dropped = std::move(it->second.context);
  table.entries.erase(it);
  return TRUE;
}
