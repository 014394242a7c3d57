/*
 * Keeps a scroll bar's range and position in members until its window exists, then writes changes
 * to both and reads from the control. SetupWindow hands the stored values over. Steps, thumb moves
 * and transfers end in SetPosition, which holds the position within the range, so callers may pass
 * values beyond it.
 */
#include "platform/owl/scroll_bar.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/scroll_bar.h"

TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  Attr.Style = (Attr.Style & ~WS_TABSTOP) | (isHScrollBar ? SBS_HORZ : SBS_VERT);
  EnableTransfer();
}

TScrollBar::TScrollBar(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {
  EnableTransfer();
}

LPCSTR TScrollBar::GetClassName() { return WC_SCROLLBAR; }

void TScrollBar::SetupWindow() {
  // The range goes in first, since the control limits a position to the range it has; only the
  // second call redraws.
  TControl::SetupWindow();
  ::SetScrollRange(HWindow, SB_CTL, min_, max_, FALSE);
  ::SetScrollPos(HWindow, SB_CTL, pos_, TRUE);
}

void TScrollBar::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  if (HWindow) ::SetScrollRange(HWindow, SB_CTL, min, max, TRUE);
}

void TScrollBar::GetRange(int& min, int& max) const {
  min = min_;
  max = max_;
  if (HWindow) ::GetScrollRange(HWindow, SB_CTL, &min, &max);
}

void TScrollBar::SetPosition(int position) {
  int min = 0, max = 0;
  GetRange(min, max);
  // std::clamp needs its lower bound first, so a reversed range is sorted. With 0 to 100, a page
  // down from 95 asks for 105 and stops at 100.
  pos_ = std::clamp(position, std::min(min, max), std::max(min, max));
  if (HWindow) ::SetScrollPos(HWindow, SB_CTL, pos_, TRUE);
}

int TScrollBar::GetPosition() const { return HWindow ? ::GetScrollPos(HWindow, SB_CTL) : pos_; }

int TScrollBar::DeltaPos(int delta) {
  SetPosition(GetPosition() + delta);
  return GetPosition();
}

void TScrollBar::ScrollBy(UINT scrollCode, int thumbPos) {
  int min = 0, max = 0;
  GetRange(min, max);
  switch (scrollCode) {
    case SB_LINEUP:
      DeltaPos(-LineMagnitude);
      break;
    case SB_LINEDOWN:
      DeltaPos(LineMagnitude);
      break;
    case SB_PAGEUP:
      DeltaPos(-PageMagnitude);
      break;
    case SB_PAGEDOWN:
      DeltaPos(PageMagnitude);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      SetPosition(thumbPos);
      break;
    case SB_TOP:
      SetPosition(min);
      break;
    case SB_BOTTOM:
      SetPosition(max);
      break;
    default:
      break;
  }
}

UINT TScrollBar::Transfer(void* buffer, TTransferDirection direction) {
  if (buffer) {
    TScrollBarData data{};
    if (direction == tdGetData) {
      GetRange(data.LowValue, data.HighValue);
      data.Position = GetPosition();
      std::memcpy(buffer, &data, sizeof data);
    } else if (direction == tdSetData) {
      std::memcpy(&data, buffer, sizeof data);
      // The range must be set before the position, which would otherwise be clamped to the old
      // one.
      SetRange(data.LowValue, data.HighValue);
      SetPosition(data.Position);
    }
  }
  return sizeof(TScrollBarData);
}
