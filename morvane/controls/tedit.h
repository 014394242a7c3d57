// TTEdit: the single-line edit of Morvane's control bars, status bar and
// dialogs, from which the number and time fields derive.
//
// Enter and Tab announce the field to its parent, posted, with its control id
// in wParam: Enter posts kFieldEnter (0x2C01) when the field has no validator
// or its validator accepts the text (checked with the report outside a
// dialog, silently inside one, where OK checks instead); Tab posts kFieldTab
// (0x2C02) when the validator accepts the text silently, kFieldEnter without
// a validator. A plain TTEdit also posts kFieldEnter on every loss of the
// focus. A field whose focus flag is cleared is display only: it hands the
// focus straight back and shows no range. While the right button is held
// over a field whose derived control wrote a range text, a small "Input
// Range" window shows it. Every such field is drawn in one bold font.
#pragma once

#include <memory>

#include "platform/owl/edit.h"
#include "platform/owl/floating_frame.h"
#include "platform/owl/gdi_objects.h"

class TTEdit : public TEdit {
 public:
  TTEdit(TWindow* parent, int resourceId, UINT textLimit, TModule* module = nullptr);
  TTEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit, bool multiline = false,
         TModule* module = nullptr);
  ~TTEdit() override;

  bool GetFocusFlag() const { return Focus; }
  // Only stores the flag; the keyboard focus stays where it is.
  void SetFocus(bool focus) { Focus = focus; }
  using TWindow::SetFocus;
  int GetSpinID() const { return SpinID; }
  // Puts the last valid value back after a validator refused the text.
  virtual void RestoreValidValue() {}

  void SetupWindow() override;

  // The range window while it is open, else null; the text it shows.
  TFloatingFrame* GetRangeWindow() const { return Frame; }
  const char* GetRangeText() const { return RangeText; }

 protected:
  // What a number field adds to its edit: the buddy spin's id, the small font
  // and whether the field keeps the focus; the number fields' two forms
  // (bound to a dialog control, made here) share these constructors.
  struct NumberField {
    int spinId = 0;
    bool smallFont = false;
    bool focus = true;
  };
  TTEdit(TWindow* parent, int resourceId, UINT textLimit, const NumberField& field, TModule* module);
  TTEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit, bool multiline,
         const NumberField& field, TModule* module);

  void EvChar(UINT key, UINT repeatCount, UINT flags);
  void EvKillFocus(HWND hWndGetFocus);
  void EvMouseMove(UINT modKeys, TPoint& point);
  void EvRButtonDown(UINT modKeys, TPoint& point);
  void EvRButtonUp(UINT modKeys, TPoint& point);
  void EvSetFocus(HWND hWndLostFocus);

  // The number fields' loss of the focus: a text the validator accepts is
  // written again in the field's own form (ShowTypedValue), any other gives
  // its number to the spin (OfferTypedValue); then the platform edit's check.
  void LeaveNumberField(HWND hWndGetFocus);
  virtual void ShowTypedValue() {}
  virtual void OfferTypedValue() {}
  // The buddy spin when it is of class `Spin`, else null.
  template <class Spin>
  Spin* BuddySpin() const {
    return Parent != nullptr ? dynamic_cast<Spin*>(Parent->ChildWithId(SpinID)) : nullptr;
  }
  void Announce(UINT message) const;

  bool Focus = true;
  int SpinID = 0;
  bool SmallFont = false;
  std::unique_ptr<TFont> Font;
  bool RButton = false;
  TWindow* Client = nullptr;
  TFloatingFrame* Frame = nullptr;
  char RangeText[48] = "";

 private:
  void CloseRange();
  bool refusing_focus_ = false;

  DECLARE_RESPONSE_TABLE(TTEdit);
};
