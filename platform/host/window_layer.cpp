#include "platform/host/window_layer.h"

#include "platform/host/host.h"
#include "platform/host/language.h"

namespace vhost {

void CreateMainWindow() {}
void DestroyMainWindow() {}

int ShowMessageBoxWindow(MessageBoxRecord box) { return Host::Current().ShowMessageBox(std::move(box)); }

void TranslateDialogWindow(HostModuleInstance module, HostWindow dialog, int templateId, int language) {}

void ServeHostControls(FunctionRegistry& registry) {}

}  // namespace vhost
