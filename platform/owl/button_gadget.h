// TButtonGadget: a push button of a control bar showing a glyph (the bitmap
// resource of `glyphResId` in the window's module). A command button sends
// its id as WM_COMMAND to the window's parent when clicked; a non-exclusive
// one toggles between down and up first; exclusive ones of a row release
// each other. Its command enabler (on the window's first idle call) enables
// it and, for a check state, sets it down or up.
#pragma once

#include "platform/owl/command_enabler.h"
#include "platform/owl/gadget.h"
#include "platform/owl/module.h"

struct HBITMAP__;

class TButtonGadget : public TGadget {
 public:
  enum TType { Command, Exclusive, NonExclusive };
  enum TState { Up, Down, Indeterminate };

  TButtonGadget(TResId glyphResIdOrIndex, int id, TType type = Command, bool enabled = false, TState state = Up,
                bool repeat = false);
  ~TButtonGadget() override;

  TType GetButtonType() const { return Type; }
  TState GetButtonState() const { return State; }
  void SetButtonState(TState state);
  bool IsPressed() const { return Pressed; }

  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
  void MouseMove(UINT modKeys, const TPoint& point) override;
  void LButtonDown(UINT modKeys, const TPoint& point) override;
  void LButtonUp(UINT modKeys, const TPoint& point) override;
  void CommandEnable() override;
  void Inserted() override;
  // What a click does: the state change and the command.
  virtual void Activate(const TPoint& point);

 protected:
  TResId ResId;
  TType Type;
  TState State;
  bool Repeat;
  bool Pressed = false;
  HBITMAP__* Glyph = nullptr;
};

// The enabler of a button gadget: its answer enables and sets the button.
class TButtonGadgetEnabler : public TCommandEnabler {
 public:
  TButtonGadgetEnabler(HWND receiver, TButtonGadget* gadget)
      : TCommandEnabler(static_cast<UINT>(gadget->GetId()), receiver), gadget_(gadget) {}
  void Enable(bool enable = true) override;
  void SetCheck(int check) override;

 private:
  TButtonGadget* gadget_;
};
