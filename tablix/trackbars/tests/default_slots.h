// The densities of the wheels' default slots (wheel A slot 0 is the shutter).
#pragma once

#include <array>

namespace tablix_test {

inline constexpr std::array<double, 8> kA = {100, 0, 0, 0.15, 0.3, 0.5, 0.7, 1.0};
inline constexpr std::array<double, 8> kB = {0, 4.3, 4.0, 3.3, 3.0, 2.3, 2.0, 1.3};

}  // namespace tablix_test
