// Table 20 apart from preferences: application facts, documents, frames, callback records and
// recent-file lists.
#include <algorithm>

#include "platform/host/host.h"

namespace vhost {
namespace {

// Answers plug-ins' questions about the running editor and keeps the recent-file lists they
// create. ServeApplication binds each function to its registry slot; the functions hold no state
// of their own and work on the current Host. Strings, documents and frames arrive as handles or
// indexes, and one that resolves to nothing gives 0 or leaves things as they are. Text results are
// written into a string object the caller names by handle. Frame order, categories and recent
// lists are shared, so they are read and changed under the host's recursive mutex.
Host& H() { return Host::Current(); }

void AppGetName(HostHandle string) {
  if (auto s = H().byteStrings.Get(string)) *s = H().options().appName;
}

void AppGetVersion(HostHandle string) {
  if (auto s = H().byteStrings.Get(string)) *s = H().options().version;
}

void AppGetDirectory(HostHandle string) {
  if (auto s = H().wideStrings.Get(string)) *s = H().options().hostDirectory;
}

// The record arrives as a bare word pointer, so its kind and byte size are passed along with it,
// here and in the two registrations below.
HostHandle AppRegisterAppCallbacks(const HostWord* record) {
  return H().Register(RecordKind::App, record, hostabi::app_record::kBytes);
}

HostHandle AppRegisterDocCallbacks(const HostWord* record) {
  return H().Register(RecordKind::Document, record, hostabi::doc_record::kBytes);
}

HostHandle AppRegisterRecentListCallbacks(const HostWord* record) {
  return H().Register(RecordKind::RecentList, record, hostabi::recent_list_record::kBytes);
}

// The kind must be the one used at registration, RecentList.
void AppUnregisterRecentListCallbacks(HostHandle registration) { H().Unregister(RecordKind::RecentList, registration); }

int AppGetDocCount() { return static_cast<int>(H().documents().size()); }

// Bounds check and read use the same local list. A caller that loops up to an earlier
// AppGetDocCount can still get 0 when documents were closed in between.
HostHandle AppGetDoc(int index) {
  auto docs = H().documents();
  if (index < 0 || static_cast<std::size_t>(index) >= docs.size()) return 0;
  return docs[static_cast<std::size_t>(index)];
}

HostHandle AppGetActiveDoc() { return H().activeDocument(); }

int AppActivateDoc(HostHandle document) { return H().ActivateDocument(document) ? 1 : 0; }

HostWindow AppGetMainWindow() { return H().mainWindow; }

int AppGetRecentItemStyle() { return H().options().recentItemStyle; }

// Frame 0 stands for the first frame in frameOrder. With no frames it stays 0, and a frame that is
// not found gives ribbon bar 0.
HostHandle AppGetRibbonBar(HostHandle frame) {
  if (frame == 0) {
    std::lock_guard<std::recursive_mutex> lock(H().mutex);
    frame = H().frameOrder.empty() ? 0 : H().frameOrder.front();
  }
  auto f = H().frames.Get(frame);
  return f ? f->ribbonBar : 0;
}

// Both arguments must match: element 1 with state 0 gives 0xE8C99B, element 1 with state 1 gives
// 0xFFFFFF.
HostColor AppGetThemeColor(int element, int state) {
  // The colour of a selected menu item; other elements are plain white.
  return element == 1 && state == 0 ? 0xE8C99Bu : 0xFFFFFFu;
}

int AppGetFrameCount() {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  return static_cast<int>(H().frameOrder.size());
}

// The lock spans the check and the read, so the order cannot shrink between them.
HostHandle AppGetFrame(int index) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (index < 0 || static_cast<std::size_t>(index) >= H().frameOrder.size()) return 0;
  return H().frameOrder[static_cast<std::size_t>(index)];
}

int AppIsInactiveMode() { return H().options().inactiveMode ? 1 : 0; }

void AppRegisterRibbonCategory(HostHandle string) {
  auto s = H().byteStrings.Get(string);
  if (!s) return;
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  // Stores the text, not the handle, so later changes to the string object do not reach the list.
  // A category registered twice is listed twice.
  H().registeredCategories.push_back(*s);
}

// ---- recent-file lists ----

int AppCreateRecentList(const char* list, const wchar_t* extension, int option, const wchar_t* title, int position) {
  // A list is found again by its name, so a null or empty name is refused with 0.
  if (!list || !*list) return 0;
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  RecentList* existing = H().FindRecentList(list);
  if (!existing) {
    H().recentLists.push_back(RecentList{});
    existing = &H().recentLists.back();
    existing->name = list;
    // The owner is set only on creation; a later call by another plug-in leaves it unchanged.
    existing->pluginId = H().CallingPluginId();
  }
  // Runs for new and existing lists alike: creating a list again updates its settings and keeps
  // its items.
  existing->extension = WideOrEmpty(extension);
  existing->title = WideOrEmpty(title);
  existing->option = option;
  existing->position = position;
  return 1;
}

// The result points into the host's lists, so callers take the mutex first and hold it while they
// use the pointer. A null name counts as a missing list.
RecentList* ListOrReport(const char* list) {
  RecentList* found = list ? H().FindRecentList(list) : nullptr;
  if (!found) ReportProblem("recent-file list \"" + NarrowOrEmpty(list) + "\" does not exist");
  return found;
}

void AppRemoveRecentItem(const char* list, const wchar_t* key) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  RecentList* l = ListOrReport(list);
  // The list is looked up first, so a missing list is reported even when the key is null. A null
  // key, or one not in the list, changes nothing and is not reported.
  if (!l || !key) return;
  auto& items = l->items;
  items.erase(std::remove_if(items.begin(), items.end(), [&](const RecentItem& i) { return i.key == key; }),
              items.end());
}

void AppClearRecentList(const char* list) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  // Only the items go; the list keeps its name, title and other settings.
  if (RecentList* l = ListOrReport(list)) l->items.clear();
}

void AppRefreshRecentLists() {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  // A refresh is only counted, once for each list.
  for (RecentList& l : H().recentLists) l.refreshes++;
}

void AppAddRecentItem(const char* list, const wchar_t* key, const wchar_t* text, const wchar_t* tooltip,
                      HostRecentItemOpenProc open, int option, int pinned, int reserved) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  RecentList* l = ListOrReport(list);
  if (!l || !key) return;
  // Null text or tooltip becomes empty, and any non-zero pinned counts as true.
  RecentItem item{key, WideOrEmpty(text), WideOrEmpty(tooltip), open, option, pinned != 0, reserved};
  for (RecentItem& existing : l->items)
    if (existing.key == item.key) {
      // The new item takes over the old one's position: adding A again to A, B leaves the order A,
      // B. Items with a new key go to the end.
      existing = item;  // one item per key
      return;
    }
  l->items.push_back(item);
}

}  // namespace

// Each line ties a slot description in hostfn to the function that serves it, and gives the name
// as text. Threads::Any marks the functions that workers may call as well.
void ServeApplication(FunctionRegistry& r) {
  Serve<hostfn::AppGetName, &AppGetName>(r, "AppGetName", Threads::Any);
  Serve<hostfn::AppGetVersion, &AppGetVersion>(r, "AppGetVersion", Threads::Any);
  Serve<hostfn::AppGetDirectory, &AppGetDirectory>(r, "AppGetDirectory", Threads::Any);
  Serve<hostfn::AppRegisterAppCallbacks, &AppRegisterAppCallbacks>(r, "AppRegisterAppCallbacks");
  Serve<hostfn::AppRegisterDocCallbacks, &AppRegisterDocCallbacks>(r, "AppRegisterDocCallbacks");
  Serve<hostfn::AppRegisterRecentListCallbacks, &AppRegisterRecentListCallbacks>(r, "AppRegisterRecentListCallbacks");
  Serve<hostfn::AppUnregisterRecentListCallbacks, &AppUnregisterRecentListCallbacks>(
      r, "AppUnregisterRecentListCallbacks");
  // Workers enumerate the open documents.
  Serve<hostfn::AppGetDocCount, &AppGetDocCount>(r, "AppGetDocCount", Threads::Any);
  Serve<hostfn::AppGetDoc, &AppGetDoc>(r, "AppGetDoc", Threads::Any);
  Serve<hostfn::AppGetActiveDoc, &AppGetActiveDoc>(r, "AppGetActiveDoc");
  Serve<hostfn::AppActivateDoc, &AppActivateDoc>(r, "AppActivateDoc");
  Serve<hostfn::AppGetMainWindow, &AppGetMainWindow>(r, "AppGetMainWindow");
  Serve<hostfn::AppGetRecentItemStyle, &AppGetRecentItemStyle>(r, "AppGetRecentItemStyle", Threads::Any);
  Serve<hostfn::AppGetRibbonBar, &AppGetRibbonBar>(r, "AppGetRibbonBar");
  Serve<hostfn::AppGetThemeColor, &AppGetThemeColor>(r, "AppGetThemeColor");
  Serve<hostfn::AppGetFrameCount, &AppGetFrameCount>(r, "AppGetFrameCount");
  Serve<hostfn::AppGetFrame, &AppGetFrame>(r, "AppGetFrame");
  Serve<hostfn::AppIsInactiveMode, &AppIsInactiveMode>(r, "AppIsInactiveMode");
  Serve<hostfn::AppRegisterRibbonCategory, &AppRegisterRibbonCategory>(r, "AppRegisterRibbonCategory");
  // A check-in worker rebuilds its edition's list.
  Serve<hostfn::AppCreateRecentList, &AppCreateRecentList>(r, "AppCreateRecentList");
  // These four may run on workers at the same time as the UI thread, so each holds the host mutex
  // for its whole change.
  Serve<hostfn::AppRemoveRecentItem, &AppRemoveRecentItem>(r, "AppRemoveRecentItem", Threads::Any);
  Serve<hostfn::AppClearRecentList, &AppClearRecentList>(r, "AppClearRecentList", Threads::Any);
  Serve<hostfn::AppRefreshRecentLists, &AppRefreshRecentLists>(r, "AppRefreshRecentLists", Threads::Any);
  Serve<hostfn::AppAddRecentItem, &AppAddRecentItem>(r, "AppAddRecentItem", Threads::Any);
}

}  // namespace vhost
