// The GDI objects of the class library: brushes, fonts and device contexts.  Nothing is drawn:
// a device context records what is asked of it.
#pragma once

#include <string>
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

#define PS_SOLID 0

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  ~CPen() override { DeleteObject(); }
  BOOL CreatePen(int style, int width, COLORREF color);
  COLORREF GetColor() const { return color_; }
  int GetWidth() const { return width_; }

 private:
  COLORREF color_ = 0;
  int width_ = 0;
};

class CFont : public CGdiObject {
 public:
  ~CFont() override { DeleteObject(); }
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  // A font of the face in tenths of a point, normal weight.
  BOOL CreatePointFont(int pointSize, LPCWSTR face);
  const std::wstring& Face() const { return face_; }
  int PointSize() const { return pointSize_; }

 private:
  std::wstring face_;
  int pointSize_ = 0;
};

// What a device context was asked to draw, in order; nothing is drawn.
struct DrawCall {
  enum Kind { Rectangle, Text } kind = Rectangle;
  RECT rect{0, 0, 0, 0};   // the rectangle, or the text's origin as left and top
  std::wstring text;       // of a text
  COLORREF pen = 0;        // colour of the selected pen (rectangles)
  COLORREF brush = 0;      // colour of the selected brush (rectangles)
  COLORREF textColor = 0;  // texts
  COLORREF bkColor = 0;
  std::wstring font;  // face and size in tenths of a point of the selected font, "" for the default
};

class CWnd;
class CString;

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
  // Selects a pen, brush or font and gives back the one of that sort selected before (null for
  // the context's default).
  CGdiObject* SelectObject(CGdiObject* object);
  CGdiObject* SelectStockObject(int index);
  BOOL TextOut(int x, int y, const CString& text);
  // Frames and fills asked for, in order (tests read them).
  const std::vector<RECT>& DrawnRects() const { return rects_; }
  const std::vector<DrawCall>& DrawCalls() const { return calls_; }
  // The selected objects; null for the defaults.
  CGdiObject* SelectedPen() const { return pen_; }
  CGdiObject* SelectedBrush() const { return brush_; }
  CGdiObject* SelectedFont() const { return font_; }

 private:
  std::vector<DrawCall> calls_;
  CGdiObject* pen_ = nullptr;
  CGdiObject* brush_ = nullptr;
  CGdiObject* font_ = nullptr;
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
