// The automatic run modes' part of Morvane's neighbours: the maker the MDI
// client calls for its capture object, which builds the automatic run and
// the automatic real-time run; the manual kinds are left to their own maker
// (null here, so the client acquires with a plain capture object).
//
//   morvane::Neighbours neighbours;
//   neighbours.make_capture = morvane::m2_auto::TAutoModeMaker();
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::m2_auto {

CaptureMaker TAutoModeMaker();

}  // namespace morvane::m2_auto
