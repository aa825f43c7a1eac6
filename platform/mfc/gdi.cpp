// The GDI objects of the class library.
#include "platform/mfc/gdi.h"

#include <cwchar>
#include <map>
#include <mutex>
#include <set>

#include "platform/mfc/cstring.h"
#include "platform/mfc/images.h"
#include "platform/mfc/window_state.h"

using platform::detail::Window;
using platform::detail::WithWindowDo;

namespace {

// Brushes made here, by handle, so that colour answers can be read back.
std::mutex g_brushMutex;
// The map is made on first use and never destroyed, so it outlives static brushes whose
// destructors still erase from it. Hold g_brushMutex while touching its contents.
std::map<HBRUSH, COLORREF>& brushes() {
  static auto* m = new std::map<HBRUSH, COLORREF>;
  return *m;
}
uintptr_t g_nextBrush = 0x20000;

}  // namespace

// The handle is cleared after the release, so a second call, such as the one in a derived
// destructor, returns FALSE and releases nothing.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return TRUE;
}

// Handles are plain numbers, 4 apart: 0x20000, then 0x20004. Two brushes of one colour therefore
// still have different handles.
HBRUSH CreateSolidBrush(COLORREF color) {
  std::lock_guard<std::mutex> lock(g_brushMutex);
  auto h = reinterpret_cast<HBRUSH>(g_nextBrush);
  g_nextBrush += 4;
  brushes()[h] = color;
  return h;
}

// Declared ahead because DeleteObject needs it before the pen and font table is defined.
bool ForgetPenOrFont(HGDIOBJ object);

// Each table is tried in turn, pens and fonts, then brushes, then bitmaps, and the first one that
// knew the handle ends the search. Each table's lock is released before the next is taken.
BOOL DeleteObject(HGDIOBJ object) {
  if (ForgetPenOrFont(object)) return TRUE;
  {
    std::lock_guard<std::mutex> lock(g_brushMutex);
    if (brushes().erase(static_cast<HBRUSH>(object))) return TRUE;
  }
  return DeleteObjectBitmap(static_cast<HBITMAP>(object));
}

// Both brushes are made once, on the first call, and shared by later callers. An index other than
// COLOR_WINDOW gets the face brush, matching GetSysColor.
HBRUSH GetSysColorBrush(int index) {
  static HBRUSH window = CreateSolidBrush(0xFFFFFF);
  static HBRUSH face = CreateSolidBrush(0xF0F0F0);
  return index == COLOR_WINDOW ? window : face;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
  // Gives up the brush held before, whose table entry would otherwise stay behind once m_hObject
  // is overwritten.
  DeleteObject();
  color_ = color;
  m_hObject = ::CreateSolidBrush(color);
  return TRUE;
}

// The color pointer may be null when only the handle's existence matters.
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

// The handle is compared as an address with the live contexts and is not dereferenced, so a real
// HDC can be passed too.
CDC* CDC::FromHandle(HDC dc) {
  {
    // This lock must end with the block: building the temporary below runs the CDC constructor,
    // which takes the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(g_dcMutex);
    auto* asObject = reinterpret_cast<const CDC*>(dc);
    if (liveDcs().count(asObject)) return const_cast<CDC*>(asObject);
  }
  // One object per thread: the next such call rebinds it to another handle, so don't keep the
  // pointer.
  thread_local CDC temporary;
  temporary.m_hDC = dc;
  return &temporary;
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
  const int length = text == nullptr ? 0 : count < 0 ? static_cast<int>(std::wcslen(text)) : count;
  const int dpi = GetDeviceCaps(LOGPIXELSX);
  // MulDiv rounds to nearest: 10 characters at 144 DPI measure 60 * 144 / 96 = 90 wide and 13 *
  // 144 / 96 = 19.5, so 20 high.
  return CSize(MulDiv(length * 6, dpi, 96), MulDiv(13, dpi, 96));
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
// Goes into both records: the plain rectangle list and the draw calls with colours. FillSolidRect
// and FrameRect add to the first list only.
BOOL CDC::Rectangle(LPCRECT rect) {
  if (!rect) return FALSE;
  rects_.push_back(*rect);
  DrawCall call;
  call.kind = DrawCall::Rectangle;
  call.rect = *rect;
  // Colours are copied at the time of the call, so selecting another pen later doesn't alter it;
  // with no pen selected the value stays 0.
  if (auto* pen = dynamic_cast<CPen*>(pen_)) call.pen = pen->GetColor();
  if (auto* brush = dynamic_cast<CBrush*>(brush_)) call.brush = brush->GetColor();
  calls_.push_back(call);
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& text) {
  DrawCall call;
  call.kind = DrawCall::Text;
  call.rect = RECT{x, y, x, y};
  call.text = text.str();
  call.textColor = textColor_;
  call.bkColor = bkColor_;
  // Face and size are joined by a space: face "Sans" at 90 tenths of a point gives "Sans 90".
  if (auto* font = dynamic_cast<CFont*>(font_)) call.font = font->Face() + L" " + std::to_wstring(font->PointSize());
  calls_.push_back(call);
  return TRUE;
}

// The object's dynamic type picks the slot. A null object, or one that is no pen, brush or font,
// matches none, so nothing changes and null comes back. The context stores the bare pointer, so
// the object must outlive its selection.
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  CGdiObject** slot = dynamic_cast<CPen*>(object)     ? &pen_
                      : dynamic_cast<CBrush*>(object) ? &brush_
                      : dynamic_cast<CFont*>(object)  ? &font_
                                                      : nullptr;
  if (slot == nullptr) return nullptr;
  CGdiObject* previous = *slot;
  *slot = object;
  return previous;
}

namespace {
// Pens and fonts have handles of their own, which DeleteObject forgets.
std::mutex g_objectMutex;
std::set<HGDIOBJ>& penAndFontHandles() {
  static auto* s = new std::set<HGDIOBJ>;
  return *s;
}
uintptr_t g_nextObject = 0x40000;
HGDIOBJ NewObjectHandle() {
  std::lock_guard<std::mutex> lock(g_objectMutex);
  auto h = reinterpret_cast<HGDIOBJ>(g_nextObject);
  g_nextObject += 4;
  penAndFontHandles().insert(h);
  return h;
}
}  // namespace

bool ForgetPenOrFont(HGDIOBJ object) {
  std::lock_guard<std::mutex> lock(g_objectMutex);
  return penAndFontHandles().erase(object) != 0;
}

BOOL CPen::CreatePen(int, int width, COLORREF color) {
  DeleteObject();
  color_ = color;
  width_ = width;
  m_hObject = NewObjectHandle();
  return TRUE;
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR face) {
  DeleteObject();
  face_ = face ? face : L"";
  pointSize_ = pointSize;
  m_hObject = NewObjectHandle();
  return TRUE;
}
CGdiObject* CDC::SelectStockObject(int) { return nullptr; }

CClientDC::CClientDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr) { m_hDC = ::GetDC(hwnd_); }

CClientDC::~CClientDC() {
  // The base part still exists while this destructor runs, so its rectangles can be copied to the
  // window record before they go.
  const std::vector<RECT>& drawn = DrawnRects();
  if (!drawn.empty())
    WithWindowDo(hwnd_, [&](Window& w) { w.paintedRects.insert(w.paintedRects.end(), drawn.begin(), drawn.end()); });
  ::ReleaseDC(hwnd_, m_hDC);
}

COLORREF GetSysColor(int index) { return index == COLOR_WINDOW ? 0xFFFFFF : 0xF0F0F0; }
