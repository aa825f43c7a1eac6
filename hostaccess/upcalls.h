// Calls that go up the module's layers.
//
// The module's folders depend one way, lowest first: resources/, hostaccess/, history/,
// documents/, browsing/, locations/, shell/.  Where the product makes a lower folder use what
// an upper one holds (Save As handing its file to the upload procedure, the application object
// stopping the single sign-on worker), the lower folder calls through this table and the
// plug-in's init fills it in before any worker starts (`InstallShellUpcalls`, shell/, hands the upper folders'
// functions to `InstallUpcalls`).  A call whose function is not installed (a test that links only the lower folders) is
// recorded as an unfinished call and gives the failure answer.
#pragma once

#include <string>

#include "platform/abi/types.h"
#include "platform/win/win.h"

namespace vesko {

struct Upcalls {
  // Asks the single sign-on worker to stop and waits until it has ended (browsing/).
  void (*stopAutoConnectThread)() = nullptr;
  // Whether the account (archive CMIS URL + lower-case user + kind code) already has its page
  // on the File > Open view; UI thread (backstage places, locations/).
  bool (*hasOpenPagePlace)(const std::wstring& accountId) = nullptr;
  // A signed-in account whose browser has listed its repositories: remembered with its
  // repository map and given its place on the File > Open view; UI thread (backstage places,
  // locations/).
  void (*rememberListedAccount)(int serverKind, const std::wstring& signInKey,
                                const std::wstring& repositoriesJson) = nullptr;
  // Save As: uploads the session's local file into the server folder as a new document named
  // fileName, on a worker with the progress dialog and its Cancel; its result arrives through
  // the hidden window.  temporaryDocument, when not 0, is the editor document
  // that was saved into the temporary folder for this upload, closed once it succeeded (shell/).
  void (*uploadNewDocument)(int serverKind, HWND ownerWindow, const std::string& folderPath,
                            const std::string& fileName, HostHandle temporaryDocument) = nullptr;
  // Lets a running save's upload (and a save made meanwhile) end before a recent item's open,
  // which uses the same connection, starts; the editor takes input meanwhile, and the upload's
  // progress dialog can cancel it. Until WM_RECENT_ITEM_DONE, a save made meanwhile waits and the
  // ribbon's commands wait as they do for an upload; UI thread (recent lists, locations/).
  void (*beginRecentItemOpen)() = nullptr;
  // Lets a running save's upload (and a save made meanwhile) end before a sign-in starts, whose
  // progress dialog would take the place of the upload's; the editor takes input meanwhile,
  // and the upload's Cancel stays on screen. UI thread (Sign In, browsing/).
  void (*waitForSaveUpload)() = nullptr;
};

// Replaces the whole table; called once by init, before any worker starts.
void InstallUpcalls(const Upcalls& calls);

// The calls themselves, named after the functions they reach.
namespace upcall {
void StopAutoConnectThread();
bool HasOpenPagePlace(const std::wstring& accountId);
void RememberListedAccount(int serverKind, const std::wstring& signInKey, const std::wstring& repositoriesJson);
void UploadNewDocument(int serverKind, HWND ownerWindow, const std::string& folderPath, const std::string& fileName,
                       HostHandle temporaryDocument);
void BeginRecentItemOpen();
void WaitForSaveUpload();
}  // namespace upcall

}  // namespace vesko
