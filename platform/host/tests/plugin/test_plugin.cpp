// A small plug-in module for the editor's own tests: it goes through the handshake like the
// real module, registers a document record, hooks the "login" table and publishes the table
// "Host Test HFT" through which tests read what it saw:
//   entry 0  const char* Events()   what happened, "event;event;..."
//   entry 1  void ClearEvents()
#include <sys/stat.h>

#include <string>

#include "platform/abi/host_interface.h"

namespace {

HostWord* coreTable = nullptr;
int pluginId = 0;
std::string events;
HostWord documentRecord[hostabi::doc_record::kWords];

template <typename Def>
typename Def::Pointer Fetch(const Def& def) {
  auto get = hostabi::SlotProc<HostGetFunctionProc>(coreTable[hostabi::core_table::kGetFunction]);
  return reinterpret_cast<typename Def::Pointer>(get(def.table, def.function, pluginId));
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

extern "C" int ExportTables() {
  HostHandle table = Fetch(hostfn::HftNew)(2);
  Fetch(hostfn::HftRegister)("Host Test HFT", 1, table);
  Fetch(hostfn::HftSetEntry)(table, 0, reinterpret_cast<HostFunction>(&Events));
  Fetch(hostfn::HftSetEntry)(table, 1, reinterpret_cast<HostFunction>(&ClearEvents));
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
  Note("init");
  return 1;
}

extern "C" int Unload() {
  Note("unload");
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
  *version = hostabi::kInterfaceVersion;
  *handshake = &Handshake;
  return 1;
}
