// The module's front door.
#include "shell/plugin_entry.h"

#include <utility>

#include "browsing/login_dialog.h"
#include "browsing/service_endpoints.h"
#include "browsing/single_sign_on.h"
#include "hostaccess/host_api.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/upcalls.h"
#include "locations/backstage_places.h"
#include "locations/place_page.h"
#include "locations/recent_lists.h"
#include "repository/connector_session.h"
#include "shell/document_events.h"
#include "shell/hide_wnd.h"
#include "shell/new_document_upload.h"
#include "shell/ribbon.h"

namespace vesko {

HostHandle ExportedHftHandle = 0;
HostHandle PlaceCallbacksHandle = 0;
HostHandle RecentListCallbacksHandle = 0;
HostWord* RecentListCallbacksRecord = nullptr;
bool InitHasRun = false;
bool LoggedInBeforeInit = false;

namespace {

// The records the host keeps after unload live in static storage.
HostWord AppCallbacks[hostabi::app_record::kWords];
HostWord DocumentCallbacks[hostabi::doc_record::kWords];
HostWord PlaceCallbacks[hostabi::place_record::kWords];

bool HostIsInactive() { return CallHost(hostfn::AppIsInactiveMode) != 0; }

// Every function the host calls goes through one of these: nothing happens unless the
// module is running, and no exception crosses into the host.
template <typename F>
void WhileRunning(F&& function) noexcept {
  if (!IsModuleRunning()) return;
  AtHostBoundary(std::forward<F>(function));
}

// ---- what the records and tables hand to the host ----

void NoOpSlot() {}

// A record slot holding a handler of exactly the type the host calls it with.
template <typename Proc>
HostWord HandlerWord(Proc handler) {
  return hostabi::SlotWord<Proc>(handler);
}

void DocActivatedSlot(HostWord, HostHandle document) {
  WhileRunning([&] { OnDocActivated(document); });
}
void DocSavedSlot(HostWord, HostHandle document, int flag) {
  WhileRunning([&] { OnDocSaved(document, flag); });
}
void DocWillCloseSlot(HostWord, HostHandle document) {
  WhileRunning([&] { OnDocWillClose(document); });
}
int DocTempCopyQuerySlot(HostWord, HostHandle document, int* out) {
  if (!IsModuleRunning()) return 0;
  return AtHostBoundary(0, [&] { return OnDocTempCopyQuery(document, out); });
}
void DocDeactivatedSlot() {
  WhileRunning([] { OnDocDeactivated(); });
}

void PlaceClickedSlot(HostWord, const char* placeName) {
  WhileRunning([&] { OnPlaceClicked(placeName ? placeName : ""); });
}

void RecentPinChangedSlot(HostWord, const char* listName, HostWord, const wchar_t* itemKey, int pinned) {
  WhileRunning([&] { OnRecentItemPinChanged(listName ? listName : "", CString(itemKey), pinned); });
}
void RecentRemovedSlot(HostWord, const char* listName, HostWord, const wchar_t* itemKey) {
  WhileRunning([&] { OnRecentItemRemoved(listName ? listName : "", CString(itemKey)); });
}

void AccountLoginSlot() {
  if (!InitHasRun) {
    LoggedInBeforeInit = true;
    return;
  }
  WhileRunning([] { OnAccountLogin(); });
}
void AccountLogoutSlot() {
  if (!InitHasRun) {
    LoggedInBeforeInit = false;
    return;
  }
  WhileRunning([] { OnAccountLogout(); });
}

int ExportSlot() {
  return AtHostBoundary(1, [] { return PlugInExportHFTs(); });
}
int ImportSlot() {
  return AtHostBoundary(1, [] { return PlugInImportHFTs(); });
}
int InitSlot() {
  const int started = AtHostBoundary(0, [] { return PlugInInit(); });
  // A start that failed half-way keeps the host's events away from what it left behind.
  if (started != 1) SetModuleRunning(false);
  return started;
}
int UnloadSlot() {
  return AtHostBoundary(1, [] { return PlugInUnload(); });
}

int RegisterCallbacksSlot(int version, HostWord* record) {
  return AtHostBoundary(0, [&] { return PlugInRegisterCallbacks(version, record); });
}
int HandshakeSlot(int version, HostWord* record) {
  return AtHostBoundary(0, [&] { return PlugInHandshake(version, record); });
}

template <typename Proc>
Proc Slot(const HostWord* record, std::size_t index) {
  return record ? hostabi::SlotProc<Proc>(record[index]) : nullptr;
}

void RunSignIn(int serverKind) {
  WhileRunning([serverKind] {
    CWnd* owner = CWnd::FromHandle(reinterpret_cast<HWND>(HostMainWindow()));
    DlgLogin dialog(serverKind, owner);
    dialog.DoModal();
  });
}

}  // namespace

int PlugInHandshake(int version, HostWord* record) {
  namespace slot = hostabi::handshake_record;
  if (version != hostabi::kInterfaceVersion || record == nullptr) return 0;
  auto getCore = Slot<HostHandshakeGetCoreTableProc>(record, slot::kGetCoreTable);
  auto getId = Slot<HostHandshakeGetPluginIdProc>(record, slot::kGetPluginId);
  auto setRegistration = Slot<HostHandshakeSetRegistrationProc>(record, slot::kSetRegistration);
  auto setVersion = Slot<HostHandshakeSetVersionProc>(record, slot::kSetVersion);
  if (!getCore || !getId || !setRegistration || !setVersion) return 0;

  HostWord* core = getCore();
  SetHostCoreTable(core, getId(record));
  setRegistration(record, &RegisterCallbacksSlot);
  setVersion(record, hostabi::kModuleSdkVersion);
  return 1;
}

int PlugInRegisterCallbacks(int version, HostWord* record) {
  namespace slot = hostabi::registration_record;
  if (version != hostabi::kInterfaceVersion || record == nullptr) return 0;
  auto names = Slot<HostRegisterNamesProc>(record, slot::kRegisterNames);
  auto exportCallback = Slot<HostRegisterCallbackProc>(record, slot::kExportCallback);
  auto importCallback = Slot<HostRegisterCallbackProc>(record, slot::kImportCallback);
  auto initCallback = Slot<HostRegisterCallbackProc>(record, slot::kInitCallback);
  auto appEvents = Slot<HostRegisterAppEventsProc>(record, slot::kAppEvents);
  auto unloadCallback = Slot<HostRegisterCallbackProc>(record, slot::kUnloadCallback);
  if (!names || !exportCallback || !importCallback || !initCallback || !appEvents || !unloadCallback) {
    return 0;
  }

  names(record, kInnerPluginName, kPluginDisplayName);
  exportCallback(record, &ExportSlot);
  importCallback(record, &ImportSlot);
  initCallback(record, &InitSlot);

  // The host copies the record during the call.
  HostWord events[hostabi::app_event_record::kWords] = {};
  events[0] = hostabi::app_event_record::kBytes;
  for (std::size_t i = hostabi::app_event_record::kFirstEvent; i <= hostabi::app_event_record::kLastEvent; ++i) {
    events[i] = HandlerWord<HostAppEventProc>(&NoOpSlot);
  }
  events[hostabi::app_event_record::kRebuildUi] = HandlerWord<HostAppEventProc>(&RefreshArchiveUi);
  appEvents(record, events);

  unloadCallback(record, &UnloadSlot);
  return 1;
}

int PlugInExportHFTs() {
  ExportedHftHandle = CallHost(hostfn::HftNew, 2);
  CallHost(hostfn::HftRegister, kExportedHftName, kExportedHftVersion, ExportedHftHandle);
  CallHost(hostfn::HftSetEntry, ExportedHftHandle, 0, reinterpret_cast<HostFunction>(&OpenFromAlfresco));
  CallHost(hostfn::HftSetEntry, ExportedHftHandle, 1, reinterpret_cast<HostFunction>(&SaveToAlfresco));
  return 1;
}

int PlugInImportHFTs() {
  const HostHandle login = CallHost(hostfn::HftFind, loginfn::kTableName, loginfn::kTableVersion);
  if (login == 0) return 1;  // no single sign-on
  theApp.LoginHft = login;
  if (auto setLogin = reinterpret_cast<decltype(loginfn::SetLoginCallback)::Pointer>(
          FetchHftEntry(login, loginfn::SetLoginCallback.index))) {
    setLogin(&AccountLoginSlot);
  }
  if (auto setLogout = reinterpret_cast<decltype(loginfn::SetLogoutCallback)::Pointer>(
          FetchHftEntry(login, loginfn::SetLogoutCallback.index))) {
    setLogout(&AccountLogoutSlot);
  }
  return 1;
}

void InstallShellUpcalls() {
  Upcalls calls;
  calls.stopAutoConnectThread = &StopAutoConnectThread;
  calls.hasOpenPagePlace = [](const std::wstring& accountId) { return OpenPagePlaces.count(CString(accountId)) != 0; };
  calls.rememberListedAccount = [](int serverKind, const std::wstring& signInKey, const std::wstring& repositories) {
    RememberListedAccount(serverKind, CString(signInKey), CString(repositories));
  };
  calls.uploadNewDocument = &UploadNewDocument;
  calls.beginRecentItemOpen = &BeginNewDocumentUpload;
  calls.waitForSaveUpload = &WaitForSaveUpload;
  InstallUpcalls(calls);
}

namespace {

// What init makes and unload takes down, in unload's order; each part only when it exists, so
// that a start that failed half-way is taken down as far as it came.
void TakeDownRunningModule() {
  StopAutoConnectThread();
  // No worker may outlive the session it uses.
  StopModuleWorkers();
  ConnectorSession::Destroy();
  CHideWnd::DestroyInstance();
  ForgetUploads();
  UnregisterHostCallbacks();
  ServiceEndpoints::Destroy();
}

}  // namespace

int PlugInInit() {
  InitHasRun = true;
  const bool loggedIn = std::exchange(LoggedInBeforeInit, false);
  if (HostIsInactive()) return 0;
  InstallShellUpcalls();
  theApp.UiThreadId = GetCurrentThreadId();
  SetModuleRunning(true);
  try {
    // The hidden window exists on the UI thread before anything can start a worker.
    CHideWnd::Instance();
    ConnectorSession::Instance();
    ApplyServiceHostsSetting();
    ServiceEndpoints::Instance();
    RegisterHostCallbacks();
    CreateArchiveRibbon();
    CreateRecentFileLists();
    theApp.ComputeDpiScale();
  } catch (...) {
    // A failed start leaves nothing running.  The application and document records and the
    // ribbon category stay with the host, which has no call to drop them; their handlers do
    // nothing while the module is not running.  The recent lists lose their items, whose open
    // handler is the module's.
    SetModuleRunning(false);
    TakeDownRunningModule();
    ClearRecentFileLists();
    throw;
  }
  // The start stands whatever the login's single sign-on meets.
  if (loggedIn) AtHostBoundary([] { OnAccountLogin(); });
  return 1;
}

int PlugInUnload() {
  // Records the host keeps (application, documents) reach nothing from here on.
  SetModuleRunning(false);
  if (HostIsInactive()) return 1;
  TakeDownRunningModule();
  CPngImage::CleanUp();
  return 1;
}

void OpenFromAlfresco() { RunSignIn(AlfrescoOpen); }

void SaveToAlfresco() { RunSignIn(AlfrescoSaveAs); }

void RefreshArchiveUi() {
  WhileRunning([] {
    CreateArchiveRibbon();
    CreateRecentFileLists();
  });
}

void OnAppCancelRequest() {
  WhileRunning([] {
    ConnectorSession::Instance()->stopRequested = true;
    // The work that runs now stops; server work started later goes ahead.
    StopRunningWorkers();
  });
}

void RegisterHostCallbacks() {
  std::fill(std::begin(AppCallbacks), std::end(AppCallbacks), 0);
  AppCallbacks[0] = hostabi::app_record::kBytes;
  AppCallbacks[hostabi::app_record::kIdle] = HandlerWord<HostAppEventProc>(&NoOpSlot);
  AppCallbacks[hostabi::app_record::kBeforeQuit] = HandlerWord<HostAppEventProc>(&NoOpSlot);
  AppCallbacks[hostabi::app_record::kCancelRequest] = HandlerWord<HostAppEventProc>(&OnAppCancelRequest);
  CallHost(hostfn::AppRegisterAppCallbacks, AppCallbacks);

  std::fill(std::begin(DocumentCallbacks), std::end(DocumentCallbacks), 0);
  DocumentCallbacks[0] = hostabi::doc_record::kBytes;
  DocumentCallbacks[hostabi::doc_record::kOpened] = HandlerWord<HostAppEventProc>(&NoOpSlot);
  DocumentCallbacks[hostabi::doc_record::kActivated] = HandlerWord<HostDocEventProc>(&DocActivatedSlot);
  DocumentCallbacks[hostabi::doc_record::kSaved] = HandlerWord<HostDocSavedProc>(&DocSavedSlot);
  DocumentCallbacks[hostabi::doc_record::kWillClose] = HandlerWord<HostDocEventProc>(&DocWillCloseSlot);
  DocumentCallbacks[hostabi::doc_record::kTempCopyQuery] = HandlerWord<HostDocTempCopyQueryProc>(&DocTempCopyQuerySlot);
  DocumentCallbacks[hostabi::doc_record::kDeactivated] = HandlerWord<HostDocDeactivatedProc>(&DocDeactivatedSlot);
  CallHost(hostfn::AppRegisterDocCallbacks, DocumentCallbacks);

  std::fill(std::begin(PlaceCallbacks), std::end(PlaceCallbacks), 0);
  PlaceCallbacks[0] = hostabi::place_record::kBytes;
  PlaceCallbacks[hostabi::place_record::kClicked] = HandlerWord<HostPlaceClickedProc>(&PlaceClickedSlot);
  PlaceCallbacksHandle = CallHost(hostfn::RibbonRegisterPlaceCallbacks, PlaceCallbacks);

  RecentListCallbacksRecord = new HostWord[hostabi::recent_list_record::kWords]();
  RecentListCallbacksRecord[0] = hostabi::recent_list_record::kBytes;
  RecentListCallbacksRecord[hostabi::recent_list_record::kPinChanged] =
      HandlerWord<HostRecentPinChangedProc>(&RecentPinChangedSlot);
  RecentListCallbacksRecord[hostabi::recent_list_record::kRemoved] =
      HandlerWord<HostRecentRemovedProc>(&RecentRemovedSlot);
  RecentListCallbacksHandle = CallHost(hostfn::AppRegisterRecentListCallbacks, RecentListCallbacksRecord);
}

void UnregisterHostCallbacks() {
  if (RecentListCallbacksHandle != 0) {
    CallHost(hostfn::AppUnregisterRecentListCallbacks, RecentListCallbacksHandle);
    RecentListCallbacksHandle = 0;
  }
  // Freed only once the host has let go of it.
  delete[] RecentListCallbacksRecord;
  RecentListCallbacksRecord = nullptr;

  if (PlaceCallbacksHandle != 0) {
    CallHost(hostfn::RibbonUnregisterPlaceCallbacks, PlaceCallbacksHandle);
    PlaceCallbacksHandle = 0;
  }
  ReleaseBackstagePlaces();
}

}  // namespace vesko

extern "C" int PlugInMain(int* versionOut, PlugInHandshakeProc* handshakeOut) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (versionOut) *versionOut = hostabi::kInterfaceVersion;
  if (handshakeOut) *handshakeOut = &vesko::HandshakeSlot;
  return 1;
}
