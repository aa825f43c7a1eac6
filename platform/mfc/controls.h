// Controls.  Their contents are window state (see platform/mfc/wnd.h), read and changed by the
// module, the host and tests alike.  Members named User... act as the user would: they do
// nothing on a disabled or hidden control, change the state and notify the parent exactly
// like the real control (WM_COMMAND or WM_NOTIFY), so that message maps run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/images.h"
#include "platform/mfc/wnd.h"

#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2

#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BM_CLICK 0x00F5u

#define CB_ERR (-1)
#define LB_ERR (-1)

class CButton : public CWnd {
 public:
  static const CRuntimeClass classCButton;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCButton; }
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  // The user clicks: an automatic check box toggles, an automatic radio button checks itself
  // and clears the others of its group; then BN_CLICKED.  False when disabled or hidden.
  virtual bool UserClick();
};

class CStatic : public CWnd {
 public:
  static const CRuntimeClass classCStatic;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCStatic; }
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  // STN_CLICKED when the static has SS_NOTIFY.
  bool UserClick();
};

class CEdit : public CWnd {
 public:
  static const CRuntimeClass classCEdit;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCEdit; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetLimitText(UINT max);
  void LimitText(int max = 0) { SetLimitText(static_cast<UINT>(max)); }
  UINT GetLimitText() const;
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  DWORD GetSel() const;
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE);
  void SetPasswordChar(wchar_t ch);
  wchar_t GetPasswordChar() const;
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  // The user replaces the text (cut to the limit, as typing would be); then EN_CHANGE.
  bool UserType(LPCWSTR text);
};

class CComboBox : public CWnd {
 public:
  static const CRuntimeClass classCComboBox;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCComboBox; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCWSTR text);                // sorted insert with CBS_SORT
  int InsertString(int index, LPCWSTR text);  // -1 appends
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);  // no notification, as the control does it
  void GetLBText(int index, CString& text) const;
  CString GetLBText(int index) const;
  int GetLBTextLen(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  int FindStringExact(int startAfter, LPCWSTR text) const;
  int SelectString(int startAfter, LPCWSTR prefix);
  // The user picks an item; then CBN_SELCHANGE.
  bool UserSelect(int index);
  // The user types into an editable combo box; then CBN_EDITCHANGE.
  bool UserType(LPCWSTR text);
};

// ---- list view ------------------------------------------------------------------------------

typedef void* POSITION;

#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCFMT_LEFT 0
#define LVCFMT_RIGHT 1
#define LVCFMT_CENTER 2
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
#define LVS_EX_GRIDLINES 0x00000001u
#define LVS_EX_FULLROWSELECT 0x00000020u
#define LVS_EX_DOUBLEBUFFER 0x00010000u
#define HDI_WIDTH 0x0001u
#define HDI_TEXT 0x0002u
#define HDI_FORMAT 0x0004u

struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
typedef LVITEMW LVITEM;

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;

struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
typedef NMITEMACTIVATE* LPNMITEMACTIVATE;

struct HDITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;
  int cchTextMax;
  int fmt;
};
typedef HDITEMW HDITEM;

typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

// The header of a list view or property grid: its columns.
class CHeaderCtrl : public CWnd {
 public:
  int GetItemCount() const;
  BOOL GetItem(int index, HDITEM* item) const;
  BOOL SetItem(int index, const HDITEM* item);

 private:
  friend class CListCtrl;
  friend class CMFCPropertyGridCtrl;
  HWND owner_ = nullptr;
};

class CListCtrl : public CWnd {
 public:
  static const CRuntimeClass classCListCtrl;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCListCtrl; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  DWORD SetExtendedStyle(DWORD exStyle);
  DWORD GetExtendedStyle() const;
  CImageList* SetImageList(CImageList* list, int kind);
  CImageList* GetImageList(int kind) const;

  int InsertColumn(int index, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int index);
  int GetColumnWidth(int index) const;
  BOOL SetColumnWidth(int index, int width);
  CHeaderCtrl* GetHeaderCtrl();

  int InsertItem(int index, LPCWSTR text, int image = -1);
  int InsertItem(const LVITEM* item);
  BOOL SetItem(const LVITEM* item);
  BOOL GetItem(LVITEM* item) const;
  BOOL SetItemText(int item, int subItem, LPCWSTR text);
  CString GetItemText(int item, int subItem) const;
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  int GetItemImage(int item) const;
  BOOL DeleteItem(int item);
  BOOL DeleteAllItems();
  int GetItemCount() const;

  BOOL SetItemState(int item, UINT state, UINT mask);
  UINT GetItemState(int item, UINT mask) const;
  UINT GetSelectedCount() const;
  int GetNextItem(int start, UINT flags) const;
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& position) const;
  int GetSelectionMark() const;
  int SetSelectionMark(int item);
  BOOL EnsureVisible(int item, BOOL partialOk);
  // Sorts the rows by comparing their item data.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);

  // The user clicks a row (-1: empty space): it becomes the only selected and focused row;
  // LVN_ITEMCHANGED for each row that changed, then NM_CLICK.
  bool UserClickItem(int item);
  // A click as above, then NM_DBLCLK.
  bool UserDoubleClickItem(int item);
  // The user clicks a column header: LVN_COLUMNCLICK (unless LVS_NOSORTHEADER).
  bool UserClickColumn(int column);

 private:
  CHeaderCtrl header_;
};

// ---- link, tooltip, property grid -----------------------------------------------------------

class CMFCButton : public CButton {
 public:
  void SetTooltip(LPCWSTR text) { tooltip_ = text ? text : L""; }
  CString GetTooltip() const { return tooltip_; }
  void SizeToContent(BOOL = FALSE) {}

 protected:
  CString tooltip_;
};

// A link button: a click opens its URL with the shell's "open" verb, then BN_CLICKED.
class CMFCLinkCtrl : public CMFCButton {
 public:
  static const CRuntimeClass classCMFCLinkCtrl;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCMFCLinkCtrl; }
  void SetURL(LPCWSTR url) { url_ = url ? url : L""; }
  CString GetURL() const { return url_; }
  void SetURLPrefix(LPCWSTR prefix) { prefix_ = prefix ? prefix : L""; }
  CString GetURLPrefix() const { return prefix_; }
  bool UserClick() override;

 private:
  CString url_;
  CString prefix_;
};

// A link text control: a click sends NM_CLICK.
class CLinkCtrl : public CWnd {
 public:
  bool UserClick();
};

#define TTS_ALWAYSTIP 0x01u
#define TTS_NOPREFIX 0x02u

class CToolTipCtrl : public CWnd {
 public:
  static const CRuntimeClass classCToolTipCtrl;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCToolTipCtrl; }
  BOOL Create(CWnd* parent, DWORD style = 0);
  BOOL AddTool(CWnd* wnd, LPCWSTR text, LPCRECT rect = nullptr, UINT_PTR id = 0);
  BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT rect = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* wnd, UINT_PTR id = 0);
  void UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR id = 0);
  void Activate(BOOL activate) { active_ = activate != FALSE; }
  bool IsActive() const { return active_; }
  void RelayEvent(LPMSG msg);
  int GetToolCount() const { return static_cast<int>(tools_.size()); }
  int SetMaxTipWidth(int width);
  // The text of the tool for a window; empty when it has none.
  CString GetToolText(HWND wnd) const;
  size_t RelayedCount() const { return relayed_; }

 private:
  std::map<HWND, CString> tools_;
  bool active_ = false;
  size_t relayed_ = 0;
  int maxWidth_ = -1;
};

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
  void SetVSDotNetLook(BOOL on = TRUE) { dotNetLook_ = on != FALSE; }
  void MarkModifiedProperties(BOOL mark = TRUE, BOOL redraw = TRUE) { markModified_ = mark != FALSE; }
  BOOL IsMarkModifiedProperties() const { return markModified_; }
  void SetAlphabeticMode(BOOL on = TRUE) { alphabetic_ = on != FALSE; }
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

BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
