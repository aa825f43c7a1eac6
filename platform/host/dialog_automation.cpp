// Automation of the dialogs that plug-ins show.
#include "platform/host/dialog_automation.h"

#include <algorithm>
#include <mutex>

#include "platform/mfc/dialog.h"

namespace vhost {
namespace {

// Keeps a list of the open dialogs and acts on their controls by id. An observer that the
// DialogAutomation constructor registers updates the list as dialogs open and close. FindDialog
// picks a dialog from it, and FindControl and FindList narrow that down to a control. The action
// methods then call the control's own User... functions, send or post a message, and return false
// with an error text when the target is not found or refuses. The reading methods run on the UI
// thread and copy dialogs into plain views, which stay valid after the dialog has gone; RowNamed
// searches such a view.
std::mutex openMutex;
// Oldest first, with a dialog listed at most once. The pointers are not owned, and openMutex
// guards the list.
std::vector<CDialog*> openDialogs;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string KindOf(CWnd* control) {
  std::wstring cls = static_cast<LPCWSTR>(control->GetClassName());
  DWORD style = control->GetStyle();
  if (cls == L"Button") {
    // The button type is a number in the low four bits, not a set of flags, so it has to be masked
    // out and compared whole. A style of 0x50010003 leaves 3, BS_AUTOCHECKBOX, and gives "check
    // box".
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX: return "check box";
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return "radio button";
      case BS_GROUPBOX: return "group box";
      default: return "button";
    }
  }
  if (cls == L"Static") return "static";
  if (cls == L"Edit") return "edit";
  if (cls == L"ComboBox") return "combo box";
  if (cls == L"SysListView32") return "list";
  if (cls == L"MfcPropertyGrid") return "property grid";
  std::string out;
  // A class not named above is reported under its own name, with '?' for characters beyond ASCII.
  // Just an empty class name ends up as "window".
  for (wchar_t c : cls) out += static_cast<char>(c < 128 ? c : '?');
  return out.empty() ? "window" : out;
}

// The kind comes from the window class name, while the fields special to a control type are filled
// by the C++ class of the object. Fields that do not apply keep their defaults, such as a
// selection of -1.
ControlView ViewOf(CWnd* control) {
  ControlView v;
  v.id = control->GetDlgCtrlID();
  v.kind = KindOf(control);
  v.text = static_cast<LPCWSTR>(control->GetWindowTextString());
  v.visible = control->IsWindowVisible() != FALSE;
  v.enabled = control->IsWindowEnabled() != FALSE;
  v.focused = CWnd::GetFocus() == control;
  if (auto* edit = dynamic_cast<CEdit*>(control))
    v.password = edit->GetPasswordChar() != 0 || (control->GetStyle() & ES_PASSWORD);
  if (auto* button = dynamic_cast<CButton*>(control)) v.check = button->GetCheck();
  if (auto* combo = dynamic_cast<CComboBox*>(control)) {
    for (int i = 0; i < combo->GetCount(); ++i) v.items.push_back(static_cast<LPCWSTR>(combo->GetLBText(i)));
    v.selection = combo->GetCurSel();
  }
  if (auto* list = dynamic_cast<CListCtrl*>(control)) {
    for (int i = 0; i < list->GetItemCount(); ++i) v.items.push_back(static_cast<LPCWSTR>(list->GetItemText(i, 0)));
    // The search starts before row 0, so this is the first selected row, or -1 with none;
    // selectedRows below holds the full selection.
    v.selection = list->GetNextItem(-1, LVNI_SELECTED);
    CHeaderCtrl* header = list->GetHeaderCtrl();
    const int columns = header ? header->GetItemCount() : 0;
    for (int c = 0; c < columns; ++c) {
      wchar_t title[256] = {};
      HDITEM item{};
      item.mask = HDI_TEXT;
      item.pszText = title;
      // One less than the zeroed buffer, so the title stays null-terminated even if 255 characters
      // are written.
      item.cchTextMax = 255;
      header->GetItem(c, &item);
      v.columns.push_back(title);
      v.columnWidths.push_back(list->GetColumnWidth(c));
    }
    for (int i = 0; i < list->GetItemCount(); ++i) {
      std::vector<std::wstring> row;
      // A list without header columns still has its rows' main text, so at least column 0 is read:
      // with columns at 0 a row gets one cell, with 3 it gets three.
      for (int c = 0; c < std::max(columns, 1); ++c) row.push_back(static_cast<LPCWSTR>(list->GetItemText(i, c)));
      v.cells.push_back(row);
      v.rowImages.push_back(list->GetItemImage(i));
      if (list->GetItemState(i, LVIS_SELECTED)) v.selectedRows.push_back(i);
    }
  }
  if (auto* grid = dynamic_cast<CMFCPropertyGridCtrl*>(control)) {
    for (int i = 0; i < grid->GetPropertyCount(); ++i) {
      CMFCPropertyGridProperty* p = grid->GetProperty(i);
      PropertyRowView row;
      row.label = static_cast<LPCWSTR>(p->GetName());
      // A value without a text form throws; catching it here leaves the row's value empty and
      // keeps the row, so that indexes in rows still match those of the grid.
      try {
        row.value = static_cast<LPCWSTR>(p->GetValue().ToText());
      } catch (const CException&) {}
      row.description = static_cast<LPCWSTR>(p->GetDescription());
      row.enabled = p->IsEnabled() != FALSE;
      row.editable = row.enabled && p->IsAllowEdit();
      row.modified = p->IsModified() != FALSE;
      row.data = p->GetData();
      v.rows.push_back(row);
    }
    v.firstColumnWidth = grid->GetLeftColumnWidth();
  }
  return v;
}

DialogView ViewOf(CDialog* dialog) {
  DialogView v;
  v.window = reinterpret_cast<HostWindow>(dialog->m_hWnd);
  v.templateId = dialog->TemplateId();
  v.caption = static_cast<LPCWSTR>(dialog->GetWindowTextString());
  v.visible = dialog->IsWindowVisible() != FALSE;
  v.modal = dialog->IsModal();
  // Gathered in a pass of their own, because a tooltip window may come after the controls it
  // serves in the child order. The first tooltip with a text for a control wins. Tooltip windows
  // are children too and so also appear among the controls.
  std::vector<const CToolTipCtrl*> tooltips;
  for (HWND child : dialog->ChildWindows())
    if (auto* tooltip = dynamic_cast<const CToolTipCtrl*>(CWnd::FromHandle(child))) tooltips.push_back(tooltip);
  for (HWND child : dialog->ChildWindows())
    if (CWnd* control = CWnd::FromHandle(child)) {
      v.controls.push_back(ViewOf(control));
      for (const CToolTipCtrl* tooltip : tooltips)
        if (v.controls.back().tooltip.empty()) v.controls.back().tooltip = tooltip->GetToolText(child).str();
    }
  return v;
}

// Template id 0 means the newest visible dialog; another id means the newest dialog of that
// template, visible or not. With 100 visible and 200 opened later but hidden, 0 finds 100 and 200
// finds 200.
CDialog* FindDialog(unsigned templateId, std::string* error) {
  std::lock_guard<std::mutex> lock(openMutex);
  for (auto it = openDialogs.rbegin(); it != openDialogs.rend(); ++it) {
    CDialog* d = *it;
    // A listed dialog may have no live window at this moment; it is passed over and the search
    // goes on to older ones.
    if (!::IsWindow(d->m_hWnd)) continue;
    if (templateId ? d->TemplateId() == templateId : d->IsWindowVisible() != FALSE) return d;
  }
  SetError(error, templateId ? "no open dialog " + std::to_string(templateId) : "no dialog is open");
  return nullptr;
}

CWnd* FindControl(unsigned templateId, int id, std::string* error) {
  // FindDialog has already set the error when it returns null, so it must not be overwritten here.
  CDialog* dialog = FindDialog(templateId, error);
  if (!dialog) return nullptr;
  CWnd* control = dialog->GetDlgItem(id);
  if (!control) SetError(error, "the dialog has no control " + std::to_string(id));
  return control;
}

// The list control `id` of the dialog; null (and `error`) when there is none or it is no list.
CListCtrl* FindList(unsigned templateId, int id, std::string* error) {
  CWnd* control = FindControl(templateId, id, error);
  if (!control) return nullptr;
  auto* list = dynamic_cast<CListCtrl*>(control);
  if (!list) SetError(error, "control " + std::to_string(id) + " is no list");
  return list;
}

}  // namespace

DialogAutomation::DialogAutomation() {
  observer_ = platform::AddDialogObserver([](CDialog& dialog, platform::DialogEvent event) {
    std::lock_guard<std::mutex> lock(openMutex);
    // Whatever the event, the old entry goes first. A dialog that opens again therefore moves to
    // the newest place instead of being listed twice, and an event other than Opened just removes
    // it.
    openDialogs.erase(std::remove(openDialogs.begin(), openDialogs.end(), &dialog), openDialogs.end());
    if (event == platform::DialogEvent::Opened) openDialogs.push_back(&dialog);
  });
}

DialogAutomation::~DialogAutomation() {
  // The observer goes before the list is cleared; in the other order a dialog opening in between
  // would leave its pointer behind.
  platform::RemoveDialogObserver(observer_);
  std::lock_guard<std::mutex> lock(openMutex);
  openDialogs.clear();
}

// The views are read on the UI thread, which is where dialogs end and are destroyed, so that
// a dialog read from another thread cannot go while it is read.
std::vector<DialogView> DialogAutomation::Dialogs() const {
  std::vector<DialogView> views;
  // The lambda writes to locals by reference, so this relies on RunOnUiThread returning only after
  // it has run.
  platform::RunOnUiThread([&] {
    std::vector<CDialog*> open;
    {
      // The list is copied so that the lock is free again before the views are read. Reading calls
      // into windows, and a dialog event raised on this thread meanwhile would have the observer
      // lock the same non-recursive mutex.
      std::lock_guard<std::mutex> lock(openMutex);
      open = openDialogs;
    }
    for (CDialog* d : open)
      if (::IsWindow(d->m_hWnd)) views.push_back(ViewOf(d));
  });
  return views;
}

std::optional<DialogView> DialogAutomation::TopDialog() const {
  std::optional<DialogView> view;
  platform::RunOnUiThread([&] {
    // Finding no dialog is an ordinary answer here, an empty optional, so no error text is asked
    // for.
    if (CDialog* d = FindDialog(0, nullptr)) view = ViewOf(d);
  });
  return view;
}

std::optional<DialogView> DialogAutomation::Dialog(unsigned templateId) const {
  std::optional<DialogView> view;
  platform::RunOnUiThread([&] {
    // An id of 0 makes this the same as TopDialog.
    if (CDialog* d = FindDialog(templateId, nullptr)) view = ViewOf(d);
  });
  return view;
}

// Edits and combo boxes take text; another control type is refused with its own message. A false
// from UserType is reported as a disabled or hidden control.
bool DialogAutomation::Type(int controlId, const std::wstring& text, std::string* error, unsigned templateId) {
  CWnd* control = FindControl(templateId, controlId, error);
  if (!control) return false;
  bool done = false;
  if (auto* edit = dynamic_cast<CEdit*>(control))
    done = edit->UserType(text.c_str());
  else if (auto* combo = dynamic_cast<CComboBox*>(control))
    done = combo->UserType(text.c_str());
  else {
    SetError(error, "control " + std::to_string(controlId) + " takes no text");
    return false;
  }
  if (!done) SetError(error, "control " + std::to_string(controlId) + " is disabled or hidden");
  return done;
}

// Buttons, static labels and links can be clicked. The casts test the object's C++ class, not the
// kind text shown in a ControlView.
bool DialogAutomation::Click(int controlId, std::string* error, unsigned templateId) {
  CWnd* control = FindControl(templateId, controlId, error);
  if (!control) return false;
  bool done = false;
  if (auto* button = dynamic_cast<CButton*>(control))
    done = button->UserClick();
  else if (auto* label = dynamic_cast<CStatic*>(control))
    done = label->UserClick();
  else if (auto* link = dynamic_cast<CLinkCtrl*>(control))
    done = link->UserClick();
  else {
    SetError(error, "control " + std::to_string(controlId) + " cannot be clicked");
    return false;
  }
  if (!done) SetError(error, "control " + std::to_string(controlId) + " is disabled or hidden");
  return done;
}

bool DialogAutomation::Select(int controlId, int index, std::string* error, unsigned templateId) {
  CWnd* control = FindControl(templateId, controlId, error);
  if (!control) return false;
  bool done = false;
  // A combo box takes the index as an entry, a list as a row to click.
  if (auto* combo = dynamic_cast<CComboBox*>(control))
    done = combo->UserSelect(index);
  else if (auto* list = dynamic_cast<CListCtrl*>(control))
    done = list->UserClickItem(index);
  else {
    SetError(error, "control " + std::to_string(controlId) + " has nothing to select");
    return false;
  }
  if (!done) SetError(error, "could not select " + std::to_string(index) + " in control " + std::to_string(controlId));
  return done;
}

bool DialogAutomation::DoubleClick(int controlId, int index, std::string* error, unsigned templateId) {
  CListCtrl* list = FindList(templateId, controlId, error);
  if (!list) return false;
  bool done = list->UserDoubleClickItem(index);
  if (!done) SetError(error, "could not open row " + std::to_string(index));
  return done;
}

bool DialogAutomation::EditProperty(int controlId, int row, const std::wstring& value, std::string* error,
                                    unsigned templateId) {
  CWnd* control = FindControl(templateId, controlId, error);
  if (!control) return false;
  auto* grid = dynamic_cast<CMFCPropertyGridCtrl*>(control);
  if (!grid) {
    SetError(error, "control " + std::to_string(controlId) + " is no property grid");
    return false;
  }
  bool done = grid->UserEditProperty(row, value.c_str());
  if (!done) SetError(error, "row " + std::to_string(row) + " cannot be edited");
  return done;
}

bool DialogAutomation::ControlClick(int controlId, int index, std::string* error, unsigned templateId) {
  CListCtrl* list = FindList(templateId, controlId, error);
  if (!list) return false;
  bool done = list->UserControlClickItem(index);
  if (!done) SetError(error, "could not select row " + std::to_string(index));
  return done;
}

bool DialogAutomation::ClickColumn(int controlId, int column, std::string* error, unsigned templateId) {
  CListCtrl* list = FindList(templateId, controlId, error);
  if (!list) return false;
  bool done = list->UserClickColumn(column);
  if (!done) SetError(error, "could not click column " + std::to_string(column));
  return done;
}

bool DialogAutomation::PressKey(int controlId, unsigned virtualKey, std::string* error, unsigned templateId) {
  CWnd* control = FindControl(templateId, controlId, error);
  if (!control) return false;
  // Checked here because a posted message reaches a disabled or hidden window just the same, which
  // a real key press would not.
  if (!control->IsWindowVisible() || !control->IsWindowEnabled()) {
    SetError(error, "control " + std::to_string(controlId) + " is disabled or hidden");
    return false;
  }
  // The key goes where the focus is, as typing does.
  control->SetFocus();
  // Posting returns at once: true means the key is queued, not handled. The dialog's message loop
  // has to run before its effect can be read.
  return ::PostMessageW(control->GetSafeHwnd(), WM_KEYDOWN, virtualKey, 0) != FALSE;
}

bool DialogAutomation::Close(std::string* error, unsigned templateId) {
  CDialog* dialog = FindDialog(templateId, error);
  if (!dialog) return false;
  // As the close box does: through the system command, which a disabled close refuses.
  dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  // True says that the command was sent, not that the dialog closed, since the dialog may refuse;
  // read the dialogs again to find out.
  return true;
}

// Compares whole texts, case included, and returns the first match: for "b" in "a", "b", "b" that
// is 1. It searches a snapshot, so the row is right only while the control's items stay as they
// were when the view was read.
int RowNamed(const DialogView& dialog, int controlId, const std::wstring& name) {
  for (const ControlView& c : dialog.controls)
    if (c.id == controlId)
      for (std::size_t i = 0; i < c.items.size(); ++i)
        if (c.items[i] == name) return static_cast<int>(i);
  // Also the answer when the dialog has no control with that id, so the two cases look alike to
  // the caller.
  return -1;
}

}  // namespace vhost
