// Controls of a dialog by id.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/send.h"
#include "platform/win/window.h"

HWND GetDlgItem(HWND dialog, int id) {
  // Only direct children are searched, in sibling order, so when two controls share an id the
  // first one wins.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindowLongPtr(child, GWLP_ID) == id) return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND control) { return static_cast<int>(GetWindowLongPtr(control, GWLP_ID)); }

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowText(control, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR text, int max_count) {
  // Emptied before the lookup, so a missing control still leaves the caller a terminated string.
  if (text && max_count > 0) text[0] = '\0';
  const HWND control = GetDlgItem(dialog, id);
  return control ? static_cast<UINT>(GetWindowText(control, text, max_count)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  // The longest result, "-2147483648", takes 12 bytes with its terminator.
  char text[16];
  if (is_signed) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  return SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  // Cleared first, so each early return below reports failure; it turns TRUE only after the last
  // check. This lets a caller tell a real 0 from an error.
  if (translated) *translated = FALSE;
  char text[64];
  if (!GetDlgItem(dialog, id)) return 0;
  GetDlgItemText(dialog, id, text, sizeof text);
  std::string number(text);
  // Blanks around the number are allowed, nothing else.
  const auto first = number.find_first_not_of(" \t");
  const auto last = number.find_last_not_of(" \t");
  if (first == std::string::npos) return 0;
  // For " 42 " first is 1 and last is 2, so two characters from index 1 are kept: "42".
  number = number.substr(first, last - first + 1);
  // The range check alone would let "-0" through as 0.
  if (!is_signed && number[0] == '-') return 0;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(number.c_str(), &end, 10);
  // The end pointer must reach the terminator, so "12x" fails. ERANGE catches numbers too long
  // even for long long.
  if (!end || *end != '\0' || errno == ERANGE) return 0;
  // Unsigned 4294967295 passes and 4294967296 fails. A signed -1 passes and is returned as
  // 4294967295, which the caller casts back.
  if (is_signed ? (value < INT32_MIN || value > INT32_MAX) : (value < 0 || value > UINT32_MAX)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessage(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  bool found = false;
  for (int id = first; id <= last; ++id) {
    const HWND control = GetDlgItem(dialog, id);
    if (!control) continue;
    found = true;
    SendMessage(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // TRUE means that some id in the range exists, even if `check` lies outside it and every button
  // was cleared.
  return found ? TRUE : FALSE;
}
