// The stage of SetFrame that is not built yet: the top-hat figures. Until
// it is, its results stay as the reset gave them.
#include "components/display/results/results.h"

namespace components::display {

void TResults::ComputeTophat() {}

}  // namespace components::display
