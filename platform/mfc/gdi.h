// The GDI objects of the class library: brushes, fonts and device contexts.  Nothing is drawn:
// a device context records what is asked of it.
#pragma once

#include <vector>

#include "platform/mfc/cstring.h"
#include "platform/mfc/geometry.h"
#include "platform/win/gdi.h"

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
  // The size of a text in the dialog font. The font has fixed metrics: every character is 6
  // pixels wide and 13 high at 96 DPI (the average character of the dialog-unit mapping),
  // scaled by the DPI the context reports, so that measuring is the same on every machine.
  CSize GetTextExtent(LPCWSTR text, int count = -1) const;
  CSize GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }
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
