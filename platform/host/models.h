// What the stand-in editor keeps of the objects it shows: documents, progress dialogs,
// message boxes, ribbon elements, backstage places, recent-file lists, function tables and
// registrations. The host serves them to plug-ins through its function tables and shows them
// to tests and to the console through the automation API.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/abi/records.h"

namespace vhost {

struct Document {
  std::wstring path;    // absolute path of its file; a bare name while it is new (changed under Host::mutex)
  std::string content;  // the bytes the next save writes
  bool isNew = false;   // made in the editor, without a file of its own
  bool modified = false;
  int saves = 0;
  int stateUpdates = 0;  // DocUpdateState calls
  int stateApplies = 0;  // DocApplyState calls
};

struct ProgressDialog {
  HostWindow owner = 0;
  int option = 0;
  mutable std::mutex mutex;  // workers poll the cancel state
  std::wstring text;
  int low = 0, high = 100, position = 0;
  bool cancelled = false;
  bool destroyed = false;
  int pumps = 0;
};

// One box as the editor showed it, with the answer it got.
struct MessageBoxRecord {
  std::wstring text;
  std::wstring caption;
  unsigned style = 0;
  int reserved = 0;
  HostWindow owner = 0;
  int answer = 0;
  struct Button {
    int id = 0;
    std::wstring text;
    int left = 0, top = 0, right = 0, bottom = 0;  // client coordinates of the box
  };
  std::vector<Button> buttons;  // after the CBT hook had its turn
};

// A popup menu a plug-in tracked, with the choice it got (0: none).
struct PopupMenuRecord {
  HostWindow owner = 0;
  int x = 0, y = 0;  // screen point
  struct Item {
    unsigned id = 0;
    std::wstring text;
    bool enabled = true;
  };
  std::vector<Item> items;  // the popup's own items, separators left out
  unsigned answer = 0;
};

struct Bitmap {
  HostModuleInstance module = 0;
  unsigned id = 0;
  std::size_t bytes = 0;
  int width = 0, height = 0;
};

struct RibbonButton {
  std::string id;
  std::wstring label;
  std::wstring tooltip;
  int commandId = 0;
  int option = 0;
  HostRibbonExecuteProc execute = nullptr;
  HostRibbonEnabledProc enabled = nullptr;
  Bitmap largeImage, smallImage;  // copies: the plug-in releases its bitmaps afterwards
};

struct RibbonPanel {
  std::string id;
  std::wstring title;
  int commandBase = 0;
  std::vector<HostHandle> buttons;
};

struct RibbonCategory {
  std::string id;
  std::wstring title;
  bool visible = true;
  int option = 0;
  std::vector<HostHandle> panels;
};

struct BackstagePlace {
  std::string name;
  HostPlaceWindowProc window = nullptr;
  HostPlaceReleaseProc release = nullptr;
  void* userData = nullptr;
  std::wstring title;
  std::wstring icon;
  int position = 0;
  int option = 0;
  HostWindow shownWindow = 0;  // the page window while the place is shown
  int pluginId = 0;            // the plug-in that added it
};

struct BackstagePage {
  std::string name;
  std::vector<BackstagePlace> places;
  int refreshes = 0;
};

struct RibbonBar {
  std::vector<HostHandle> categories;  // built-in "Home" first
  std::string activeCategory = "Home";
  std::vector<HostHandle> backstagePages;
  std::string shownBackstagePage;  // empty while the File view is closed
  int updates = 0;
};

struct Frame {
  HostHandle ribbonBar = 0;
};

struct RecentItem {
  std::wstring key;
  std::wstring text;
  std::wstring tooltip;
  HostRecentItemOpenProc open = nullptr;
  int option = 0;
  bool pinned = false;
  int reserved = 0;
};

struct RecentList {
  std::string name;
  std::wstring extension;
  std::wstring title;
  int option = 0, position = 0;
  std::vector<RecentItem> items;
  int refreshes = 0;
  int pluginId = 0;  // the plug-in that created it
};

struct FunctionTable {
  std::string name;  // empty until registered
  int version = 0;
  std::vector<HostFunction> entries;
};

enum class RecordKind { App, Document, Place, RecentList };

struct Registration {
  RecordKind kind = RecordKind::App;
  const HostWord* record = nullptr;  // the plug-in's record, read when an event fires
  std::size_t bytes = 0;             // its documented size, which word 0 holds
  int pluginId = 0;
};

struct ResourceService {
  HostModuleInstance module = 0;
  int language = 0;
};

// A control the editor made over a plug-in dialog's item (a list, label or button): its
// window object is handed to the plug-in, which binds it to its own item's window.
struct HostControlRow {
  std::wstring text;
  HostHandle image = 0;
  void* data = nullptr;
  bool pinned = false;
};

struct HostControl {
  int code = 0;         // 10 list, 9 label, 0 button
  HostWindow item = 0;  // the dialog item it was made over
  int itemId = 0;
  void* windowObject = nullptr;  // the window class library's CWnd, owned by the editor
  HostWindow ownWindow = 0;      // the window the object was first bound to
  std::vector<HostControlRow> rows;
  HostListItemProc click = nullptr;
  HostListItemProc pin = nullptr;
  void* userData = nullptr;
  int updateDepth = 0;
  std::map<std::string, int> settings;  // option, style, alignment, spacing, font size, colour
  std::wstring icon;
  Bitmap bitmap;  // a copy: the plug-in may release its bitmap afterwards
};

struct Value {
  std::vector<std::wstring> strings;
};

}  // namespace vhost
