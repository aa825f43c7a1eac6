// Calls into the host editor.
#include "hostaccess/host_api.h"

namespace vesko {

HostWord* HostCoreTable = nullptr;
int PluginId = 0;

void SetHostCoreTable(HostWord* coreTable, int pluginId) {
  HostCoreTable = coreTable;
  PluginId = pluginId;
}

HostFunction FetchHostFunction(HostFunctionId id) {
  if (HostCoreTable == nullptr) return nullptr;
  auto getFunction = hostabi::SlotProc<HostGetFunctionProc>(HostCoreTable[hostabi::core_table::kGetFunction]);
  if (getFunction == nullptr) return nullptr;
  return getFunction(id.table, id.function, PluginId);
}

HostFunction FetchHftEntry(HostHandle table, int index) {
  if (table == 0) return nullptr;
  return CallHost(hostfn::HftGetEntry, table, index);
}

HostWindow HostMainWindow() { return CallHost(hostfn::AppGetMainWindow); }

}  // namespace vesko
