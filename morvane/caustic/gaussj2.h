// The caustic fit's Gauss-Jordan solver, shared with the display library.
#pragma once

#include "numeric/gaussj2.h"

namespace morvane {
using numeric::gaussj2;
}  // namespace morvane
