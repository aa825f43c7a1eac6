// Automation of the dialogs that plug-ins show: find the open ones, read their controls, and
// type, click and select in them as a user would (disabled or hidden controls do nothing).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/abi/types.h"

namespace vhost {

// One row of a property grid.
struct PropertyRowView {
  std::wstring label;
  std::wstring value;  // as text; "" for a value that has no text form
  std::wstring description;
  bool enabled = false;
  bool editable = false;  // enabled and open to editing
  bool modified = false;
  uintptr_t data = 0;
};

struct ControlView {
  int id = 0;
  std::string kind;  // "button", "check box", "radio button", "static", "edit", "combo box", "list", "link", ...
  std::wstring text;
  bool visible = false;
  bool enabled = false;
  bool focused = false;
  bool password = false;  // an edit that hides what is typed
  int check = 0;
  std::vector<std::wstring> items;  // combo box entries or list rows (first column)
  int selection = -1;
  std::vector<PropertyRowView> rows;  // a property grid's rows
  // A list view's header titles, every column of every row (hidden ones too), each row's
  // image and the selected rows.
  std::vector<std::wstring> columns;
  std::vector<std::vector<std::wstring>> cells;
  std::vector<int> rowImages;
  std::vector<int> selectedRows;
  std::vector<int> columnWidths;  // a list view's column widths, in pixels (0: a hidden column)
  std::wstring tooltip;           // what the dialog's tooltip shows over the control
  int firstColumnWidth = 0;       // a property grid's first header column, in pixels
};

struct DialogView {
  HostWindow window = 0;
  unsigned templateId = 0;
  std::wstring caption;
  bool visible = false;
  bool modal = false;
  std::vector<ControlView> controls;
};

// The row of the dialog's list or combo box `controlId` whose text is `name`; -1 when there is
// none.
int RowNamed(const DialogView& dialog, int controlId, const std::wstring& name);

class DialogAutomation {
 public:
  // Starts following the dialogs as they open and close.
  DialogAutomation();
  ~DialogAutomation();
  DialogAutomation(const DialogAutomation&) = delete;
  DialogAutomation& operator=(const DialogAutomation&) = delete;

  // Open dialogs, in the order they opened (the innermost modal one, or the newest, last).
  std::vector<DialogView> Dialogs() const;
  // The dialog a user works in: the newest visible one.
  std::optional<DialogView> TopDialog() const;
  std::optional<DialogView> Dialog(unsigned templateId) const;

  // On the top dialog (or the dialog with that template id when given).
  bool Type(int controlId, const std::wstring& text, std::string* error = nullptr, unsigned templateId = 0);
  bool Click(int controlId, std::string* error = nullptr, unsigned templateId = 0);
  bool Select(int controlId, int index, std::string* error = nullptr, unsigned templateId = 0);
  bool DoubleClick(int controlId, int index, std::string* error = nullptr, unsigned templateId = 0);
  // Edits row `row` of a property grid as a user would (double-click, type, Enter): refused
  // for a disabled or read-only row.
  bool EditProperty(int controlId, int row, const std::wstring& value, std::string* error = nullptr,
                    unsigned templateId = 0);
  // Ctrl and a click on a list row: the row joins or leaves the selection.
  bool ControlClick(int controlId, int index, std::string* error = nullptr, unsigned templateId = 0);
  // A click on a list's column header.
  bool ClickColumn(int controlId, int column, std::string* error = nullptr, unsigned templateId = 0);
  // A key pressed while the control has the focus: WM_KEYDOWN posted to it, so that it passes
  // the PreTranslateMessage chain of its dialog as typed keys do. A virtual-key code.
  bool PressKey(int controlId, unsigned virtualKey, std::string* error = nullptr, unsigned templateId = 0);
  // The dialog's close box (WM_CLOSE).
  bool Close(std::string* error = nullptr, unsigned templateId = 0);

 private:
  int observer_ = 0;
};

}  // namespace vhost
