// The window system as tests and the host see it.
#include "platform/mfc/window_system.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/mfc/menu.h"
#include "platform/mfc/window_state.h"
#include "platform/win/problems.h"
#include "platform/win/text.h"

using platform::detail::Find;
using platform::detail::OnUi;
using platform::detail::Window;
using platform::detail::WindowKind;
using platform::detail::WithWindow;
using platform::detail::WithWindowDo;

namespace {

// Window records, UI thread only.  Creation order is kept for AllWindows.
std::unordered_map<HWND, std::unique_ptr<Window>>& records() {
  // Allocated once and not freed, so no static destructor takes the map away from objects that are
  // torn down late in the process.
  static auto* r = new std::unordered_map<HWND, std::unique_ptr<Window>>;
  return *r;
}
std::vector<HWND>& creationOrder() {
  static auto* v = new std::vector<HWND>;
  return *v;
}
// Written through the reference FocusedWindow returns; Destroy clears it when the focused window
// goes.
HWND g_focus = nullptr;

}  // namespace

namespace platform {
namespace detail {

HWND& FocusedWindow() { return g_focus; }

// The pointer stays good until Destroy removes the record, since the map holds records by
// unique_ptr and a rehash does not move them. Message handlers may destroy windows, so code that
// sends a message looks its window up again afterwards.
Window* Find(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  auto& r = records();
  auto it = r.find(hwnd);
  return it == r.end() ? nullptr : it->second.get();
}

HWND TopLevelOf(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && (w->style & WS_CHILD) && Find(w->parent)) w = Find(w->parent);
  // For a button in a panel in a popup the walk ends at the popup, even when the popup has an
  // owner.
  return w ? w->hwnd : hwnd;
}

bool MayCreate(DWORD style, HWND parent, const std::wstring& name) {
  // Without WS_CHILD a null parent is fine.
  if (!(style & WS_CHILD)) return true;
  if (parent != nullptr && ::IsWindow(parent)) return true;
  ::SetLastError(ERROR_TLW_WITH_WSCHILD);
  ReportProblem("child window \"" + ToUtf8(name) + "\" made without a parent window; the window system refuses it");
  return false;
}

Window* NewWindow(WindowKind kind, HWND parent, UINT id, DWORD style, DWORD exStyle, const std::wstring& className,
                  const std::wstring& text, const RECT& rect) {
  auto w = std::make_unique<Window>();
  w->kind = kind;
  // A parent that is neither a recorded window nor the desktop is dropped, so the record holds no
  // stale handle.
  w->parent = Find(parent) || (parent != nullptr && parent == ::GetDesktopWindow()) ? parent : nullptr;
  w->id = id;
  w->style = style;
  w->exStyle = exStyle;
  w->className = className;
  w->text = text;
  w->rect = rect;
  w->moduleState = AfxGetModuleState();
  // Registration hands out the handle that serves as map key, so it comes before the insert. The
  // record's address does not change when ownership moves into the map.
  w->hwnd = RegisterWindow(w.get());
  Window* raw = w.get();
  records().emplace(raw->hwnd, std::move(w));
  creationOrder().push_back(raw->hwnd);
  // The desktop has no record and so keeps no list of children.
  if (Window* p = Find(raw->parent)) p->children.push_back(raw->hwnd);
  return raw;
}

void Bind(Window* window, CWnd* object) {
  if (window->bound == object) return;
  // The former object must lose its handle, or it would go on addressing a window that now belongs
  // to another.
  if (window->bound) window->bound->m_hWnd = nullptr;
  window->bound = object;
  if (object) object->m_hWnd = window->hwnd;
}

void Destroy(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  // Sent while the record, the handle and the children still exist, so the handler can use them.
  w->HandleMessage(WM_DESTROY, 0, 0);
  // Children go after their parent has heard of its own end, as the system does it.
  std::vector<HWND> children = w->children;
  // Walks the copy because Destroy(c) erases c from this window's own list. A child that a handler
  // already destroyed is skipped by the Find at the top.
  for (HWND c : children) Destroy(c);
  w = Find(hwnd);
  if (!w) return;  // a WM_DESTROY handler destroyed it already
  if (Window* p = Find(w->parent))
    p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
  if (g_focus == hwnd) g_focus = nullptr;
  // Unregistered before the record is freed, as the registry was given a pointer to it.
  UnregisterWindow(hwnd);
  auto& order = creationOrder();
  order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
  CWnd* bound = w->bound;
  // The local keeps the record and the object it may own alive to the end of the function, while
  // Find no longer sees the window.
  std::unique_ptr<Window> record = std::move(records()[hwnd]);
  records().erase(hwnd);
  if (bound) {
    bound->m_hWnd = nullptr;
    // An object held in owned dies with the record, so it gets no PostNcDestroy, where an object
    // that deletes itself would be freed twice. The handle is cleared first so that a destructor
    // run from there does not come back to the window.
    if (bound != record->owned.get()) bound->PostNcDestroy();  // may delete the object
  }
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The window's messages run in the module state it was made in.
  AFX_MANAGE_STATE(moduleState);
  // The bound object goes first; what it leaves unhandled returns to DefaultProc through
  // CWnd::Default.
  if (bound) return bound->WindowProc(message, wParam, lParam);
  return DefaultProc(message, wParam, lParam);
}

bool Window::PreTranslate(MSG& msg) { return bound && bound->PreTranslateMessage(&msg); }

LRESULT Window::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT controlResult = 0;
  // Controls come before the general cases, so they can replace the handling of text or painting
  // below.
  if (ControlDefaultProc(*this, message, wParam, lParam, &controlResult)) return controlResult;
  switch (message) {
    case WM_SETTEXT:
      text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
      ++invalidations;
      return TRUE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text.size());
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPWSTR>(lParam);
      size_t max = static_cast<size_t>(wParam);
      if (!buf || max == 0) return 0;
      // Leaves room for the terminator: five characters into a buffer of four copies three. The
      // result does not count the terminator.
      size_t n = std::min(text.size(), max - 1);
      std::wmemcpy(buf, text.c_str(), n);
      buf[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        // A close command that the window's menu disables refuses the close box.
        if (systemMenu) {
          // -1 means the menu has no close item; the command then goes through, as it does when no
          // menu was made.
          UINT state = systemMenu->GetMenuState(SC_CLOSE, MF_BYCOMMAND);
          if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED))) return 0;
        }
        // Sent as a message so that the window's own WM_CLOSE handler can decide.
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_CLOSE:
      if (kind == WindowKind::Dialog) {
        // The dialog manager cancels, unless the Cancel button is there and disabled.
        HWND cancel = nullptr;
        for (HWND c : children)
          if (Window* cw = Find(c); cw && cw->id == IDCANCEL) cancel = c;
        Window* cancelWindow = Find(cancel);
        // Posted, so the cancel command runs after this message has returned. Without a Cancel
        // button it still goes out, with a null control handle.
        if (!cancelWindow || cancelWindow->enabled())
          PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      } else {
        Destroy(hwnd);
      }
      // After Destroy this record is freed, so no member may be touched on the way out.
      return 0;
    case WM_SETICON: {
      HICON old = wParam == ICON_BIG ? bigIcon : smallIcon;
      (wParam == ICON_BIG ? bigIcon : smallIcon) = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    // Counts paints that no handler took; CWnd::OnWndMsg counts the handled ones.
    case WM_PAINT: ++paints; return 0;
    default: return 0;
  }
}

}  // namespace detail

CtlColorRecord RequestCtlColor(HWND window, HWND control, UINT kind) {
  return OnUi([&] {
    // These values go back unchanged when the window has no record: no brush, black on white,
    // opaque.
    CtlColorRecord record{window, control, kind, nullptr, 0, 0xFFFFFF, OPAQUE};
    Window* w = Find(window);
    if (!w) return record;
    CDC dc;
    dc.m_hDC = ::GetDC(window);
    // Asked as painting asks: the colour message goes to the window, whose object answers.
    LRESULT brush = SendMessageW(window, WM_CTLCOLORMSGBOX + kind, reinterpret_cast<WPARAM>(&dc),
                                 reinterpret_cast<LPARAM>(control));
    record.brush = reinterpret_cast<HBRUSH>(brush);
    // The handler sets its colours on dc during the send, so they are read after it.
    record.textColor = dc.GetTextColor();
    record.bkColor = dc.GetBkColor();
    record.bkMode = dc.GetBkMode();
    // Looked up again, since the colour handler may have destroyed the window.
    if ((w = Find(window))) w->ctlColors.push_back(record);
    return record;
  });
}

std::vector<CtlColorRecord> CtlColorRecords(HWND window) {
  return WithWindow(window, [](Window& w) { return w.ctlColors; });
}

void PaintWindow(HWND window) {
  OnUi([&] {
    if (!Find(window)) return;
    SendMessageW(window, WM_PAINT, 0, 0);
    Window* w = Find(window);
    if (!w) return;
    // A copy, because paint and colour handlers may create or destroy children during the loop.
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
      Window* cw = Find(c);
      // A hidden child is skipped together with its own children.
      if (!cw || !cw->visible()) continue;
      // Controls ask their parent for colours as they paint, each with its own kind.
      UINT type = cw->style & BS_TYPEMASK;
      // Push buttons ask with the button kind; check boxes, radio buttons and group boxes ask as
      // static text.
      bool pushButton = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
      int kind = -1;
      if (cw->kind == WindowKind::Static || cw->kind == WindowKind::Link) kind = CTLCOLOR_STATIC;
      if (cw->kind == WindowKind::Button) kind = pushButton ? CTLCOLOR_BTN : CTLCOLOR_STATIC;
      // A read-only or disabled edit asks as static text; a combo box keeps the edit kind in
      // either state.
      if (cw->kind == WindowKind::Edit || cw->kind == WindowKind::ComboBox)
        kind = (!cw->enabled() || (cw->style & ES_READONLY)) && cw->kind == WindowKind::Edit ? CTLCOLOR_STATIC
                                                                                             : CTLCOLOR_EDIT;
      // Kinds not named above stay at -1 and ask for nothing, but are still painted.
      if (kind >= 0) RequestCtlColor(window, c, static_cast<UINT>(kind));
      PaintWindow(c);
    }
    // The dialog asks for its own background last, after its children have painted.
    if ((w = Find(window)) && w->kind == WindowKind::Dialog) RequestCtlColor(window, window, CTLCOLOR_DLG);
  });
}

std::vector<RECT> PaintedRects(HWND window) {
  return WithWindow(window, [](Window& w) { return w.paintedRects; });
}

std::vector<HWND> AllWindows() {
  // A copy made on the UI thread, so the caller can walk it while windows come and go. Destroyed
  // windows have left the list.
  return OnUi([] { return creationOrder(); });
}

}  // namespace platform
