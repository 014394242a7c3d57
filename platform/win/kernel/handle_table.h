// The process's table of kernel-object handles (events, threads, files, file
// mappings, mutexes, ...). A HANDLE is a number that names a shared reference to
// an object; CloseHandle drops the reference, and the object lives on while any
// other handle or user still holds it. Handle values are never reused within a
// process, so a stale handle is reported instead of reaching a new object.
#pragma once

#include <memory>

#include "platform/win/kernel/windef.h"

namespace winlayer {

// Base of every object a HANDLE can name.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Stores `object` and returns its new handle (never null, never
// INVALID_HANDLE_VALUE).
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object a handle names, or null for an unknown or closed handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object a handle names when it is a T, else null.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace winlayer

// Drops the handle; FALSE with ERROR_INVALID_HANDLE when it names nothing.
BOOL CloseHandle(HANDLE handle);
