// TCheckBox and TRadioButton: a check state (BF_UNCHECKED, BF_CHECKED,
// BF_GRAYED) that transfers as a uint16_t.
#pragma once

#include <cstdint>

#include "platform/owl/control.h"

class TGroupBox;

// These are the numbers the control uses in BM_GETCHECK and BM_SETCHECK, and Toggle counts through
// them modulo 3, so they must stay 0, 1 and 2.
inline constexpr UINT BF_UNCHECKED = 0;
inline constexpr UINT BF_CHECKED = 1;
inline constexpr UINT BF_GRAYED = 2;

class TCheckBox : public TControl {
 public:
  TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TGroupBox* group = nullptr,
            TModule* module = nullptr);
  // For a control from a dialog resource; this constructor adds no style bits of its own.
  TCheckBox(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);

  void Check() { SetCheck(BF_CHECKED); }
  void Uncheck() { SetCheck(BF_UNCHECKED); }
  void Toggle();
  UINT GetCheck() const;
  void SetCheck(UINT check);
  TGroupBox* GetGroup() const { return Group; }

  UINT Transfer(void* buffer, TTransferDirection direction) override;
  // Matches the uint16_t that Transfer copies.
  UINT TransferAlignment() const override { return alignof(std::uint16_t); }
  LPCSTR GetClassName() override;

 protected:
  // Only remembered and handed out by GetGroup, not owned; may be null.
  TGroupBox* Group;
  UINT State = BF_UNCHECKED;  // kept while there is no window
};

// Inherits the check state and the transfer, so each radio button takes its own uint16_t in a
// transfer buffer.
class TRadioButton : public TCheckBox {
 public:
  TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TGroupBox* group = nullptr,
               TModule* module = nullptr);
  TRadioButton(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);
};
