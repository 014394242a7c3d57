/*
 * Shows a text kept in Title, so it can be set before the window exists, and transfers it as a
 * field of exactly TextLimit bytes.
 */
#include "platform/owl/static.h"

#include <cstring>

#include "platform/ui/static_control.h"

TStatic::TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, UINT textLimit,
                 TModule* module)
    : TControl(parent, id, title, x, y, w, h, module), TextLimit(textLimit) {
  Attr.Style = (Attr.Style | SS_LEFT) & ~WS_TABSTOP;
}

TStatic::TStatic(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TControl(parent, resourceId, module), TextLimit(textLimit) {}

LPCSTR TStatic::GetClassName() { return WC_STATIC; }

void TStatic::SetText(const char* text) {
  Title = text ? text : "";
  if (HWindow) ::SetWindowText(HWindow, Title.c_str());
}

UINT TStatic::Transfer(void* buffer, TTransferDirection direction) {
  // A limit of 0 takes no room in the transfer buffer, so the next control's data starts at the
  // same place.
  if (TextLimit == 0 || !buffer) return TextLimit;
  auto* text = static_cast<char*>(buffer);
  if (direction == tdGetData) {
    GetWindowText(text, static_cast<int>(TextLimit));
  } else if (direction == tdSetData) {
    // The field may be full to its last byte with no terminator, so the read stops at TextLimit.
    std::string value(text, strnlen(text, TextLimit));
    SetText(value.c_str());
  }
  return TextLimit;
}
