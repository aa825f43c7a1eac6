// The property grid of the class library, with the variant that holds its values.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/header_ctrl.h"
#include "platform/mfc/wnd.h"

// A variant that holds text or a number (the property grid's values).
#define VT_EMPTY 0
#define VT_I4 3
#define VT_BSTR 8
#define VT_BOOL 11

class COleVariant {
 public:
  COleVariant() = default;
  COleVariant(LPCWSTR text) : vt(VT_BSTR), text_(text ? text : L"") { sync(); }  // NOLINT
  COleVariant(const CString& text) : vt(VT_BSTR), text_(text) { sync(); }        // NOLINT
  COleVariant(long value) : vt(VT_I4), lVal(value) {}                            // NOLINT
  COleVariant(const COleVariant& o) : vt(o.vt), lVal(o.lVal), text_(o.text_) { sync(); }
  COleVariant& operator=(const COleVariant& o) {
    vt = o.vt, lVal = o.lVal, text_ = o.text_;
    sync();
    return *this;
  }
  // Converts in place; only conversions to text and between text and numbers exist.
  // Throws COleException when the value cannot be converted.
  void ChangeType(unsigned short type);
  CString ToText() const;

  unsigned short vt = VT_EMPTY;
  long lVal = 0;
  const wchar_t* bstrVal = nullptr;  // the text while vt is VT_BSTR

 private:
  void sync() { bstrVal = vt == VT_BSTR ? text_.GetString() : nullptr; }
  CString text_;
};

class CException : public std::exception {
 public:
  const char* what() const noexcept override { return "class library exception"; }
  void Delete() { delete this; }
};
class COleException : public CException {};

class CMFCPropertyGridProperty {
 public:
  CMFCPropertyGridProperty(const CString& name, const COleVariant& value, LPCWSTR description = nullptr,
                           DWORD_PTR data = 0);
  virtual ~CMFCPropertyGridProperty() = default;
  CString GetName() const { return name_; }
  const COleVariant& GetValue() const { return value_; }
  void SetValue(const COleVariant& value) { value_ = value; }
  const COleVariant& GetOriginalValue() const { return original_; }
  CString GetDescription() const { return description_; }
  void SetDescription(LPCWSTR text) { description_ = text ? text : L""; }
  BOOL Enable(BOOL enable = TRUE);
  BOOL IsEnabled() const { return enabled_; }
  BOOL AllowEdit(BOOL allow = TRUE);
  BOOL IsAllowEdit() const { return allowEdit_; }
  BOOL IsModified() const { return modified_; }
  void SetData(DWORD_PTR data) { data_ = data; }
  DWORD_PTR GetData() const { return data_; }

 private:
  friend class CMFCPropertyGridCtrl;
  CString name_;
  COleVariant value_;
  COleVariant original_;
  CString description_;
  DWORD_PTR data_;
  BOOL enabled_ = TRUE;
  BOOL allowEdit_ = TRUE;
  BOOL modified_ = FALSE;
};

// Sent to the grid's parent when the user has changed a value: wParam the grid's id, lParam
// the property.
extern const UINT AFX_WM_PROPERTY_CHANGED;

class CMFCPropertyGridCtrl : public CWnd {
 public:
  static const CRuntimeClass classCMFCPropertyGridCtrl;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCMFCPropertyGridCtrl; }
  CMFCPropertyGridCtrl();
  ~CMFCPropertyGridCtrl() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The grid owns the properties it is given.
  int AddProperty(CMFCPropertyGridProperty* property, BOOL redraw = TRUE, BOOL adjust = TRUE);
  BOOL DeleteProperty(CMFCPropertyGridProperty*& property, BOOL redraw = TRUE, BOOL adjust = TRUE);
  void RemoveAll();
  int GetPropertyCount() const { return static_cast<int>(properties_.size()); }
  CMFCPropertyGridProperty* GetProperty(int index) const;

  void EnableHeaderCtrl(BOOL enable = TRUE, LPCWSTR left = L"Property", LPCWSTR right = L"Value");
  BOOL IsHeaderCtrl() const { return header_on_; }
  void EnableDescriptionArea(BOOL enable = TRUE) { description_ = enable != FALSE; }
  BOOL IsDescriptionArea() const { return description_; }
  void SetDescriptionRows(int rows) { descriptionRows_ = rows; }
  int GetDescriptionRows() const { return descriptionRows_; }
  void SetVSDotNetLook(BOOL on = TRUE) { dotNetLook_ = on != FALSE; }
  BOOL IsVSDotNetLook() const { return dotNetLook_; }
  void MarkModifiedProperties(BOOL mark = TRUE, BOOL redraw = TRUE) { markModified_ = mark != FALSE; }
  BOOL IsMarkModifiedProperties() const { return markModified_; }
  void SetAlphabeticMode(BOOL on = TRUE) { alphabetic_ = on != FALSE; }
  BOOL IsAlphabeticMode() const { return alphabetic_; }
  // The settings a dialog template keeps for the grid in its init data ("MFCPropertyGrid_HeaderCtrl",
  // "MFCPropertyGrid_DescriptionArea", "MFCPropertyGrid_AlphabeticMode",
  // "MFCPropertyGrid_ModifiedProperties", "MFCPropertyGrid_VSDotNetLook" as "TRUE" or "FALSE",
  // "MFCPropertyGrid_DescriptionRows" as a number); the dialog applies them when it makes the
  // control, before its own initialisation runs.  Unknown names are ignored.
  void ApplyTemplateSettings(const std::vector<std::pair<std::wstring, std::wstring>>& settings);
  CHeaderCtrl& GetHeaderCtrl();
  int GetLeftColumnWidth() const;

  // The user edits a value: refused (false) for a disabled or read-only property; otherwise
  // the value changes, the property is marked modified and the parent hears of it.
  bool UserEditProperty(int index, const CString& text);

 private:
  std::vector<std::unique_ptr<CMFCPropertyGridProperty>> properties_;
  CHeaderCtrl header_;
  bool header_on_ = false, description_ = true, dotNetLook_ = false, markModified_ = false, alphabetic_ = false;
  int descriptionRows_ = 3;
};
