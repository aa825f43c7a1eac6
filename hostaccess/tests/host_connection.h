// Connects the module's code linked into a test straight to the stand-in editor's function
// registry, without a handshake: for tests of the host services alone.
#pragma once

#include "hostaccess/host_api.h"
#include "platform/abi/host_interface.h"
#include "platform/host/function_registry.h"

namespace vtest {

inline HostWord* EditorCoreTable() {
  static HostWord core[hostabi::core_table::kWords] = {
      hostabi::core_table::kBytes,
      hostabi::SlotWord(static_cast<HostGetFunctionProc>([](int table, int function, int pluginId) {
        return vhost::FunctionRegistry::Current().Fetch(table, function, pluginId);
      }))};
  return core;
}

inline void ConnectModuleToEditor() { vesko::SetHostCoreTable(EditorCoreTable(), 0); }

}  // namespace vtest
