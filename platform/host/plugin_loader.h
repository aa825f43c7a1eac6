// One plug-in module in the editor: loaded with dlopen, its PlugInMain called, the two
// handshake stages driven, and its export, import, init and unload callbacks run.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/abi/records.h"
#include "platform/win/types.h"

namespace vhost {

class PluginModule {
 public:
  PluginModule(std::string path, int pluginId);
  ~PluginModule();  // unloads (when still loaded), then dlclose
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  // dlopen, PlugInMain and both handshake stages with the given version (0: the interface's
  // own). False, with error() set, when any step fails or the module refuses.
  bool Load(int handshakeVersion = 0);
  // Export, import and init, in the order the editor's options give. Returns init's result.
  int Start();
  // The unload callback (once), then dlclose.
  void Unload();
  // Only the unload callback (once): the code stays mapped, so that the editor can go on
  // firing the events of records that stay registered. Returns its result.
  int CallUnload();

  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  int pluginId() const { return pluginId_; }
  int mainVersion() const { return mainVersion_; }
  const std::string& innerName() const { return innerName_; }
  const std::wstring& displayName() const { return displayName_; }
  HostWord moduleSdkVersion() const { return sdkVersion_; }
  int initResult() const { return initResult_; }
  bool loaded() const { return handle_ != nullptr; }
  // The steps taken, for tests: "main", "handshake", "register", "export", "import", "init", "unload".
  const std::vector<std::string>& steps() const { return steps_; }

  // Called by the handshake slots.
  void SetRegistration(PlugInRegisterCallbacksProc proc) { register_ = proc; }
  void SetVersion(HostWord version) { sdkVersion_ = version; }
  void SetNames(const char* inner, const wchar_t* display);
  void SetCallback(std::size_t slot, PlugInLifecycleProc proc);

  static PluginModule* FromRecord(const HostWord* record);

 private:
  int RunCallback(PlugInLifecycleProc proc, const char* step);
  // Reports the windows made since the load and the hooks whose procedure is the module's that
  // outlive the unload; true when there are any.
  bool ReportWindowsAndHooksLeftBehind() const;

  std::string path_;
  int pluginId_;
  void* handle_ = nullptr;
  std::string error_;
  int mainVersion_ = 0;
  HostWord handshakeRecord_[hostabi::handshake_record::kWords] = {};
  HostWord registrationRecord_[hostabi::registration_record::kWords] = {};
  PlugInRegisterCallbacksProc register_ = nullptr;
  PlugInLifecycleProc export_ = nullptr, import_ = nullptr, init_ = nullptr, unload_ = nullptr;
  HostWord sdkVersion_ = 0;
  std::string innerName_;
  std::wstring displayName_;
  int initResult_ = -1;
  bool started_ = false;
  bool unloaded_ = false;
  std::vector<std::string> steps_;
  std::set<HWND> windowsBefore_;
};

}  // namespace vhost
