// The tooltip control: the tools of a window and their texts.
#pragma once

#include <map>

#include "platform/mfc/wnd.h"

#define TTS_ALWAYSTIP 0x01u
#define TTS_NOPREFIX 0x02u

class CToolTipCtrl : public CWnd {
 public:
  static const CRuntimeClass classCToolTipCtrl;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCToolTipCtrl; }
  BOOL Create(CWnd* parent, DWORD style = 0);
  BOOL AddTool(CWnd* wnd, LPCWSTR text, LPCRECT rect = nullptr, UINT_PTR id = 0);
  BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT rect = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* wnd, UINT_PTR id = 0);
  void UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR id = 0);
  void Activate(BOOL activate) { active_ = activate != FALSE; }
  bool IsActive() const { return active_; }
  void RelayEvent(LPMSG msg);
  int GetToolCount() const { return static_cast<int>(tools_.size()); }
  int SetMaxTipWidth(int width);
  // The text of the tool for a window; empty when it has none.
  CString GetToolText(HWND wnd) const;
  size_t RelayedCount() const { return relayed_; }

 private:
  std::map<HWND, CString> tools_;
  bool active_ = false;
  size_t relayed_ = 0;
  int maxWidth_ = -1;
};
