// Waiting on the GUI thread: runs the readers' hand-overs and the waiting
// window messages once.
#pragma once

#include "platform/vcl/application.h"
#include "platform/vcl/synchronize.h"

namespace tablix {

inline void PumpOnce() {
  vcl::CheckSynchronize();
  if (vcl::Application) vcl::Application->ProcessMessages();
}

}  // namespace tablix
