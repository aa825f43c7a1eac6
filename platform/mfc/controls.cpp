// Controls.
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
    if (!MayCreate(style, parent ? parent->m_hWnd : nullptr, text ? text : L"")) return FALSE;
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

namespace {

// A row is as high as the font's line unless the owner of an owner-drawn box sets its height.
constexpr int kListBoxLineHeight = 16;
constexpr int kScrollBarWidth = 17;

bool ListBoxProc(Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const int count = static_cast<int>(w.listBoxRows.size());
  const int index = static_cast<int>(wParam);
  const bool inRange = index >= 0 && index < count;
  switch (message) {
    case LB_RESETCONTENT:
      w.listBoxRows.clear();
      ++w.invalidations;
      return (*result = 0), true;
    case LB_ADDSTRING:
      w.listBoxRows.push_back({lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"", kListBoxLineHeight});
      ++w.invalidations;
      return (*result = count), true;
    case LB_GETCOUNT: return (*result = count), true;
    case LB_GETTOPINDEX: return (*result = 0), true;
    case WM_CONTEXTMENU:
      // As the default window processing does: a child passes the request to its parent.
      if (w.parent) *result = ::SendMessageW(w.parent, message, wParam, lParam);
      return true;
    case LB_GETTEXTLEN:
      return (*result = inRange ? static_cast<LRESULT>(w.listBoxRows[static_cast<size_t>(index)].text.size()) : LB_ERR),
             true;
    case LB_GETTEXT:
      if (!inRange || lParam == 0) return (*result = LB_ERR), true;
      {
        const std::wstring& text = w.listBoxRows[static_cast<size_t>(index)].text;
        std::copy(text.begin(), text.end(), reinterpret_cast<wchar_t*>(lParam));
        reinterpret_cast<wchar_t*>(lParam)[text.size()] = 0;
        return (*result = static_cast<LRESULT>(text.size())), true;
      }
    case LB_SETITEMHEIGHT: {
      const int height = static_cast<int>(LOWORD(lParam));
      if (height <= 0 || height > 255) return (*result = LB_ERR), true;
      if (!(w.style & LBS_OWNERDRAWVARIABLE)) {
        for (auto& row : w.listBoxRows) row.height = height;
        return (*result = 0), true;
      }
      if (!inRange) return (*result = LB_ERR), true;
      w.listBoxRows[static_cast<size_t>(index)].height = height;
      return (*result = 0), true;
    }
    case LB_GETITEMHEIGHT:
      if (count == 0) return (*result = kListBoxLineHeight), true;
      if (!(w.style & LBS_OWNERDRAWVARIABLE)) return (*result = w.listBoxRows[0].height), true;
      return (*result = inRange ? w.listBoxRows[static_cast<size_t>(index)].height : LB_ERR), true;
    case LB_GETITEMRECT: {
      if (!inRange || lParam == 0) return (*result = LB_ERR), true;
      int top = 0;
      for (int i = 0; i < index; ++i) top += w.listBoxRows[static_cast<size_t>(i)].height;
      int width = w.rect.right - w.rect.left;
      if (w.style & WS_VSCROLL) width -= kScrollBarWidth;
      *reinterpret_cast<RECT*>(lParam) = RECT{0, top, width, top + w.listBoxRows[static_cast<size_t>(index)].height};
      return (*result = 0), true;
    }
    default: return false;
  }
}

}  // namespace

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
    case WindowKind::ListBox: return ListBoxProc(w, message, wParam, lParam, result);
    default: return false;
  }
}

}  // namespace detail
}  // namespace platform
