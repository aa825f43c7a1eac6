// The static control: text, a bitmap or an icon; a click notifies only with SS_NOTIFY.
#pragma once

#include "platform/mfc/wnd.h"

class CStatic : public CWnd {
 public:
  static const CRuntimeClass classCStatic;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCStatic; }
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  // STN_CLICKED when the static has SS_NOTIFY.
  bool UserClick();
};
