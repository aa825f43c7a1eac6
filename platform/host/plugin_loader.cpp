// One plug-in module in the editor.
#include "platform/host/plugin_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/host/diagnostics.h"
#include "platform/host/host.h"
#include "platform/mfc/thread.h"
#include "platform/mfc/window_system.h"
#include "platform/mfc/wnd.h"
#include "platform/win/messages.h"

namespace vhost {
namespace {

// How long the unload waits for the module's workers to end before it reports them.
constexpr DWORD kWorkerGraceMs = 3000;

std::mutex recordMutex;
std::map<const HostWord*, PluginModule*> modulesByRecord;

void Bind(const HostWord* record, PluginModule* module) {
  std::lock_guard<std::mutex> lock(recordMutex);
  if (module)
    modulesByRecord[record] = module;
  else
    modulesByRecord.erase(record);
}

PluginModule* ModuleOf(HostWord* record, const char* slot) {
  PluginModule* module = PluginModule::FromRecord(record);
  if (!module)
    ReportProblem(std::string("handshake slot ") + slot + " called with a record the editor did not hand out");
  return module;
}

// ---- the editor's side of the handshake records ----
extern "C" int HandshakeSetRegistration(HostWord* record, PlugInRegisterCallbacksProc proc) {
  PluginModule* module = ModuleOf(record, "SetRegistration");
  if (!module) return 0;
  module->SetRegistration(proc);
  return 1;
}

// Whether the id is one the editor handed to a module it has loaded.
bool IsPluginIdInUse(int pluginId) {
  std::lock_guard<std::mutex> lock(recordMutex);
  for (const auto& [record, module] : modulesByRecord)
    if (module->pluginId() == pluginId) return true;
  return false;
}

extern "C" HostWord* HandshakeGetCoreTable() {
  static HostWord core[hostabi::core_table::kWords] = {
      hostabi::core_table::kBytes,
      hostabi::SlotWord(static_cast<HostGetFunctionProc>([](int table, int function, int pluginId) {
        if (!IsPluginIdInUse(pluginId))
          ReportProblem("host function " + std::to_string(table) + "/" + std::to_string(function) +
                        " fetched with plug-in id " + std::to_string(pluginId) +
                        ", which the editor gave no loaded module");
        return FunctionRegistry::Current().Fetch(table, function, pluginId);
      }))};
  return core;
}

extern "C" int HandshakeGetPluginId(HostWord* record) {
  PluginModule* module = ModuleOf(record, "GetPluginId");
  return module ? module->pluginId() : 0;
}

extern "C" int HandshakeSetVersion(HostWord* record, HostWord version) {
  PluginModule* module = ModuleOf(record, "SetVersion");
  if (!module) return 0;
  module->SetVersion(version);
  return 1;
}

extern "C" int RegisterNames(HostWord* record, const char* inner, const wchar_t* display) {
  PluginModule* module = ModuleOf(record, "RegisterNames");
  if (!module) return 0;
  module->SetNames(inner, display);
  return 1;
}

template <std::size_t Slot>
int RegisterCallback(HostWord* record, PlugInLifecycleProc proc) {
  PluginModule* module = ModuleOf(record, "RegisterCallback");
  if (!module) return 0;
  module->SetCallback(Slot, proc);
  return 1;
}

extern "C" int RegisterAppEvents(HostWord* record, const HostWord* events) {
  PluginModule* module = ModuleOf(record, "RegisterAppEvents");
  if (!module || !events) return 0;
  if (events[0] != hostabi::app_event_record::kBytes) {
    ReportProblem("application-event record of size " + std::to_string(events[0]) + " refused");
    return 0;
  }
  // Copied during the call: the module may hand over a local record.
  Host& host = Host::Current();
  std::lock_guard<std::recursive_mutex> lock(host.mutex);
  host.appEventRecords[module->pluginId()].assign(events, events + hostabi::app_event_record::kWords);
  return 1;
}

}  // namespace

PluginModule::PluginModule(std::string path, int pluginId) : path_(std::move(path)), pluginId_(pluginId) {
  using namespace hostabi;
  handshakeRecord_[0] = handshake_record::kBytes;
  handshakeRecord_[handshake_record::kSetRegistration] =
      SlotWord(static_cast<HostHandshakeSetRegistrationProc>(&HandshakeSetRegistration));
  handshakeRecord_[handshake_record::kGetCoreTable] =
      SlotWord(static_cast<HostHandshakeGetCoreTableProc>(&HandshakeGetCoreTable));
  handshakeRecord_[handshake_record::kGetPluginId] =
      SlotWord(static_cast<HostHandshakeGetPluginIdProc>(&HandshakeGetPluginId));
  handshakeRecord_[handshake_record::kSetVersion] =
      SlotWord(static_cast<HostHandshakeSetVersionProc>(&HandshakeSetVersion));

  registrationRecord_[0] = registration_record::kBytes;
  registrationRecord_[registration_record::kRegisterNames] =
      SlotWord(static_cast<HostRegisterNamesProc>(&RegisterNames));
  registrationRecord_[registration_record::kExportCallback] =
      SlotWord(static_cast<HostRegisterCallbackProc>(&RegisterCallback<registration_record::kExportCallback>));
  registrationRecord_[registration_record::kImportCallback] =
      SlotWord(static_cast<HostRegisterCallbackProc>(&RegisterCallback<registration_record::kImportCallback>));
  registrationRecord_[registration_record::kInitCallback] =
      SlotWord(static_cast<HostRegisterCallbackProc>(&RegisterCallback<registration_record::kInitCallback>));
  registrationRecord_[registration_record::kAppEvents] =
      SlotWord(static_cast<HostRegisterAppEventsProc>(&RegisterAppEvents));
  registrationRecord_[registration_record::kUnloadCallback] =
      SlotWord(static_cast<HostRegisterCallbackProc>(&RegisterCallback<registration_record::kUnloadCallback>));

  Bind(handshakeRecord_, this);
  Bind(registrationRecord_, this);
}

PluginModule::~PluginModule() {
  Unload();
  Bind(handshakeRecord_, nullptr);
  Bind(registrationRecord_, nullptr);
}

PluginModule* PluginModule::FromRecord(const HostWord* record) {
  std::lock_guard<std::mutex> lock(recordMutex);
  auto it = modulesByRecord.find(record);
  return it == modulesByRecord.end() ? nullptr : it->second;
}

void PluginModule::SetNames(const char* inner, const wchar_t* display) {
  innerName_ = NarrowOrEmpty(inner);
  displayName_ = WideOrEmpty(display);
}

void PluginModule::SetCallback(std::size_t slot, PlugInLifecycleProc proc) {
  using namespace hostabi::registration_record;
  if (slot == kExportCallback) export_ = proc;
  if (slot == kImportCallback) import_ = proc;
  if (slot == kInitCallback) init_ = proc;
  if (slot == kUnloadCallback) unload_ = proc;
}

bool PluginModule::Load(int handshakeVersion) {
  if (handshakeVersion == 0) handshakeVersion = hostabi::kInterfaceVersion;
  // What exists before the module does is not the module's to undo.
  const std::vector<HWND> windows = platform::AllWindows();
  windowsBefore_.insert(windows.begin(), windows.end());
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error_ = "cannot load " + path_ + ": " + (why ? why : "unknown error");
    return false;
  }
  auto main = reinterpret_cast<PlugInMainProc>(reinterpret_cast<uintptr_t>(dlsym(handle_, "PlugInMain")));
  if (!main) {
    error_ = path_ + " has no PlugInMain";
    return false;
  }
  steps_.push_back("main");
  PlugInHandshakeProc handshake = nullptr;
  if (main(&mainVersion_, &handshake) == 0 || !handshake) {
    error_ = "PlugInMain of " + path_ + " failed";
    return false;
  }
  if (mainVersion_ != hostabi::kInterfaceVersion) {
    error_ = "PlugInMain of " + path_ + " answered version " + std::to_string(mainVersion_) + " where the editor has " +
             std::to_string(hostabi::kInterfaceVersion);
    ReportProblem(error_);
    return false;
  }
  steps_.push_back("handshake");
  if (handshake(handshakeVersion, handshakeRecord_) == 0) {
    error_ = "the module refused the first handshake stage (version " + std::to_string(handshakeVersion) + ")";
    return false;
  }
  if (!register_) {
    error_ = "the module set no second handshake stage";
    return false;
  }
  steps_.push_back("register");
  if (register_(handshakeVersion, registrationRecord_) == 0) {
    error_ = "the module refused the second handshake stage";
    return false;
  }
  return true;
}

int PluginModule::RunCallback(PlugInLifecycleProc proc, const char* step) {
  if (!proc) return 0;
  steps_.push_back(step);
  Host* host = Host::Exists() ? &Host::Current() : nullptr;
  if (host) host->SetRunningPlugin(pluginId_);
  int result = proc();
  if (host) host->SetRunningPlugin(0);
  return result;
}

int PluginModule::Start() {
  const StartOrder order = Host::Exists() ? Host::Current().options().startOrder : kDefaultStartOrder;
  for (StartStep step : order) {
    if (step == StartStep::Export) RunCallback(export_, "export");
    if (step == StartStep::Import) RunCallback(import_, "import");
    if (step == StartStep::Init) initResult_ = RunCallback(init_, "init");
  }
  started_ = true;
  return initResult_;
}

int PluginModule::CallUnload() {
  if (!handle_ || !started_ || unloaded_) return 0;
  unloaded_ = true;
  return RunCallback(unload_, "unload");
}

void PluginModule::Unload() {
  if (!handle_) return;
  CallUnload();
  // No worker of the module may run on once its code is gone.
  if (!platform::WaitForWorkers(kWorkerGraceMs))
    ReportProblem(std::to_string(platform::LiveWorkerCount()) + " worker threads still run after the unload of " +
                  path_ + "; the module stays mapped");
  if (platform::LiveWorkerCount() > 0) {
    handle_ = nullptr;  // never unmapped under a running worker
    return;
  }
  // The module's records and handlers go away with its code.
  if (Host::Exists()) Host::Current().ForgetRegistrations(pluginId_);
  // A window or hook the module left would run its code after the code is gone: reported, and
  // the code stays.
  const bool leftCode = ReportWindowsAndHooksLeftBehind();
  // Leak reports name the module's functions only while its code is mapped.
  if (!leftCode && !std::getenv("VESKO_KEEP_MODULES_MAPPED")) dlclose(handle_);
  handle_ = nullptr;
  if (Host::Exists()) Host::Current().ReportObjectsLeftBehind(path_);
}

bool PluginModule::ReportWindowsAndHooksLeftBehind() const {
  std::vector<std::string> windows;
  for (HWND window : platform::AllWindows()) {
    if (windowsBefore_.count(window) != 0 || !::IsWindow(window)) continue;
    CString name;
    if (CWnd* object = CWnd::FromHandle(window)) object->GetWindowText(name);
    windows.push_back("\"" + Narrow(static_cast<LPCWSTR>(name)) + "\"");
  }
  if (!windows.empty()) {
    std::string list;
    for (const std::string& name : windows) list += (list.empty() ? "" : ", ") + name;
    ReportProblem(path_ + " left " + std::to_string(windows.size()) + " windows at unload: " + list);
  }
  // A hook belongs to the module whose code its procedure is.
  Dl_info mainInfo{};
  void* main = dlsym(handle_, "PlugInMain");
  std::size_t hooks = 0;
  if (main && dladdr(main, &mainInfo) != 0) {
    for (HOOKPROC proc : platform::InstalledHookProcs()) {
      Dl_info info{};
      if (dladdr(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(proc)), &info) != 0 &&
          info.dli_fbase == mainInfo.dli_fbase)
        ++hooks;
    }
  }
  if (hooks) ReportProblem(path_ + " left " + std::to_string(hooks) + " window hooks installed at unload");
  return !windows.empty() || hooks != 0;
}

}  // namespace vhost
