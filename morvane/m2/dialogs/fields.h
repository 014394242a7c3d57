// The M2 dialogs' number fields: an edit bound to a template control, its
// range check and its spin, made in one call.
#pragma once

#include <string>

#include "platform/win/kernel/windef.h"

class TDblEdit;
class TIntEdit;
class TWindow;

namespace m2_dialogs {

// A field of `digits` decimals within [min, max], stepped by `step`; without
// `validate` any number is taken.
TDblEdit* DoubleField(TWindow* dialog, int id, UINT textLimit, int digits, double step, double min, double max,
                      bool validate = true);
TIntEdit* IntField(TWindow* dialog, int id, UINT textLimit, int step, int min, int max, bool validate = true);

// Sets a field's range (its check and its spin) and pulls its value into it.
void SetDoubleRange(TDblEdit* edit, double min, double max);

// The text of a failure to build a dialog's controls.
inline constexpr char kControlsFailedText[] = "The dialog's controls could not be made.";

// Whether the registry allows the advanced M2 settings without a table motor.
bool AdvancedAllowed();

}  // namespace m2_dialogs
