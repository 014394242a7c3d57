// The run-control exceptions a host catches from the capture component, and
// the frame error of the frame store and the frame data files.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/exceptions.h"

namespace components::capture {

// The message of each is its class name.
#define CAPTURE_RUN_EXCEPTION(Name)                          \
  class Name : public vcl::Exception {                       \
   public:                                                   \
    Name() : vcl::Exception(#Name) {}                        \
    std::string ClassName() const override { return #Name; } \
  }

CAPTURE_RUN_EXCEPTION(EEndRun);         // end the run
CAPTURE_RUN_EXCEPTION(EAbortRun);       // abort the run
CAPTURE_RUN_EXCEPTION(ESkipRun);        // skip the current step
CAPTURE_RUN_EXCEPTION(ERetryLocation);  // repeat at this location

#undef CAPTURE_RUN_EXCEPTION

// Codes: 160 frame size does not match, 161 unsupported file type, 162 frame
// beyond the end of the file, 164 frame count not taken by the loading
// method, 165 bad frame number or no memory for a frame.
class EFrameError : public vcl::Exception {
 public:
  EFrameError(std::string message, int code)
      : vcl::Exception(std::move(message)), Code(static_cast<std::uint8_t>(code)) {}
  std::string ClassName() const override { return "EFrameError"; }
  std::uint8_t Code;
};

}  // namespace components::capture
