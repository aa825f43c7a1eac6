// The static control.
#include "platform/mfc/static.h"

#include <utility>

#include "platform/mfc/control_support.h"

// The class library's window records and the calls its controls share.
using namespace platform::detail;

const CRuntimeClass CStatic::classCStatic{"CStatic", &CWnd::classCWnd};

BOOL CStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WindowKind::Static, L"Static", text, style, rect, parent, id);
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        // Like the system's static control, only a bitmap static takes a bitmap; any other
        // static (text, frame, icon) refuses it and keeps what it showed.
        if ((w.style & SS_TYPEMASK) != SS_BITMAP) return static_cast<HBITMAP>(nullptr);
        ++w.invalidations;
        return std::exchange(w.bitmap, bitmap);
      },
      static_cast<HBITMAP>(nullptr));
}

HBITMAP CStatic::GetBitmap() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.bitmap; }, static_cast<HBITMAP>(nullptr));
}

HICON CStatic::SetIcon(HICON icon) {
  return WithWindow(
      m_hWnd, [&](Window& w) { return std::exchange(w.staticIcon, icon); }, static_cast<HICON>(nullptr));
}

HICON CStatic::GetIcon() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.staticIcon; }, static_cast<HICON>(nullptr));
}

bool CStatic::UserClick() {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !Usable(*w) || !(w->style & SS_NOTIFY)) return false;
    SendCommand(*w, STN_CLICKED);
    return true;
  });
}
