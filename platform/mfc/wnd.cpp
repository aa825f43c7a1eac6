#include "platform/mfc/wnd.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/mfc/images.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/window_state.h"

using platform::detail::Find;
using platform::detail::OnUi;
using platform::detail::Window;
using platform::detail::WindowKind;
using platform::detail::WithWindow;
using platform::detail::WithWindowDo;

namespace {

// Window records, UI thread only.  Creation order is kept for AllWindows.
std::unordered_map<HWND, std::unique_ptr<Window>>& records() {
  static auto* r = new std::unordered_map<HWND, std::unique_ptr<Window>>;
  return *r;
}
std::vector<HWND>& creationOrder() {
  static auto* v = new std::vector<HWND>;
  return *v;
}
HWND g_focus = nullptr;

// Brushes made here, by handle, so that colour answers can be read back.
std::mutex g_brushMutex;
std::map<HBRUSH, COLORREF>& brushes() {
  static auto* m = new std::map<HBRUSH, COLORREF>;
  return *m;
}
uintptr_t g_nextBrush = 0x20000;

POINT clientOrigin(HWND hwnd) {
  POINT p{0, 0};
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    p.x += w->rect.left;
    p.y += w->rect.top;
  }
  return p;
}

}  // namespace

// ---- the window system ---------------------------------------------------------------------

namespace platform {
namespace detail {

Window* Find(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  auto& r = records();
  auto it = r.find(hwnd);
  return it == r.end() ? nullptr : it->second.get();
}

Window* NewWindow(WindowKind kind, HWND parent, UINT id, DWORD style, DWORD exStyle, const std::wstring& className,
                  const std::wstring& text, const RECT& rect) {
  auto w = std::make_unique<Window>();
  w->kind = kind;
  w->parent = Find(parent) ? parent : nullptr;
  w->id = id;
  w->style = style;
  w->exStyle = exStyle;
  w->className = className;
  w->text = text;
  w->rect = rect;
  w->hwnd = RegisterWindow(w.get());
  Window* raw = w.get();
  records().emplace(raw->hwnd, std::move(w));
  creationOrder().push_back(raw->hwnd);
  if (Window* p = Find(raw->parent)) p->children.push_back(raw->hwnd);
  return raw;
}

void Bind(Window* window, CWnd* object) {
  if (window->bound == object) return;
  if (window->bound) window->bound->m_hWnd = nullptr;
  window->bound = object;
  if (object) object->m_hWnd = window->hwnd;
}

void Destroy(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  w->HandleMessage(WM_DESTROY, 0, 0);
  // Children go after their parent has heard of its own end, as the system does it.
  std::vector<HWND> children = w->children;
  for (HWND c : children) Destroy(c);
  w = Find(hwnd);
  if (!w) return;  // a WM_DESTROY handler destroyed it already
  if (Window* p = Find(w->parent))
    p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
  if (g_focus == hwnd) g_focus = nullptr;
  UnregisterWindow(hwnd);
  auto& order = creationOrder();
  order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
  CWnd* bound = w->bound;
  std::unique_ptr<Window> record = std::move(records()[hwnd]);
  records().erase(hwnd);
  if (bound) {
    bound->m_hWnd = nullptr;
    if (bound != record->owned.get()) bound->PostNcDestroy();  // may delete the object
  }
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (bound) return bound->WindowProc(message, wParam, lParam);
  return DefaultProc(message, wParam, lParam);
}

bool Window::PreTranslate(MSG& msg) { return bound && bound->PreTranslateMessage(&msg); }

LRESULT Window::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT controlResult = 0;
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
      size_t n = std::min(text.size(), max - 1);
      std::wmemcpy(buf, text.c_str(), n);
      buf[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_CLOSE:
      if (kind == WindowKind::Dialog)
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      else
        Destroy(hwnd);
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
    case WM_PAINT: ++paints; return 0;
    default: return 0;
  }
}

}  // namespace detail

CtlColorRecord RequestCtlColor(HWND window, HWND control, UINT kind) {
  return OnUi([&] {
    CtlColorRecord record{window, control, kind, nullptr, 0, 0xFFFFFF, OPAQUE};
    Window* w = Find(window);
    if (!w) return record;
    CDC dc;
    dc.m_hDC = ::GetDC(window);
    // Asked as painting asks: the colour message goes to the window, whose object answers.
    LRESULT brush = SendMessageW(window, WM_CTLCOLORMSGBOX + kind, reinterpret_cast<WPARAM>(&dc),
                                 reinterpret_cast<LPARAM>(control));
    record.brush = reinterpret_cast<HBRUSH>(brush);
    record.textColor = dc.GetTextColor();
    record.bkColor = dc.GetBkColor();
    record.bkMode = dc.GetBkMode();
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
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
      Window* cw = Find(c);
      if (!cw || !cw->visible()) continue;
      // Controls ask their parent for colours as they paint, each with its own kind.
      UINT type = cw->style & BS_TYPEMASK;
      bool pushButton = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
      int kind = -1;
      if (cw->kind == WindowKind::Static || cw->kind == WindowKind::Link) kind = CTLCOLOR_STATIC;
      if (cw->kind == WindowKind::Button) kind = pushButton ? CTLCOLOR_BTN : CTLCOLOR_STATIC;
      if (cw->kind == WindowKind::Edit || cw->kind == WindowKind::ComboBox)
        kind = (!cw->enabled() || (cw->style & ES_READONLY)) && cw->kind == WindowKind::Edit ? CTLCOLOR_STATIC
                                                                                             : CTLCOLOR_EDIT;
      if (kind >= 0) RequestCtlColor(window, c, static_cast<UINT>(kind));
      PaintWindow(c);
    }
    if ((w = Find(window)) && w->kind == WindowKind::Dialog) RequestCtlColor(window, window, CTLCOLOR_DLG);
  });
}

std::vector<RECT> PaintedRects(HWND window) {
  return WithWindow(window, [](Window& w) { return w.paintedRects; });
}

std::vector<HWND> AllWindows() {
  return OnUi([] { return creationOrder(); });
}

}  // namespace platform

// ---- GDI -------------------------------------------------------------------------------------

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  std::lock_guard<std::mutex> lock(g_brushMutex);
  auto h = reinterpret_cast<HBRUSH>(g_nextBrush);
  g_nextBrush += 4;
  brushes()[h] = color;
  return h;
}

BOOL DeleteObject(HGDIOBJ object) {
  {
    std::lock_guard<std::mutex> lock(g_brushMutex);
    if (brushes().erase(static_cast<HBRUSH>(object))) return TRUE;
  }
  return DeleteObjectBitmap(static_cast<HBITMAP>(object));
}

HBRUSH GetSysColorBrush(int index) {
  static HBRUSH window = CreateSolidBrush(0xFFFFFF);
  static HBRUSH face = CreateSolidBrush(0xF0F0F0);
  return index == COLOR_WINDOW ? window : face;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
  DeleteObject();
  color_ = color;
  m_hObject = ::CreateSolidBrush(color);
  return TRUE;
}

bool CBrush::ColorOf(HBRUSH brush, COLORREF* color) {
  std::lock_guard<std::mutex> lock(g_brushMutex);
  auto it = brushes().find(brush);
  if (it == brushes().end()) return false;
  if (color) *color = it->second;
  return true;
}

namespace {
std::mutex g_dcMutex;
std::set<const CDC*>& liveDcs() {
  static auto* s = new std::set<const CDC*>;
  return *s;
}
}  // namespace

CDC::CDC() {
  std::lock_guard<std::mutex> lock(g_dcMutex);
  liveDcs().insert(this);
}

CDC::~CDC() {
  std::lock_guard<std::mutex> lock(g_dcMutex);
  liveDcs().erase(this);
}

CDC* CDC::FromHandle(HDC dc) {
  {
    std::lock_guard<std::mutex> lock(g_dcMutex);
    auto* asObject = reinterpret_cast<const CDC*>(dc);
    if (liveDcs().count(asObject)) return const_cast<CDC*>(asObject);
  }
  thread_local CDC temporary;
  temporary.m_hDC = dc;
  return &temporary;
}

COLORREF CDC::SetTextColor(COLORREF color) {
  COLORREF old = textColor_;
  textColor_ = color;
  return old;
}

COLORREF CDC::SetBkColor(COLORREF color) {
  COLORREF old = bkColor_;
  bkColor_ = color;
  return old;
}

int CDC::SetBkMode(int mode) {
  int old = bkMode_;
  bkMode_ = mode;
  return old;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF) {
  if (rect) rects_.push_back(*rect);
}
void CDC::FrameRect(LPCRECT rect, CBrush*) {
  if (rect) rects_.push_back(*rect);
}
BOOL CDC::Rectangle(LPCRECT rect) {
  if (rect) rects_.push_back(*rect);
  return TRUE;
}
CGdiObject* CDC::SelectObject(CGdiObject* object) { return object; }
CGdiObject* CDC::SelectStockObject(int) { return nullptr; }

CClientDC::CClientDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr) { m_hDC = ::GetDC(hwnd_); }

CClientDC::~CClientDC() {
  const std::vector<RECT>& drawn = DrawnRects();
  if (!drawn.empty())
    WithWindowDo(hwnd_, [&](Window& w) { w.paintedRects.insert(w.paintedRects.end(), drawn.begin(), drawn.end()); });
  ::ReleaseDC(hwnd_, m_hDC);
}

// ---- runtime classes and message maps --------------------------------------------------------

const CRuntimeClass CObject::classCObject{"CObject", nullptr};
const CRuntimeClass CWnd::classCWnd{"CWnd", &CObject::classCObject};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return true;
  return false;
}

const MessageMap* CCmdTarget::GetThisMessageMap() {
  static const MessageMap map{nullptr, {}};
  return &map;
}

const MessageMapEntry* CCmdTarget::FindEntry(MessageMapEntry::Kind kind, UINT message, UINT id) const {
  for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
    for (const MessageMapEntry& e : map->entries) {
      if (e.kind != kind) continue;
      if (kind == MessageMapEntry::Kind::CtlColor) return &e;
      if (e.message == message && (kind == MessageMapEntry::Kind::Message || e.id == id)) return &e;
    }
    if (map->base == nullptr) break;
  }
  return nullptr;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// ---- CWnd ------------------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
  HWND hwnd = m_hWnd;
  if (hwnd == nullptr) return;
  // A window outliving its object would call into freed memory: it goes with the object.
  OnUi([&] {
    Window* w = Find(hwnd);
    if (!w || w->bound != this) return;
    w->bound = nullptr;
    m_hWnd = nullptr;
    if (w->owned.get() != this) platform::detail::Destroy(hwnd);
  });
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  return WithWindow(
      hwnd, [](Window& w) { return w.bound; }, static_cast<CWnd*>(nullptr));
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*) {
  return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, void*) {
  return OnUi([&] {
    if (m_hWnd != nullptr) return FALSE;
    Window* w = platform::detail::NewWindow(WindowKind::Generic, parent ? parent->m_hWnd : nullptr, id, style, exStyle,
                                            className ? className : L"", windowName ? windowName : L"", rect);
    platform::detail::Bind(w, this);
    PreSubclassWindow();
    SendMessageW(m_hWnd, WM_CREATE, 0, 0);
    return TRUE;
  });
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU idOrMenu, void* param) {
  CRect rect(x, y, x + cx, y + cy);
  return CreateEx(exStyle, className, windowName, style, rect, FromHandle(parent),
                  static_cast<UINT>(reinterpret_cast<uintptr_t>(idOrMenu)), param);
}

BOOL CWnd::DestroyWindow() {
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
    platform::detail::Bind(w, this);
    return TRUE;
  });
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  OnUi([&] {
    Window* w = Find(hwnd);
    if (w && w->bound == this) w->bound = nullptr;
    m_hWnd = nullptr;
  });
  return hwnd;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  HWND item = nullptr;
  parent->GetDlgItem(static_cast<int>(id), &item);
  if (!item || !Attach(item)) return FALSE;
  PreSubclassWindow();
  return TRUE;
}

void CWnd::SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }

void CWnd::GetWindowText(CString& text) const { text = GetWindowTextString(); }

int CWnd::GetWindowText(LPWSTR buffer, int maxCount) const { return ::GetWindowTextW(m_hWnd, buffer, maxCount); }

CString CWnd::GetWindowTextString() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return CString(w.text); }, CString());
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags) {
  HWND hwnd = m_hWnd;
  bool changed = WithWindow(
      hwnd,
      [&](Window& w) {
        RECT r = w.rect;
        if (!(flags & SWP_NOMOVE))
          r.right = x + (r.right - r.left), r.bottom = y + (r.bottom - r.top), r.left = x, r.top = y;
        if (!(flags & SWP_NOSIZE)) r.right = r.left + cx, r.bottom = r.top + cy;
        bool sized =
            (r.right - r.left) != (w.rect.right - w.rect.left) || (r.bottom - r.top) != (w.rect.bottom - w.rect.top);
        w.rect = r;
        return sized;
      },
      false);
  if (flags & SWP_SHOWWINDOW) ShowWindow(SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
  if (changed) {
    CRect r;
    GetClientRect(&r);
    SendMessage(WM_SIZE, 0, MAKELPARAM(r.Width(), r.Height()));
  }
  return IsWindow(hwnd);
}

void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }

void CWnd::ScreenToClient(LPRECT rect) const {
  if (!rect) return;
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
  OnUi([&] {
    Window* w = Find(hwnd);
    if (!w) return;
    // Over the owner when there is one, else over a 1920 x 1080 screen scaled by the DPI.
    CRect area(0, 0, MulDiv(1920, platform::ScreenDpi(), 96), MulDiv(1080, platform::ScreenDpi(), 96));
    HWND over = alternateOwner ? alternateOwner->m_hWnd : w->parent;
    if (Find(over)) ::GetWindowRect(over, &area);
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    POINT topLeft{area.left + (area.Width() - width) / 2, area.top + (area.Height() - height) / 2};
    if (w->parent) ::ScreenToClient(w->parent, &topLeft);
    w->rect = RECT{topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height};
  });
}

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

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
    if (Window* p = Find(before))
      p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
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
    Window* w = Find(m_hWnd);
    while (w && Find(w->parent) && (w->style & WS_CHILD)) w = Find(w->parent);
    return w ? w->hwnd : nullptr;
  });
  return FromHandle(top);
}

std::vector<HWND> CWnd::ChildWindows() const {
  return WithWindow(m_hWnd, [](Window& w) { return w.children; });
}

void CWnd::SetDlgItemText(int id, LPCWSTR text) { ::SetWindowTextW(::GetDlgItem(m_hWnd, id), text); }

UINT CWnd::GetDlgItemText(int id, CString& text) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  text = WithWindow(
      item, [](Window& w) { return CString(w.text); }, CString());
  return static_cast<UINT>(text.GetLength());
}

void CWnd::CheckRadioButton(int first, int last, int check) {
  WithWindowDo(m_hWnd, [&](Window& w) {
    for (HWND c : w.children)
      if (Window* cw = Find(c); cw && static_cast<int>(cw->id) >= first && static_cast<int>(cw->id) <= last)
        cw->check = static_cast<int>(cw->id) == check ? 1 : 0;
  });
}

int CWnd::GetCheckedRadioButton(int first, int last) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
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
  return new CClientDC(this);
}

int CWnd::ReleaseDC(CDC* dc) {
  if (!dc) return 0;
  delete dc;
  return 1;
}

void CWnd::SetFont(CFont* font, BOOL) {
  WithWindowDo(m_hWnd, [&](Window& w) { w.font = font; });
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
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
  return ::SetTimer(m_hWnd, id, elapse, proc) ? id : 0;
}
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return Default(message, wParam, lParam); }

LRESULT CWnd::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(m_hWnd);
  return w ? w->DefaultProc(message, wParam, lParam) : 0;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const MessageMapEntry* e = FindEntry(MessageMapEntry::Kind::Command, HIWORD(wParam), LOWORD(wParam));
  if (!e) return FALSE;
  e->handler(this, WM_COMMAND, wParam, lParam);
  return TRUE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return FALSE;
  const MessageMapEntry* e = FindEntry(MessageMapEntry::Kind::Notify, header->code, static_cast<UINT>(header->idFrom));
  if (!e) return FALSE;
  LRESULT r = e->handler(this, WM_NOTIFY, 0, lParam);
  if (result) *result = r;
  return TRUE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) return OnCommand(wParam, lParam);
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, result);
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    const MessageMapEntry* e = FindEntry(MessageMapEntry::Kind::CtlColor, 0, 0);
    if (!e) return FALSE;
    *result = e->handler(this, message, wParam, lParam);
    return TRUE;
  }
  const MessageMapEntry* e = FindEntry(MessageMapEntry::Kind::Message, message, 0);
  if (!e) return FALSE;
  *result = e->handler(this, message, wParam, lParam);
  if (message == WM_PAINT)
    if (Window* w = Find(m_hWnd)) ++w->paints;
  return TRUE;
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return GetSysColorBrush(COLOR_BTNFACE); }
void CWnd::OnPaint() {}
void CWnd::OnClose() { Default(WM_CLOSE, 0, 0); }

// ---- raw window calls ------------------------------------------------------------------------

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  return static_cast<BOOL>(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  buffer[0] = L'\0';
  return static_cast<int>(
      SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  bool sized = false;
  BOOL ok = WithWindow(
      hwnd,
      [&](Window& w) {
        sized = (w.rect.right - w.rect.left) != width || (w.rect.bottom - w.rect.top) != height;
        w.rect = RECT{x, y, x + width, y + height};
        ++w.invalidations;
        return TRUE;
      },
      FALSE);
  if (sized) SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(width, height));
  return ok;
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
        POINT o = clientOrigin(w.parent);
        *rect = RECT{w.rect.left + o.x, w.rect.top + o.y, w.rect.right + o.x, w.rect.bottom + o.y};
        return TRUE;
      },
      FALSE);
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!point) return FALSE;
  return OnUi([&] {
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
  int was = -1;
  WithWindowDo(hwnd, [&](Window& w) {
    was = w.visible() ? 1 : 0;
    ++w.showCalls;
    if (show)
      w.style |= WS_VISIBLE;
    else
      w.style &= ~WS_VISIBLE;
  });
  if (was < 0) return FALSE;
  if ((was == 1) != show) SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  return was == 1 ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  // Visible when it and all its parents are.
  return OnUi([&] {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    for (; w; w = Find(w->parent))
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
    if (!enable && g_focus == hwnd) g_focus = nullptr;
  });
  if (was < 0) return FALSE;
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
    HWND old = g_focus;
    Window* w = Find(hwnd);
    if (hwnd != nullptr && (!w || !w->enabled())) return nullptr;
    g_focus = hwnd;
    return old;
  });
}

HWND GetFocus() {
  return OnUi([] { return g_focus; });
}

BOOL InvalidateRect(HWND hwnd, LPCRECT, BOOL) {
  return WithWindow(
      hwnd,
      [](Window& w) {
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
  bool negative = (v < 0) != (d < 0);
  long long a = v < 0 ? -v : v, b = d < 0 ? -d : d;
  long long r = (a + b / 2) / b;
  return static_cast<int>(negative ? -r : r);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = ::GetDlgItem(dialog, id);
  return item ? ::SendMessageW(item, message, wParam, lParam) : 0;
}

COLORREF GetSysColor(int index) { return index == COLOR_WINDOW ? 0xFFFFFF : 0xF0F0F0; }
