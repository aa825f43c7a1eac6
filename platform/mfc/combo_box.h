// The combo box: items with data, the selection, an editable text.
#pragma once

#include "platform/mfc/wnd.h"

#define CB_ERR (-1)
#define LB_ERR (-1)

class CComboBox : public CWnd {
 public:
  static const CRuntimeClass classCComboBox;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCComboBox; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCWSTR text);                // sorted insert with CBS_SORT
  int InsertString(int index, LPCWSTR text);  // -1 appends
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);  // no notification, as the control does it
  void GetLBText(int index, CString& text) const;
  CString GetLBText(int index) const;
  int GetLBTextLen(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  int FindStringExact(int startAfter, LPCWSTR text) const;
  int SelectString(int startAfter, LPCWSTR prefix);
  // The user picks an item; then CBN_SELCHANGE.
  bool UserSelect(int index);
  // The user types into an editable combo box; then CBN_EDITCHANGE.
  bool UserType(LPCWSTR text);
};
