// TGadget: one item of a gadget window (a status bar's field, a control bar's
// button): a rectangle of the window that paints itself, answers the mouse
// and takes part in command enabling. TSeparatorGadget is an empty gap.
//
// A gadget belongs to its window once inserted (the window deletes it), and
// is laid out by it: each says the size it wants (GetDesiredSize), the window
// places it (SetBounds). Borders are drawn in the gadget's style: plain,
// raised, recessed (sunken) or embossed.
#pragma once

#include "platform/owl/geometry.h"

class TDC;
class TGadgetWindow;

class TGadget {
 public:
  enum TBorderStyle { None, Plain, Raised, Recessed, Embossed };
  struct TBorders {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
  };
  struct TMargins {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
  };

  explicit TGadget(int id = 0, TBorderStyle borderStyle = None);
  virtual ~TGadget() = default;
  TGadget(const TGadget&) = delete;
  TGadget& operator=(const TGadget&) = delete;

  int GetId() const { return Id; }
  TGadgetWindow* GetGadgetWindow() const { return Window; }
  const TRect& GetBounds() const { return Bounds; }
  TBorderStyle GetBorderStyle() const { return BorderStyle; }
  void SetBorderStyle(TBorderStyle borderStyle);
  const TBorders& GetBorders() const { return Borders; }
  void SetBorders(const TBorders& borders) { Borders = borders; }
  const TMargins& GetMargins() const { return Margins; }
  void SetMargins(const TMargins& margins) { Margins = margins; }
  void SetShrinkWrap(bool width, bool height) {
    ShrinkWrapWidth = width;
    ShrinkWrapHeight = height;
  }
  bool GetEnabled() const { return Enabled; }
  virtual void SetEnabled(bool enabled);
  bool IsVisible() const { return Visible; }
  void SetVisible(bool visible) { Visible = visible; }
  // Takes whatever width (across a horizontal window) the others leave.
  bool WideAsPossible = false;

  // Layout.
  virtual void GetDesiredSize(TSize& size);
  virtual void SetBounds(const TRect& rect);
  // The area inside the borders and margins, in window coordinates.
  TRect GetInnerRect() const;
  bool PtIn(const TPoint& point) const { return Bounds.Contains(point); }

  // Painting.
  virtual void Paint(TDC& dc);
  virtual void PaintBorder(TDC& dc);
  void Invalidate(bool erase = true);
  void Update();

  // The mouse, in window coordinates; the window captures the mouse for the
  // gadget between the button going down and up.
  virtual void MouseEnter(UINT modKeys, const TPoint& point);
  virtual void MouseMove(UINT modKeys, const TPoint& point);
  virtual void MouseLeave(UINT modKeys, const TPoint& point);
  virtual void LButtonDown(UINT modKeys, const TPoint& point);
  virtual void LButtonUp(UINT modKeys, const TPoint& point);

  // Asks the command road whether the gadget's command may run now.
  virtual void CommandEnable();
  virtual void SysColorChange() {}

  // Hooks as the window takes and lets go of the gadget.
  virtual void Inserted() {}
  virtual void Removed() {}

 protected:
  friend class TGadgetWindow;

  int Id;
  TBorderStyle BorderStyle;
  TBorders Borders;
  TMargins Margins;
  TRect Bounds;
  TGadgetWindow* Window = nullptr;
  bool Enabled = true;
  bool Visible = true;
  bool ShrinkWrapWidth = false;
  bool ShrinkWrapHeight = true;
  bool TrackMouse = false;
};

class TSeparatorGadget : public TGadget {
 public:
  // `size` pixels wide in a horizontal window, as tall in a vertical one.
  explicit TSeparatorGadget(int size = 6);
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC&) override {}

 private:
  int size_;
};
