// The progress-window maker that builds a TStatusOp on the MDI client. The
// program's start-up puts it into the neighbours it installs; making the
// maker registers dialog 25000 as the program's.
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::status {

StatusOpMaker TStatusOpMaker();

}  // namespace morvane::status
