#include "platform/mfc/controls.h"

#include <algorithm>
#include <cwctype>
#include <utility>

#include "platform/mfc/window_state.h"
#include "platform/win/shell.h"

using platform::detail::Find;
using platform::detail::OnUi;
using platform::detail::Window;
using platform::detail::WindowKind;
using platform::detail::WithWindow;
using platform::detail::WithWindowDo;

const CRuntimeClass CButton::classCButton{"CButton", &CWnd::classCWnd};
const CRuntimeClass CStatic::classCStatic{"CStatic", &CWnd::classCWnd};
const CRuntimeClass CEdit::classCEdit{"CEdit", &CWnd::classCWnd};
const CRuntimeClass CComboBox::classCComboBox{"CComboBox", &CWnd::classCWnd};
const CRuntimeClass CListCtrl::classCListCtrl{"CListCtrl", &CWnd::classCWnd};
const CRuntimeClass CMFCLinkCtrl::classCMFCLinkCtrl{"CMFCLinkCtrl", &CButton::classCButton};
const CRuntimeClass CToolTipCtrl::classCToolTipCtrl{"CToolTipCtrl", &CWnd::classCWnd};
const CRuntimeClass CMFCPropertyGridCtrl::classCMFCPropertyGridCtrl{"CMFCPropertyGridCtrl", &CWnd::classCWnd};

namespace {

// Creates a control window bound to the object.
BOOL createControl(CWnd* object, WindowKind kind, const wchar_t* className, LPCWSTR text, DWORD style, const RECT& rect,
                   CWnd* parent, UINT id) {
  return OnUi([&] {
    if (object->m_hWnd) return FALSE;
    Window* w = platform::detail::NewWindow(kind, parent ? parent->m_hWnd : nullptr, id, style, 0, className,
                                            text ? text : L"", rect);
    platform::detail::Bind(w, object);
    return TRUE;
  });
}

bool usable(const Window& w) { return w.enabled() && IsWindowVisible(w.hwnd); }

void sendCommand(const Window& w, UINT code) {
  if (w.parent) ::SendMessageW(w.parent, WM_COMMAND, MAKEWPARAM(w.id, code), reinterpret_cast<LPARAM>(w.hwnd));
}

LRESULT sendNotify(const Window& w, NMHDR& header) {
  header.hwndFrom = w.hwnd;
  header.idFrom = w.id;
  return w.parent ? ::SendMessageW(w.parent, WM_NOTIFY, w.id, reinterpret_cast<LPARAM>(&header)) : 0;
}

// Selects exactly one row (or none) and reports every changed row with LVN_ITEMCHANGED.
void selectOnly(HWND list, int item) {
  std::vector<std::pair<int, std::pair<UINT, UINT>>> changed;
  {
    Window* w = Find(list);
    if (!w) return;
    for (size_t i = 0; i < w->items.size(); ++i) {
      UINT old = w->items[i].state;
      UINT now = static_cast<int>(i) == item ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
      w->items[i].state = now;
      if (old != now) changed.push_back({static_cast<int>(i), {old, now}});
    }
    if (item >= 0) w->selectionMark = item;
  }
  for (auto& c : changed) {
    Window* w = Find(list);
    if (!w) return;
    NMLISTVIEW nm{};
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = c.first;
    nm.uOldState = c.second.first;
    nm.uNewState = c.second.second;
    nm.uChanged = LVIF_STATE;
    nm.lParam = static_cast<LPARAM>(w->items[static_cast<size_t>(c.first)].data);
    sendNotify(*w, nm.hdr);
  }
}

void clearRadioGroup(Window& button) {
  Window* parent = Find(button.parent);
  if (!parent) return;
  auto& siblings = parent->children;
  auto at = std::find(siblings.begin(), siblings.end(), button.hwnd);
  if (at == siblings.end()) return;
  // The group runs from the nearest WS_GROUP control at or before the button to the next one.
  auto first = at;
  while (first != siblings.begin() && !(Find(*first)->style & WS_GROUP)) --first;
  for (auto it = first; it != siblings.end(); ++it) {
    Window* s = Find(*it);
    if (it != first && (s->style & WS_GROUP)) break;
    UINT type = s->style & BS_TYPEMASK;
    if (s != &button && s->kind == WindowKind::Button && (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON))
      s->check = BST_UNCHECKED;
  }
}

}  // namespace

namespace platform {
namespace detail {

bool ControlDefaultProc(Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (w.kind) {
    case WindowKind::Button:
    case WindowKind::Link:
      if (message == BM_GETCHECK) return (*result = w.check), true;
      if (message == BM_SETCHECK) return (w.check = static_cast<int>(wParam)), (*result = 0), true;
      if (message == BM_CLICK) {
        if (auto* b = dynamic_cast<CButton*>(w.bound)) b->UserClick();
        return (*result = 0), true;
      }
      return false;
    case WindowKind::Edit:
      if (message == WM_SETTEXT) {
        // Setting an edit's text notifies its parent, as the control does.
        w.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        w.selStart = w.selEnd = 0;
        ++w.invalidations;
        sendCommand(w, EN_CHANGE);
        return (*result = TRUE), true;
      }
      return false;
    case WindowKind::ListView:
      if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && !w.items.empty()) {
        int focused = -1;
        for (size_t i = 0; i < w.items.size(); ++i)
          if (w.items[i].state & LVIS_FOCUSED) focused = static_cast<int>(i);
        int next = focused < 0 ? 0 : focused + (wParam == VK_DOWN ? 1 : -1);
        next = std::max(0, std::min(next, static_cast<int>(w.items.size()) - 1));
        selectOnly(w.hwnd, next);
        return (*result = 0), true;
      }
      return false;
    default: return false;
  }
}

}  // namespace detail
}  // namespace platform

// ---- CButton ---------------------------------------------------------------------------------

BOOL CButton::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return createControl(this, WindowKind::Button, L"Button", text, style, rect, parent, id);
}

int CButton::GetCheck() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.check; }, 0);
}

void CButton::SetCheck(int check) {
  WithWindowDo(m_hWnd, [&](Window& w) {
    w.check = check;
    ++w.invalidations;
  });
}

UINT CButton::GetButtonStyle() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return static_cast<UINT>(w.style & BS_TYPEMASK); }, 0u);
}

void CButton::SetButtonStyle(UINT style, BOOL) {
  WithWindowDo(m_hWnd, [&](Window& w) { w.style = (w.style & ~BS_TYPEMASK) | (style & BS_TYPEMASK); });
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  return WithWindow(
      m_hWnd, [&](Window& w) { return std::exchange(w.bitmap, bitmap); }, static_cast<HBITMAP>(nullptr));
}

HBITMAP CButton::GetBitmap() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.bitmap; }, static_cast<HBITMAP>(nullptr));
}

HICON CButton::SetIcon(HICON icon) {
  return WithWindow(
      m_hWnd, [&](Window& w) { return std::exchange(w.staticIcon, icon); }, static_cast<HICON>(nullptr));
}

bool CButton::UserClick() {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !usable(*w)) return false;
    UINT type = w->style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) {
      clearRadioGroup(*w);
      w->check = BST_CHECKED;
    }
    ::SetFocus(w->hwnd);
    sendCommand(*w, BN_CLICKED);
    return true;
  });
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  CWnd* wnd = CWnd::FromHandle(dialog);
  if (!wnd) return FALSE;
  wnd->CheckRadioButton(first, last, check);
  return TRUE;
}

// ---- CStatic ---------------------------------------------------------------------------------

BOOL CStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return createControl(this, WindowKind::Static, L"Static", text, style, rect, parent, id);
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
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
    if (!w || !usable(*w) || !(w->style & SS_NOTIFY)) return false;
    sendCommand(*w, STN_CLICKED);
    return true;
  });
}

// ---- CEdit -----------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return createControl(this, WindowKind::Edit, L"Edit", L"", style, rect, parent, id);
}

void CEdit::SetLimitText(UINT max) {
  WithWindowDo(m_hWnd, [&](Window& w) { w.textLimit = static_cast<int>(max); });
}

UINT CEdit::GetLimitText() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return static_cast<UINT>(w.textLimit ? w.textLimit : 30000); }, 0u);
}

void CEdit::SetSel(int start, int end, BOOL) {
  WithWindowDo(m_hWnd, [&](Window& w) {
    int n = static_cast<int>(w.text.size());
    if (start == -1) {  // no selection, caret at the end
      w.selStart = w.selEnd = n;
      return;
    }
    if (end == -1) end = n;
    w.selStart = std::max(0, std::min(std::min(start, end), n));
    w.selEnd = std::max(0, std::min(std::max(start, end), n));
  });
}

void CEdit::GetSel(int& start, int& end) const {
  std::pair<int, int> sel = WithWindow(
      m_hWnd, [](Window& w) { return std::make_pair(w.selStart, w.selEnd); }, std::make_pair(0, 0));
  start = sel.first, end = sel.second;
}

DWORD CEdit::GetSel() const {
  int s = 0, e = 0;
  GetSel(s, e);
  return static_cast<DWORD>(MAKELONG(s, e));
}

void CEdit::ReplaceSel(LPCWSTR text, BOOL) {
  WithWindowDo(m_hWnd, [&](Window& w) {
    std::wstring t = text ? text : L"";
    w.text.replace(static_cast<size_t>(w.selStart), static_cast<size_t>(w.selEnd - w.selStart), t);
    w.selStart = w.selEnd = w.selStart + static_cast<int>(t.size());
    sendCommand(w, EN_CHANGE);
  });
}

void CEdit::SetPasswordChar(wchar_t ch) {
  WithWindowDo(m_hWnd, [&](Window& w) {
    if (ch)
      w.style |= ES_PASSWORD;
    else
      w.style &= ~ES_PASSWORD;
  });
}

wchar_t CEdit::GetPasswordChar() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return (w.style & ES_PASSWORD) ? L'\x25CF' : L'\0'; }, L'\0');
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (readOnly)
          w.style |= ES_READONLY;
        else
          w.style &= ~ES_READONLY;
        return TRUE;
      },
      FALSE);
}

bool CEdit::UserType(LPCWSTR text) {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !usable(*w) || (w->style & ES_READONLY)) return false;
    std::wstring t = text ? text : L"";
    if (w->textLimit > 0 && t.size() > static_cast<size_t>(w->textLimit)) t.resize(static_cast<size_t>(w->textLimit));
    if (w->style & ES_LOWERCASE)
      for (auto& c : t) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (w->style & ES_UPPERCASE)
      for (auto& c : t) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    w->text = t;
    w->selStart = w->selEnd = static_cast<int>(t.size());
    ::SetFocus(w->hwnd);
    sendCommand(*w, EN_CHANGE);
    return true;
  });
}

// ---- CComboBox -------------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return createControl(this, WindowKind::ComboBox, L"ComboBox", L"", style, rect, parent, id);
}

int CComboBox::AddString(LPCWSTR text) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        std::wstring t = text ? text : L"";
        size_t at = w.comboItems.size();
        if (w.style & CBS_SORT) {
          auto it = std::upper_bound(w.comboItems.begin(), w.comboItems.end(), t,
                                     [](const std::wstring& a, const platform::detail::ComboItem& b) {
                                       return CString(a.c_str()).CompareNoCase(b.text.c_str()) < 0;
                                     });
          at = static_cast<size_t>(it - w.comboItems.begin());
        }
        w.comboItems.insert(w.comboItems.begin() + static_cast<long>(at), {t, 0});
        if (w.curSel >= static_cast<int>(at)) ++w.curSel;
        return static_cast<int>(at);
      },
      CB_ERR);
}

int CComboBox::InsertString(int index, LPCWSTR text) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (index > static_cast<int>(w.comboItems.size())) return CB_ERR;
        size_t at = index < 0 ? w.comboItems.size() : static_cast<size_t>(index);
        w.comboItems.insert(w.comboItems.begin() + static_cast<long>(at), {text ? text : L"", 0});
        if (w.curSel >= static_cast<int>(at)) ++w.curSel;
        return static_cast<int>(at);
      },
      CB_ERR);
}

int CComboBox::DeleteString(UINT index) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (index >= w.comboItems.size()) return CB_ERR;
        w.comboItems.erase(w.comboItems.begin() + static_cast<long>(index));
        if (w.curSel == static_cast<int>(index))
          w.curSel = -1;
        else if (w.curSel > static_cast<int>(index))
          --w.curSel;
        return static_cast<int>(w.comboItems.size());
      },
      CB_ERR);
}

void CComboBox::ResetContent() {
  WithWindowDo(m_hWnd, [](Window& w) {
    w.comboItems.clear();
    w.curSel = -1;
    if ((w.style & 0x3u) == CBS_DROPDOWNLIST) w.text.clear();
  });
}

int CComboBox::GetCount() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return static_cast<int>(w.comboItems.size()); }, CB_ERR);
}

int CComboBox::GetCurSel() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.curSel; }, CB_ERR);
}

int CComboBox::SetCurSel(int index) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.comboItems.size())) {
          w.curSel = -1;
          if ((w.style & 0x3u) == CBS_DROPDOWNLIST) w.text.clear();
          return CB_ERR;
        }
        w.curSel = index;
        w.text = w.comboItems[static_cast<size_t>(index)].text;
        return index;
      },
      CB_ERR);
}

void CComboBox::GetLBText(int index, CString& text) const { text = GetLBText(index); }

CString CComboBox::GetLBText(int index) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.comboItems.size())) return CString();
        return CString(w.comboItems[static_cast<size_t>(index)].text);
      },
      CString());
}

int CComboBox::GetLBTextLen(int index) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.comboItems.size())) return CB_ERR;
        return static_cast<int>(w.comboItems[static_cast<size_t>(index)].text.size());
      },
      CB_ERR);
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.comboItems.size())) return CB_ERR;
        w.comboItems[static_cast<size_t>(index)].data = data;
        return 0;
      },
      CB_ERR);
}

DWORD_PTR CComboBox::GetItemData(int index) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) -> DWORD_PTR {
        if (index < 0 || index >= static_cast<int>(w.comboItems.size())) return static_cast<DWORD_PTR>(CB_ERR);
        return w.comboItems[static_cast<size_t>(index)].data;
      },
      static_cast<DWORD_PTR>(CB_ERR));
}

int CComboBox::FindStringExact(int startAfter, LPCWSTR text) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        int n = static_cast<int>(w.comboItems.size());
        for (int k = 1; k <= n; ++k) {
          int i = (startAfter + k + n) % n;
          if (startAfter < 0) i = k - 1;
          if (CString(w.comboItems[static_cast<size_t>(i)].text).CompareNoCase(text) == 0) return i;
        }
        return CB_ERR;
      },
      CB_ERR);
}

int CComboBox::SelectString(int startAfter, LPCWSTR prefix) {
  int found = WithWindow(
      m_hWnd,
      [&](Window& w) {
        CString p(prefix);
        p.MakeLower();
        for (size_t i = static_cast<size_t>(startAfter + 1); i < w.comboItems.size(); ++i) {
          CString t(w.comboItems[i].text);
          if (t.MakeLower().Left(p.GetLength()) == p) return static_cast<int>(i);
        }
        return CB_ERR;
      },
      CB_ERR);
  return found == CB_ERR ? CB_ERR : SetCurSel(found);
}

bool CComboBox::UserSelect(int index) {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !usable(*w) || index < 0 || index >= static_cast<int>(w->comboItems.size())) return false;
    SetCurSel(index);
    sendCommand(*w, CBN_SELCHANGE);
    return true;
  });
}

bool CComboBox::UserType(LPCWSTR text) {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !usable(*w) || (w->style & 0x3u) == CBS_DROPDOWNLIST) return false;
    w->text = text ? text : L"";
    w->curSel = -1;
    sendCommand(*w, CBN_EDITCHANGE);
    return true;
  });
}

// ---- CHeaderCtrl and CListCtrl -----------------------------------------------------------------

int CHeaderCtrl::GetItemCount() const {
  return WithWindow(
      owner_, [](Window& w) { return static_cast<int>(w.columns.size()); }, -1);
}

BOOL CHeaderCtrl::GetItem(int index, HDITEM* item) const {
  if (!item) return FALSE;
  return WithWindow(
      owner_,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.columns.size())) return FALSE;
        const auto& c = w.columns[static_cast<size_t>(index)];
        if (item->mask & HDI_WIDTH) item->cxy = c.width;
        if (item->mask & HDI_FORMAT) item->fmt = c.format;
        if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
          size_t n = std::min(c.text.size(), static_cast<size_t>(item->cchTextMax - 1));
          std::wmemcpy(item->pszText, c.text.c_str(), n);
          item->pszText[n] = L'\0';
        }
        return TRUE;
      },
      FALSE);
}

BOOL CHeaderCtrl::SetItem(int index, const HDITEM* item) {
  if (!item) return FALSE;
  return WithWindow(
      owner_,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.columns.size())) return FALSE;
        auto& c = w.columns[static_cast<size_t>(index)];
        if (item->mask & HDI_WIDTH) c.width = item->cxy;
        if (item->mask & HDI_FORMAT) c.format = item->fmt;
        if ((item->mask & HDI_TEXT) && item->pszText) c.text = item->pszText;
        return TRUE;
      },
      FALSE);
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return createControl(this, WindowKind::ListView, L"SysListView32", L"", style, rect, parent, id);
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
  return WithWindow(
      m_hWnd, [&](Window& w) { return std::exchange(w.listExStyle, exStyle); }, DWORD(0));
}

DWORD CListCtrl::GetExtendedStyle() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.listExStyle; }, DWORD(0));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
  if (kind < 0 || kind > 2) return nullptr;
  return WithWindow(
      m_hWnd, [&](Window& w) { return std::exchange(w.imageLists[kind], list); }, static_cast<CImageList*>(nullptr));
}

CImageList* CListCtrl::GetImageList(int kind) const {
  if (kind < 0 || kind > 2) return nullptr;
  return WithWindow(
      m_hWnd, [&](Window& w) { return w.imageLists[kind]; }, static_cast<CImageList*>(nullptr));
}

int CListCtrl::InsertColumn(int index, LPCWSTR heading, int format, int width, int) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        size_t at = std::min(static_cast<size_t>(std::max(index, 0)), w.columns.size());
        w.columns.insert(w.columns.begin() + static_cast<long>(at),
                         {heading ? heading : L"", format, width < 0 ? 100 : width});
        for (auto& item : w.items)
          if (item.texts.size() > at) item.texts.insert(item.texts.begin() + static_cast<long>(at), L"");
        return static_cast<int>(at);
      },
      -1);
}

BOOL CListCtrl::DeleteColumn(int index) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.columns.size())) return FALSE;
        w.columns.erase(w.columns.begin() + index);
        for (auto& item : w.items)
          if (static_cast<int>(item.texts.size()) > index) item.texts.erase(item.texts.begin() + index);
        return TRUE;
      },
      FALSE);
}

int CListCtrl::GetColumnWidth(int index) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        return index >= 0 && index < static_cast<int>(w.columns.size()) ? w.columns[static_cast<size_t>(index)].width
                                                                        : 0;
      },
      0);
}

BOOL CListCtrl::SetColumnWidth(int index, int width) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.columns.size())) return FALSE;
        w.columns[static_cast<size_t>(index)].width = width;
        return TRUE;
      },
      FALSE);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
  header_.owner_ = m_hWnd;
  return &header_;
}

int CListCtrl::InsertItem(int index, LPCWSTR text, int image) {
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = index;
  item.pszText = const_cast<LPWSTR>(text ? text : L"");
  item.iImage = image;
  return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEM* item) {
  if (!item) return -1;
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        size_t at = std::min(static_cast<size_t>(std::max(item->iItem, 0)), w.items.size());
        platform::detail::ListItem row;
        row.texts.resize(std::max<size_t>(w.columns.size(), 1));
        if ((item->mask & LVIF_TEXT) && item->pszText) row.texts[0] = item->pszText;
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        if (item->mask & LVIF_PARAM) row.data = static_cast<DWORD_PTR>(item->lParam);
        if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
        w.items.insert(w.items.begin() + static_cast<long>(at), row);
        if (w.selectionMark >= static_cast<int>(at)) ++w.selectionMark;
        return static_cast<int>(at);
      },
      -1);
}

BOOL CListCtrl::SetItem(const LVITEM* item) {
  if (!item) return FALSE;
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (item->iItem < 0 || item->iItem >= static_cast<int>(w.items.size()) || item->iSubItem < 0) return FALSE;
        auto& row = w.items[static_cast<size_t>(item->iItem)];
        if ((item->mask & LVIF_TEXT) && item->pszText) {
          if (row.texts.size() <= static_cast<size_t>(item->iSubItem))
            row.texts.resize(static_cast<size_t>(item->iSubItem) + 1);
          row.texts[static_cast<size_t>(item->iSubItem)] = item->pszText;
        }
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        if (item->mask & LVIF_PARAM) row.data = static_cast<DWORD_PTR>(item->lParam);
        if (item->mask & LVIF_STATE) row.state = (row.state & ~item->stateMask) | (item->state & item->stateMask);
        return TRUE;
      },
      FALSE);
}

BOOL CListCtrl::GetItem(LVITEM* item) const {
  if (!item) return FALSE;
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (item->iItem < 0 || item->iItem >= static_cast<int>(w.items.size())) return FALSE;
        const auto& row = w.items[static_cast<size_t>(item->iItem)];
        if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
          std::wstring t = static_cast<size_t>(item->iSubItem) < row.texts.size()
                               ? row.texts[static_cast<size_t>(item->iSubItem)]
                               : L"";
          size_t n = std::min(t.size(), static_cast<size_t>(item->cchTextMax - 1));
          std::wmemcpy(item->pszText, t.c_str(), n);
          item->pszText[n] = L'\0';
        }
        if (item->mask & LVIF_IMAGE) item->iImage = row.image;
        if (item->mask & LVIF_PARAM) item->lParam = static_cast<LPARAM>(row.data);
        if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
        return TRUE;
      },
      FALSE);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCWSTR text) {
  LVITEM lv{};
  lv.mask = LVIF_TEXT;
  lv.iItem = item;
  lv.iSubItem = subItem;
  lv.pszText = const_cast<LPWSTR>(text ? text : L"");
  return SetItem(&lv);
}

CString CListCtrl::GetItemText(int item, int subItem) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (item < 0 || item >= static_cast<int>(w.items.size()) || subItem < 0) return CString();
        const auto& texts = w.items[static_cast<size_t>(item)].texts;
        return static_cast<size_t>(subItem) < texts.size() ? CString(texts[static_cast<size_t>(subItem)]) : CString();
      },
      CString());
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  LVITEM lv{};
  lv.mask = LVIF_PARAM;
  lv.iItem = item;
  lv.lParam = static_cast<LPARAM>(data);
  return SetItem(&lv);
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) -> DWORD_PTR {
        return item >= 0 && item < static_cast<int>(w.items.size()) ? w.items[static_cast<size_t>(item)].data : 0;
      },
      DWORD_PTR(0));
}

int CListCtrl::GetItemImage(int item) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        return item >= 0 && item < static_cast<int>(w.items.size()) ? w.items[static_cast<size_t>(item)].image : -1;
      },
      -1);
}

BOOL CListCtrl::DeleteItem(int item) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (item < 0 || item >= static_cast<int>(w.items.size())) return FALSE;
        w.items.erase(w.items.begin() + item);
        if (w.selectionMark == item)
          w.selectionMark = -1;
        else if (w.selectionMark > item)
          --w.selectionMark;
        return TRUE;
      },
      FALSE);
}

BOOL CListCtrl::DeleteAllItems() {
  return WithWindow(
      m_hWnd,
      [](Window& w) {
        w.items.clear();
        w.selectionMark = -1;
        return TRUE;
      },
      FALSE);
}

int CListCtrl::GetItemCount() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return static_cast<int>(w.items.size()); }, 0);
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        auto apply = [&](platform::detail::ListItem& row) { row.state = (row.state & ~mask) | (state & mask); };
        if (item == -1) {
          for (auto& row : w.items) apply(row);
          return TRUE;
        }
        if (item < 0 || item >= static_cast<int>(w.items.size())) return FALSE;
        if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (w.style & LVS_SINGLESEL))
          for (auto& row : w.items) row.state &= ~LVIS_SELECTED;
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
          for (auto& row : w.items) row.state &= ~LVIS_FOCUSED;
        apply(w.items[static_cast<size_t>(item)]);
        return TRUE;
      },
      FALSE);
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        return item >= 0 && item < static_cast<int>(w.items.size()) ? w.items[static_cast<size_t>(item)].state & mask
                                                                    : 0u;
      },
      0u);
}

UINT CListCtrl::GetSelectedCount() const {
  return WithWindow(
      m_hWnd,
      [](Window& w) {
        return static_cast<UINT>(std::count_if(w.items.begin(), w.items.end(),
                                               [](const auto& r) { return (r.state & LVIS_SELECTED) != 0; }));
      },
      0u);
}

int CListCtrl::GetNextItem(int start, UINT flags) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        for (size_t i = static_cast<size_t>(start + 1); i < w.items.size(); ++i) {
          UINT s = w.items[i].state;
          if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
          if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
          return static_cast<int>(i);
        }
        return -1;
      },
      -1);
}

// A position is the selected row's index + 1 (0 ends the walk).
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int first = GetNextItem(-1, LVNI_SELECTED);
  return reinterpret_cast<POSITION>(static_cast<intptr_t>(first + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& position) const {
  int item = static_cast<int>(reinterpret_cast<intptr_t>(position)) - 1;
  int next = GetNextItem(item, LVNI_SELECTED);
  position = reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
  return item;
}

int CListCtrl::GetSelectionMark() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.selectionMark; }, -1);
}

int CListCtrl::SetSelectionMark(int item) {
  return WithWindow(
      m_hWnd, [&](Window& w) { return std::exchange(w.selectionMark, item); }, -1);
}

BOOL CListCtrl::EnsureVisible(int item, BOOL) {
  return WithWindow(
      m_hWnd, [&](Window& w) { return item >= 0 && item < static_cast<int>(w.items.size()) ? TRUE : FALSE; }, FALSE);
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
  if (!compare) return FALSE;
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        std::stable_sort(w.items.begin(), w.items.end(), [&](const auto& a, const auto& b) {
          return compare(static_cast<LPARAM>(a.data), static_cast<LPARAM>(b.data), static_cast<LPARAM>(data)) < 0;
        });
        return TRUE;
      },
      FALSE);
}

bool CListCtrl::UserClickItem(int item) {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !usable(*w) || item >= static_cast<int>(w->items.size())) return false;
    ::SetFocus(w->hwnd);
    if (item >= 0) selectOnly(w->hwnd, item);
    if (!(w = Find(m_hWnd))) return true;
    NMITEMACTIVATE nm{};
    nm.hdr.code = NM_CLICK;
    nm.iItem = item < 0 ? -1 : item;
    sendNotify(*w, nm.hdr);
    return true;
  });
}

bool CListCtrl::UserDoubleClickItem(int item) {
  return OnUi([&] {
    if (!UserClickItem(item)) return false;
    Window* w = Find(m_hWnd);
    if (!w) return true;
    NMITEMACTIVATE nm{};
    nm.hdr.code = NM_DBLCLK;
    nm.iItem = item < 0 ? -1 : item;
    sendNotify(*w, nm.hdr);
    return true;
  });
}

bool CListCtrl::UserClickColumn(int column) {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !usable(*w) || column < 0 || column >= static_cast<int>(w->columns.size()) ||
        (w->style & LVS_NOSORTHEADER))
      return false;
    NMLISTVIEW nm{};
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    nm.iSubItem = column;
    sendNotify(*w, nm.hdr);
    return true;
  });
}

// ---- links and tooltips ----------------------------------------------------------------------

bool CMFCLinkCtrl::UserClick() {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !usable(*w)) return false;
    if (!url_.IsEmpty()) {
      CString target = prefix_ + url_;
      ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
    }
    if ((w = Find(m_hWnd))) sendCommand(*w, BN_CLICKED);
    return true;
  });
}

bool CLinkCtrl::UserClick() {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !usable(*w)) return false;
    NMHDR nm{};
    nm.code = NM_CLICK;
    sendNotify(*w, nm);
    return true;
  });
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return createControl(this, WindowKind::ToolTip, L"tooltips_class32", L"", WS_POPUP | style, RECT{0, 0, 0, 0}, parent,
                       0);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCWSTR text, LPCRECT, UINT_PTR) {
  if (!m_hWnd || !wnd || !wnd->m_hWnd) return FALSE;
  tools_[wnd->m_hWnd] = text ? text : L"";
  return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT rect, UINT_PTR id) {
  CString text;
  text.LoadString(textId);
  return AddTool(wnd, text, rect, id);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR) {
  if (wnd) tools_.erase(wnd->m_hWnd);
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR) {
  if (wnd && tools_.count(wnd->m_hWnd)) tools_[wnd->m_hWnd] = text ? text : L"";
}

void CToolTipCtrl::RelayEvent(LPMSG msg) {
  if (msg) ++relayed_;
}

int CToolTipCtrl::SetMaxTipWidth(int width) { return std::exchange(maxWidth_, width); }

CString CToolTipCtrl::GetToolText(HWND wnd) const {
  auto it = tools_.find(wnd);
  return it == tools_.end() ? CString() : it->second;
}

// ---- variants and the property grid ----------------------------------------------------------

void COleVariant::ChangeType(unsigned short type) {
  if (type == vt) return;
  if (type == VT_BSTR) {
    if (vt == VT_EMPTY)
      text_.Empty();
    else if (vt == VT_I4 || vt == VT_BOOL)
      text_.Format(L"%ld", lVal);
    else
      throw COleException();
    vt = VT_BSTR;
  } else if (type == VT_I4 && vt == VT_BSTR) {
    wchar_t* end = nullptr;
    long v = std::wcstol(text_.GetString(), &end, 10);
    if (text_.IsEmpty() || (end && *end)) throw COleException();
    lVal = v;
    vt = VT_I4;
  } else {
    throw COleException();
  }
  sync();
}

CString COleVariant::ToText() const {
  COleVariant copy(*this);
  copy.ChangeType(VT_BSTR);
  return copy.text_;
}

CMFCPropertyGridProperty::CMFCPropertyGridProperty(const CString& name, const COleVariant& value, LPCWSTR description,
                                                   DWORD_PTR data)
    : name_(name), value_(value), original_(value), description_(description ? description : L""), data_(data) {}

BOOL CMFCPropertyGridProperty::Enable(BOOL enable) {
  enabled_ = enable;
  return TRUE;
}

BOOL CMFCPropertyGridProperty::AllowEdit(BOOL allow) {
  allowEdit_ = allow;
  return TRUE;
}

const UINT AFX_WM_PROPERTY_CHANGED = WM_APP + 0x3E01;

CMFCPropertyGridCtrl::CMFCPropertyGridCtrl() = default;
CMFCPropertyGridCtrl::~CMFCPropertyGridCtrl() = default;

BOOL CMFCPropertyGridCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return createControl(this, WindowKind::PropertyGrid, L"MfcPropertyGrid", L"", style, rect, parent, id);
}

int CMFCPropertyGridCtrl::AddProperty(CMFCPropertyGridProperty* property, BOOL, BOOL) {
  if (!property) return -1;
  properties_.emplace_back(property);
  return static_cast<int>(properties_.size()) - 1;
}

BOOL CMFCPropertyGridCtrl::DeleteProperty(CMFCPropertyGridProperty*& property, BOOL, BOOL) {
  auto it = std::find_if(properties_.begin(), properties_.end(), [&](const auto& p) { return p.get() == property; });
  if (it == properties_.end()) return FALSE;
  properties_.erase(it);
  property = nullptr;
  return TRUE;
}

void CMFCPropertyGridCtrl::RemoveAll() { properties_.clear(); }

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::GetProperty(int index) const {
  return index >= 0 && index < GetPropertyCount() ? properties_[static_cast<size_t>(index)].get() : nullptr;
}

void CMFCPropertyGridCtrl::EnableHeaderCtrl(BOOL enable, LPCWSTR left, LPCWSTR right) {
  header_on_ = enable != FALSE;
  WithWindowDo(m_hWnd, [&](Window& w) {
    int leftWidth = w.columns.empty() ? (w.rect.right - w.rect.left) / 2 : w.columns[0].width;
    w.columns.clear();
    if (!header_on_) return;
    w.columns.push_back({left ? left : L"", LVCFMT_LEFT, leftWidth});
    w.columns.push_back({right ? right : L"", LVCFMT_LEFT, (w.rect.right - w.rect.left) - leftWidth});
  });
}

CHeaderCtrl& CMFCPropertyGridCtrl::GetHeaderCtrl() {
  header_.owner_ = m_hWnd;
  return header_;
}

int CMFCPropertyGridCtrl::GetLeftColumnWidth() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.columns.empty() ? 0 : w.columns[0].width; }, 0);
}

bool CMFCPropertyGridCtrl::UserEditProperty(int index, const CString& text) {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    CMFCPropertyGridProperty* p = GetProperty(index);
    if (!w || !usable(*w) || !p || !p->IsEnabled() || !p->IsAllowEdit()) return false;
    p->value_ = COleVariant(text);
    p->modified_ = TRUE;
    if (w->parent) ::SendMessageW(w->parent, AFX_WM_PROPERTY_CHANGED, w->id, reinterpret_cast<LPARAM>(p));
    return true;
  });
}
