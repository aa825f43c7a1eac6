// The host's recent-file lists of both editions.
#include "locations/recent_lists.h"

#include <boost/algorithm/string/predicate.hpp>
#include <libcmis/exception.hxx>

#include <memory>
#include <mutex>

#include "browsing/document_open.h"
#include "browsing/login_dialog.h"
#include "documents/open_documents.h"
#include "documents/progress_holder.h"
#include "hostaccess/host_api.h"
#include "hostaccess/host_boundary.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/message_box.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/upcalls.h"
#include "hostaccess/worker_messages.h"
#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/cmis_object.h"
#include "repository/text.h"
#include "resources/resource_ids.h"

namespace vesko {

const char* const kArchiveRecentListName = "Ribbon_Recent_File_List_ID_VESKO_ARCHIVE";
const char* const kAlfrescoRecentListName = "Ribbon_Recent_File_List_ID_ALFRESCO";

bool ArchiveRecentListCreated = false;
bool AlfrescoRecentListCreated = false;

namespace {

const char* ListNameOf(int kind) { return IsArchiveKind(kind) ? kArchiveRecentListName : kAlfrescoRecentListName; }

bool ListCreated(int kind) { return IsArchiveKind(kind) ? ArchiveRecentListCreated : AlfrescoRecentListCreated; }

bool IsOurList(const std::string& listName) {
  return boost::algorithm::iequals(listName, kArchiveRecentListName) ||
         boost::algorithm::iequals(listName, kAlfrescoRecentListName);
}

// Requests one list; a list the host keeps from an earlier request is emptied before it is
// filled again.
void CreateRecentList(int kind, UINT titleId, bool& created) {
  const CString title = LanguageResource::Instance().LoadString(titleId);
  const char* name = ListNameOf(kind);
  if (CallHost(hostfn::AppCreateRecentList, name, L".pdf", 0, title.GetString(), -1) == 0) return;
  const bool requestedBefore = created;
  created = true;
  if (requestedBefore) CallHost(hostfn::AppClearRecentList, name);
  FillRecentFileList(kind);
}

// ---- opening an item ----

// The recent items' workers share the one progress dialog of the hidden window: the first
// worker to start opens it and the last one to end closes it, so no worker closes it under
// another that still reports to it. The posts are made under the lock so that a close and the
// next open reach the window in the order of the count.
std::mutex progressMutex;
int progressHolders = 0;

void Post(UINT message, WPARAM wParam, LPARAM lParam) { PostToHideWindow(message, wParam, lParam); }

class ProgressHold {
 public:
  ProgressHold() {
    std::lock_guard<std::mutex> lock(progressMutex);
    if (progressHolders++ == 0) Post(WM_PROGRESS_TEXT, res::kStrDownloadingFile, 0);
  }
  ~ProgressHold() { Release(); }
  ProgressHold(const ProgressHold&) = delete;
  ProgressHold& operator=(const ProgressHold&) = delete;

  void Position(int percent) {
    std::lock_guard<std::mutex> lock(progressMutex);
    if (held_) Post(WM_PROGRESS_POS, 0, percent);
  }
  void Release() {
    std::lock_guard<std::mutex> lock(progressMutex);
    if (!held_) return;
    held_ = false;
    if (--progressHolders == 0) Post(WM_PROGRESS_POS, 0, 100);
  }

 private:
  bool held_ = true;
};

// A client and the objects it hands out are used by one thread at a time: two items opened at
// once take their turns at the server.
std::mutex serverMutex;

void ShowDownloadFailed(int kindCode, LocalCopyFault fault = LocalCopyFault::NotReceived) {
  Post(WM_SHOW_MESSAGE, DownloadFailureText(fault), kindCode);
}

void OpenRecentDocument(const CString& key, bool& ended) {
  LocationEntry entry;
  entry.FromKey(1, key);
  const int kindCode = entry.Kind;
  const std::string user = WideToUtf8(entry.User.str());
  const std::string password = WideToUtf8(entry.Password.str());
  const std::string url = WideToUtf8(entry.ServerUrl.str());
  const std::string repository = WideToUtf8(entry.RepositoryId.str());
  const std::string cmisUser = WideToUtf8(entry.CmisUser.str());
  const std::string path = WideToUtf8(entry.Path.str());

  ProgressHold progress;
  progress.Position(20);
  if (IsProgressCancelled()) return;

  boost::shared_ptr<CmisObject> object;
  bool downloaded = false;
  {
    std::lock_guard<std::mutex> lock(serverMutex);
    boost::shared_ptr<CCmisClient> client;
    try {
      client = CCmisClientFactory::Instance()->getClient(url, cmisUser, password, repository, kindCode);
    } catch (...) {
      client.reset();
    }
    if (!client) {
      progress.Release();
      ShowDownloadFailed(kindCode);
      return;
    }
    progress.Position(60);
    try {
      object = client->getObjectByPath(path, true);
    } catch (const libcmis::Exception& e) {
      if (e.getType() == "objectNotFound") {
        client->invalidatePath(path);
        Post(WM_LOCATION_MISSING, reinterpret_cast<WPARAM>(new CString(key)), 1);
      }
      object.reset();
    } catch (...) {
      object.reset();
    }
    if (!object) {
      progress.Release();
      ShowDownloadFailed(kindCode);
      return;
    }
    // The account's own check-out opens as its working copy, never as the document.
    if (object->isCheckedOutBy(client->user)) object = HeldWorkingCopy(*object, client);
    if (!object) {
      progress.Release();
      ShowDownloadFailed(kindCode);
      return;
    }
    if (IsProgressCancelled()) return;
    progress.Position(80);
    downloaded = DownloadDocument(object);
  }
  progress.Release();
  if (!downloaded) {
    ShowDownloadFailed(kindCode, object->downloadFault);
    return;
  }
  // The connection is free again before the document opens, so that its first save goes up.
  ended = true;
  Post(WM_RECENT_ITEM_DONE, 0, 0);
  // The account and the document become the session's on the UI thread.
  Post(WM_OPEN_SESSION_DOC, 0, reinterpret_cast<LPARAM>(new OpenedServerDocument{object, user, password}));
}

UINT OpenRecentItemThreadProc(LPVOID param) {
  CString key;
  {
    std::unique_ptr<CString> heapKey(static_cast<CString*>(param));
    key = *heapKey;
  }
  bool ended = false;
  try {
    OpenRecentDocument(key, ended);
  } catch (...) {
    TraceCaughtException();
  }
  if (!ended) Post(WM_RECENT_ITEM_DONE, 0, 0);
  return 0;
}

}  // namespace

void CreateRecentFileLists() {
  CreateRecentList(ArchiveOpen, res::kStrArchiveRecentList, ArchiveRecentListCreated);
  CreateRecentList(AlfrescoOpen, res::kStrAlfrescoDisplayName, AlfrescoRecentListCreated);
  if (ArchiveRecentListCreated || AlfrescoRecentListCreated) CallHost(hostfn::AppRefreshRecentLists);
}

void ClearRecentFileLists() {
  if (ArchiveRecentListCreated) CallHost(hostfn::AppClearRecentList, kArchiveRecentListName);
  if (AlfrescoRecentListCreated) CallHost(hostfn::AppClearRecentList, kAlfrescoRecentListName);
  if (ArchiveRecentListCreated || AlfrescoRecentListCreated) CallHost(hostfn::AppRefreshRecentLists);
}

void RebuildRecentFileList(int serverKind) {
  if (!ListCreated(serverKind)) return;
  CallHost(hostfn::AppClearRecentList, ListNameOf(serverKind));
  FillRecentFileList(serverKind);
  CallHost(hostfn::AppRefreshRecentLists);
}

void FillRecentFileList(int serverKind) {
  AddRecentItems(LoadFileEntries(serverKind, false), false);
  AddRecentItems(LoadFileEntries(serverKind, true), true);
}

void AddRecentItems(const LocationList& entries, bool pinned) {
  for (const LocationEntry& entry : entries) AddRecentItem(entry, pinned);
}

RecentItemTexts MakeRecentItemTexts(const LocationEntry& entry, bool twoLines) {
  RecentItemTexts texts;
  texts.tooltip = entry.ServerUrl + L"#" + entry.RepositoryId + L"#" + entry.User + entry.Path;
  texts.key = entry.ToKey();
  CString name = entry.Path.Mid(entry.Path.ReverseFind(L'/') + 1);
  name.Replace(L"%20", L" ");
  texts.text = twoLines ? name + L"\n" + entry.Path : CString(L"1 ") + name;
  return texts;
}

void AddRecentItem(const LocationEntry& entry, bool pinned) {
  if (!ListCreated(entry.Kind)) return;
  const RecentItemTexts texts = MakeRecentItemTexts(entry, CallHost(hostfn::AppGetRecentItemStyle) != 0);
  CallHost(hostfn::AppAddRecentItem, ListNameOf(entry.Kind), texts.key.GetString(), texts.text.GetString(),
           texts.tooltip.GetString(), &OpenRecentItem, 1, pinned ? 1 : 0, 0);
}

void RemoveRecentItem(const LocationEntry& entry, bool refresh) {
  if (!ListCreated(entry.Kind)) return;
  CallHost(hostfn::AppRemoveRecentItem, ListNameOf(entry.Kind), entry.ToKey().GetString());
  if (refresh) CallHost(hostfn::AppRefreshRecentLists);
}

void RemoveRecentItems(const LocationList& entries, bool refresh) {
  for (const LocationEntry& entry : entries) RemoveRecentItem(entry, false);
  if (refresh) CallHost(hostfn::AppRefreshRecentLists);
}

int OpenRecentItem(const wchar_t* itemKey) {
  AtHostBoundary([itemKey] {
    if (!IsModuleRunning() || itemKey == nullptr || *itemKey == 0) return;
    LocationEntry entry;
    entry.FromKey(1, itemKey);
    if (entry.Password.IsEmpty()) {
      // No password that can be used (none was stored, or the key file cannot read it): the
      // Sign In dialog asks for it, filled in with the rest, and the browser opens in the
      // document's folder.
      const int kind = entry.Kind == EditionCode(ArchiveOpen) ? ArchiveOpen : AlfrescoOpen;
      TellKeyFileProblem(kind, reinterpret_cast<HWND>(HostMainWindow()));
      DlgLogin login(kind, CWnd::FromHandle(reinterpret_cast<HWND>(HostMainWindow())));
      const bool typedCase = !entry.CmisUser.IsEmpty() && AsciiLower(entry.CmisUser) == AsciiLower(entry.User);
      login.userName = typedCase ? entry.CmisUser : entry.User;
      if (!IsArchiveKind(kind)) login.serverUrl = entry.ServerUrl;  // the archive's is its own
      const int slash = entry.Path.ReverseFind(L'/');
      login.SetStartPath((slash > 0 ? entry.Path.Left(slash) : CString()) + L"/");
      login.repositoryId = entry.RepositoryId;
      login.DoModal();
      return;
    }
    // The key is the host's, and the host may rebuild its lists while the editor waits.
    auto heapKey = std::make_unique<CString>(itemKey);
    // The item's account may be the one whose save is going up: its connection serves one
    // thread at a time, so the open waits for the upload, and a save made during the open
    // waits for it.
    upcall::BeginRecentItemOpen();
    if (!IsModuleRunning() || StartModuleWorker(&OpenRecentItemThreadProc, heapKey.get()) == nullptr) {
      Post(WM_RECENT_ITEM_DONE, 0, 0);
      return;
    }
    heapKey.release();
  });
  return 1;
}

void OnRecentItemPinChanged(const std::string& listName, const CString& itemKey, int pinned) {
  if (!IsOurList(listName)) return;
  LocationEntry entry;
  entry.FromKey(1, itemKey);
  MoveFileEntry(entry, pinned);
  RebuildRecentFileList(entry.Kind);
}

void OnRecentItemRemoved(const std::string& listName, const CString& itemKey) {
  if (!IsOurList(listName)) return;
  LocationEntry entry;
  entry.FromKey(1, itemKey);
  RemoveFileEntry(entry);
  // The list is the host's own name for it.
  CallHost(hostfn::AppRemoveRecentItem, listName.c_str(), itemKey.GetString());
}

}  // namespace vesko
