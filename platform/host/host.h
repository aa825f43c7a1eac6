// The stand-in editor: serves the host function tables to plug-in modules, keeps the state
// they change (documents, preferences, ribbon, backstage, recent lists, progress dialogs,
// message boxes) and fires the events a real editor fires. One Host exists per process; it
// is made and used on the UI thread. Tests and the console drive it through Automation.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/function_registry.h"
#include "platform/host/handles.h"
#include "platform/host/message_box_style.h"
#include "platform/host/models.h"
#include "platform/host/preference_store.h"

namespace vhost {

class PluginModule;

// The callbacks the editor calls once a module has taken the handshake.  The interface leaves
// their order open, so the editor can be told which to use.
enum class StartStep { Export, Import, Init };
using StartOrder = std::array<StartStep, 3>;
constexpr StartOrder kDefaultStartOrder{StartStep::Export, StartStep::Import, StartStep::Init};
// Every order of the three, the default first.
std::vector<StartOrder> AllStartOrders();
// "export, import, init"
std::string StartOrderText(const StartOrder& order);

struct HostOptions {
  // Folder of the preference file; made private (0700) when missing. An existing one must be a
  // folder of the user, not a link, and is made private; the constructor throws
  // std::runtime_error when it is not fit. Empty: a fresh private folder.
  std::string configDirectory;
  // Where the editor's executable is taken to live (its "plugins" folder is beside it);
  // empty: the running executable.
  std::wstring executablePath;
  // What HostAppGetDirectory reports, ending in "/"; empty: the folder of the executable.
  std::wstring hostDirectory;
  std::string appName = "Vesko PDF Editor";
  std::string version = "12.0.1";
  bool inactiveMode = false;
  int frameCount = 1;
  int recentItemStyle = 1;  // non-zero: recent items have a second line
  int language = 0;         // 0 the module's own texts, 1 the second (test) language
  int dpi = 96;
  int firstPluginId = 7;
  bool loginTable = true;  // publish the "login" table (single sign-on)
  StartOrder startOrder = kDefaultStartOrder;
  // How many of the newest calls the call log keeps; a long run sets a small bound so that
  // the log does not hide what the module itself keeps.
  std::size_t callLogLimit = 200000;
  // How many of the newest message boxes, popup menus, progress dialogs, translated dialogs
  // and themed windows the editor's records keep; 0 keeps all. A long run sets a bound, as
  // for the call log.
  std::size_t recordLimit = 0;
};

// How the editor answers a message box: a button id (1 OK, 2 Cancel, 6 Yes, 7 No), or 0 for
// "not yet".  It is asked from inside the box's own modal loop, again each time the loop has
// nothing else to do until it answers, so posts, timers and sends keep running meanwhile.
using MessageBoxAnswerer = std::function<int(const MessageBoxRecord&)>;

class Host {
 public:
  explicit Host(HostOptions options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  static Host& Current();
  static bool Exists();

  const HostOptions& options() const { return options_; }
  // Drops the oldest of `records` beyond HostOptions::recordLimit. Called with mutex held.
  template <class Record>
  void KeepNewest(std::vector<Record>& records) const {
    const std::size_t limit = options_.recordLimit;
    if (limit != 0 && records.size() > limit) records.erase(records.begin(), records.end() - limit);
  }
  HostOptions& mutableOptions() { return options_; }
  FunctionRegistry& registry() { return registry_; }
  PreferenceStore& preferences() { return *preferences_; }

  // ---- plug-in modules ----
  // Loads a module and runs it through handshake, then export, import and init in the options'
  // order. Null (with the reason in error) when it cannot be loaded or refuses the handshake.
  PluginModule* LoadPlugin(const std::string& path, std::string* error = nullptr, int handshakeVersion = 0);
  // Unload callbacks, then dlclose, of every module, last loaded first.
  void UnloadPlugins();
  const std::vector<std::unique_ptr<PluginModule>>& plugins() const { return plugins_; }
  // Reports the objects a module made and never released (strings, bitmaps, progress
  // dialogs, its language service), once its code is gone.
  void ReportObjectsLeftBehind(const std::string& modulePath);
  // Drops every registration a module made (before its code goes away).
  void ForgetRegistrations(int pluginId);
  // The module a registration belongs to: the one whose callback runs, else the last loaded.
  int CallingPluginId() const;
  void SetRunningPlugin(int pluginId) { runningPlugin_ = pluginId; }
  // Registers a callback record after checking its size word; 0 when refused.
  HostHandle Register(RecordKind kind, const HostWord* record, std::size_t documentedBytes);
  bool Unregister(RecordKind kind, HostHandle registration);

  // The main window and the File view's window that holds place pages (HWND values).
  HostWindow mainWindow = 0;
  HostWindow backstageWindow = 0;

  // ---- events the editor fires into registered records (UI thread) ----
  void FireAppEvent(std::size_t slot);     // hostabi::app_event_record slot of every module
  void FireAppCallback(std::size_t slot);  // hostabi::app_record slot
  void FireDocEvent(std::size_t slot, HostHandle document);
  void FireDocSaved(HostHandle document, int flag);
  // Every temp-copy query answer: (returned, out value).
  std::vector<std::pair<int, int>> FireDocTempCopyQuery(HostHandle document);
  void FireDocDeactivated();
  void FirePlaceClicked(const std::string& placeName);
  void FireRecentPinChanged(const std::string& list, const std::wstring& key, int pinned);
  void FireRecentRemoved(const std::string& list, const std::wstring& key);
  void FireLogin();
  void FireLogout();

  // ---- documents ----
  HostHandle OpenDocument(const std::wstring& path, std::string* error = nullptr);
  HostHandle NewDocument(const std::wstring& name, std::string content);
  bool SaveDocument(HostHandle document, std::string* error = nullptr);
  bool SaveDocumentAs(HostHandle document, const std::wstring& path, std::string* error = nullptr);
  bool CloseDocument(HostHandle document);
  bool ActivateDocument(HostHandle document);
  HostHandle activeDocument() const;
  std::vector<HostHandle> documents() const;  // in opening order

  // ---- message boxes ----
  // The answer for an open box, once there is one: the next queued answer, else the
  // answerer's; with neither, the box's default button (a problem when it has more than one).
  std::optional<int> TakeMessageBoxAnswer(const MessageBoxRecord& box);
  void RecordMessageBox(MessageBoxRecord box);
  // Answers, in order, for the boxes to come; a box without one is answered by the answerer
  // or, failing that, with its default button.
  void QueueMessageBoxAnswer(int button);
  void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) { answerer_ = std::move(answerer); }
  std::vector<MessageBoxRecord> messageBoxes() const;

  // ---- popup menus ----
  // The user's choice for the next popup menus a plug-in tracks, in order: a command id, or 0
  // to choose nothing. A menu without one chooses nothing and is reported; a command the menu
  // does not offer (or offers greyed) chooses nothing and is reported.
  void QueuePopupMenuAnswer(unsigned command);
  unsigned ShowPopupMenu(PopupMenuRecord menu);
  std::vector<PopupMenuRecord> popupMenus() const;

  // ---- account of the "login" table ----
  struct Account {
    std::wstring email, password, token;
  };
  void SetAccount(Account account) { account_ = std::move(account); }
  const Account& account() const { return account_; }

  // ---- the models, guarded by mutex ----
  mutable std::recursive_mutex mutex;
  HandleTable<std::string> byteStrings{HandleKind::ByteString};
  HandleTable<std::wstring> wideStrings{HandleKind::WideString};
  HandleTable<Value> values{HandleKind::Value};
  HandleTable<Bitmap> bitmaps{HandleKind::Bitmap};
  HandleTable<Document> documentTable{HandleKind::Document};
  HandleTable<ProgressDialog> progressDialogs{HandleKind::Progress};
  HandleTable<FunctionTable> functionTables{HandleKind::FunctionTable};
  HandleTable<Registration> registrations{HandleKind::Registration};
  HandleTable<Frame> frames{HandleKind::Frame};
  HandleTable<RibbonBar> ribbonBars{HandleKind::RibbonBar};
  HandleTable<RibbonCategory> categories{HandleKind::Category};
  HandleTable<RibbonPanel> panels{HandleKind::Panel};
  HandleTable<RibbonButton> buttons{HandleKind::Button};
  HandleTable<BackstagePage> backstagePages{HandleKind::BackstagePage};
  HandleTable<ResourceService> resourceServices{HandleKind::ResourceService};
  HandleTable<int> configRoots{HandleKind::ConfigRoot};
  HandleTable<HostControl> hostControls{HandleKind::HostControl};
  HandleTable<std::wstring> listImages{HandleKind::ListImage};

  std::vector<HostHandle> openDocuments;  // opening order
  HostHandle active = 0;
  std::vector<HostHandle> frameOrder;
  std::vector<RecentList> recentLists;
  std::vector<std::string> registeredCategories;  // 20/262
  // Every progress dialog made, in order, destroyed ones included (their final state).
  std::vector<std::pair<HostHandle, std::shared_ptr<ProgressDialog>>> progressHistory;
  std::vector<std::pair<HostWindow, int>> translatedDialogs;  // (window, template id)
  std::vector<std::pair<HostWord, int>> translatedMenus;      // (menu, menu id)
  std::vector<HostWindow> themedWindows;
  int nextCommandBase = 40000;
  HostHandle loginTable = 0;
  HostLoginNotifyProc loginCallback = nullptr;
  HostLoginNotifyProc logoutCallback = nullptr;
  HostHandle configRoot = 0;
  // Application-event records copied at the second handshake stage, by plug-in id.
  std::map<int, std::vector<HostWord>> appEventRecords;

  RecentList* FindRecentList(const std::string& name);
  HostHandle FindBackstagePage(HostHandle bar, const std::string& name) const;
  HostHandle FindCategory(HostHandle bar, const std::string& id) const;

 private:
  void ServeFunctions();
  // Calls with the record of every registration of the kind still registered at its turn.
  void ForEachRecord(RecordKind kind, const std::function<void(const HostWord* record)>& call) const;
  void FireLoginNotification(HostLoginNotifyProc Host::*callback, const char* event);
  HostHandle AddOpenDocument(std::shared_ptr<Document> doc);

  HostOptions options_;
  FunctionRegistry registry_;
  std::unique_ptr<PreferenceStore> preferences_;
  std::vector<std::unique_ptr<PluginModule>> plugins_;
  std::deque<int> queuedAnswers_;
  std::deque<unsigned> queuedMenuAnswers_;
  std::vector<PopupMenuRecord> menus_;
  MessageBoxAnswerer answerer_;
  std::vector<MessageBoxRecord> boxes_;
  Account account_;
  int nextPluginId_;
  int runningPlugin_ = 0;
  Host* previous_ = nullptr;
  bool ownsConfigDirectory_ = false;
};

// Registration of each table's functions (one per served_*.cpp).
void ServeFunctionTables(FunctionRegistry& registry);  // 0, login table
void ServeStrings(FunctionRegistry& registry);         // 17, 18
void ServeApplication(FunctionRegistry& registry);     // 20
void ServePreferences(FunctionRegistry& registry);     // 20 preferences, 9, 149
void ServeDocuments(FunctionRegistry& registry);       // 26
void ServeResources(FunctionRegistry& registry);       // 2, 21
void ServeDialogs(FunctionRegistry& registry);         // 22, 30
void ServeRibbon(FunctionRegistry& registry);          // 151 to 154, 166 backstage
void ServeHostControls(FunctionRegistry& registry);    // 166/9, 167, 168, 169

// Text helpers of the host.
std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);
std::wstring WideOrEmpty(const wchar_t* text);
std::string NarrowOrEmpty(const char* text);

}  // namespace vhost
