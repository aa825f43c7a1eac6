// A small plug-in module for the editor's own tests: it goes through the handshake like the
// real module, registers a document record, hooks the "login" table and publishes the table
// "Host Test HFT" through which tests read what it saw:
//   entry 0  const char* Events()   what happened, "event;event;..."
//   entry 1  void ClearEvents()
//   entry 2  void SetButtonEnabled(int)   what the ribbon button's enabled-state callback answers
//   entry 3  void RunDialog()             a modal dialog 4711 with an edit 100, a password edit 101,
//                                         a property grid 102 (an open row and a disabled one)
//                                         and OK / Cancel
//   entry 4  void OpenSiteLogin()         asks the shell to open a page whose address holds a token
//   entry 5  void AskFromWorker()         a worker posts its result after a moment and stays until
//                                         the result has been handled; the result asks a yes/no
//                                         question in a message box and notes "asked(ANSWER)"
// It also builds a ribbon tab with one button, a backstage place, a recent-file list, a
// hidden window and a window hook, and undoes them at unload.
//
// VESKO_TEST_PLUGIN_FAULT, read when the editor calls PlugInMain, makes it break one rule:
//   main-version   PlugInMain answers 0x10001
//   plugin-id      host functions are fetched with an id the editor did not give it
//   orphan-child   init makes a child window without a parent (noted "orphan:made/refused")
//   leave-behind   unload leaves its window, hook, place record and recent-list record
//   worker-call    init reads the preference root (149/415) from a worker thread
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/abi/host_interface.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/thread.h"
#include "platform/win/messages.h"
#include "platform/win/shell.h"

namespace {

HostWord* coreTable = nullptr;
int pluginId = 0;
std::string fault;
HostHandle placeRegistration = 0;
HostHandle recentRegistration = 0;
CWnd* ownWindow = nullptr;
HHOOK ownHook = nullptr;
std::string events;
HostWord documentRecord[hostabi::doc_record::kWords];
HostWord placeRecord[hostabi::place_record::kWords];
HostWord recentRecord[hostabi::recent_list_record::kWords];
int buttonEnabled = 0;

template <typename Def>
typename Def::Pointer Fetch(const Def& def) {
  auto get = hostabi::SlotProc<HostGetFunctionProc>(coreTable[hostabi::core_table::kGetFunction]);
  return reinterpret_cast<typename Def::Pointer>(get(def.table, def.function, pluginId + (fault == "plugin-id")));
}

void Note(const std::string& event) { events += event + ";"; }

std::string PathOf(HostHandle document) {
  HostHandle s = Fetch(hostfn::WideStringNew)();
  Fetch(hostfn::DocGetFilePath)(document, s);
  const wchar_t* w = Fetch(hostfn::WideStringGetText)(s);
  std::string path;
  for (; *w; ++w) path += static_cast<char>(*w);
  Fetch(hostfn::WideStringRelease)(s);
  return path;
}

extern "C" void OnActivated(HostWord, HostHandle document) { Note("activated"); }
extern "C" void OnSaved(HostWord, HostHandle document, int flag) {
  // The file is already written when the editor reports the save.
  struct stat st {};
  long size = stat(PathOf(document).c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  Note("saved(" + std::to_string(flag) + "," + std::to_string(size) + ")");
}
extern "C" void OnWillClose(HostWord, HostHandle document) { Note("willclose"); }
extern "C" int OnTempCopyQuery(HostWord, HostHandle document, int* out) {
  Note("tempcopyquery");
  return 0;
}
extern "C" void OnDeactivated() { Note("deactivated"); }
extern "C" void OnLogin() { Note("login"); }
extern "C" void OnLogout() { Note("logout"); }
extern "C" void OnRebuildUi() { Note("rebuildui"); }

extern "C" const char* Events() { return events.c_str(); }
extern "C" void ClearEvents() { events.clear(); }
extern "C" void SetButtonEnabled(int enabled) { buttonEnabled = enabled; }

// A dialog that notes what was typed into it and how it ended.
class NameDialog : public CDialog {
 public:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* grid = static_cast<CMFCPropertyGridCtrl*>(GetDlgItem(102));
    grid->AddProperty(new CMFCPropertyGridProperty(L"Title", COleVariant(L"Draft"), L"what it is called"));
    auto* size = new CMFCPropertyGridProperty(L"Size", COleVariant(12L), nullptr, 7);
    size->Enable(FALSE);
    grid->AddProperty(size);
    return TRUE;
  }
  void OnOK() override {
    CString typed;
    GetDlgItemText(100, typed);
    std::string name;
    for (wchar_t c : std::wstring(static_cast<LPCWSTR>(typed))) name += static_cast<char>(c);
    Note("typed:" + name);
    CDialog::OnOK();
  }
};

extern "C" void OpenSiteLogin() {
  ShellExecuteW(nullptr, L"open", L"https://archive.invalid/site/login?access_token=s3cr3t-t0ken&orgId=7", nullptr,
                nullptr, SW_SHOWNORMAL);
}

// The window a worker posts its result to, as a plug-in's hidden window does.
constexpr UINT kResultMessage = WM_APP + 7;
constexpr unsigned kQuestionYesNo = 0x24;  // question icon, Yes and No
std::atomic<bool> resultHandled{false};

class ResultWindow : public CWnd {
 public:
  LRESULT OnResult(WPARAM, LPARAM) {
    int answer = Fetch(hostfn::MessageBox)(L"The work is done. Open the result?", kQuestionYesNo, L"Host Test", 0, 0);
    Note("asked(" + std::to_string(answer) + ")");
    resultHandled = true;
    DestroyWindow();
    return 0;
  }
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(ResultWindow, CWnd)
  ON_MESSAGE(kResultMessage, &ResultWindow::OnResult)
END_MESSAGE_MAP()
// clang-format on

UINT ResultWorker(LPVOID window) {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::PostMessageW(static_cast<HWND>(window), kResultMessage, 0, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!resultHandled && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return 0;
}

extern "C" void AskFromWorker() {
  auto* window = new ResultWindow();
  window->CreateEx(0, nullptr, L"Host Test results", WS_CHILD, CRect(0, 0, 0, 0), CWnd::FromHandle(GetDesktopWindow()),
                   0);
  resultHandled = false;
  AfxBeginThread(&ResultWorker, window->GetSafeHwnd());
}

extern "C" void RunDialog() {
  platform::DialogTemplate t;
  t.id = 4711;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.caption = L"Name";
  t.cx = 160;
  t.cy = 60;
  platform::DialogItemTemplate edit;
  edit.id = 100;
  edit.kind = platform::ControlKind::Edit;
  edit.style = WS_TABSTOP;
  edit.x = 10, edit.y = 10, edit.cx = 140, edit.cy = 12;
  platform::DialogItemTemplate ok;
  ok.id = IDOK;
  ok.kind = platform::ControlKind::Button;
  ok.style = BS_DEFPUSHBUTTON;
  ok.text = L"OK";
  ok.x = 40, ok.y = 40, ok.cx = 50, ok.cy = 14;
  platform::DialogItemTemplate cancel = ok;
  cancel.id = IDCANCEL;
  cancel.style = BS_PUSHBUTTON;
  cancel.text = L"Cancel";
  cancel.x = 100;
  platform::DialogItemTemplate secret = edit;
  secret.id = 101;
  secret.style = WS_TABSTOP | ES_PASSWORD;
  secret.y = 24;
  platform::DialogItemTemplate grid;
  grid.id = 102;
  grid.kind = platform::ControlKind::PropertyGrid;
  grid.x = 10, grid.y = 70, grid.cx = 140, grid.cy = 40;
  grid.initData = {{L"MFCPropertyGrid_HeaderCtrl", L"TRUE"}};
  t.items = {edit, secret, grid, ok, cancel};
  NameDialog dialog;
  dialog.InitModalIndirect(t);
  Note("dialog:" + std::to_string(dialog.DoModal()));
}

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

extern "C" void OnPressed() { Note("pressed"); }
extern "C" int IsButtonEnabled() { return buttonEnabled; }
extern "C" void OnPlaceClicked(HostWord, const char* name) { Note(std::string("placeclicked:") + name); }
extern "C" HostWindow OnPlaceWindow(HostWindow parent, void* userData) {
  Note(std::string("placewindow:") + static_cast<const char*>(userData));
  return 77;
}
extern "C" void OnPlaceReleased(HostWord, void* userData) {
  Note(std::string("placereleased:") + static_cast<const char*>(userData));
}
extern "C" int OnRecentOpen(const wchar_t* key) {
  Note("recentopen:" + Narrow(key));
  return 1;
}
extern "C" void OnRecentPin(HostWord, const char* list, HostWord, const wchar_t* key, int pinned) {
  Note("recentpin:" + Narrow(key) + ":" + std::to_string(pinned));
}
extern "C" void OnRecentRemoved(HostWord, const char* list, HostWord, const wchar_t* key) {
  Note("recentremoved:" + Narrow(key));
}

void BuildUi() {
  HostHandle bar = Fetch(hostfn::AppGetRibbonBar)(0);
  HostHandle category = Fetch(hostfn::RibbonAddCategory)(bar, "Test_Category", L"Test");
  HostHandle panel = Fetch(hostfn::RibbonCategoryAddPanel)(category, "Test_Panel", L"Panel", 0);
  int base = Fetch(hostfn::RibbonPanelGetCommandBase)(panel);
  Fetch(hostfn::RibbonPanelAddButton)(panel, 0, "Test_Button", L"Press me", base);
  HostHandle button = Fetch(hostfn::RibbonPanelFindButton)(panel, "Test_Button");
  Fetch(hostfn::RibbonButtonSetExecuteCallback)(button, &OnPressed);
  Fetch(hostfn::RibbonButtonSetEnabledCallback)(button, &IsButtonEnabled);

  placeRecord[0] = hostabi::place_record::kBytes;
  placeRecord[hostabi::place_record::kClicked] = hostabi::SlotWord(&OnPlaceClicked);
  placeRegistration = Fetch(hostfn::RibbonRegisterPlaceCallbacks)(placeRecord);
  static char placeData[] = "page";
  HostHandle page = Fetch(hostfn::RibbonFindBackstagePage)(bar, "File_Main_FilePageOpen");
  Fetch(hostfn::BackstageAddPlace)(page, "Test_place_0", &OnPlaceWindow, &OnPlaceReleased, placeData, L"someone",
                                   L"icon", -1);

  recentRecord[0] = hostabi::recent_list_record::kBytes;
  recentRecord[hostabi::recent_list_record::kPinChanged] = hostabi::SlotWord(&OnRecentPin);
  recentRecord[hostabi::recent_list_record::kRemoved] = hostabi::SlotWord(&OnRecentRemoved);
  recentRegistration = Fetch(hostfn::AppRegisterRecentListCallbacks)(recentRecord);
  Fetch(hostfn::AppCreateRecentList)("Test_List", L".pdf", 0, L"Test list", -1);
  Fetch(hostfn::AppAddRecentItem)("Test_List", L"k1", L"1 a.pdf", L"tip", &OnRecentOpen, 1, 0, 0);
}

extern "C" int ExportTables() {
  HostHandle table = Fetch(hostfn::HftNew)(6);
  Fetch(hostfn::HftRegister)("Host Test HFT", 1, table);
  Fetch(hostfn::HftSetEntry)(table, 0, reinterpret_cast<HostFunction>(&Events));
  Fetch(hostfn::HftSetEntry)(table, 1, reinterpret_cast<HostFunction>(&ClearEvents));
  Fetch(hostfn::HftSetEntry)(table, 2, reinterpret_cast<HostFunction>(&SetButtonEnabled));
  Fetch(hostfn::HftSetEntry)(table, 3, reinterpret_cast<HostFunction>(&RunDialog));
  Fetch(hostfn::HftSetEntry)(table, 4, reinterpret_cast<HostFunction>(&OpenSiteLogin));
  Fetch(hostfn::HftSetEntry)(table, 5, reinterpret_cast<HostFunction>(&AskFromWorker));
  Note("export");
  return 1;
}

extern "C" int ImportTables() {
  HostHandle login = Fetch(hostfn::HftFind)(loginfn::kTableName, loginfn::kTableVersion);
  Note(login ? "import" : "import(no login)");
  if (!login) return 1;
  if (auto set = reinterpret_cast<decltype(loginfn::SetLoginCallback)::Pointer>(
          Fetch(hostfn::HftGetEntry)(login, loginfn::SetLoginCallback.index)))
    set(&OnLogin);
  if (auto set = reinterpret_cast<decltype(loginfn::SetLogoutCallback)::Pointer>(
          Fetch(hostfn::HftGetEntry)(login, loginfn::SetLogoutCallback.index)))
    set(&OnLogout);
  return 1;
}

LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(ownHook, code, wParam, lParam);
}

extern "C" int Init() {
  if (Fetch(hostfn::AppIsInactiveMode)()) {
    Note("init(inactive)");
    return 0;
  }
  documentRecord[0] = hostabi::doc_record::kBytes;
  documentRecord[hostabi::doc_record::kActivated] = hostabi::SlotWord(&OnActivated);
  documentRecord[hostabi::doc_record::kSaved] = hostabi::SlotWord(&OnSaved);
  documentRecord[hostabi::doc_record::kWillClose] = hostabi::SlotWord(&OnWillClose);
  documentRecord[hostabi::doc_record::kTempCopyQuery] = hostabi::SlotWord(&OnTempCopyQuery);
  documentRecord[hostabi::doc_record::kDeactivated] = hostabi::SlotWord(&OnDeactivated);
  Fetch(hostfn::AppRegisterDocCallbacks)(documentRecord);
  BuildUi();
  ownWindow = new CWnd;
  ownWindow->CreateEx(0, nullptr, L"Host Test window", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0);
  ownHook = SetWindowsHookExW(WH_CBT, &PassOn, nullptr, GetCurrentThreadId());
  if (fault == "orphan-child") {
    CWnd orphan;
    Note(orphan.CreateEx(0, nullptr, L"orphan", WS_CHILD, CRect(0, 0, 0, 0), nullptr, 0) ? "orphan:made"
                                                                                         : "orphan:refused");
  }
  if (fault == "worker-call") std::thread([] { Fetch(hostfn::ConfigGetRoot)(); }).join();
  Note("init");
  return 1;
}

extern "C" int Unload() {
  Note("unload");
  if (fault != "leave-behind") {
    if (placeRegistration) Fetch(hostfn::RibbonUnregisterPlaceCallbacks)(placeRegistration);
    if (recentRegistration) Fetch(hostfn::AppUnregisterRecentListCallbacks)(recentRegistration);
    placeRegistration = recentRegistration = 0;
    if (ownHook) UnhookWindowsHookEx(ownHook);
    if (ownWindow) ownWindow->DestroyWindow();
    delete ownWindow;
    ownWindow = nullptr;
    ownHook = nullptr;
  }
  // A module takes its places off the pages before its code goes.
  HostHandle page = Fetch(hostfn::RibbonFindBackstagePage)(Fetch(hostfn::AppGetRibbonBar)(0), "File_Main_FilePageOpen");
  if (page && Fetch(hostfn::BackstageHasPlace)(page, "Test_place_0"))
    Fetch(hostfn::BackstageRemovePlace)(page, "Test_place_0");
  return 1;
}

extern "C" int RegisterCallbacks(int version, HostWord* record) {
  if (version != hostabi::kInterfaceVersion) return 0;
  using namespace hostabi::registration_record;
  hostabi::SlotProc<HostRegisterNamesProc>(record[kRegisterNames])(record, "HostTestPlugin", L"Host Test");
  hostabi::SlotProc<HostRegisterCallbackProc>(record[kExportCallback])(record, &ExportTables);
  hostabi::SlotProc<HostRegisterCallbackProc>(record[kImportCallback])(record, &ImportTables);
  hostabi::SlotProc<HostRegisterCallbackProc>(record[kInitCallback])(record, &Init);
  HostWord appEvents[hostabi::app_event_record::kWords] = {hostabi::app_event_record::kBytes};
  appEvents[hostabi::app_event_record::kRebuildUi] = hostabi::SlotWord(&OnRebuildUi);
  hostabi::SlotProc<HostRegisterAppEventsProc>(record[kAppEvents])(record, appEvents);
  hostabi::SlotProc<HostRegisterCallbackProc>(record[kUnloadCallback])(record, &Unload);
  return 1;
}

extern "C" int Handshake(int version, HostWord* record) {
  if (version != hostabi::kInterfaceVersion) return 0;
  using namespace hostabi::handshake_record;
  coreTable = hostabi::SlotProc<HostHandshakeGetCoreTableProc>(record[kGetCoreTable])();
  pluginId = hostabi::SlotProc<HostHandshakeGetPluginIdProc>(record[kGetPluginId])(record);
  hostabi::SlotProc<HostHandshakeSetRegistrationProc>(record[kSetRegistration])(record, &RegisterCallbacks);
  hostabi::SlotProc<HostHandshakeSetVersionProc>(record[kSetVersion])(record, hostabi::kModuleSdkVersion);
  return 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int PlugInMain(int* version, PlugInHandshakeProc* handshake) {
  const char* wanted = std::getenv("VESKO_TEST_PLUGIN_FAULT");
  fault = wanted ? wanted : "";
  *version = fault == "main-version" ? 0x10001 : hostabi::kInterfaceVersion;
  *handshake = &Handshake;
  return 1;
}
