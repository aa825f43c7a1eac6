// Calls that go up the module's layers.
#include "hostaccess/upcalls.h"

#include "hostaccess/unfinished_calls.h"

namespace vesko {
namespace {

// The pointers start as null, so calls made before InstallUpcalls take the unfinished path. No
// lock guards the table, which is why it must be filled before workers read it.
Upcalls installed;

}  // namespace

// A pointer left null in calls also clears the function installed before it; installing a default
// Upcalls empties the table.
void InstallUpcalls(const Upcalls& calls) { installed = calls; }

namespace upcall {

void StopAutoConnectThread() {
  if (installed.stopAutoConnectThread != nullptr) return installed.stopAutoConnectThread();
  NoteUnfinishedCall("StopAutoConnectThread");
}

// Without an installed function the answer is false, the same as for an account that has no place.
bool HasOpenPagePlace(const std::wstring& accountId) {
  if (installed.hasOpenPagePlace != nullptr) return installed.hasOpenPagePlace(accountId);
  NoteUnfinishedCall("HasOpenPagePlace");
  return false;
}

void RememberListedAccount(int serverKind, const std::wstring& signInKey, const std::wstring& repositoriesJson) {
  if (installed.rememberListedAccount != nullptr)
    return installed.rememberListedAccount(serverKind, signInKey, repositoriesJson);
  NoteUnfinishedCall("RememberListedAccount");
}

void UploadNewDocument(int serverKind, HWND ownerWindow, const std::string& folderPath, const std::string& fileName,
                       HostHandle temporaryDocument) {
  if (installed.uploadNewDocument != nullptr)
    return installed.uploadNewDocument(serverKind, ownerWindow, folderPath, fileName, temporaryDocument);
  NoteUnfinishedCall("UploadNewDocument");
}

void BeginRecentItemOpen() {
  if (installed.beginRecentItemOpen != nullptr) return installed.beginRecentItemOpen();
  NoteUnfinishedCall("BeginRecentItemOpen");
}

// With nothing installed this returns at once, without having waited for any upload.
void WaitForSaveUpload() {
  if (installed.waitForSaveUpload != nullptr) return installed.waitForSaveUpload();
  NoteUnfinishedCall("WaitForSaveUpload");
}

}  // namespace upcall
}  // namespace vesko
