// The exception classes of the class library. Each keeps its message and says
// its class name, as a handler that reports the exception shows them.
//
//   throw EConvertError(Format("'%s' is not a valid integer value", text));
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vcl {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  virtual std::string ClassName() const { return "Exception"; }
  std::string Message;
};

#define VCL_EXCEPTION(Name, Base)                            \
  class Name : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    std::string ClassName() const override { return #Name; } \
  }

VCL_EXCEPTION(EConvertError, Exception);
VCL_EXCEPTION(EAccessViolation, Exception);
VCL_EXCEPTION(EInvalidOperation, Exception);
VCL_EXCEPTION(EInvalidGraphic, Exception);
VCL_EXCEPTION(EOutOfResources, Exception);
VCL_EXCEPTION(EThread, Exception);
VCL_EXCEPTION(EListError, Exception);
VCL_EXCEPTION(EStringListError, Exception);
VCL_EXCEPTION(ERegistryException, Exception);
VCL_EXCEPTION(EStreamError, Exception);
VCL_EXCEPTION(EFOpenError, EStreamError);
VCL_EXCEPTION(EFCreateError, EStreamError);
VCL_EXCEPTION(EReadError, EStreamError);
VCL_EXCEPTION(EWriteError, EStreamError);

// A failed run-time file operation, with the system's error code.
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, int error_code) : Exception(std::move(message)), ErrorCode(error_code) {}
  std::string ClassName() const override { return "EInOutError"; }
  int ErrorCode;
};

// A failed system call: "System Error.  Code: N.\n" and the system's text.
class EWin32Error : public Exception {
 public:
  explicit EWin32Error(std::uint32_t error_code);
  std::string ClassName() const override { return "EWin32Error"; }
  std::uint32_t ErrorCode;
};

// Raises EWin32Error for the calling thread's last error.
[[noreturn]] void RaiseLastWin32Error();

// Aborts the current operation quietly: the standard exception box does not
// show it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  std::string ClassName() const override { return "EAbort"; }
};
[[noreturn]] void Abort();

}  // namespace vcl
