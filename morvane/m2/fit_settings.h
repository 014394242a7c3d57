// The caustic fit's two service settings, kept in the registry under the
// program key of the current user: "Sigma" (text, the outlier threshold) and
// "weighted" (a 32-bit number, non-zero for a fit of relative residuals).
#pragma once

namespace morvane {

// Rereads both values. A missing key or value, or one that cannot be read,
// leaves the caller's setting as it is. "Sigma" is read into 8 bytes: a text
// that does not fit there with its terminator counts as missing.
void RefreshFitSettings(double& SigmaChange, bool& FWeightedM2Fit);

}  // namespace morvane
