// The edit control.
#include "platform/mfc/edit.h"

#include <algorithm>
#include <cwctype>
#include <utility>

#include "platform/mfc/control_support.h"

// The class library's window records and the calls its controls share.
using namespace platform::detail;

// Every call here works on the window record found by the control's handle: its text, limit,
// selection and style bits. SetSel keeps the selection ordered and inside the text, which
// ReplaceSel relies on when it cuts the selected part out. ReplaceSel and UserType change the text
// and caret first and send EN_CHANGE last, so a handler reads the new state.
const CRuntimeClass CEdit::classCEdit{"CEdit", &CWnd::classCWnd};

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WindowKind::Edit, L"Edit", L"", style, rect, parent, id);
}

void CEdit::SetLimitText(UINT max) {
  WithWindowDo(m_hWnd, [&](Window& w) { w.textLimit = static_cast<int>(max); });
}

// A stored limit of 0 reads back as 30000, while UserType takes 0 as no limit and cuts nothing.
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
    // Swapped ends are put in order and both are clamped to the text: with 5 characters, (8, 2)
    // becomes 2 to 5.
    w.selStart = std::max(0, std::min(std::min(start, end), n));
    w.selEnd = std::max(0, std::min(std::max(start, end), n));
  });
}

void CEdit::GetSel(int& start, int& end) const {
  std::pair<int, int> sel = WithWindow(
      m_hWnd, [](Window& w) { return std::make_pair(w.selStart, w.selEnd); }, std::make_pair(0, 0));
  start = sel.first, end = sel.second;
}

// Start fills the low 16 bits and end the high 16, so positions above 65535 need the other
// overload.
DWORD CEdit::GetSel() const {
  int s = 0, e = 0;
  GetSel(s, e);
  return static_cast<DWORD>(MAKELONG(s, e));
}

void CEdit::ReplaceSel(LPCWSTR text, BOOL) {
  WithWindowDo(m_hWnd, [&](Window& w) {
    std::wstring t = text ? text : L"";
    w.text.replace(static_cast<size_t>(w.selStart), static_cast<size_t>(w.selEnd - w.selStart), t);
    // The caret lands behind the inserted text: "hello" with 1 to 3 selected and "ipp" put in
    // gives "hipplo" and caret 4.
    w.selStart = w.selEnd = w.selStart + static_cast<int>(t.size());
    SendCommand(w, EN_CHANGE);
  });
}

// Only the style bit is kept, not the character, so GetPasswordChar answers with the same bullet
// whatever was set.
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
    if (!w || !Usable(*w) || (w->style & ES_READONLY)) return false;
    std::wstring t = text ? text : L"";
    if (w->textLimit > 0 && t.size() > static_cast<size_t>(w->textLimit)) t.resize(static_cast<size_t>(w->textLimit));
    if (w->style & ES_LOWERCASE)
      for (auto& c : t) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    // Runs after the lowercase step, so with both styles set the text ends up in upper case.
    if (w->style & ES_UPPERCASE)
      for (auto& c : t) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    w->text = t;
    w->selStart = w->selEnd = static_cast<int>(t.size());
    ::SetFocus(w->hwnd);
    SendCommand(*w, EN_CHANGE);
    return true;
  });
}
