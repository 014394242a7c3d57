// TUpDown: the up-down (spin) control, optionally beside a buddy window
// whose number it steps. Its range and position are kept before the window
// exists and given to it when made.
#pragma once

#include "platform/owl/control.h"

class TUpDown : public TControl {
 public:
  TUpDown(TWindow* parent, int id, int x, int y, int w, int h, TWindow* buddy = nullptr, TModule* module = nullptr);
  TUpDown(TWindow* parent, int resourceId, TWindow* buddy = nullptr, TModule* module = nullptr);

  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int SetPos(int pos);
  int GetPos() const;
  void SetBuddy(HWND buddy);
  HWND GetBuddy() const;
  int SetBase(int base);

  void SetupWindow() override;
  LPCSTR GetClassName() override;

 protected:
  TWindow* Buddy;
  int Lower = 0, Upper = 100, Pos = 0;
};

// TSlider: a track bar; THSlider across, TVSlider down.
class TSlider : public TControl {
 public:
  TSlider(TWindow* parent, int id, int x, int y, int w, int h, bool vertical = false, TModule* module = nullptr);
  TSlider(TWindow* parent, int resourceId, TModule* module = nullptr);

  void SetRange(int min, int max);
  void GetRange(int& min, int& max) const;
  void SetPosition(int position);
  int GetPosition() const;
  void SetRuler(int ticGap);

  void SetupWindow() override;
  LPCSTR GetClassName() override;

 protected:
  int Min = 0, Max = 100, Position = 0, TicGap = 0;
};

class THSlider : public TSlider {
 public:
  THSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr)
      : TSlider(parent, id, x, y, w, h, false, module) {}
};

class TVSlider : public TSlider {
 public:
  TVSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr)
      : TSlider(parent, id, x, y, w, h, true, module) {}
};
