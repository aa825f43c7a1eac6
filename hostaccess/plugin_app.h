// The plug-in's application object and the module-wide running state.
#pragma once

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

#include "hostaccess/host_boundary.h"
#include "platform/abi/types.h"
#include "platform/mfc/mfc.h"

namespace vesko {

class CmisObject;

class CVeskoArchiveConnectorApp : public CWinApp {
 public:
  CVeskoArchiveConnectorApp();
  ~CVeskoArchiveConnectorApp() override;

  // Reads the host main window's horizontal pixels per inch into DpiScale (96 dpi: 1.0).
  void ComputeDpiScale();
  // 1 while the plug-in itself saves the active document; the after-save event ignores it.
  int SuppressSaveEvent = 0;
  // Every server document open in the host, by its local file path (exact comparison).
  std::map<std::wstring, boost::shared_ptr<CmisObject>> OpenDocuments;
  // Display scale of the host's main window: column widths and layout offsets multiply by it.
  double DpiScale = 0.0;
  // The host's UI thread, the one that runs init (0 until then).
  DWORD UiThreadId = 0;
  CString AccountEmail;
  CString AccountPassword;
  CString AccountToken;
  CString SingleSignOnKey;
  CString SingleSignOnRepositories;
  CWinThread* AutoConnectThread = nullptr;
  // The host's "login" table; 0 when the host has none.
  HostHandle LoginHft = 0;
};

extern CVeskoArchiveConnectorApp theApp;

// True from a successful init until unload begins.  Every function the host calls returns at
// once while it is false: records the host keeps after unload then reach nothing.
bool IsModuleRunning();
void SetModuleRunning(bool running);

}  // namespace vesko
