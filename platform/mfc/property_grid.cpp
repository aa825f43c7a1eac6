// The property grid of the class library, with the variant that holds its values.
#include "platform/mfc/property_grid.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "platform/mfc/control_support.h"
#include "platform/mfc/list_view.h"

// The class library's window records and the calls its controls share.
using namespace platform::detail;

const CRuntimeClass CMFCPropertyGridCtrl::classCMFCPropertyGridCtrl{"CMFCPropertyGridCtrl", &CWnd::classCWnd};

// Only empty, VT_I4 or VT_BOOL to text and text to VT_I4 are handled; asking for the type already
// held does nothing. Every refusal throws before vt, lVal or text_ is touched, so a failed call
// leaves the variant as it was.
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
    // "42" parses to its end and gives 42, while "42px" stops at the p and throws. Empty text also
    // leaves end at the terminator, so it needs the separate IsEmpty test.
    long v = std::wcstol(text_.GetString(), &end, 10);
    if (text_.IsEmpty() || (end && *end)) throw COleException();
    lVal = v;
    vt = VT_I4;
  } else {
    throw COleException();
  }
  // bstrVal points into text_, whose buffer may have moved, and must be null once the type is a
  // number.
  sync();
}

CString COleVariant::ToText() const {
  // Converting a copy leaves this variant's own type and value alone; a type ChangeType refuses
  // throws from here too.
  COleVariant copy(*this);
  copy.ChangeType(VT_BSTR);
  return copy.text_;
}

// value_ and original_ start equal; later edits replace only value_, so original_ keeps the
// starting value.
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
  return CreateControl(this, WindowKind::PropertyGrid, L"MfcPropertyGrid", L"", style, rect, parent, id);
}

int CMFCPropertyGridCtrl::AddProperty(CMFCPropertyGridProperty* property, BOOL, BOOL) {
  if (!property) return -1;
  // The unique_ptr takes ownership, so the caller must not delete the property. The returned index
  // holds only until an earlier property is deleted.
  properties_.emplace_back(property);
  return static_cast<int>(properties_.size()) - 1;
}

BOOL CMFCPropertyGridCtrl::DeleteProperty(CMFCPropertyGridProperty*& property, BOOL, BOOL) {
  auto it = std::find_if(properties_.begin(), properties_.end(), [&](const auto& p) { return p.get() == property; });
  if (it == properties_.end()) return FALSE;
  // This destroys the property, hence the caller's pointer is cleared next; later properties move
  // down one index.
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
    // Read before the columns are cleared, so enabling again keeps the left width. A 200 wide grid
    // without columns starts at 100 and 100.
    int leftWidth = w.columns.empty() ? (w.rect.right - w.rect.left) / 2 : w.columns[0].width;
    w.columns.clear();
    if (!header_on_) return;
    w.columns.push_back({left ? left : L"", LVCFMT_LEFT, leftWidth});
    w.columns.push_back({right ? right : L"", LVCFMT_LEFT, (w.rect.right - w.rect.left) - leftWidth});
  });
}

void CMFCPropertyGridCtrl::ApplyTemplateSettings(const std::vector<std::pair<std::wstring, std::wstring>>& settings) {
  for (const auto& [name, value] : settings) {
    // The match is exact: any value other than "TRUE" turns a switch off.
    BOOL on = value == L"TRUE" ? TRUE : FALSE;
    if (name == L"MFCPropertyGrid_HeaderCtrl")
      EnableHeaderCtrl(on);
    else if (name == L"MFCPropertyGrid_DescriptionArea")
      EnableDescriptionArea(on);
    else if (name == L"MFCPropertyGrid_AlphabeticMode")
      SetAlphabeticMode(on);
    else if (name == L"MFCPropertyGrid_ModifiedProperties")
      MarkModifiedProperties(on);
    else if (name == L"MFCPropertyGrid_VSDotNetLook")
      SetVSDotNetLook(on);
    else if (name == L"MFCPropertyGrid_DescriptionRows")
      SetDescriptionRows(static_cast<int>(std::wcstol(value.c_str(), nullptr, 10)));
  }
}

CHeaderCtrl& CMFCPropertyGridCtrl::GetHeaderCtrl() {
  // Set on each call, so the header follows the grid's present window handle.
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
    if (!w || !Usable(*w) || !p || !p->IsEnabled() || !p->IsAllowEdit()) return false;
    // Value and mark are set before the message, so the parent's handler already reads the new
    // text. SendMessageW returns after handling, and p is not used afterwards.
    p->value_ = COleVariant(text);
    p->modified_ = TRUE;
    if (w->parent) ::SendMessageW(w->parent, AFX_WM_PROPERTY_CHANGED, w->id, reinterpret_cast<LPARAM>(p));
    return true;
  });
}
