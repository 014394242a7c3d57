// TComboBox: a drop-down list or an editable combo box; it transfers as a
// TComboBoxData (list_data.h): the list's texts, the chosen index and the
// field's text.
#pragma once

#include <string>

#include "platform/owl/list_data.h"
#include "platform/owl/static.h"

class TComboBox : public TStatic {
 public:
  TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT textLimit,
            TModule* module = nullptr);
  TComboBox(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

  int AddString(const char* str);
  int InsertString(const char* str, int index);
  int DeleteString(int index);
  void ClearList();
  int GetCount() const;
  int GetSelIndex() const;
  int SetSelIndex(int index);
  int SetSelString(const char* str, int searchIndex = -1);
  int GetString(char* str, int index) const;
  std::string GetString(int index) const;
  int GetStringLen(int index) const;
  void ShowList(bool show = true);
  void HideList() { ShowList(false); }

  UINT Transfer(void* buffer, TTransferDirection direction) override;
  UINT TransferAlignment() const override { return alignof(TComboBoxData); }
  LPCSTR GetClassName() override;
};
