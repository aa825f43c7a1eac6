// Where the editor meets the window layer (platform/win, platform/mfc).
#include "platform/host/window_layer.h"

#include <algorithm>

#include "platform/host/host.h"
#include "platform/host/language.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/menu.h"
#include "platform/win/resources.h"

namespace vhost {
namespace {

// The functions served to plug-ins are plain functions without a host argument, so they look up
// the current host on each call.
Host& H() { return Host::Current(); }

// Host records hold window handles as plain integers. These two casts convert between that form
// and HWND without checking that the window exists.
HWND AsHwnd(HostWindow window) { return reinterpret_cast<HWND>(window); }
HostWindow AsWord(HWND hwnd) { return reinterpret_cast<HostWindow>(hwnd); }

// The editor's own windows: the main frame and the backstage view that holds place pages.
struct EditorWindows {
  std::unique_ptr<CWnd> main;
  std::unique_ptr<CWnd> backstage;
};
// The holder is a function static and can outlive a Host, so DestroyMainWindow has to empty it
// before another Host can get new windows.
EditorWindows& Windows() {
  static EditorWindows windows;
  return windows;
}

// Lays out a box as a dialog template: the text on top and a row of buttons below, taken from the
// style. Each button's control id is its answer, which is how a press becomes the return value.
platform::DialogTemplate MessageBoxTemplate(const MessageBoxRecord& box) {
  platform::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
  t.caption = box.caption;
  t.cx = 240;
  t.cy = 80;
  platform::DialogItemTemplate text;
  // No answer uses this id, so looking up a button by its answer never finds the text.
  text.id = 0xFFFF;
  text.kind = platform::ControlKind::Static;
  text.text = box.text;
  text.x = 10, text.y = 10, text.cx = 220, text.cy = 40;
  t.items.push_back(text);
  auto buttons = MessageBoxButtons(box.style);
  // Each button takes 55 units, 50 wide with a gap of 5, and the row is set against the right
  // side. Two buttons start at 240 - 10 - 110 = 120, so they stand at 120 and 175.
  int x = t.cx - 10 - static_cast<int>(buttons.size()) * 55;
  for (auto& [id, label] : buttons) {
    platform::DialogItemTemplate b;
    b.id = static_cast<UINT>(id);
    b.kind = platform::ControlKind::Button;
    b.style = WS_TABSTOP | (id == DefaultMessageBoxButton(box.style) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    b.text = label;
    b.x = x, b.y = 58, b.cx = 50, b.cy = 14;
    t.items.push_back(b);
    x += 55;
  }
  return t;
}

}  // namespace

// Makes the frame and, as its child, the backstage view, then publishes both handles in the host.
// A second call changes nothing while the frame exists. The backstage is made without WS_VISIBLE
// and so starts hidden.
void CreateMainWindow() {
  EditorWindows& w = Windows();
  if (w.main) return;
  w.main = std::make_unique<CWnd>();
  w.main->CreateEx(0, L"VeskoEditorFrame", L"Vesko PDF Editor", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                   CRect(0, 0, 1280, 800), nullptr, 0);
  w.backstage = std::make_unique<CWnd>();
  w.backstage->CreateEx(0, L"VeskoBackstage", L"File", WS_CHILD, CRect(0, 0, 1280, 800), w.main.get(), 0);
  H().mainWindow = AsWord(w.main->m_hWnd);
  H().backstageWindow = AsWord(w.backstage->m_hWnd);
}

void DestroyMainWindow() {
  EditorWindows& w = Windows();
  // The child goes before its parent. The objects are released only after both windows have been
  // destroyed.
  if (w.backstage) w.backstage->DestroyWindow();
  if (w.main) w.main->DestroyWindow();
  w.backstage.reset();
  w.main.reset();
  // This may run when no host is left, so the handles are cleared only if there is one to hold
  // them.
  if (Host::Exists()) H().mainWindow = H().backstageWindow = 0;
}

namespace {

constexpr unsigned kTaskModal = 0x2000;  // MB_TASKMODAL

// A message box as the window system runs it: a modal dialog with its own loop, which keeps
// handling posts, timers and sends while the box waits.  Each time the loop has nothing else
// to do it asks the editor for the answer and presses that button.
class MessageBoxWindow : public CDialog {
 public:
  // Keeps a reference, not a copy: the recorded buttons go straight into the caller's record,
  // which must outlive this window.
  explicit MessageBoxWindow(MessageBoxRecord& box) : box_(box) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Tells a box that was made and later went away from one that never came up, since DoModal
    // returns -1 for both.
    made = true;
    SetTimer(kAskTimer, 10);
    return TRUE;
  }
  // The high word is the notification and the low word the button's id. A click ends the dialog
  // with that id as the result, and other notifications are left unhandled.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    EndDialog(LOWORD(wParam));
    return TRUE;
  }
  // Asks for the answer on each tick. Without one the timer keeps running and the question comes
  // again; with one the timer stops and the matching button is pressed.
  void OnTimer(UINT_PTR id) {
    // The question can run code that handles messages, so a tick may arrive inside it. The flag
    // makes such a tick return at once instead of asking twice.
    if (id != kAskTimer || asking_) return;
    asking_ = true;
    // The thread's CBT hook has seen the activation by now and may have relabelled buttons.
    if (!buttonsRecorded_) RecordButtons();
    std::optional<int> answer = H().TakeMessageBoxAnswer(box_);
    asking_ = false;
    // Stored before the window is checked. If the box disappeared during the question, the caller
    // can still use this answer.
    if (answer) taken = answer;
    if (!answer || !m_hWnd) return;
    KillTimer(kAskTimer);
    auto* button = dynamic_cast<CButton*>(GetDlgItem(*answer));
    // A press goes the same way as a user's click. If there is no such button, or it does not take
    // the click, the box ends with the answer all the same, so it cannot stay open.
    if (!button || !button->UserClick()) EndDialog(*answer);
  }
  bool made = false;         // the window was made
  std::optional<int> taken;  // the answer, once given
  DECLARE_MESSAGE_MAP()

 private:
  static constexpr UINT_PTR kAskTimer = 1;
  // Reads captions and places from the live controls rather than the template, so changes made by
  // a hook are seen. It runs once, before the first question, so that the answerer gets the
  // finished record.
  void RecordButtons() {
    buttonsRecorded_ = true;
    for (auto& [id, label] : MessageBoxButtons(box_.style)) {
      HWND button = ::GetDlgItem(m_hWnd, id);
      if (!button) continue;
      MessageBoxRecord::Button b;
      b.id = id;
      CString text;
      CWnd::FromHandle(button)->GetWindowText(text);
      b.text = static_cast<LPCWSTR>(text);
      RECT r{};
      ::GetWindowRect(button, &r);
      POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
      ::ScreenToClient(m_hWnd, &topLeft);
      ::ScreenToClient(m_hWnd, &bottomRight);
      // Window rectangles are in screen coordinates. After the conversion a button moved to x 40
      // with width 150 reads 40 to 190, wherever the box stands.
      b.left = topLeft.x, b.top = topLeft.y, b.right = bottomRight.x, b.bottom = bottomRight.y;
      box_.buttons.push_back(b);
    }
  }
  MessageBoxRecord& box_;
  bool asking_ = false;
  bool buttonsRecorded_ = false;
};

// clang-format off
BEGIN_MESSAGE_MAP(MessageBoxWindow, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()
// clang-format on

}  // namespace

// Shows the box, waits for its end and returns the button id. The record is taken by value, filled
// in on the way and stored in the host once the answer is known. Each way out, including the
// failures, leaves an answer in it.
int ShowMessageBoxWindow(MessageBoxRecord box) {
  // Windows belong to the UI thread, so a call from elsewhere makes no window: it is reported and
  // gets the default button's answer.
  if (!platform::IsUiThread()) {
    ReportProblem("a message box was shown from a worker thread");
    box.answer = DefaultMessageBoxButton(box.style);
    H().RecordMessageBox(box);
    return box.answer;
  }
  CWnd* owner = CWnd::FromHandle(AsHwnd(box.owner));
  // A task-modal box without an owner disables every window of the thread while it runs; a
  // box with an owner disables that (through its modal loop).
  std::vector<HWND> disabled;
  if (!owner && (box.style & kTaskModal)) {
    for (HWND window : platform::AllWindows())
      if (!::GetParent(window) && window != GetDesktopWindow() && ::IsWindowEnabled(window) &&
          !(::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)) {
        ::EnableWindow(window, FALSE);
        // Only windows that were enabled are noted, so one that was already disabled stays
        // disabled after the box.
        disabled.push_back(window);
      }
  }
  MessageBoxWindow window(box);
  window.InitModalIndirect(MessageBoxTemplate(box), owner);
  // Blocks until the box ends. The windows must be disabled before this and enabled after it, and
  // some may have been destroyed meanwhile, hence the IsWindow test below.
  INT_PTR answer = window.DoModal();
  for (HWND w : disabled)
    if (::IsWindow(w)) ::EnableWindow(w, TRUE);
  // With -1 and a window that was made, the answer already taken counts, and the default button
  // stands in if there was none.
  if (answer == -1 && window.made) {
    // The box went with its owner before a button was pressed.
    answer = window.taken ? *window.taken : DefaultMessageBoxButton(box.style);
  } else if (answer == -1) {
    ReportProblem("the message box window could not be made");
    answer = DefaultMessageBoxButton(box.style);
  } else if (answer == IDABORT && (box.style & 0xF) != 2 /* Abort/Retry/Ignore answers IDABORT itself */) {
    // The loop ends a box that waits too long with IDABORT. Only style 2 offers an Abort button,
    // so for other styles this value cannot be a real answer.
    ReportProblem("message box \"" + Narrow(box.text) + "\" was still open when its loop timed out");
    answer = DefaultMessageBoxButton(box.style);
  }
  box.answer = static_cast<int>(answer);
  H().RecordMessageBox(box);
  return box.answer;
}

// Sets caption and control texts from the module's template, not from what the window shows.
// Translating again, or into another language, therefore starts from the original text and does
// not pile up.
void TranslateDialogWindow(HostModuleInstance module, HostWindow dialog, int templateId, int language) {
  auto found = platform::FindDialogTemplate(reinterpret_cast<HINSTANCE>(module), static_cast<UINT>(templateId));
  HWND window = AsHwnd(dialog);
  if (!found) {
    ReportProblem("dialog template " + std::to_string(templateId) + " is not among the module's resources");
    return;
  }
  if (!::IsWindow(window)) {
    ReportProblem("dialog translated without a window");
    return;
  }
  if (!found->caption.empty()) ::SetWindowTextW(window, Translate(found->caption, language).c_str());
  for (const platform::DialogItemTemplate& item : found->items) {
    // Controls without a template text keep what they have, as it may have been filled in at run
    // time.
    if (item.text.empty()) continue;
    if (HWND control = ::GetDlgItem(window, static_cast<int>(item.id)))
      ::SetWindowTextW(control, Translate(item.text, language).c_str());
  }
}

namespace {

// Sets the texts of a menu's items from the template's items with the same command ids, at
// every level; popups (no id) are matched by their position.
void TranslateMenuItems(CMenu& menu, const std::vector<platform::MenuItemTemplate>& items, int language) {
  for (int position = 0; position < menu.GetMenuItemCount(); ++position) {
    // A popup gives -1 here and a separator 0, so the id is of use only for plain commands.
    UINT id = menu.GetMenuItemID(position);
    if (CMenu* popup = menu.GetSubMenu(position)) {
      // A menu can have more popups than its template, for example when some were added later.
      // Those are left alone with all they contain.
      if (static_cast<std::size_t>(position) < items.size()) {
        const platform::MenuItemTemplate& t = items[static_cast<std::size_t>(position)];
        // Changing a popup's text replaces the whole item, so its submenu handle is passed again
        // to keep the submenu attached.
        if (!t.text.empty())
          menu.ModifyMenu(static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP,
                          reinterpret_cast<UINT_PTR>(popup->GetSafeHmenu()), Translate(t.text, language).c_str());
        // One level down, the popup's own children become the list that positions and ids are
        // matched against.
        TranslateMenuItems(*popup, t.children, language);
      }
      continue;
    }
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    // A lambda cannot name itself, so the search sits in a std::function in order to call itself
    // for the children.
    std::function<const platform::MenuItemTemplate*(const std::vector<platform::MenuItemTemplate>&)> find =
        [&](const std::vector<platform::MenuItemTemplate>& level) -> const platform::MenuItemTemplate* {
      for (const auto& t : level) {
        if (t.id == id) return &t;
        if (const auto* inner = find(t.children)) return inner;
      }
      return nullptr;
    };
    // Commands are matched by id at any depth, so they are found even if their order has changed.
    // One the template does not know keeps its text.
    if (const platform::MenuItemTemplate* t = find(items))
      menu.ModifyMenu(id, MF_BYCOMMAND | MF_STRING, id, Translate(t->text, language).c_str());
  }
}

}  // namespace

// Needs both the module's template and a live menu. If either is missing, the problem report says
// which and the menu stays as it is.
void TranslateMenuHandle(HostModuleInstance module, HostWord menu, int menuId, int language) {
  auto found = platform::FindMenuTemplate(reinterpret_cast<HINSTANCE>(module), static_cast<UINT>(menuId));
  CMenu* target = CMenu::FromHandle(reinterpret_cast<HMENU>(menu));
  if (!found || !target) {
    ReportProblem("menu " + std::to_string(menuId) + " translated without " + (found ? "a menu" : "its template"));
    return;
  }
  TranslateMenuItems(*target, found->items, language);
}

// ---- host-made controls: 166/9, 167, 168, 169 ----

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Turns a handle into its control and checks the kind. The result is null for an unknown handle
// and for one of another kind, so callers must test it before use. The shared pointer keeps the
// record alive for the length of the call, even if the handle is removed meanwhile.
std::shared_ptr<HostControl> Control(HostHandle handle, int code) {
  auto control = H().hostControls.Get(handle);
  if (control && control->code != code) {
    ReportProblem("host control used through the functions of another kind");
    return nullptr;
  }
  return control;
}

// Makes a host control of the given kind over a dialog item and returns its handle, or 0 for a
// missing window or unknown kind. The checks come first, so a refused call creates nothing. The
// new window is a hidden sibling of the item, which itself stays as it was.
HostHandle WrapControl(void* itemWindowObject, int itemId, int code, int reserved) {
  // The pointer arrives untyped, so the caller must have passed exactly a CWnd pointer; nothing
  // can check it here.
  auto* item = static_cast<CWnd*>(itemWindowObject);
  if (!item || !::IsWindow(item->m_hWnd)) return 0;
  if (code != hostfn::kHostList && code != hostfn::kHostLabel && code != hostfn::kHostButton) return 0;
  CWnd* parent = item->GetParent();
  RECT rect{};
  item->GetWindowRect(&rect);
  // A child window is placed in its parent's client coordinates, so the item's screen rectangle is
  // converted first.
  if (parent) parent->ScreenToClient(&rect);
  CWnd* object = code == hostfn::kHostLabel    ? new CStatic
                 : code == hostfn::kHostButton ? static_cast<CWnd*>(new CButton)
                                               : new CWnd;
  object->CreateEx(0,
                   code == hostfn::kHostList    ? L"VeskoHostList"
                   : code == hostfn::kHostLabel ? L"VeskoHostLabel"
                                                : L"VeskoHostButton",
                   L"", WS_CHILD, rect, parent, 0);
  auto control = std::make_shared<HostControl>();
  control->code = code;
  control->item = AsWord(item->m_hWnd);
  control->itemId = itemId;
  // The record holds a bare pointer. DestroyControl deletes the object, so the caller must not.
  control->windowObject = object;
  // Remembered separately because the plug-in may bind the object to another window. This is how
  // the control's own window is still found at the end.
  control->ownWindow = AsWord(object->m_hWnd);
  return H().hostControls.Add(control);
}

void* GetWnd(HostHandle handle, int code) {
  auto control = Control(handle, code);
  return control ? control->windowObject : nullptr;
}

void DestroyControl(HostHandle handle, int code) {
  auto control = Control(handle, code);
  if (!control) return;
  // The handle goes first, so later calls with it no longer reach a control that is being taken
  // apart.
  H().hostControls.Remove(handle);
  auto* object = static_cast<CWnd*>(control->windowObject);
  // The plug-in bound the object to its own item: the item's window stays with the dialog.
  if (object->m_hWnd && AsWord(object->m_hWnd) != control->ownWindow) object->Detach();
  // Destroys the window made in WrapControl. It may be gone already, for instance together with
  // its parent dialog, so it is checked.
  if (::IsWindow(AsHwnd(control->ownWindow))) ::DestroyWindow(AsHwnd(control->ownWindow));
  delete object;
}

// Keeps a setting under its name, where a later value replaces the earlier one. Handles that do
// not resolve change nothing.
void Set(HostHandle handle, int code, const char* setting, int value) {
  auto control = Control(handle, code);
  Lock lock(H().mutex);
  if (control) control->settings[setting] = value;
}

std::wstring WideText(HostHandle string) {
  auto s = H().wideStrings.Get(string);
  // A handle without a string gives empty text, so the icon setters below then store an empty
  // name.
  return s ? *s : L"";
}

// 167: buttons
void ButtonSetBitmap(HostHandle button, HostHandle bitmap) {
  auto control = Control(button, hostfn::kHostButton);
  auto image = H().bitmaps.Get(bitmap);
  Lock lock(H().mutex);
  // Both handles have to resolve. With only one of them the control keeps its earlier bitmap.
  if (control && image) control->bitmap = *image;
}
void ButtonSetStyle(HostHandle button, int style) { Set(button, 0, "style", style); }
void ButtonSetAlignment(HostHandle button, int alignment) { Set(button, 0, "alignment", alignment); }
void ButtonSetSpacing(HostHandle button, int spacing) { Set(button, 0, "spacing", spacing); }
void* ButtonGetWnd(HostHandle button) { return GetWnd(button, hostfn::kHostButton); }
void ButtonDestroy(HostHandle button) { DestroyControl(button, hostfn::kHostButton); }
void ButtonSetIcon(HostHandle button, HostHandle icon, int width, int height) {
  auto control = Control(button, hostfn::kHostButton);
  std::wstring name = WideText(icon);
  Lock lock(H().mutex);
  if (control) control->icon = name;
}

// 168: lists

// The editor draws its list rows itself: a row is 20 pixels per line of its text and never
// lower than its 32-pixel image with a margin.
int RowHeight(const std::wstring& text) {
  // Counts line breaks plus one. Two lines give 2 * 20 = 40, the same as the minimum a single line
  // gets; three lines give 60.
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
  return std::max(40, 20 * lines);
}

// Adds the row twice: to the host's record, which later calls use, and to the list box, if the
// object is bound to a live window. The returned index is that of the record, or -1 for a bad
// handle.
int ListAddItem(HostHandle list, const wchar_t* text, HostHandle image) {
  auto control = Control(list, hostfn::kHostList);
  if (!control) return -1;
  const std::wstring rowText = WideOrEmpty(text);
  int item = 0;
  {
    // The lock covers the record only and is released before the messages are sent, so it is not
    // held while the window handles them.
    Lock lock(H().mutex);
    control->rows.push_back(HostControlRow{rowText, image, nullptr, false});
    item = static_cast<int>(control->rows.size()) - 1;
  }
  // The row lives in the list box the list object is bound to, with the height the editor
  // gives it.
  auto* object = static_cast<CWnd*>(control->windowObject);
  if (object && ::IsWindow(object->m_hWnd)) {
    // The box answers with its own index, or a negative value on failure. The height must be set
    // by that index, which need not equal the record's.
    const LRESULT index = ::SendMessageW(object->m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rowText.c_str()));
    if (index >= 0)
      ::SendMessageW(object->m_hWnd, LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(RowHeight(rowText), 0));
  }
  return item;
}

// Returns a pointer into the row vector. Callers hold the lock and must not keep it, because
// adding a row or starting a new fill can make it invalid. An index out of range is reported and
// gives null.
HostControlRow* Row(HostControl& control, int item) {
  if (item < 0 || static_cast<std::size_t>(item) >= control.rows.size()) {
    ReportProblem("host list has no row " + std::to_string(item));
    return nullptr;
  }
  return &control.rows[static_cast<std::size_t>(item)];
}

void* ListGetItemData(HostHandle list, int item) {
  auto control = Control(list, hostfn::kHostList);
  if (!control) return nullptr;
  Lock lock(H().mutex);
  HostControlRow* row = Row(*control, item);
  return row ? row->data : nullptr;
}

// The pointer is only stored and handed back by ListGetItemData. It is never read here, so it
// stays the plug-in's to manage.
void ListSetItemData(HostHandle list, int item, void* data) {
  auto control = Control(list, hostfn::kHostList);
  if (!control) return;
  Lock lock(H().mutex);
  if (HostControlRow* row = Row(*control, item)) row->data = data;
}

void* ListGetWnd(HostHandle list) { return GetWnd(list, hostfn::kHostList); }
void ListDestroy(HostHandle list) { DestroyControl(list, hostfn::kHostList); }
void ListSetOption(HostHandle list, int option) { Set(list, 10, "option", option); }

void ListSetItemPinned(HostHandle list, int item, int pinned, int notify) {
  auto control = Control(list, hostfn::kHostList);
  if (!control) return;
  Lock lock(H().mutex);
  if (HostControlRow* row = Row(*control, item)) row->pinned = pinned != 0;
}

int ListIsItemPinned(HostHandle list, int item) {
  auto control = Control(list, hostfn::kHostList);
  if (!control) return 0;
  Lock lock(H().mutex);
  HostControlRow* row = Row(*control, item);
  // A bad handle or row reads as not pinned.
  return row && row->pinned ? 1 : 0;
}

// Updates can be nested. Only the step from depth 0 to 1 clears the rows, so an inner begin keeps
// what the outer one has added. Row indexes from before the clear no longer apply.
void ListBeginUpdate(HostHandle list) {
  auto control = Control(list, hostfn::kHostList);
  Lock lock(H().mutex);
  if (!control) return;
  // A new fill starts: the rows are those added from here on.
  if (control->updateDepth++ == 0) control->rows.clear();
}

void ListEndUpdate(HostHandle list) {
  auto control = Control(list, hostfn::kHostList);
  Lock lock(H().mutex);
  // An end without a begin is ignored. Below zero, the next begin would not see depth 0 and would
  // keep the old rows.
  if (control && control->updateDepth > 0) control->updateDepth--;
}

// One callback per list: a later one replaces it, and null leaves the list without one.
void ListSetClickCallback(HostHandle list, HostListItemProc proc) {
  auto control = Control(list, hostfn::kHostList);
  Lock lock(H().mutex);
  if (control) control->click = proc;
}

void ListSetPinCallback(HostHandle list, HostListItemProc proc) {
  auto control = Control(list, hostfn::kHostList);
  Lock lock(H().mutex);
  if (control) control->pin = proc;
}

void ListSetUserData(HostHandle list, void* userData, int reserved) {
  auto control = Control(list, hostfn::kHostList);
  Lock lock(H().mutex);
  if (control) control->userData = userData;
}

HostHandle ListLoadImage(HostHandle list, const wchar_t* name, int width, int height) {
  if (!Control(list, hostfn::kHostList)) return 0;
  // The image is represented by its name. Each call gives a new handle, even for a name loaded
  // before, and that handle can be passed along when adding a row.
  return H().listImages.Add(std::make_shared<std::wstring>(WideOrEmpty(name)));
}

// 169: labels
void* LabelGetWnd(HostHandle label) { return GetWnd(label, hostfn::kHostLabel); }
void LabelSetFont(HostHandle label, int size, int a, int b, int c, int d) { Set(label, 9, "font size", size); }
void LabelSetTextColor(HostHandle label, HostColor colour) { Set(label, 9, "text colour", static_cast<int>(colour)); }
void LabelDestroy(HostHandle label) { DestroyControl(label, hostfn::kHostLabel); }
void LabelSetIcon(HostHandle label, HostHandle icon, int width, int height) {
  auto control = Control(label, hostfn::kHostLabel);
  std::wstring name = WideText(icon);
  Lock lock(H().mutex);
  if (control) control->icon = name;
}

}  // namespace

// Ties each definition to the function above that carries it out. A new control function needs a
// line here as well as its body, and its signature must match the definition, since callers cast
// the fetched pointer to that type.
void ServeHostControls(FunctionRegistry& r) {
  Serve<hostfn::WrapControl, &WrapControl>(r, "WrapControl");
  Serve<hostfn::ButtonSetBitmap, &ButtonSetBitmap>(r, "ButtonSetBitmap");
  Serve<hostfn::ButtonSetStyle, &ButtonSetStyle>(r, "ButtonSetStyle");
  Serve<hostfn::ButtonSetAlignment, &ButtonSetAlignment>(r, "ButtonSetAlignment");
  Serve<hostfn::ButtonSetSpacing, &ButtonSetSpacing>(r, "ButtonSetSpacing");
  Serve<hostfn::ButtonGetWnd, &ButtonGetWnd>(r, "ButtonGetWnd");
  Serve<hostfn::ButtonDestroy, &ButtonDestroy>(r, "ButtonDestroy");
  Serve<hostfn::ButtonSetIcon, &ButtonSetIcon>(r, "ButtonSetIcon");
  Serve<hostfn::ListAddItem, &ListAddItem>(r, "ListAddItem");
  Serve<hostfn::ListGetItemData, &ListGetItemData>(r, "ListGetItemData");
  Serve<hostfn::ListSetItemData, &ListSetItemData>(r, "ListSetItemData");
  Serve<hostfn::ListGetWnd, &ListGetWnd>(r, "ListGetWnd");
  Serve<hostfn::ListDestroy, &ListDestroy>(r, "ListDestroy");
  Serve<hostfn::ListSetOption, &ListSetOption>(r, "ListSetOption");
  Serve<hostfn::ListSetItemPinned, &ListSetItemPinned>(r, "ListSetItemPinned");
  Serve<hostfn::ListIsItemPinned, &ListIsItemPinned>(r, "ListIsItemPinned");
  Serve<hostfn::ListEndUpdate, &ListEndUpdate>(r, "ListEndUpdate");
  Serve<hostfn::ListSetClickCallback, &ListSetClickCallback>(r, "ListSetClickCallback");
  Serve<hostfn::ListSetPinCallback, &ListSetPinCallback>(r, "ListSetPinCallback");
  Serve<hostfn::ListSetUserData, &ListSetUserData>(r, "ListSetUserData");
  Serve<hostfn::ListBeginUpdate, &ListBeginUpdate>(r, "ListBeginUpdate");
  Serve<hostfn::ListLoadImage, &ListLoadImage>(r, "ListLoadImage");
  Serve<hostfn::LabelGetWnd, &LabelGetWnd>(r, "LabelGetWnd");
  Serve<hostfn::LabelSetFont, &LabelSetFont>(r, "LabelSetFont");
  Serve<hostfn::LabelSetTextColor, &LabelSetTextColor>(r, "LabelSetTextColor");
  Serve<hostfn::LabelDestroy, &LabelDestroy>(r, "LabelDestroy");
  Serve<hostfn::LabelSetIcon, &LabelSetIcon>(r, "LabelSetIcon");
}

}  // namespace vhost
