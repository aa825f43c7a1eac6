// CWnd: the class library's window object.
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
#include "platform/mfc/gdi.h"
#include "platform/mfc/geometry.h"
#include "platform/mfc/message_map.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/window_system.h"
#include "platform/win/win.h"
#include "platform/win/window_calls.h"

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
  // The window system's own handling: SC_CLOSE closes (WM_CLOSE) unless the close command is
  // disabled.
  void OnSysCommand(UINT id, LPARAM lParam) { Default(WM_SYSCOMMAND, id, lParam); }
  void OnWindowPosChanging(WINDOWPOS* pos) { Default(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(pos)); }

  // Calls the window's default processing (the control's own behaviour).
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Runs a message through the message maps; false when no entry handles it.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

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

// Window classes are names only.
inline LPCWSTR AfxRegisterWndClass(UINT, HCURSOR = nullptr, HBRUSH = nullptr, HICON = nullptr) { return L"AfxWnd"; }
