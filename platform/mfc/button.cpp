// Buttons.
#include "platform/mfc/button.h"

#include <algorithm>
#include <utility>

#include "platform/mfc/control_support.h"

// The class library's window records and the calls its controls share.
using namespace platform::detail;

namespace {

void clearRadioGroup(Window& button) {
  Window* parent = Find(button.parent);
  if (!parent) return;
  auto& siblings = parent->children;
  auto at = std::find(siblings.begin(), siblings.end(), button.hwnd);
  if (at == siblings.end()) return;
  // The group runs from the nearest WS_GROUP control at or before the button to the next one.
  auto first = at;
  while (first != siblings.begin() && !(Find(*first)->style & WS_GROUP)) --first;
  for (auto it = first; it != siblings.end(); ++it) {
    Window* s = Find(*it);
    if (it != first && (s->style & WS_GROUP)) break;
    UINT type = s->style & BS_TYPEMASK;
    if (s != &button && s->kind == WindowKind::Button && (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON))
      s->check = BST_UNCHECKED;
  }
}

}  // namespace

const CRuntimeClass CButton::classCButton{"CButton", &CWnd::classCWnd};

BOOL CButton::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WindowKind::Button, L"Button", text, style, rect, parent, id);
}

int CButton::GetCheck() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.check; }, 0);
}

void CButton::SetCheck(int check) {
  WithWindowDo(m_hWnd, [&](Window& w) {
    w.check = check;
    ++w.invalidations;
  });
}

UINT CButton::GetButtonStyle() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return static_cast<UINT>(w.style & BS_TYPEMASK); }, 0u);
}

void CButton::SetButtonStyle(UINT style, BOOL) {
  WithWindowDo(m_hWnd, [&](Window& w) { w.style = (w.style & ~BS_TYPEMASK) | (style & BS_TYPEMASK); });
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  return WithWindow(
      m_hWnd, [&](Window& w) { return std::exchange(w.bitmap, bitmap); }, static_cast<HBITMAP>(nullptr));
}

HBITMAP CButton::GetBitmap() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.bitmap; }, static_cast<HBITMAP>(nullptr));
}

HICON CButton::SetIcon(HICON icon) {
  return WithWindow(
      m_hWnd, [&](Window& w) { return std::exchange(w.staticIcon, icon); }, static_cast<HICON>(nullptr));
}

bool CButton::UserClick() {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !Usable(*w)) return false;
    UINT type = w->style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) {
      clearRadioGroup(*w);
      w->check = BST_CHECKED;
    }
    ::SetFocus(w->hwnd);
    SendCommand(*w, BN_CLICKED);
    return true;
  });
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  CWnd* wnd = CWnd::FromHandle(dialog);
  if (!wnd) return FALSE;
  wnd->CheckRadioButton(first, last, check);
  return TRUE;
}
