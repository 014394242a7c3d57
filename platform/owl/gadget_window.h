// TGadgetWindow: a window that lays out, paints and drives a row (or column)
// of gadgets; the base of the status bar and the control bar.
//
// Layout: each visible gadget gets its desired size; across a horizontal
// window they follow each other left to right from the left margin, those
// that are WideAsPossible sharing what is left of the width; all are as tall
// as the window's inside. LayoutGadgets computes the rectangles (a derived
// window may move them afterwards) and LayoutSession applies them. The
// window's own desired size (GetDesiredSize) is what its decorated frame
// gives it.
//
// Mouse: the gadget under the pointer is tracked (MouseEnter, MouseLeave; a
// move to (-1, -1) leaves it); a pressed gadget holds the mouse until its
// release, and loses the press without a click when another window takes
// the mouse or a new press comes first (its release was lost); with EnterHints the gadget's hint text (the
// part before "\n" of the string resource of its id) shows in the frame's
// status bar while the pointer is over it. Tool tips (EnableTooltip) show the
// part after the "\n"; the frame may answer a TTooltipEnabler for the id
// first. On the first idle call after messages every gadget's CommandEnable
// runs, so buttons follow their commands' enablers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/owl/command_enabler.h"
#include "platform/owl/gadget.h"
#include "platform/owl/gdi_objects.h"
#include "platform/owl/window.h"
#include "platform/ui/tool_tip.h"

enum TTileDirection { Horizontal, Vertical };
enum THintMode { NoHints, PressHints, EnterHints };
enum TPlacement { Before, After };
enum THintText { htStatus, htTooltip };

// The rectangles a layout gives the gadgets, in the window's gadget order.
struct TLayoutInfo {
  explicit TLayoutInfo(int count) : GadgetBounds(static_cast<std::size_t>(count)) {}
  std::vector<TRect> GadgetBounds;
  TSize DesiredSize;
};

// The question a tool tip asks of the command road: what to show for `id`.
class TTooltipEnabler : public TCommandEnabler {
 public:
  TTooltipEnabler(UINT id, HWND receiver) : TCommandEnabler(id, receiver) {}
};

// The hint text of a command or gadget id: the module's string `id`, the
// part before "\n" for the status bar, after it for a tool tip. Returns the
// characters copied (at most size - 1).
int GetHintText(TModule* module, UINT id, char* buffer, int size, THintText hintType);

class TGadgetWindow : virtual public TWindow {
 public:
  TGadgetWindow(TWindow* parent = nullptr, TTileDirection direction = Horizontal, TFont* font = nullptr,
                TModule* module = nullptr);
  ~TGadgetWindow() override;

  // Gadgets (owned once inserted).
  void Insert(TGadget& gadget, TPlacement placement = After, TGadget* sibling = nullptr);
  // Takes the gadget out (not deleted); its control window, if any, stays a child.
  TGadget* Remove(TGadget& gadget);
  void DeleteAll();
  TGadget* FirstGadget() const { return gadgets_.empty() ? nullptr : gadgets_.front().get(); }
  TGadget* NextGadget(const TGadget& gadget) const;
  unsigned GadgetCount() const { return static_cast<unsigned>(gadgets_.size()); }
  TGadget* GadgetWithId(int id) const;
  TGadget* GadgetFromPoint(const TPoint& point) const;
  TGadget* GetGadgetAtMouse() const { return at_mouse_; }

  // Layout.
  virtual void LayoutSession();
  virtual void LayoutGadgets(TTileDirection direction, TLayoutInfo& layout);
  virtual void GetDesiredSize(TSize& size);
  void GadgetChangedSize(TGadget& gadget);
  TTileDirection GetDirection() const { return Direction; }
  void SetDirection(TTileDirection direction);
  void SetMargins(const TGadget::TMargins& margins) { Margins = margins; }
  const TGadget::TMargins& GetMargins() const { return Margins; }

  // Font, hints, tool tips.
  TFont& GetFont() const { return *Font; }
  int GetFontHeight() const;
  void SetHintMode(THintMode hintMode) { HintMode = hintMode; }
  THintMode GetHintMode() const { return HintMode; }
  // Shows the hint of `id` in the frame's status bar (-1 clears it).
  void SetHintCommand(int id);
  void EnableTooltip(bool enable = true);
  bool GetTooltipEnabled() const { return tooltips_on_; }
  HWND GetTooltip() const { return tooltip_; }

  // Capture of the mouse for a gadget, between button down and up.
  bool GadgetSetCapture(TGadget& gadget);
  void GadgetReleaseCapture(TGadget& gadget);

  bool IdleAction(long idleCount) override;
  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LPCSTR GetClassName() override { return "OwlGadgetWindow"; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void Init(TTileDirection direction, TFont* font);

  void EvMouseMove(UINT modKeys, TPoint& point);
  void EvLButtonDown(UINT modKeys, TPoint& point);
  void EvLButtonUp(UINT modKeys, TPoint& point);
  void EvLButtonDblClk(UINT modKeys, TPoint& point);
  void EvSize(UINT sizeType, TSize& size);
  void EvSysColorChange();
  // The text a tool tip shows for `id` (a gadget id, or a control's handle).
  virtual std::string TooltipText(UINT_PTR id, bool isWindow);
  // Registers the gadgets as tools of the tool tip.
  void UpdateTools();
  // Ends the press of the gadget holding the mouse, if any, without a click.
  void CancelGadgetCapture();

  std::vector<std::unique_ptr<TGadget>> gadgets_;
  TTileDirection Direction = Horizontal;
  std::unique_ptr<TFont> Font;
  TGadget::TMargins Margins;
  THintMode HintMode = EnterHints;
  TColor BkgndFace = TColor::Sys3dFace;

 private:
  TGadget* at_mouse_ = nullptr;
  TGadget* capture_ = nullptr;
  HWND tooltip_ = nullptr;
  std::vector<TOOLINFO> tools_;
  bool tooltips_on_ = false;
  bool gadget_initialised_ = false;

  DECLARE_RESPONSE_TABLE(TGadgetWindow);
};
