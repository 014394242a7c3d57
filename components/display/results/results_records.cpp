/*
 * Returns a results record to its initial state while keeping Circular.
 */
#include "components/display/results/results_records.h"

namespace components::display {

void ResultsStruct::Reset() {
  const bool circular = Circular;
  *this = ResultsStruct();
  Circular = circular;
}

}  // namespace components::display
