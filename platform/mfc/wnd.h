// Windows of the class library: geometry helpers, message maps, CWnd, brushes and device
// contexts.
//
// A window is real state kept under its HWND (text, rectangle, style, visibility, enabled
// state, children, a control's contents).  A CWnd object is bound to one window and receives
// its messages; Attach, Detach, SubclassWindow and DDX_Control change which object is bound,
// never the window's state.  Every member that reads or changes a window may be called from
// a worker thread: it is carried out on the UI thread (see platform/win/messages.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/cstring.h"
#include "platform/win/win.h"

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

#define WS_THICKFRAME 0x00040000u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_TOOLWINDOW 0x00000080u

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOACTIVATE 0x0010u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u

#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_ID (-12)

#define SC_CLOSE 0xF060u

// Command notifications carried by WM_COMMAND (HIWORD of wParam).
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define STN_CLICKED 0
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8

// Notifications carried by WM_NOTIFY.
#define NM_FIRST 0u
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define LVN_FIRST (0u - 100u)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_KEYDOWN (LVN_FIRST - 55)

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x, int y) : POINT{x, y} {}
  CPoint(POINT p) : POINT(p) {}  // NOLINT
  explicit CPoint(LPARAM lp) : POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))} {}
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int cx, int cy) : SIZE{cx, cy} {}
};

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}  // NOLINT
  CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
  void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
  bool operator==(const RECT& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const RECT& o) const { return !(*this == o); }
};

// ---- brushes, fonts, device contexts ------------------------------------------------------

#define TRANSPARENT 1
#define OPAQUE 2

class CGdiObject {
 public:
  virtual ~CGdiObject() = default;
  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL DeleteObject();
};

// A brush is its colour; the handle identifies it to whoever records colour answers.
class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  ~CBrush() override { DeleteObject(); }
  BOOL CreateSolidBrush(COLORREF color);
  COLORREF GetColor() const { return color_; }
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  // The colour behind a brush handle made here; false for an unknown handle.
  static bool ColorOf(HBRUSH brush, COLORREF* color);

 private:
  COLORREF color_ = 0;
};

HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ object);
HBRUSH GetSysColorBrush(int index);
#define COLOR_WINDOW 5
#define COLOR_BTNFACE 15

class CFont : public CGdiObject {
 public:
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CWnd;

// A device context records what is asked of it (colours, frames); nothing is drawn.
class CDC {
 public:
  CDC();
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  // Colour messages carry the address of their CDC as wParam (see platform::RequestCtlColor);
  // this gives that object back.  Any other handle gets a context of the calling thread.
  static CDC* FromHandle(HDC dc);
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC ? m_hDC : ::GetDC(nullptr), index); }
  COLORREF SetTextColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
  int SetBkMode(int mode);
  COLORREF GetTextColor() const { return textColor_; }
  COLORREF GetBkColor() const { return bkColor_; }
  int GetBkMode() const { return bkMode_; }
  void FillSolidRect(LPCRECT rect, COLORREF color);
  void FrameRect(LPCRECT rect, CBrush* brush);
  BOOL Rectangle(LPCRECT rect);
  CGdiObject* SelectObject(CGdiObject* object);
  CGdiObject* SelectStockObject(int index);
  // Frames and fills asked for, in order (tests read them).
  const std::vector<RECT>& DrawnRects() const { return rects_; }

 private:
  COLORREF textColor_ = 0;
  COLORREF bkColor_ = 0xFFFFFF;
  int bkMode_ = OPAQUE;
  std::vector<RECT> rects_;
};

#define NULL_BRUSH 5
#define BLACK_BRUSH 4
#define WHITE_BRUSH 0

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 private:
  HWND hwnd_;
};

class CWindowDC : public CClientDC {
 public:
  explicit CWindowDC(CWnd* wnd) : CClientDC(wnd) {}
};

class CPaintDC : public CClientDC {
 public:
  explicit CPaintDC(CWnd* wnd) : CClientDC(wnd) {}
};

// ---- message maps -------------------------------------------------------------------------

class CCmdTarget;

struct MessageMapEntry {
  enum class Kind { Message, Command, Notify, CtlColor };
  Kind kind;
  UINT message;  // Message: the message; Command/Notify: the notification code
  UINT id;       // Command/Notify: the control id
  std::function<LRESULT(CCmdTarget*, UINT, WPARAM, LPARAM)> handler;
};

struct MessageMap {
  const MessageMap* (*base)();
  std::vector<MessageMapEntry> entries;
};

class CRuntimeClass {
 public:
  const char* m_lpszClassName;
  const CRuntimeClass* m_pBaseClass;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
};

#define DECLARE_DYNAMIC(theClass)             \
 public:                                      \
  static const CRuntimeClass class##theClass; \
  const CRuntimeClass* GetRuntimeClass() const override { return &class##theClass; }
#define DECLARE_DYNCREATE(theClass) DECLARE_DYNAMIC(theClass)
#define IMPLEMENT_DYNAMIC(theClass, baseClass) \
  const CRuntimeClass theClass::class##theClass { #theClass, &baseClass::class##baseClass };
#define IMPLEMENT_DYNCREATE(theClass, baseClass) IMPLEMENT_DYNAMIC(theClass, baseClass)
#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

class CObject {
 public:
  virtual ~CObject() = default;
  static const CRuntimeClass classCObject;
  virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
  bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
};

#define DECLARE_MESSAGE_MAP()                   \
 public:                                        \
  static const MessageMap* GetThisMessageMap(); \
  const MessageMap* GetMessageMap() const override;

// clang-format off
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
  const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }  \
  const MessageMap* theClass::GetThisMessageMap() {                                  \
    typedef theClass ThisClass [[maybe_unused]];                                     \
    static const MessageMap map{&baseClass::GetThisMessageMap, {
#define END_MESSAGE_MAP() }}; return &map; }
// clang-format on

namespace platform {
namespace msgmap {
template <class T>
MessageMapEntry Message(UINT message, LRESULT (T::*fn)(WPARAM, LPARAM)) {
  return {MessageMapEntry::Kind::Message, message, 0,
          [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l) { return (static_cast<T*>(t)->*fn)(w, l); }};
}
template <class T>
MessageMapEntry Command(UINT code, UINT id, void (T::*fn)()) {
  return {MessageMapEntry::Kind::Command, code, id, [fn](CCmdTarget* t, UINT, WPARAM, LPARAM) {
            (static_cast<T*>(t)->*fn)();
            return LRESULT(0);
          }};
}
template <class T>
MessageMapEntry Notify(UINT code, UINT id, void (T::*fn)(NMHDR*, LRESULT*)) {
  return {MessageMapEntry::Kind::Notify, code, id, [fn](CCmdTarget* t, UINT, WPARAM, LPARAM l) {
            LRESULT result = 0;
            (static_cast<T*>(t)->*fn)(reinterpret_cast<NMHDR*>(l), &result);
            return result;
          }};
}
template <class T>
MessageMapEntry CtlColor(HBRUSH (T::*fn)(CDC*, CWnd*, UINT));
template <class T>
MessageMapEntry Plain(UINT message, void (T::*fn)()) {
  return {MessageMapEntry::Kind::Message, message, 0, [fn](CCmdTarget* t, UINT, WPARAM, LPARAM) {
            (static_cast<T*>(t)->*fn)();
            return LRESULT(0);
          }};
}
template <class T>
MessageMapEntry Timer(void (T::*fn)(UINT_PTR)) {
  return {MessageMapEntry::Kind::Message, WM_TIMER, 0, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM) {
            (static_cast<T*>(t)->*fn)(w);
            return LRESULT(0);
          }};
}
template <class T>
MessageMapEntry Size(void (T::*fn)(UINT, int, int)) {
  return {MessageMapEntry::Kind::Message, WM_SIZE, 0, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l) {
            (static_cast<T*>(t)->*fn)(static_cast<UINT>(w), LOWORD(l), HIWORD(l));
            return LRESULT(0);
          }};
}
template <class T>
MessageMapEntry DrawItem(void (T::*fn)(int, LPDRAWITEMSTRUCT)) {
  return {MessageMapEntry::Kind::Message, WM_DRAWITEM, 0, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l) {
            (static_cast<T*>(t)->*fn)(static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l));
            return LRESULT(TRUE);
          }};
}
template <class T>
MessageMapEntry ContextMenu(void (T::*fn)(CWnd*, CPoint));
template <class T>
MessageMapEntry ShowWindow(void (T::*fn)(BOOL, UINT)) {
  return {MessageMapEntry::Kind::Message, WM_SHOWWINDOW, 0, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l) {
            (static_cast<T*>(t)->*fn)(static_cast<BOOL>(w), static_cast<UINT>(l));
            return LRESULT(0);
          }};
}
template <class T>
MessageMapEntry SysCommand(void (T::*fn)(UINT, LPARAM)) {
  return {MessageMapEntry::Kind::Message, WM_SYSCOMMAND, 0, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l) {
            (static_cast<T*>(t)->*fn)(static_cast<UINT>(w), l);
            return LRESULT(0);
          }};
}
}  // namespace msgmap
}  // namespace platform

#define ON_MESSAGE(message, fn) platform::msgmap::Message<ThisClass>(message, fn),
#define ON_REGISTERED_MESSAGE(message, fn) platform::msgmap::Message<ThisClass>(message, fn),
#define ON_COMMAND(id, fn) platform::msgmap::Command<ThisClass>(0, id, fn),
#define ON_CONTROL(code, id, fn) platform::msgmap::Command<ThisClass>(code, id, fn),
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_NOTIFY(code, id, fn) platform::msgmap::Notify<ThisClass>(code, id, fn),
#define ON_WM_CTLCOLOR() platform::msgmap::CtlColor<ThisClass>(&ThisClass::OnCtlColor),
#define ON_WM_PAINT() platform::msgmap::Plain<ThisClass>(WM_PAINT, &ThisClass::OnPaint),
#define ON_WM_DESTROY() platform::msgmap::Plain<ThisClass>(WM_DESTROY, &ThisClass::OnDestroy),
#define ON_WM_CLOSE() platform::msgmap::Plain<ThisClass>(WM_CLOSE, &ThisClass::OnClose),
#define ON_WM_TIMER() platform::msgmap::Timer<ThisClass>(&ThisClass::OnTimer),
#define ON_WM_SIZE() platform::msgmap::Size<ThisClass>(&ThisClass::OnSize),
#define ON_WM_DRAWITEM() platform::msgmap::DrawItem<ThisClass>(&ThisClass::OnDrawItem),
#define ON_WM_CONTEXTMENU() platform::msgmap::ContextMenu<ThisClass>(&ThisClass::OnContextMenu),
#define ON_WM_SHOWWINDOW() platform::msgmap::ShowWindow<ThisClass>(&ThisClass::OnShowWindow),
#define ON_WM_SYSCOMMAND() platform::msgmap::SysCommand<ThisClass>(&ThisClass::OnSysCommand),

class CCmdTarget : public CObject {
 public:
  static const MessageMap* GetThisMessageMap();
  virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
  // Finds the handler of a command or notification in the message maps, most derived first.
  const MessageMapEntry* FindEntry(MessageMapEntry::Kind kind, UINT message, UINT id) const;
};

// ---- CWnd ----------------------------------------------------------------------------------

class CMenu;
class CFont;

class CWnd : public CCmdTarget {
 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  static const CRuntimeClass classCWnd;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCWnd; }
  DECLARE_MESSAGE_MAP()

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return GetSafeHwnd(); }

  // The object bound to a window; null for an unknown or destroyed handle.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }

  // Creation.  The class name is kept as the window's class and not otherwise used.
  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      void* context = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx, int cy,
                HWND parent, HMENU idOrMenu, void* param = nullptr);
  virtual BOOL DestroyWindow();

  // Binding.  Attach binds this object to an existing window (which keeps its state);
  // Detach unbinds it and returns the handle.
  BOOL Attach(HWND hwnd);
  HWND Detach();
  BOOL SubclassWindow(HWND hwnd) { return Attach(hwnd); }
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow() { return Detach(); }

  // Text.
  void SetWindowText(LPCWSTR text);
  void GetWindowText(CString& text) const;
  int GetWindowText(LPWSTR buffer, int maxCount) const;
  CString GetWindowTextString() const;
  int GetWindowTextLength() const;

  // Geometry (rectangles of child windows are in their parent's client coordinates).
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
  void GetWindowRect(LPRECT rect) const;  // screen coordinates
  void GetClientRect(LPRECT rect) const;  // (0, 0, width, height)
  void ScreenToClient(LPPOINT point) const;
  void ScreenToClient(LPRECT rect) const;
  void ClientToScreen(LPPOINT point) const;
  void ClientToScreen(LPRECT rect) const;
  void CenterWindow(CWnd* alternateOwner = nullptr);

  // State.
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);
  CString GetClassName() const;

  // Family.
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* parent);
  CWnd* GetOwner() const { return GetParent(); }
  CWnd* GetDlgItem(int id) const;
  void GetDlgItem(int id, HWND* hwnd) const;
  CWnd* GetTopLevelParent() const;
  std::vector<HWND> ChildWindows() const;
  void SetDlgItemText(int id, LPCWSTR text);
  UINT GetDlgItemText(int id, CString& text) const;
  void CheckRadioButton(int first, int last, int check);
  int GetCheckedRadioButton(int first, int last) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;

  // Painting: nothing is drawn; requests are counted and WM_PAINT is delivered.
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr, UINT flags = 0);
  void SetRedraw(BOOL redraw = TRUE);
  int InvalidationCount() const;
  int PaintCount() const;

  // A device context for the window (released with ReleaseDC); it answers GetDeviceCaps.
  CDC* GetDC();
  CDC* GetWindowDC() { return GetDC(); }
  int ReleaseDC(CDC* dc);
  // Z-order and activation are not modelled; these only answer as the system would.
  BOOL BringWindowToTop() { return IsWindow(m_hWnd); }
  BOOL SetForegroundWindow() { return IsWindow(m_hWnd); }

  // Fonts and icons are kept as given.
  void SetFont(CFont* font, BOOL redraw = TRUE);
  HICON SetIcon(HICON icon, BOOL bigIcon);
  HICON GetIcon(BOOL bigIcon) const;
  CMenu* GetSystemMenu(BOOL revert) const;

  // Messages.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // Overridables.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void PostNcDestroy() {}
  virtual void PreSubclassWindow() {}
  // Default handlers the message-map macros name.
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnPaint();
  void OnDestroy() {}
  void OnClose();
  void OnTimer(UINT_PTR) {}
  void OnSize(UINT, int, int) {}
  void OnDrawItem(int, LPDRAWITEMSTRUCT) {}
  void OnContextMenu(CWnd*, CPoint) {}
  void OnShowWindow(BOOL, UINT) {}
  void OnSysCommand(UINT, LPARAM) {}

  // Calls the window's default processing (the control's own behaviour).
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Runs a message through the message maps; false when no entry handles it.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

// One colour answer as the class library recorded it.
struct CtlColorRecord {
  HWND dialog;
  HWND control;
  UINT kind;  // CTLCOLOR_*
  HBRUSH brush;
  COLORREF textColor;
  COLORREF bkColor;
  int bkMode;
};

namespace platform {
// Asks a window for the colours of one of its controls (or of itself, kind CTLCOLOR_DLG), as
// painting would, and records the answer.
CtlColorRecord RequestCtlColor(HWND window, HWND control, UINT kind);
// Every colour answer recorded for a window.
std::vector<CtlColorRecord> CtlColorRecords(HWND window);
// Delivers WM_PAINT to a window and its visible children (painting is recorded, not drawn).
void PaintWindow(HWND window);
// The rectangles drawn through the window's CPaintDC, CClientDC or CWindowDC, in order.
std::vector<RECT> PaintedRects(HWND window);
// Dialog units of a template to pixels at the host's DPI (see platform/mfc/dialog.h).
CRect DialogUnitsToPixels(int x, int y, int cx, int cy);
// The HWND of every window, top-level and child, in creation order.
std::vector<HWND> AllWindows();
}  // namespace platform

// The raw window calls, for code that holds a handle rather than an object.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount);
int GetWindowTextLengthW(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
int MulDiv(int number, int numerator, int denominator);

namespace platform {
namespace msgmap {
template <class T>
MessageMapEntry CtlColor(HBRUSH (T::*fn)(CDC*, CWnd*, UINT)) {
  return {MessageMapEntry::Kind::CtlColor, 0, 0, [fn](CCmdTarget* t, UINT message, WPARAM w, LPARAM l) {
            return reinterpret_cast<LRESULT>((static_cast<T*>(t)->*fn)(CDC::FromHandle(reinterpret_cast<HDC>(w)),
                                                                       CWnd::FromHandle(reinterpret_cast<HWND>(l)),
                                                                       message - WM_CTLCOLORMSGBOX));
          }};
}
template <class T>
MessageMapEntry ContextMenu(void (T::*fn)(CWnd*, CPoint)) {
  return {MessageMapEntry::Kind::Message, WM_CONTEXTMENU, 0, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l) {
            (static_cast<T*>(t)->*fn)(CWnd::FromHandle(reinterpret_cast<HWND>(w)), CPoint(l));
            return LRESULT(0);
          }};
}
}  // namespace msgmap
}  // namespace platform

// The calling module's own instance handle (the class library keeps no module state: each
// module's code names itself, see platform::ThisModuleInstance).
PLATFORM_CALLER_LOCAL inline HINSTANCE AfxGetInstanceHandle() { return platform::ThisModuleInstance(); }
PLATFORM_CALLER_LOCAL inline HINSTANCE AfxGetResourceHandle() { return platform::ThisModuleInstance(); }
// Module-state switching has nothing to switch here.
#define AFX_MANAGE_STATE(state) ((void)0)
inline void* AfxGetStaticModuleState() { return nullptr; }
// Window classes are names only.
inline LPCWSTR AfxRegisterWndClass(UINT, HCURSOR = nullptr, HBRUSH = nullptr, HICON = nullptr) { return L"AfxWnd"; }
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
COLORREF GetSysColor(int index);
