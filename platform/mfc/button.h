// Buttons: push, default, check box and radio buttons, and the class library's own button
// with a tooltip.  See platform/mfc/controls.h for what the User... members do.
#pragma once

#include "platform/mfc/wnd.h"

#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2

#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BM_CLICK 0x00F5u

class CButton : public CWnd {
 public:
  static const CRuntimeClass classCButton;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCButton; }
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  // The user clicks: an automatic check box toggles, an automatic radio button checks itself
  // and clears the others of its group; then BN_CLICKED.  False when disabled or hidden.
  virtual bool UserClick();
};

class CMFCButton : public CButton {
 public:
  void SetTooltip(LPCWSTR text) { tooltip_ = text ? text : L""; }
  CString GetTooltip() const { return tooltip_; }
  void SizeToContent(BOOL = FALSE) {}

 protected:
  CString tooltip_;
};
