#include "platform/mfc/controls.h"

#include <algorithm>

#include "platform/mfc/control_support.h"

using platform::detail::Window;
using platform::detail::WindowKind;

namespace platform {
namespace detail {

BOOL CreateControl(CWnd* object, WindowKind kind, const wchar_t* className, LPCWSTR text, DWORD style, const RECT& rect,
                   CWnd* parent, UINT id) {
  return OnUi([&] {
    if (object->m_hWnd) return FALSE;
    Window* w = platform::detail::NewWindow(kind, parent ? parent->m_hWnd : nullptr, id, style, 0, className,
                                            text ? text : L"", rect);
    platform::detail::Bind(w, object);
    return TRUE;
  });
}

bool Usable(const Window& w) {
  // Input reaches a control only when it and every window it is a child of are enabled and
  // visible (an owner, disabled by a modal dialog, is no parent of the dialog's controls).
  for (const Window* at = &w; at; at = (at->style & WS_CHILD) ? Find(at->parent) : nullptr)
    if (!at->enabled() || !at->visible()) return false;
  return true;
}

void SendCommand(const Window& w, UINT code) {
  if (w.parent) ::SendMessageW(w.parent, WM_COMMAND, MAKEWPARAM(w.id, code), reinterpret_cast<LPARAM>(w.hwnd));
}

LRESULT SendNotify(const Window& w, NMHDR& header) {
  header.hwndFrom = w.hwnd;
  header.idFrom = w.id;
  return w.parent ? ::SendMessageW(w.parent, WM_NOTIFY, w.id, reinterpret_cast<LPARAM>(&header)) : 0;
}

bool ControlDefaultProc(Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (w.kind) {
    case WindowKind::Button:
    case WindowKind::Link:
      if (message == BM_GETCHECK) return (*result = w.check), true;
      if (message == BM_SETCHECK) return (w.check = static_cast<int>(wParam)), (*result = 0), true;
      if (message == BM_CLICK) {
        if (auto* b = dynamic_cast<CButton*>(w.bound)) b->UserClick();
        return (*result = 0), true;
      }
      return false;
    case WindowKind::Edit:
      if (message == WM_SETTEXT) {
        // Setting an edit's text notifies its parent, as the control does.
        w.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        w.selStart = w.selEnd = 0;
        ++w.invalidations;
        SendCommand(w, EN_CHANGE);
        return (*result = TRUE), true;
      }
      return false;
    case WindowKind::ListView:
      if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && !w.items.empty()) {
        int focused = -1;
        for (size_t i = 0; i < w.items.size(); ++i)
          if (w.items[i].state & LVIS_FOCUSED) focused = static_cast<int>(i);
        int next = focused < 0 ? 0 : focused + (wParam == VK_DOWN ? 1 : -1);
        next = std::max(0, std::min(next, static_cast<int>(w.items.size()) - 1));
        SelectOnlyRow(w.hwnd, next);
        return (*result = 0), true;
      }
      return false;
    default: return false;
  }
}

}  // namespace detail
}  // namespace platform
