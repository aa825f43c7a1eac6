// Where the editor meets the window layer (platform/win, platform/mfc): its main window, the
// message-box window with its CBT activation, dialog translation and the host-made controls.
#pragma once

#include "platform/host/models.h"

namespace vhost {

// Makes the editor's main window (once) and stores it in Host::mainWindow.
void CreateMainWindow();
void DestroyMainWindow();

// Shows a message box: a window with its buttons, the UI thread's CBT hook told of its
// activation (so that a hook can relabel the buttons), then the answer. Records the box.
int ShowMessageBoxWindow(MessageBoxRecord box);

}  // namespace vhost
