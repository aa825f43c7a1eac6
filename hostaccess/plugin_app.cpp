// The plug-in's application object and the module-wide running state.
#include "hostaccess/plugin_app.h"

#include <atomic>

#include "hostaccess/host_api.h"
#include "hostaccess/upcalls.h"
#include "repository/cmis_object.h"

namespace vesko {
namespace {

// Atomic, so that a function the host calls on one thread sees at once, without a lock, what init
// or unload sets on another.
std::atomic<bool> moduleRunning{false};

}  // namespace

CVeskoArchiveConnectorApp theApp;

CVeskoArchiveConnectorApp::CVeskoArchiveConnectorApp() : CWinApp(nullptr) {}

CVeskoArchiveConnectorApp::~CVeskoArchiveConnectorApp() {
  OpenDocuments.clear();
  // The application object is a global, so this runs while the module's statics are destroyed. An
  // exception leaving a destructor would end the process, hence the boundary.
  AtHostBoundary([] { upcall::StopAutoConnectThread(); });
}

void CVeskoArchiveConnectorApp::ComputeDpiScale() {
  HWND mainWindow = reinterpret_cast<HWND>(HostMainWindow());
  HDC dc = GetDC(mainWindow);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  // 96 dpi is the unscaled size: 120 dpi gives 1.25 and 144 dpi gives 1.5.
  DpiScale = static_cast<double>(static_cast<float>(dpi) / 96.0f);
  ReleaseDC(mainWindow, dc);
}

bool IsModuleRunning() { return moduleRunning.load(); }

void SetModuleRunning(bool running) { moduleRunning.store(running); }

}  // namespace vesko
