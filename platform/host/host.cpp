// The stand-in editor.
#include "platform/host/host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/host/plugin_loader.h"
#include "platform/host/window_layer.h"
#include "platform/mfc/menu.h"
#include "platform/win/files.h"
#include "platform/win/messages.h"
#include "platform/win/shell.h"
#include "platform/win/text.h"

namespace vhost {
namespace {

Host* currentHost = nullptr;

std::string MakePrivateFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vesko-editor-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot make a configuration folder under " + pattern);
  return buffer.data();
}

// The configuration folder holds the preferences and the registry, so it is checked as the
// temporary folder is: made private when missing; an existing one must be a folder (not a
// link) of the user, and is made private to the user when others may enter it.
void CheckConfigFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();  // lstat follows "link/"
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot make the configuration folder " + folder + ": " + std::strerror(errno));
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    throw std::runtime_error("the configuration folder " + folder + " is not a folder");
  if (info.st_uid != geteuid())
    throw std::runtime_error("the configuration folder " + folder + " belongs to another user");
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
    throw std::runtime_error("the configuration folder " + folder + " cannot be made private");
}

std::wstring ExecutableFolder() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return L".";
  std::string path(buffer, static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  return Widen(slash == std::string::npos ? "." : path.substr(0, slash));
}

}  // namespace

std::vector<StartOrder> AllStartOrders() {
  std::vector<StartOrder> orders;
  StartOrder order{StartStep::Export, StartStep::Import, StartStep::Init};
  do orders.push_back(order);
  while (std::next_permutation(order.begin(), order.end()));
  return orders;
}

std::string StartOrderText(const StartOrder& order) {
  std::string text;
  for (StartStep step : order) {
    if (!text.empty()) text += ", ";
    text += step == StartStep::Export ? "export" : step == StartStep::Import ? "import" : "init";
  }
  return text;
}

std::string Narrow(const std::wstring& text) { return platform::ToUtf8(text); }
std::wstring Widen(const std::string& text) { return platform::FromUtf8(text); }
std::wstring WideOrEmpty(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }
std::string NarrowOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

Host::Host(HostOptions options) : options_(std::move(options)), nextPluginId_(options_.firstPluginId) {
  if (options_.configDirectory.empty()) {
    options_.configDirectory = MakePrivateFolder();
    ownsConfigDirectory_ = true;
  } else {
    CheckConfigFolder(options_.configDirectory);
  }
  previous_ = currentHost;
  currentHost = this;
  // The editor's thread is the UI thread of the process.
  platform::SetUiThread();
  registry_.SetUiThread(std::this_thread::get_id());
  registry_.SetCallLimit(options_.callLogLimit);
  platform::SetScreenDpi(options_.dpi);
  platform::SetHostExecutablePath(options_.executablePath);
  if (options_.hostDirectory.empty()) {
    const std::wstring& exe = options_.executablePath;
    std::size_t slash = exe.rfind(L'/');
    options_.hostDirectory = exe.empty()                   ? ExecutableFolder()
                             : slash == std::wstring::npos ? L"."
                                                           : exe.substr(0, slash);
    options_.hostDirectory += L"/";
  }
  preferences_ = std::make_unique<PreferenceStore>(options_.configDirectory + "/preferences.txt");
  // The registry the module reads is the editor's own small key store.
  platform::SetRegistryFile(Widen(options_.configDirectory + "/registry.txt"));

  // Frames, each with its ribbon bar: the built-in Home tab and the two File pages.
  for (int i = 0; i < std::max(1, options_.frameCount); ++i) {
    auto bar = std::make_shared<RibbonBar>();
    auto home = std::make_shared<RibbonCategory>();
    home->id = "Home";
    home->title = L"Home";
    bar->categories.push_back(categories.Add(home));
    for (const char* name : {"File_Main_FilePageOpen", "File_Main_FilePageSaveAs"}) {
      auto page = std::make_shared<BackstagePage>();
      page->name = name;
      bar->backstagePages.push_back(backstagePages.Add(page));
    }
    auto frame = std::make_shared<Frame>();
    frame->ribbonBar = ribbonBars.Add(bar);
    frameOrder.push_back(frames.Add(frame));
  }
  ServeFunctions();
  CreateMainWindow();
  // The user chooses from the popup menus plug-ins track.
  platform::SetPopupMenuHandler([](CMenu& popup, HWND owner, POINT at) -> UINT {
    PopupMenuRecord record;
    record.owner = reinterpret_cast<HostWindow>(owner);
    record.x = at.x;
    record.y = at.y;
    for (const MenuItemInfo& item : popup.Items()) {
      if (item.flags & MF_SEPARATOR) continue;
      record.items.push_back({item.id, item.text, (item.flags & (MF_GRAYED | MF_DISABLED)) == 0});
    }
    return Host::Exists() ? Host::Current().ShowPopupMenu(std::move(record)) : 0;
  });
}

Host::~Host() {
  UnloadPlugins();
  // Whoever drives the editor sees what it noticed, also when nobody asked.
  std::vector<std::string> problems = Problems();
  for (const std::string& problem : problems) std::fprintf(stderr, "stand-in editor: %s\n", problem.c_str());
  DestroyMainWindow();
  platform::SetPopupMenuHandler(nullptr);
  platform::SetHostExecutablePath(L"");
  platform::SetRegistryFile(L"");
  if (ownsConfigDirectory_) {
    std::error_code ignored;
    std::filesystem::remove_all(options_.configDirectory, ignored);
  }
  if (currentHost == this) currentHost = previous_;
}

Host& Host::Current() {
  if (!currentHost) throw std::logic_error("no stand-in editor exists");
  return *currentHost;
}

bool Host::Exists() { return currentHost != nullptr; }

void Host::ServeFunctions() {
  ServeFunctionTables(registry_);
  ServeStrings(registry_);
  ServeApplication(registry_);
  ServePreferences(registry_);
  ServeDocuments(registry_);
  ServeResources(registry_);
  ServeDialogs(registry_);
  ServeRibbon(registry_);
  ServeHostControls(registry_);
}

// ---- plug-ins ----

PluginModule* Host::LoadPlugin(const std::string& path, std::string* error, int handshakeVersion) {
  auto module = std::make_unique<PluginModule>(path, nextPluginId_++);
  if (!module->Load(handshakeVersion)) {
    if (error) *error = module->error();
    return nullptr;
  }
  PluginModule* raw = module.get();
  plugins_.push_back(std::move(module));
  raw->Start();
  return raw;
}

void Host::UnloadPlugins() {
  while (!plugins_.empty()) {
    plugins_.back()->Unload();
    plugins_.pop_back();
  }
}

void Host::ForgetRegistrations(int pluginId) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (auto& [handle, registration] : registrations.Live()) {
    if (registration->pluginId != pluginId) continue;
    // The place and recent-list records have their own unregistration, which the module owes
    // before its code goes; the application and document records have none.
    if (registration->kind == RecordKind::Place || registration->kind == RecordKind::RecentList)
      ReportProblem(std::string(registration->kind == RecordKind::Place ? "place" : "recent-list") +
                    " callback record left registered at unload");
    registrations.Remove(handle);
  }
  appEventRecords.erase(pluginId);
  // The editor never calls into a module that is gone: its places and lists go with it. A
  // place still shown then would hold a page the module has freed, so one left behind by the
  // unload callback is a fault of the module.
  for (auto& [handle, page] : backstagePages.Live()) {
    auto& places = page->places;
    for (const BackstagePlace& place : places)
      if (place.pluginId == pluginId)
        ReportProblem("backstage place \"" + place.name + "\" on " + page->name + " left behind at unload");
    places.erase(std::remove_if(places.begin(), places.end(),
                                [&](const BackstagePlace& place) { return place.pluginId == pluginId; }),
                 places.end());
  }
  recentLists.erase(std::remove_if(recentLists.begin(), recentLists.end(),
                                   [&](const RecentList& list) { return list.pluginId == pluginId; }),
                    recentLists.end());
}

void Host::ReportObjectsLeftBehind(const std::string& modulePath) {
  auto report = [&](std::size_t count, const char* what) {
    if (count) ReportProblem(modulePath + " left " + std::to_string(count) + " " + what + " unreleased");
  };
  report(byteStrings.LiveCount(), "byte strings");
  report(wideStrings.LiveCount(), "wide strings");
  report(bitmaps.LiveCount(), "bitmaps");
  report(progressDialogs.LiveCount(), "progress dialogs");
  report(resourceServices.LiveCount(), "resource services");
  report(hostControls.LiveCount(), "host-made controls");
}

int Host::CallingPluginId() const {
  if (runningPlugin_) return runningPlugin_;
  return plugins_.empty() ? 0 : plugins_.back()->pluginId();
}

HostHandle Host::Register(RecordKind kind, const HostWord* record, std::size_t documentedBytes) {
  if (!record) return 0;
  if (record[0] != documentedBytes) {
    ReportProblem("callback record of size " + std::to_string(record[0]) + " refused (expected " +
                  std::to_string(documentedBytes) + ")");
    return 0;
  }
  auto registration = std::make_shared<Registration>();
  registration->kind = kind;
  registration->record = record;
  registration->bytes = documentedBytes;
  registration->pluginId = CallingPluginId();
  return registrations.Add(registration);
}

bool Host::Unregister(RecordKind kind, HostHandle handle) {
  auto registration = registrations.Get(handle);
  if (!registration) return false;
  if (registration->kind != kind) {
    ReportProblem("registration unregistered through the wrong table");
    return false;
  }
  // The record must still be there while the editor is told to drop it.
  if (registration->record[0] != registration->bytes)
    ReportProblem("a callback record changed or went away before it was unregistered");
  registrations.Remove(handle);
  return true;
}

void Host::ForEachRecord(RecordKind kind, const std::function<void(const HostWord* record)>& call) const {
  std::vector<HostHandle> handles;
  for (auto& [handle, registration] : registrations.Live())
    if (registration->kind == kind) handles.push_back(handle);
  // A handler may unregister a record (its own or another's) and free it: each one is looked
  // up again right before its turn, so that a dropped record is never read.
  for (HostHandle handle : handles)
    if (auto registration = registrations.Peek(handle)) call(registration->record);
}

// ---- events ----

namespace {
// The editor calls plug-ins on its UI thread only.
void CheckUiThread(const char* event) {
  if (!platform::IsUiThread()) ReportProblem(std::string("editor event ") + event + " fired off the UI thread");
}
}  // namespace

void Host::FireAppEvent(std::size_t slot) {
  CheckUiThread("application event");
  std::vector<HostWord> procs;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (auto& [id, record] : appEventRecords)
      if (slot < record.size() && record[slot]) procs.push_back(record[slot]);
  }
  for (HostWord proc : procs) hostabi::SlotProc<HostAppEventProc>(proc)();
}

void Host::FireAppCallback(std::size_t slot) {
  CheckUiThread("application callback");
  ForEachRecord(RecordKind::App, [&](const HostWord* record) {
    if (HostWord proc = record[slot]) hostabi::SlotProc<HostAppEventProc>(proc)();
  });
}

void Host::FireDocEvent(std::size_t slot, HostHandle document) {
  CheckUiThread("document event");
  ForEachRecord(RecordKind::Document, [&](const HostWord* record) {
    if (HostWord proc = record[slot])
      hostabi::SlotProc<HostDocEventProc>(proc)(record[hostabi::doc_record::kClientWord], document);
  });
}

void Host::FireDocSaved(HostHandle document, int flag) {
  CheckUiThread("after-save");
  ForEachRecord(RecordKind::Document, [&](const HostWord* record) {
    if (HostWord proc = record[hostabi::doc_record::kSaved])
      hostabi::SlotProc<HostDocSavedProc>(proc)(record[hostabi::doc_record::kClientWord], document, flag);
  });
}

std::vector<std::pair<int, int>> Host::FireDocTempCopyQuery(HostHandle document) {
  CheckUiThread("temp-copy query");
  std::vector<std::pair<int, int>> answers;
  ForEachRecord(RecordKind::Document, [&](const HostWord* record) {
    if (HostWord proc = record[hostabi::doc_record::kTempCopyQuery]) {
      int out = 0;
      int result =
          hostabi::SlotProc<HostDocTempCopyQueryProc>(proc)(record[hostabi::doc_record::kClientWord], document, &out);
      answers.emplace_back(result, out);
    }
  });
  return answers;
}

void Host::FireDocDeactivated() {
  CheckUiThread("deactivation");
  ForEachRecord(RecordKind::Document, [&](const HostWord* record) {
    if (HostWord proc = record[hostabi::doc_record::kDeactivated]) hostabi::SlotProc<HostDocDeactivatedProc>(proc)();
  });
}

void Host::FirePlaceClicked(const std::string& placeName) {
  CheckUiThread("place notification");
  ForEachRecord(RecordKind::Place, [&](const HostWord* record) {
    if (HostWord proc = record[hostabi::place_record::kClicked])
      hostabi::SlotProc<HostPlaceClickedProc>(proc)(record[hostabi::place_record::kClientWord], placeName.c_str());
  });
}

void Host::FireRecentPinChanged(const std::string& list, const std::wstring& key, int pinned) {
  CheckUiThread("recent pin");
  ForEachRecord(RecordKind::RecentList, [&](const HostWord* record) {
    if (HostWord proc = record[hostabi::recent_list_record::kPinChanged])
      hostabi::SlotProc<HostRecentPinChangedProc>(proc)(record[hostabi::recent_list_record::kClientWord], list.c_str(),
                                                        0, key.c_str(), pinned);
  });
}

void Host::FireRecentRemoved(const std::string& list, const std::wstring& key) {
  CheckUiThread("recent removal");
  ForEachRecord(RecordKind::RecentList, [&](const HostWord* record) {
    if (HostWord proc = record[hostabi::recent_list_record::kRemoved])
      hostabi::SlotProc<HostRecentRemovedProc>(proc)(record[hostabi::recent_list_record::kClientWord], list.c_str(), 0,
                                                     key.c_str());
  });
}

void Host::FireLoginNotification(HostLoginNotifyProc Host::*callback, const char* event) {
  CheckUiThread(event);
  HostLoginNotifyProc proc;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    proc = this->*callback;
  }
  if (proc) proc();
}

void Host::FireLogin() { FireLoginNotification(&Host::loginCallback, "login"); }

void Host::FireLogout() { FireLoginNotification(&Host::logoutCallback, "logout"); }

// ---- documents ----

// A document joins the open ones last, is announced and becomes the active one.
HostHandle Host::AddOpenDocument(std::shared_ptr<Document> doc) {
  HostHandle handle = documentTable.Add(std::move(doc));
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    openDocuments.push_back(handle);
  }
  FireDocEvent(hostabi::doc_record::kOpened, handle);
  ActivateDocument(handle);
  return handle;
}

HostHandle Host::OpenDocument(const std::wstring& path, std::string* error) {
  for (HostHandle open : documents()) {
    auto doc = documentTable.Peek(open);
    if (doc && doc->path == path) {
      ActivateDocument(open);
      return open;
    }
  }
  std::ifstream in(Narrow(path), std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + Narrow(path);
    return 0;
  }
  auto doc = std::make_shared<Document>();
  doc->path = path;
  // Read into room for the whole file at once: a large document is not copied as it grows.
  std::error_code unknown;
  const std::uintmax_t size = std::filesystem::file_size(Narrow(path), unknown);
  if (!unknown) doc->content.reserve(static_cast<std::size_t>(size));
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    doc->content.append(buffer, static_cast<std::size_t>(in.gcount()));
  return AddOpenDocument(std::move(doc));
}

HostHandle Host::NewDocument(const std::wstring& name, std::string content) {
  auto doc = std::make_shared<Document>();
  doc->path = name;
  doc->content = std::move(content);
  doc->isNew = true;
  doc->modified = true;
  return AddOpenDocument(std::move(doc));
}

bool Host::SaveDocument(HostHandle document, std::string* error) {
  auto doc = documentTable.Get(document);
  if (!doc) return false;
  if (doc->isNew) {
    if (error) *error = "the document has no file yet; save it under a name";
    return false;
  }
  if (!WriteFileReplacing(Narrow(doc->path), doc->content, error)) return false;
  doc->saves++;
  doc->modified = false;
  FireDocSaved(document, 0);  // inside the call, as the editor does
  return true;
}

bool Host::SaveDocumentAs(HostHandle document, const std::wstring& path, std::string* error) {
  auto doc = documentTable.Get(document);
  if (!doc) return false;
  if (!WriteFileReplacing(Narrow(path), doc->content, error)) return false;
  {
    // Workers read the path (DocGetFilePath) while the UI thread saves.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    doc->path = path;
  }
  doc->isNew = false;
  doc->saves++;
  doc->modified = false;
  FireDocSaved(document, 1);  // saved under a new name
  return true;
}

bool Host::CloseDocument(HostHandle document) {
  if (!documentTable.Get(document)) return false;
  FireDocTempCopyQuery(document);
  FireDocEvent(hostabi::doc_record::kWillClose, document);
  HostHandle next = 0;
  bool wasActive = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    openDocuments.erase(std::remove(openDocuments.begin(), openDocuments.end(), document), openDocuments.end());
    wasActive = active == document;
    if (wasActive) {
      active = 0;
      next = openDocuments.empty() ? 0 : openDocuments.back();
    }
  }
  documentTable.Remove(document);
  if (wasActive) {
    if (next)
      ActivateDocument(next);
    else
      FireDocDeactivated();
  }
  return true;
}

bool Host::ActivateDocument(HostHandle document) {
  if (!documentTable.Get(document)) return false;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (active == document) return true;
    active = document;
  }
  FireDocEvent(hostabi::doc_record::kActivated, document);
  return true;
}

HostHandle Host::activeDocument() const {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return active;
}

std::vector<HostHandle> Host::documents() const {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return openDocuments;
}

// ---- message boxes ----

void Host::QueueMessageBoxAnswer(int button) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  queuedAnswers_.push_back(button);
}

std::optional<int> Host::TakeMessageBoxAnswer(const MessageBoxRecord& box) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!queuedAnswers_.empty()) {
      int answer = queuedAnswers_.front();
      queuedAnswers_.pop_front();
      return answer;
    }
  }
  if (answerer_) {
    int answer = answerer_(box);
    if (answer == 0) return std::nullopt;  // not yet
    return answer;
  }
  if (MessageBoxButtons(box.style).size() > 1)
    ReportProblem("message box \"" + Narrow(box.text) + "\" needed an answer and got none");
  return DefaultMessageBoxButton(box.style);
}

void Host::RecordMessageBox(MessageBoxRecord box) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  boxes_.push_back(std::move(box));
  KeepNewest(boxes_);
}

void Host::QueuePopupMenuAnswer(unsigned command) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  queuedMenuAnswers_.push_back(command);
}

unsigned Host::ShowPopupMenu(PopupMenuRecord menu) {
  std::optional<unsigned> answer;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!queuedMenuAnswers_.empty()) {
      answer = queuedMenuAnswers_.front();
      queuedMenuAnswers_.pop_front();
    }
  }
  if (!answer) {
    ReportProblem("popup menu needed an answer and got none");
    answer = 0;
  } else if (*answer != 0) {
    bool offered = false;
    for (const PopupMenuRecord::Item& item : menu.items)
      if (item.id == *answer && item.enabled) offered = true;
    if (!offered) {
      ReportProblem("popup menu answered with " + std::to_string(*answer) + ", which it does not offer");
      answer = 0;
    }
  }
  menu.answer = *answer;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  menus_.push_back(std::move(menu));
  KeepNewest(menus_);
  return *answer;
}

std::vector<PopupMenuRecord> Host::popupMenus() const {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return menus_;
}

std::vector<MessageBoxRecord> Host::messageBoxes() const {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return boxes_;
}

// ---- look-ups ----

RecentList* Host::FindRecentList(const std::string& name) {
  for (RecentList& list : recentLists)
    if (list.name == name) return &list;
  return nullptr;
}

HostHandle Host::FindBackstagePage(HostHandle bar, const std::string& name) const {
  auto b = ribbonBars.Get(bar);
  if (!b) return 0;
  for (HostHandle page : b->backstagePages) {
    auto p = backstagePages.Peek(page);
    if (p && p->name == name) return page;
  }
  return 0;
}

HostHandle Host::FindCategory(HostHandle bar, const std::string& id) const {
  auto b = ribbonBars.Get(bar);
  if (!b) return 0;
  for (HostHandle category : b->categories) {
    auto c = categories.Peek(category);
    if (c && c->id == id) return category;
  }
  return 0;
}

}  // namespace vhost
