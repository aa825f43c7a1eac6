#include "hostaccess/upcalls.h"

#include "hostaccess/unfinished_calls.h"

namespace vesko {
namespace {

Upcalls installed;

}  // namespace

void InstallUpcalls(const Upcalls& calls) { installed = calls; }

namespace upcall {

bool DownloadSessionDocument() {
  if (installed.downloadSessionDocument != nullptr) return installed.downloadSessionDocument();
  NoteUnfinishedCall("DownloadSessionDocument");
  return false;
}

void DeleteVersioningDialog(LPARAM dialog) {
  if (installed.deleteVersioningDialog != nullptr) return installed.deleteVersioningDialog(dialog);
  NoteUnfinishedCall("DeleteVersioningDialog");
}

void StopAutoConnectThread() {
  if (installed.stopAutoConnectThread != nullptr) return installed.stopAutoConnectThread();
  NoteUnfinishedCall("StopAutoConnectThread");
}

}  // namespace upcall
}  // namespace vesko
