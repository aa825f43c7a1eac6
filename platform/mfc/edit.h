// The edit control: text, limit, selection, password character, read-only.
#pragma once

#include "platform/mfc/wnd.h"

class CEdit : public CWnd {
 public:
  static const CRuntimeClass classCEdit;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCEdit; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetLimitText(UINT max);
  void LimitText(int max = 0) { SetLimitText(static_cast<UINT>(max)); }
  UINT GetLimitText() const;
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  DWORD GetSel() const;
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE);
  void SetPasswordChar(wchar_t ch);
  wchar_t GetPasswordChar() const;
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  // The user replaces the text (cut to the limit, as typing would be); then EN_CHANGE.
  bool UserType(LPCWSTR text);
};
