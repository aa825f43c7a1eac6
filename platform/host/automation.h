// The automation API of the stand-in editor: what tests and the console editor do to it, as a
// user would (press ribbon buttons, open, save and close documents, click places, work with
// recent items, log in and out of the editor's account, answer message boxes, cancel
// progress), and what they read back. Every wait is bounded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace vhost {

struct RibbonButtonView {
  std::string category;
  std::wstring categoryTitle;
  bool categoryVisible = false;
  std::string panel;
  std::string id;
  std::wstring label;
  std::wstring tooltip;
  int commandId = 0;
  bool enabled = false;  // what the button's enabled-state callback answers now
  bool hasExecute = false;
};

struct PlaceView {
  std::string page;
  std::string name;
  std::wstring title;
  std::wstring icon;
  bool shown = false;
  HostWindow window = 0;
};

struct ProgressView {
  HostHandle handle = 0;
  std::wstring text;
  int low = 0, high = 100, position = 0;
  bool cancelled = false;
};

// Where a shown place's window sits in the File view (client coordinates of the view).
constexpr int kPlaceLeft = 320, kPlaceWidth = 960, kPlaceHeight = 800;

class Automation {
 public:
  explicit Automation(Host& host) : host_(host) {}

  // ---- ribbon ----
  // Every button of every category of the first frame's ribbon, with its enabled state.
  std::vector<RibbonButtonView> RibbonButtons() const;
  std::optional<RibbonButtonView> RibbonButton(const std::string& id) const;
  std::string ActiveCategory() const;
  // Presses a button as a user would: nothing happens while it is greyed out.
  bool PressRibbonButton(const std::string& id, std::string* error = nullptr);

  // ---- documents ----
  HostHandle OpenDocument(const std::string& path, std::string* error = nullptr);
  bool SaveDocument(HostHandle document = 0, std::string* error = nullptr);  // 0: the active one
  bool SaveDocumentAs(const std::string& path, HostHandle document = 0, std::string* error = nullptr);
  bool CloseDocument(HostHandle document = 0);
  bool ActivateDocument(HostHandle document);
  // The user changes a document: the text is appended to what its next save writes (as a
  // comment line, which PDF readers skip) and the document has unsaved changes.
  bool EditDocument(const std::string& text, HostHandle document = 0);
  std::wstring DocumentPath(HostHandle document) const;

  // ---- backstage ----
  std::vector<PlaceView> Places(const std::string& page = "File_Main_FilePageOpen") const;
  std::string ShownBackstagePage() const;
  // Shows a place: the editor asks the owner for the place's window.
  bool ShowPlace(const std::string& page, const std::string& name, std::string* error = nullptr);
  // Leaves a shown place: the editor lets its window go.
  bool LeavePlace(const std::string& page, const std::string& name);
  // The place's action (its remove button): the owner's place notification.
  bool ActOnPlace(const std::string& name);

  // ---- recent-file lists ----
  std::vector<RecentList> RecentLists() const;
  bool OpenRecentItem(const std::string& list, std::size_t index, std::string* error = nullptr);
  bool PinRecentItem(const std::string& list, std::size_t index, bool pinned, std::string* error = nullptr);
  bool RemoveRecentItem(const std::string& list, std::size_t index, std::string* error = nullptr);

  // ---- the editor's account ----
  void LogIn(const std::wstring& email, const std::wstring& password, const std::wstring& token);
  void LogOut();

  // ---- application events ----
  void RequestCancel();  // the user asked to stop running work
  void RebuildUi();      // the editor rebuilt its ribbon elements

  // ---- exported function tables ----
  // Calls an entry without arguments of a table a plug-in published.
  bool CallTableEntry(const std::string& table, int version, int entry, std::string* error = nullptr);

  // ---- controls the editor made over plug-in dialogs (place pages) ----
  std::vector<std::pair<HostHandle, HostControl>> HostControls() const;
  // The newest host list over the dialog item with that id.
  std::optional<HostHandle> HostList(int itemId) const;
  // Opens a row (its click handler) or clicks its pin; refused while the list is not shown.
  bool ActOnHostListRow(HostHandle list, int row, bool pin, std::string* error = nullptr);
  // A right-click in the middle of a row (row -1: on the empty part below the rows): the list's
  // window gets WM_CONTEXTMENU with that screen point. Refused while the list is not shown.
  bool RightClickHostList(HostHandle list, int row, std::string* error = nullptr);
  // The user's choice in the next popup menu (0: none), and the menus shown so far.
  void AnswerNextPopupMenu(unsigned command) { host_.QueuePopupMenuAnswer(command); }
  std::vector<PopupMenuRecord> PopupMenus() const { return host_.popupMenus(); }

  // ---- progress dialog and message boxes ----
  std::optional<ProgressView> OpenProgressDialog() const;  // the newest one not destroyed
  bool CancelProgress();
  void AnswerNextMessageBox(int button) { host_.QueueMessageBoxAnswer(button); }
  std::vector<MessageBoxRecord> MessageBoxes() const { return host_.messageBoxes(); }

  // ---- the screen ----
  // The main window's pixels per logical inch, as device contexts report them from now on.
  void SetDpi(int dpi);

  // ---- waiting ----
  // Handles the editor's messages until the condition holds or the time is up.
  bool WaitFor(const std::function<bool()>& condition, int timeoutMs);

  Host& host() { return host_; }

 private:
  Host& host_;
};

}  // namespace vhost
