// The combo box.
#include "platform/mfc/combo_box.h"

#include <algorithm>
#include <cwctype>

#include "platform/mfc/control_support.h"

// The class library's window records and the calls its controls share.
using namespace platform::detail;

const CRuntimeClass CComboBox::classCComboBox{"CComboBox", &CWnd::classCWnd};

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WindowKind::ComboBox, L"ComboBox", L"", style, rect, parent, id);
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
    if (!w || !Usable(*w) || index < 0 || index >= static_cast<int>(w->comboItems.size())) return false;
    SetCurSel(index);
    SendCommand(*w, CBN_SELCHANGE);
    return true;
  });
}

bool CComboBox::UserType(LPCWSTR text) {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !Usable(*w) || (w->style & 0x3u) == CBS_DROPDOWNLIST) return false;
    w->text = text ? text : L"";
    w->curSel = -1;
    SendCommand(*w, CBN_EDITCHANGE);
    return true;
  });
}
