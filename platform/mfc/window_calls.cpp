// The flat calls on windows by handle, served from the class library's window records.
#include "platform/win/window_calls.h"

#include <algorithm>

#include "platform/mfc/window_state.h"

using platform::detail::Find;
using platform::detail::FocusedWindow;
using platform::detail::OnUi;
using platform::detail::Window;
using platform::detail::WindowKind;
using platform::detail::WithWindow;
using platform::detail::WithWindowDo;

namespace {

// Adds up the offsets of a window and its recorded parents, which gives the screen position of its
// client corner. A child at (10, 20) in a top-level window at (100, 50) yields (110, 70). The walk
// ends at the first handle without a record, so null yields (0, 0). Find ties it to the UI thread.
POINT clientOrigin(HWND hwnd) {
  POINT p{0, 0};
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    p.x += w->rect.left;
    p.y += w->rect.top;
  }
  return p;
}

}  // namespace

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  return static_cast<BOOL>(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  // Terminated before the send, so the caller reads an empty string when nobody fills the buffer.
  buffer[0] = L'\0';
  return static_cast<int>(
      SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A WM_WINDOWPOSCHANGING handler gets the address of pos and may alter it. From here on the code
  // reads pos, not the parameters.
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  bool sized = false, moved = false, shown = false, hidden = false;
  // The handler may also have destroyed the window, so the record is looked up after the send and
  // a missing one gives FALSE.
  BOOL ok = WithWindow(
      hwnd,
      [&](Window& w) {
        RECT r = w.rect;
        // Right and bottom come first because they need the old left and top for the size. {10,
        // 10, 60, 40} moved to (100, 200) becomes {100, 200, 150, 230}.
        if (!(pos.flags & SWP_NOMOVE))
          r.right = pos.x + (r.right - r.left), r.bottom = pos.y + (r.bottom - r.top), r.left = pos.x, r.top = pos.y;
        // Sized from the corner the move has just set.
        if (!(pos.flags & SWP_NOSIZE)) r.right = r.left + pos.cx, r.bottom = r.top + pos.cy;
        sized =
            (r.right - r.left) != (w.rect.right - w.rect.left) || (r.bottom - r.top) != (w.rect.bottom - w.rect.top);
        moved = r.left != w.rect.left || r.top != w.rect.top;
        w.rect = r;
        // shown and hidden record a real change; showing a visible window sets neither.
        if ((pos.flags & SWP_SHOWWINDOW) && !w.visible()) w.style |= WS_VISIBLE, shown = true;
        if ((pos.flags & SWP_HIDEWINDOW) && w.visible()) w.style &= ~WS_VISIBLE, hidden = true;
        if (hidden && FocusedWindow() == hwnd) FocusedWindow() = nullptr;
        // Hiding alone does not count as an invalidation.
        if (!(pos.flags & SWP_NOREDRAW) && (sized || moved || shown)) ++w.invalidations;
        return TRUE;
      },
      FALSE);
  if (!ok) return FALSE;
  // Sent once the record is up to date, so handlers that ask for the rectangle or visibility get
  // the new values. A call that changed nothing sends no further message.
  if (sized || moved || shown || hidden) SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (sized) {
    RECT client{};
    // Read again because the WM_WINDOWPOSCHANGED handler may have resized the window; were it
    // gone, client would stay zero.
    GetClientRect(hwnd, &client);
    SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  }
  // FALSE when one of the handlers destroyed the window.
  return IsWindow(hwnd);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  return WithWindow(
      hwnd,
      [&](Window& w) {
        *rect = RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
        return TRUE;
      },
      FALSE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  return WithWindow(
      hwnd,
      [&](Window& w) {
        // Starts at the parent because the window's own rectangle is already in the parent's
        // client coordinates.
        POINT o = clientOrigin(w.parent);
        *rect = RECT{w.rect.left + o.x, w.rect.top + o.y, w.rect.right + o.x, w.rect.bottom + o.y};
        return TRUE;
      },
      FALSE);
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!point) return FALSE;
  return OnUi([&] {
    // For an unknown window the point keeps its value.
    if (!Find(hwnd)) return FALSE;
    POINT o = clientOrigin(hwnd);
    point->x -= o.x, point->y -= o.y;
    return TRUE;
  });
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!point) return FALSE;
  return OnUi([&] {
    if (!Find(hwnd)) return FALSE;
    POINT o = clientOrigin(hwnd);
    point->x += o.x, point->y += o.y;
    return TRUE;
  });
}

BOOL ShowWindow(HWND hwnd, int command) {
  bool show = command != SW_HIDE;
  // -1 remains when the window has no record, which tells that case from "was hidden".
  int was = -1;
  WithWindowDo(hwnd, [&](Window& w) {
    was = w.visible() ? 1 : 0;
    // Counted even when the visibility stays as it is.
    ++w.showCalls;
  });
  if (was < 0) return FALSE;
  // WM_SHOWWINDOW goes out before SetWindowPos flips WS_VISIBLE, so its handler still sees the old
  // state.
  if ((was == 1) != show) {
    SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) |
                     (command == SW_SHOWNA || command == SW_SHOWNOACTIVATE ? SWP_NOACTIVATE : 0));
  }
  return was == 1 ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  // Visible when it and all its parents are.  A window that is not a child has an owner at
  // most, and an owner's visibility is not its own.
  return OnUi([&] {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    for (; w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
      if (!w->visible()) return FALSE;
    return TRUE;
  });
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  int was = -1;
  WithWindowDo(hwnd, [&](Window& w) {
    was = w.enabled() ? 0 : 1;  // the system answers whether it WAS disabled
    if (enable)
      w.style &= ~WS_DISABLED;
    else
      w.style |= WS_DISABLED;
    // A disabled window cannot keep the focus; SetFocus refuses one as well.
    if (!enable && FocusedWindow() == hwnd) FocusedWindow() = nullptr;
  });
  if (was < 0) return FALSE;
  // was == 0 means it was enabled. Disabling an enabled window compares true with false and sends
  // WM_ENABLE; enabling it again compares true with true and sends nothing.
  if ((was == 0) != (enable != FALSE)) SendMessageW(hwnd, WM_ENABLE, enable, 0);
  return was;
}

BOOL IsWindowEnabled(HWND hwnd) {
  return WithWindow(
      hwnd, [](Window& w) { return w.enabled() ? TRUE : FALSE; }, FALSE);
}

HWND GetDlgItem(HWND dialog, int id) {
  return WithWindow(
      dialog,
      [&](Window& w) -> HWND {
        // Searches direct children in list order; with duplicate ids the first one wins.
        for (HWND c : w.children)
          if (Window* cw = Find(c); cw && static_cast<int>(cw->id) == id) return c;
        return nullptr;
      },
      static_cast<HWND>(nullptr));
}

int GetDlgCtrlID(HWND hwnd) {
  return WithWindow(
      hwnd, [](Window& w) { return static_cast<int>(w.id); }, 0);
}

HWND GetParent(HWND hwnd) {
  return WithWindow(
      hwnd, [](Window& w) { return w.parent; }, static_cast<HWND>(nullptr));
}

HWND SetFocus(HWND hwnd) {
  return OnUi([&]() -> HWND {
    HWND old = FocusedWindow();
    Window* w = Find(hwnd);
    // Null is accepted and clears the focus. An unknown or disabled window leaves the focus where
    // it was.
    if (hwnd != nullptr && (!w || !w->enabled())) return nullptr;
    FocusedWindow() = hwnd;
    return old;
  });
}

HWND GetFocus() {
  return OnUi([] { return FocusedWindow(); });
}

BOOL InvalidateRect(HWND hwnd, LPCRECT, BOOL) {
  return WithWindow(
      hwnd,
      [](Window& w) {
        // The rectangle and the erase flag are not kept, just the number of requests.
        ++w.invalidations;
        return TRUE;
      },
      FALSE);
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  platform::PaintWindow(hwnd);
  return TRUE;
}

BOOL DestroyWindow(HWND hwnd) {
  return OnUi([&] {
    if (!Find(hwnd)) return FALSE;
    platform::detail::Destroy(hwnd);
    return TRUE;
  });
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  return WithWindow(
      hwnd,
      [&](Window& w) -> LONG_PTR {
        switch (index) {
          case GWL_STYLE: return static_cast<LONG_PTR>(w.style);
          case GWL_EXSTYLE: return static_cast<LONG_PTR>(w.exStyle);
          case GWL_ID: return static_cast<LONG_PTR>(w.id);
          // An unsupported index answers 0, the same as a field that holds zero.
          default: return 0;
        }
      },
      LONG_PTR(0));
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  return WithWindow(
      hwnd,
      [&](Window& w) -> LONG_PTR {
        LONG_PTR old = 0;
        switch (index) {
          // Writes go straight to the record: a style changed here sends no message and leaves
          // invalidations alone.
          case GWL_STYLE: old = static_cast<LONG_PTR>(w.style), w.style = static_cast<DWORD>(value); break;
          case GWL_EXSTYLE: old = static_cast<LONG_PTR>(w.exStyle), w.exStyle = static_cast<DWORD>(value); break;
          case GWL_ID: old = static_cast<LONG_PTR>(w.id), w.id = static_cast<UINT>(value); break;
          default: break;
        }
        return old;
      },
      LONG_PTR(0));
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // Rounded half away from zero, as the system does.
  long long v = static_cast<long long>(number) * numerator;
  long long d = denominator;
  // Division truncates toward zero, so the sign is set aside and the rounding done on magnitudes.
  // The 64-bit product of two ints cannot overflow.
  bool negative = (v < 0) != (d < 0);
  long long a = v < 0 ? -v : v, b = d < 0 ? -d : d;
  // Half the divisor is added first: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
  long long r = (a + b / 2) / b;
  return static_cast<int>(negative ? -r : r);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = ::GetDlgItem(dialog, id);
  // A missing item answers 0, which a caller cannot tell from a zero result.
  return item ? ::SendMessageW(item, message, wParam, lParam) : 0;
}
