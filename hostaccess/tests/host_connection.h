// Connects the module's code linked into a test straight to the stand-in editor's function
// registry, without a handshake: for tests of the host services alone.
#pragma once

#include "hostaccess/host_api.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/plugin_app.h"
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

// What the module's application object and resource service keep of an editor, given back
// to what they are when the module has just been loaded. In the editor the module is loaded
// once per process; a test program runs one editor after another in one process.
inline void ForgetEditorState() {
  using vesko::theApp;
  vesko::LanguageResource::ForgetEditor();
  theApp.SuppressSaveEvent = 0;
  theApp.OpenDocuments.clear();
  theApp.DpiScale = 0.0;
  theApp.UiThreadId = 0;
  theApp.AccountEmail.Empty();
  theApp.AccountPassword.Empty();
  theApp.AccountToken.Empty();
  theApp.SingleSignOnKey.Empty();
  theApp.SingleSignOnRepositories.Empty();
  theApp.LoginHft = 0;
}

// A test's editor is new to the module: what the module holds of an earlier test's editor is
// forgotten first.
inline void ConnectModuleToEditor() {
  ForgetEditorState();
  vesko::SetHostCoreTable(EditorCoreTable(), 0);
}

}  // namespace vtest
