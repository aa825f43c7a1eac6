// CWnd.
#include "platform/mfc/wnd.h"

#include <algorithm>

#include "platform/mfc/menu.h"
#include "platform/mfc/window_state.h"

using platform::detail::Find;
using platform::detail::OnUi;
using platform::detail::TopLevelOf;
using platform::detail::Window;
using platform::detail::WindowKind;
using platform::detail::WithWindow;
using platform::detail::WithWindowDo;

const CRuntimeClass CWnd::classCWnd{"CWnd", &CObject::classCObject};

// The map is empty: CWnd handles no message by entry, so a class without entries of its own falls
// through to DefWindowProc. OnPaint and OnClose run when a derived class maps them.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
  HWND hwnd = m_hWnd;
  if (hwnd == nullptr) return;
  // A window outliving its object would call into freed memory: it goes with the object.
  OnUi([&] {
    Window* w = Find(hwnd);
    // The window may have been bound to another object since; then it is left alone.
    if (!w || w->bound != this) return;
    // Unbound before Destroy, so that WM_DESTROY and PostNcDestroy do not reach an object whose
    // derived part is already gone.
    w->bound = nullptr;
    m_hWnd = nullptr;
    // An object owned by the record is deleted by that record, so it does not destroy the window
    // in turn.
    if (w->owned.get() != this) platform::detail::Destroy(hwnd);
  });
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  // The desktop is no window of the class library's; it gets an object of its own, kept for
  // the process.
  if (hwnd != nullptr && hwnd == ::GetDesktopWindow()) {
    // Made on the first request and not deleted. The handle is set directly because Bind needs a
    // record and the desktop has none.
    static CWnd* desktop = [hwnd] {
      auto* object = new CWnd;
      object->m_hWnd = hwnd;
      return object;
    }();
    return desktop;
  }
  // Null for an unknown handle and also for a window without a bound object; no temporary object
  // is made.
  return WithWindow(
      hwnd, [](Window& w) { return w.bound; }, static_cast<CWnd*>(nullptr));
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*) {
  return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, void*) {
  return OnUi([&] {
    // One object stands for one window at a time; a second create fails and leaves the first
    // window as it was.
    if (m_hWnd != nullptr) return FALSE;
    if (!platform::detail::MayCreate(style, parent ? parent->m_hWnd : nullptr, windowName ? windowName : L""))
      return FALSE;
    Window* w = platform::detail::NewWindow(WindowKind::Generic, parent ? parent->m_hWnd : nullptr, id, style, exStyle,
                                            className ? className : L"", windowName ? windowName : L"", rect);
    // Bound before the two calls below, so PreSubclassWindow finds m_hWnd set and WM_CREATE
    // arrives at this object.
    platform::detail::Bind(w, this);
    PreSubclassWindow();
    SendMessageW(m_hWnd, WM_CREATE, 0, 0);
    return TRUE;
  });
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU idOrMenu, void* param) {
  // Turns position and size into corners: x 10 with cx 100 gives right 110.
  CRect rect(x, y, x + cx, y + cy);
  return CreateEx(exStyle, className, windowName, style, rect, FromHandle(parent),
                  static_cast<UINT>(reinterpret_cast<uintptr_t>(idOrMenu)), param);
}

BOOL CWnd::DestroyWindow() {
  // Destroy clears m_hWnd and may end in a PostNcDestroy that deletes this object, so the handle
  // is copied and no member is used afterwards.
  HWND hwnd = m_hWnd;
  if (!hwnd) return FALSE;
  return OnUi([&] {
    if (!Find(hwnd)) return FALSE;
    platform::detail::Destroy(hwnd);
    return TRUE;
  });
}

BOOL CWnd::Attach(HWND hwnd) {
  if (m_hWnd != nullptr) return FALSE;
  return OnUi([&] {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // Takes the window over from the object bound before, whose m_hWnd becomes null.
    platform::detail::Bind(w, this);
    return TRUE;
  });
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  OnUi([&] {
    Window* w = Find(hwnd);
    // The window lives on without an object; its messages then go straight to DefaultProc.
    if (w && w->bound == this) w->bound = nullptr;
    m_hWnd = nullptr;
  });
  return hwnd;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  HWND item = nullptr;
  // Asks for the raw handle, because the item need not have an object yet.
  parent->GetDlgItem(static_cast<int>(id), &item);
  // Attach also refuses when this object already has a window. It comes before PreSubclassWindow,
  // which may rely on m_hWnd.
  if (!item || !Attach(item)) return FALSE;
  PreSubclassWindow();
  return TRUE;
}

void CWnd::SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }

void CWnd::GetWindowText(CString& text) const { text = GetWindowTextString(); }

int CWnd::GetWindowText(LPWSTR buffer, int maxCount) const { return ::GetWindowTextW(m_hWnd, buffer, maxCount); }

CString CWnd::GetWindowTextString() const {
  // Reads the record directly, while the buffer overload of GetWindowText sends WM_GETTEXT that a
  // handler may answer.
  return WithWindow(
      m_hWnd, [](Window& w) { return CString(w.text); }, CString());
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  // The flat call wants a size, so the corners are turned into width and height; a null rectangle
  // does nothing.
  if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }

void CWnd::ScreenToClient(LPRECT rect) const {
  if (!rect) return;
  // The two corners are converted as separate points, which keeps the size. If the window is
  // unknown, the rectangle comes back as it was.
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ClientToScreen(LPRECT rect) const {
  if (!rect) return;
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  ClientToScreen(&a);
  ClientToScreen(&b);
  *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  HWND hwnd = m_hWnd;
  POINT topLeft{0, 0};
  bool found = OnUi([&] {
    Window* w = Find(hwnd);
    if (!w) return false;
    // Over the owner when there is one, else over a 1920 x 1080 screen scaled by the DPI.
    CRect area(0, 0, MulDiv(1920, platform::ScreenDpi(), 96), MulDiv(1080, platform::ScreenDpi(), 96));
    // The parent serves as owner when no alternate is given.
    HWND over = alternateOwner ? alternateOwner->m_hWnd : w->parent;
    // An owner without a record, such as the desktop, keeps the screen area. At 120 DPI that is
    // 2400 x 1350.
    if (Find(over)) ::GetWindowRect(over, &area);
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    // A 200 x 100 window over an owner at (100, 100) of 400 x 300 goes to 100 + 200 / 2 = 200 on
    // both axes. A window larger than the area starts left of it or above it.
    topLeft = POINT{area.left + (area.Width() - width) / 2, area.top + (area.Height() - height) / 2};
    // The result is in screen coordinates, but a window with a parent is placed in the parent's
    // client coordinates.
    if (w->parent) ::ScreenToClient(w->parent, &topLeft);
    return true;
  });
  // SWP_NOSIZE makes the two zero sizes count for nothing.
  if (found) ::SetWindowPos(hwnd, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

// Null when no window had the focus, when the call was refused, or when the former window has no
// object.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

DWORD CWnd::GetStyle() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.style; }, DWORD(0));
}
DWORD CWnd::GetExStyle() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.exStyle; }, DWORD(0));
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        DWORD old = w.style;
        // Removing comes before adding, so a bit named in both ends up set: 0x5 with 0x4 removed
        // and added stays 0x5 and returns FALSE. The change sends no message.
        w.style = (w.style & ~remove) | add;
        return old != w.style ? TRUE : FALSE;
      },
      FALSE);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        DWORD old = w.exStyle;
        // Same order as in ModifyStyle, so add wins over remove.
        w.exStyle = (w.exStyle & ~remove) | add;
        return old != w.exStyle ? TRUE : FALSE;
      },
      FALSE);
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

int CWnd::SetDlgCtrlID(int id) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        int old = static_cast<int>(w.id);
        // Takes effect at once for GetDlgItem on the parent, which compares this field.
        w.id = static_cast<UINT>(id);
        return old;
      },
      0);
}

CString CWnd::GetClassName() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return CString(w.className); }, CString());
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::SetParent(CWnd* parent) {
  HWND hwnd = m_hWnd;
  HWND newParent = parent ? parent->m_hWnd : nullptr;
  HWND old = OnUi([&]() -> HWND {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    HWND before = w->parent;
    // The handle leaves the old list before it joins the new one, so it stands in one list at
    // most. Setting the same parent again moves it to the end.
    if (Window* p = Find(before))
      p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
    // A parent without a record becomes null. The style and rectangle stay, so the same numbers
    // now count from the new parent's corner.
    w->parent = Find(newParent) ? newParent : nullptr;
    if (Window* p = Find(w->parent)) p->children.push_back(hwnd);
    return before;
  });
  return FromHandle(old);
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
void CWnd::GetDlgItem(int id, HWND* hwnd) const {
  if (hwnd) *hwnd = ::GetDlgItem(m_hWnd, id);
}

CWnd* CWnd::GetTopLevelParent() const {
  HWND top = OnUi([&]() -> HWND {
    const HWND found = TopLevelOf(m_hWnd);
    // TopLevelOf hands an unknown handle back as it is; this second lookup turns that into null.
    return Find(found) ? found : nullptr;
  });
  return FromHandle(top);
}

std::vector<HWND> CWnd::ChildWindows() const {
  // A copy of the direct children, which stays usable when windows are destroyed later.
  return WithWindow(m_hWnd, [](Window& w) { return w.children; });
}

// A missing item yields a null handle, and then nothing is set.
void CWnd::SetDlgItemText(int id, LPCWSTR text) { ::SetWindowTextW(::GetDlgItem(m_hWnd, id), text); }

UINT CWnd::GetDlgItemText(int id, CString& text) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  // The caller's string is overwritten even when the item is missing: it becomes empty and the
  // result is 0.
  text = WithWindow(
      item, [](Window& w) { return CString(w.text); }, CString());
  return static_cast<UINT>(text.GetLength());
}

void CWnd::CheckRadioButton(int first, int last, int check) {
  WithWindowDo(m_hWnd, [&](Window& w) {
    // Writes the check state of direct children whose id lies from first to last. With first 10,
    // last 12 and check 11, item 11 gets 1 while 10 and 12 get 0. A check outside the range clears
    // the group. The buttons get no message.
    for (HWND c : w.children)
      if (Window* cw = Find(c); cw && static_cast<int>(cw->id) >= first && static_cast<int>(cw->id) <= last)
        cw->check = static_cast<int>(cw->id) == check ? 1 : 0;
  });
}

int CWnd::GetCheckedRadioButton(int first, int last) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        // Returns the first child in list order whose state is exactly 1; 0 means that none is
        // checked.
        for (HWND c : w.children)
          if (Window* cw = Find(c);
              cw && static_cast<int>(cw->id) >= first && static_cast<int>(cw->id) <= last && cw->check == 1)
            return static_cast<int>(cw->id);
        return 0;
      },
      0);
}

void CWnd::CheckDlgButton(int id, UINT check) {
  WithWindowDo(::GetDlgItem(m_hWnd, id), [&](Window& w) { w.check = static_cast<int>(check); });
}

UINT CWnd::IsDlgButtonChecked(int id) const {
  return WithWindow(
      ::GetDlgItem(m_hWnd, id), [](Window& w) { return static_cast<UINT>(w.check); }, 0u);
}

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT rect, void*, UINT) {
  ::InvalidateRect(m_hWnd, rect, TRUE);
  // Paints before returning, where Invalidate just counts the request.
  return ::UpdateWindow(m_hWnd);
}
void CWnd::SetRedraw(BOOL redraw) {
  WithWindowDo(m_hWnd, [&](Window& w) { w.redraw = redraw != FALSE; });
}
int CWnd::InvalidationCount() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.invalidations; }, 0);
}
int CWnd::PaintCount() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.paints; }, 0);
}

CDC* CWnd::GetDC() {
  if (!IsWindow(m_hWnd)) return nullptr;
  // The caller owns the result and gives it back through ReleaseDC, which deletes it.
  return new CClientDC(this);
}

int CWnd::ReleaseDC(CDC* dc) {
  if (!dc) return 0;
  delete dc;
  return 1;
}

void CWnd::SetFont(CFont* font, BOOL) {
  // The record keeps the pointer, not a copy, so the font object has to outlive its use by the
  // window.
  WithWindowDo(m_hWnd, [&](Window& w) { w.font = font; });
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  // Goes through WM_SETICON, so a handler can see it; the default handling returns the former icon
  // of that size.
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL bigIcon) const {
  return WithWindow(
      m_hWnd, [&](Window& w) { return bigIcon ? w.bigIcon : w.smallIcon; }, static_cast<HICON>(nullptr));
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) -> CMenu* {
        // Made on the first request and then kept. The record owns the menu, and revert replaces
        // it, which ends the life of a pointer handed out earlier. Disabling the close item here
        // makes Window::DefaultProc refuse SC_CLOSE.
        if (!w.systemMenu || revert) {
          w.systemMenu = std::make_unique<CMenu>();
          w.systemMenu->CreatePopupMenu();
          w.systemMenu->AppendMenu(MF_STRING, SC_CLOSE, L"Close");
        }
        return w.systemMenu.get();
      },
      static_cast<CMenu*>(nullptr));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageW(m_hWnd, message, wParam, lParam);
}
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // Success returns the caller's id, which is what KillTimer takes; 0 means failure.
  return ::SetTimer(m_hWnd, id, elapse, proc) ? id : 0;
}
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The message map comes first, and DefWindowProc gets what it leaves. A handled message whose
  // handler sets no result, such as WM_COMMAND, answers 0.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return Default(message, wParam, lParam); }

LRESULT CWnd::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  // Calls the record directly; sending the message again would lead back to WindowProc without
  // end. A window already destroyed answers 0.
  Window* w = Find(m_hWnd);
  return w ? w->DefaultProc(message, wParam, lParam) : 0;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The high word carries the notification code and the low word the control's id. A cancel posted
  // by Window::DefaultProc arrives as BN_CLICKED with IDCANCEL.
  const MessageMapEntry* e = FindEntry(MessageMapEntry::Kind::Command, HIWORD(wParam), LOWORD(wParam));
  if (!e) return FALSE;
  e->handler(this, WM_COMMAND, wParam, lParam);
  // The handler's own result is dropped; having found an entry is what counts as handled.
  return TRUE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return FALSE;
  // Matched by code and sender id, both from the header; wParam is not consulted.
  const MessageMapEntry* e = FindEntry(MessageMapEntry::Kind::Notify, header->code, static_cast<UINT>(header->idFrom));
  if (!e) return FALSE;
  LRESULT r = e->handler(this, WM_NOTIFY, 0, lParam);
  if (result) *result = r;
  return TRUE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) return OnCommand(wParam, lParam);
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, result);
  // One map entry serves the whole range of colour messages; the handler is passed the message and
  // can tell the kinds apart by it.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    const MessageMapEntry* e = FindEntry(MessageMapEntry::Kind::CtlColor, 0, 0);
    if (!e) return FALSE;
    *result = e->handler(this, message, wParam, lParam);
    return TRUE;
  }
  const MessageMapEntry* e = FindEntry(MessageMapEntry::Kind::Message, message, 0);
  if (!e) return FALSE;
  *result = e->handler(this, message, wParam, lParam);
  // A handled WM_PAINT does not go on to the count in DefaultProc, so it is counted here. The
  // lookup comes after the handler because the window may be gone by then.
  if (message == WM_PAINT)
    if (Window* w = Find(m_hWnd)) ++w->paints;
  return TRUE;
}

// The same brush that Window::DefaultProc answers with when no entry exists.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return GetSysColorBrush(COLOR_BTNFACE); }
void CWnd::OnPaint() {}
// Ends in Window::DefaultProc: a dialog gets a cancel command posted, another window is destroyed
// at once. An override that does not call this keeps the window open.
void CWnd::OnClose() { Default(WM_CLOSE, 0, 0); }
