// TListBox: a list of texts; it transfers as a TListBoxData (list_data.h).
#pragma once

#include <string>
#include <vector>

#include "platform/owl/control.h"
#include "platform/owl/list_data.h"

// Declares the control that wraps a list box window and moves its contents to and from a transfer
// buffer. Transfer takes an untyped buffer, so TransferAlignment reports the alignment of
// TListBoxData for whoever lays the record out. Single choice goes through the SelIndex calls,
// several choices through SetSel and GetSelIndexes.
class TListBox : public TControl {
 public:
  TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TListBox(TWindow* parent, int resourceId, TModule* module = nullptr);

  int AddString(const char* str);
  int InsertString(const char* str, int index);
  int DeleteString(int index);
  void ClearList();
  int GetCount() const;
  int GetSelIndex() const;
  int SetSelIndex(int index);
  int GetSelCount() const;
  std::vector<int> GetSelIndexes() const;
  int SetSel(int index, bool select);
  std::string GetString(int index) const;
  int GetStringLen(int index) const;
  bool IsMultipleSel() const;

  UINT Transfer(void* buffer, TTransferDirection direction) override;
  UINT TransferAlignment() const override { return alignof(TListBoxData); }
  LPCSTR GetClassName() override;
};
