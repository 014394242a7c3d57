/*
 * Keeps the common dialogs' last error code per thread, so threads don't overwrite each other's.
 */
#include "platform/ui/common_dialog.h"

namespace {

thread_local DWORD last_error = 0;

}  // namespace

DWORD CommDlgExtendedError() { return last_error; }

namespace ui::internal {

void SetCommonDialogError(DWORD code) { last_error = code; }

}  // namespace ui::internal
