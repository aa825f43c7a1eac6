// The module's front door: the entry point, the two-stage handshake with the host, and the
// export, import, init and unload callbacks with the callback records they register.
#pragma once

#include "platform/abi/records.h"

extern "C" __attribute__((visibility("default"))) int PlugInMain(int* versionOut, PlugInHandshakeProc* handshakeOut);

namespace vesko {

int PlugInHandshake(int version, HostWord* handshakeRecord);
int PlugInRegisterCallbacks(int version, HostWord* registrationRecord);
int PlugInExportHFTs();
int PlugInImportHFTs();
int PlugInInit();
int PlugInUnload();

// Entries 0 and 1 of "Alfresco Extension HFT": the Sign In dialog for Alfresco open and save as.
void OpenFromAlfresco();
void SaveToAlfresco();

// Application event: the host rebuilt its UI; recreates the ribbon category and recent lists.
void RefreshArchiveUi();
// Application callback: the user asked to stop running work.
void OnAppCancelRequest();

// Fills the table through which the lower folders reach shell/ and browsing/ (hostaccess/upcalls.h).
void InstallShellUpcalls();

void RegisterHostCallbacks();
void UnregisterHostCallbacks();

// Module-wide handles of this front door; 0 / null when not registered.
extern HostHandle ExportedHftHandle;
extern HostHandle PlaceCallbacksHandle;
extern HostHandle RecentListCallbacksHandle;
extern HostWord* RecentListCallbacksRecord;

// The host may announce its account's login between the import of its "login" table and the
// init: that login is kept and acted on once init has run (a logout before init forgets it).
extern bool InitHasRun;
extern bool LoggedInBeforeInit;

constexpr const char* kExportedHftName = "Alfresco Extension HFT";
constexpr int kExportedHftVersion = 1;
constexpr const char* kInnerPluginName = "VeskoInnerPluginVeskoArchiveConnector";
constexpr const wchar_t* kPluginDisplayName = L"Alfresco";

}  // namespace vesko
