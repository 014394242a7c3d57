/*
 * Builds number fields for dialogs as an edit, an optional range check and a spin tied to that
 * edit, and offers two small helpers for ranges and the registry's permission.
 */
#include "morvane/m2/dialogs/fields.h"

#include <algorithm>
#include <cstdint>

#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "morvane/caustic/fit_settings.h"

namespace m2_dialogs {

// A spin's id is its field's plus one in every M2 template.
TDblEdit* DoubleField(TWindow* dialog, int id, UINT textLimit, int digits, double step, double min, double max,
                      bool validate) {
  auto* edit = new TDblEdit(dialog, id, id + 1, textLimit, digits);
  // Without the check typed numbers are not held to the range, but the spin still gets min and
  // max.
  if (validate) edit->SetValidator(new TDoubleValidator(min, max));
  new TDblSpin(dialog, id + 1, step, min, max, edit, true);
  return edit;
}

TIntEdit* IntField(TWindow* dialog, int id, UINT textLimit, int step, int min, int max, bool validate) {
  auto* edit = new TIntEdit(dialog, id, id + 1, textLimit);
  if (validate) edit->SetValidator(new TIntValidator(min, max));
  new TIntSpin(dialog, id + 1, step, min, max, edit);
  return edit;
}

void SetDoubleRange(TDblEdit* edit, double min, double max) {
  edit->SetMin(min);
  edit->SetMax(max);
  // std::clamp is undefined when its upper bound is below the lower. With min 5 and max 3 the
  // bounds become 5 and 5, so the value ends at 5.
  edit->SetValue(std::clamp(edit->GetValue(), min, std::max(min, max)));
}

bool AdvancedAllowed() {
  std::uint32_t allowed = 0;
  // A value that cannot be read counts as not allowed, the same as 0.
  return morvane::ReadProgramNumber("M2Advanced", allowed) && allowed != 0;
}

}  // namespace m2_dialogs
