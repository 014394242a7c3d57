// The M2 measurement's service settings, kept in the registry under the
// program key of the current user: the caustic fit's "Sigma" (text, the
// outlier threshold) and "weighted" (a 32-bit number, non-zero for a fit of
// relative residuals), and the values other parts of the M2 measurement read
// the same way ("Shrink", "M2Advanced").
#pragma once

#include <cstdint>

namespace morvane {

// Rereads both values. A missing key or value, or one that cannot be read,
// leaves the caller's setting as it is. "Sigma" is read into 8 bytes: a text
// that does not fit there with its terminator counts as missing.
void RefreshFitSettings(double& SigmaChange, bool& FWeightedM2Fit);

// A number written as text of at most 7 characters (8 bytes with the
// terminator) under the program key; false, leaving `value`, when the key or
// value is missing, unreadable or too long.
bool ReadProgramTextNumber(const char* name, double& value);
// A 32-bit number under the program key; false, leaving `value`, when missing.
bool ReadProgramNumber(const char* name, std::uint32_t& value);

}  // namespace morvane
