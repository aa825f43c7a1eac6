// The tooltip control.
#include "platform/mfc/tooltip.h"

#include <utility>

#include "platform/mfc/control_support.h"

// The class library's window records and the calls its controls share.
using namespace platform::detail;

const CRuntimeClass CToolTipCtrl::classCToolTipCtrl{"CToolTipCtrl", &CWnd::classCWnd};

// WS_POPUP is added to the caller's style; the window starts with an empty rectangle.
BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return CreateControl(this, WindowKind::ToolTip, L"tooltips_class32", L"", WS_POPUP | style, RECT{0, 0, 0, 0}, parent,
                       0);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCWSTR text, LPCRECT, UINT_PTR) {
  if (!m_hWnd || !wnd || !wnd->m_hWnd) return FALSE;
  // Tools are keyed by window handle, so a second add for a window replaces its text. The
  // rectangle and id are ignored.
  tools_[wnd->m_hWnd] = text ? text : L"";
  return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT rect, UINT_PTR id) {
  CString text;
  text.LoadString(textId);
  // The loaded string takes the other overload's path, with its checks.
  return AddTool(wnd, text, rect, id);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR) {
  if (wnd) tools_.erase(wnd->m_hWnd);
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR) {
  // operator[] would insert an unknown window, hence the count first.
  if (wnd && tools_.count(wnd->m_hWnd)) tools_[wnd->m_hWnd] = text ? text : L"";
}

void CToolTipCtrl::RelayEvent(LPMSG msg) {
  // Relayed messages are counted, not acted on.
  if (msg) ++relayed_;
}

// The first call returns -1.
int CToolTipCtrl::SetMaxTipWidth(int width) { return std::exchange(maxWidth_, width); }

CString CToolTipCtrl::GetToolText(HWND wnd) const {
  auto it = tools_.find(wnd);
  return it == tools_.end() ? CString() : it->second;
}
