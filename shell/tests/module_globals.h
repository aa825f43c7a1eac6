// The module's process-wide state, given back to what it is when the module has just been
// loaded. In the editor the module is loaded once per process; a test program loads the
// module's code once and runs one editor after another, so what one test's module kept of its
// editor (documents, lists, places, the resource service, clients) must not reach the next.
#pragma once

#include "browsing/file_browser.h"
#include "browsing/service_endpoints.h"
#include "hostaccess/tests/host_connection.h"
#include "locations/tests/locations_in_editor.h"
#include "repository/cmis_client_factory.h"
#include "repository/connector_session.h"
#include "shell/document_events.h"
#include "shell/hide_wnd.h"
#include "shell/plugin_entry.h"
#include "shell/ribbon.h"

namespace vtest {

// Call with no module started (before start, after unload).
inline void ForgetModuleGlobals() {
  using namespace vesko;
  // What unload deletes, for tests that made them without a module started.
  CHideWnd::DestroyInstance();
  ConnectorSession::Destroy();
  ServiceEndpoints::Destroy();
  ForgetEditorState();
  CurrentDocument.reset();
  TempCopySaveAsPending = 0;
  CurrentFolderItems.clear();
  CurrentTypeFilter.Empty();
  RepositoryList.clear();
  SortDescending = false;
  ForgetLocationsState();
  ExportedHftHandle = 0;
  PlaceCallbacksHandle = 0;
  RecentListCallbacksHandle = 0;
  InitHasRun = false;
  LoggedInBeforeInit = false;
  CaCertPath.clear();
  // Every Alfresco client; the archive clients are removed by the tests that make them.
  for (int kind : {2, 3}) CCmisClientFactory::Instance()->removeClients("", "", "", kind);
}

}  // namespace vtest
