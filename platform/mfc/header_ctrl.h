// The header of a list view or property grid: its columns.
#pragma once

#include "platform/mfc/wnd.h"

#define HDI_WIDTH 0x0001u
#define HDI_TEXT 0x0002u
#define HDI_FORMAT 0x0004u

struct HDITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;
  int cchTextMax;
  int fmt;
};
typedef HDITEMW HDITEM;

class CHeaderCtrl : public CWnd {
 public:
  int GetItemCount() const;
  BOOL GetItem(int index, HDITEM* item) const;
  BOOL SetItem(int index, const HDITEM* item);

 private:
  friend class CListCtrl;
  friend class CMFCPropertyGridCtrl;
  HWND owner_ = nullptr;
};
