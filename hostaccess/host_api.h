// Calls into the host editor.  Every host function is fetched through the core table's
// HostGetFunction immediately before it is called; no fetched address is kept, so the host
// stays free to replace its functions at any time.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/abi/host_interface.h"

namespace vesko {

// Set by the first-stage handshake; null and 0 until then.
extern HostWord* HostCoreTable;
extern int PluginId;

// Keeps the core table and the plug-in id the host handed over.
void SetHostCoreTable(HostWord* coreTable, int pluginId);

// The address of one host function, fetched now; null when there is no core table yet or the
// host does not serve the function.
HostFunction FetchHostFunction(HostFunctionId id);

// Calls one host function.  When the host cannot supply it the call does nothing and a
// non-void result is value-initialised (0, null), which every caller treats as "none".
template <typename R, typename... Params, typename... Args>
R CallHost(HostFunctionDef<R(Params...)> def, Args&&... args) {
  auto function = reinterpret_cast<R (*)(Params...)>(FetchHostFunction(def));
  if (function == nullptr) {
    if constexpr (std::is_void_v<R>) {
      return;
    } else {
      return R{};
    }
  }
  return function(static_cast<Params>(std::forward<Args>(args))...);
}

// One entry of a function table found with hostfn::HftFind, fetched now; null when absent.
HostFunction FetchHftEntry(HostHandle table, int index);

// The host's main window (0 when it has none).
HostWindow HostMainWindow();

}  // namespace vesko
