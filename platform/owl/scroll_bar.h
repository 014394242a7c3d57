// TScrollBar: a scroll-bar control that moves itself: its parent's scroll
// message (which TWindow hands to it) steps it by LineMagnitude or
// PageMagnitude, or takes the thumb's position. It transfers as a
// TScrollBarData.
#pragma once

#include "platform/owl/control.h"
#include "platform/owl/list_data.h"

class TScrollBar : public TControl {
 public:
  TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar, TModule* module = nullptr);
  TScrollBar(TWindow* parent, int resourceId, TModule* module = nullptr);

  void SetRange(int min, int max);
  void GetRange(int& min, int& max) const;
  void SetPosition(int position);
  int GetPosition() const;
  int DeltaPos(int delta);
  int LineMagnitude = 1;
  int PageMagnitude = 10;

  // A scroll code from the parent's WM_HSCROLL or WM_VSCROLL.
  virtual void ScrollBy(UINT scrollCode, int thumbPos);

  UINT Transfer(void* buffer, TTransferDirection direction) override;
  UINT TransferAlignment() const override { return alignof(TScrollBarData); }
  LPCSTR GetClassName() override;
  void SetupWindow() override;

 private:
  int min_ = 0, max_ = 100, pos_ = 0;
};
