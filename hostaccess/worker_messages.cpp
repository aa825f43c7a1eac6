// The private messages that workers post to the hidden dispatcher window.
#include "hostaccess/worker_messages.h"

#include <atomic>

#include "hostaccess/module_workers.h"
#include "platform/mfc/mfc.h"
#include "repository/cmis_client.h"
#include "repository/cmis_object.h"

namespace vesko {
namespace {

// The handle workers post to; cleared before the window goes.
std::atomic<HWND> postTarget{nullptr};

}  // namespace

void FreeWorkerPayload(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VERSIONING_DONE) {
    delete reinterpret_cast<CheckInRequest*>(lParam);
  } else if (message == WM_LOCATION_MISSING) {
    delete reinterpret_cast<CString*>(wParam);
  } else if (message == WM_DOWNLOAD_DONE && (wParam == kRedownloadDone || wParam == kRedownloadFailed)) {
    delete reinterpret_cast<NewDocumentUpload*>(lParam);
  } else if (message == WM_OPEN_SESSION_DOC) {
    delete reinterpret_cast<OpenedServerDocument*>(lParam);
  } else if (message == WM_SSO_PLACE_READY) {
    delete reinterpret_cast<SingleSignOnResult*>(lParam);
  } else if (message == WM_SAVE_UPLOADED) {
    delete reinterpret_cast<SaveUpload*>(lParam);
  } else if (message == WM_NEW_DOCUMENT_UPLOADED) {
    delete reinterpret_cast<NewDocumentUpload*>(lParam);
  }
}

void SetHideWindowTarget(HWND window) { postTarget.store(window); }

HWND HideWindowTarget() { return postTarget.load(); }

bool PostToHideWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  // The progress dialog this opens belongs to the posting worker: its Cancel stops that work.
  if (message == WM_PROGRESS_TEXT) NoteProgressOwner();
  HWND target = postTarget.load();
  if (target == nullptr) {
    FreeWorkerPayload(message, wParam, lParam);
    return false;
  }
  // A post that fails (the window has just gone) leaves the payload here.
  if (PostMessageW(target, message, wParam, lParam) != FALSE) return true;
  FreeWorkerPayload(message, wParam, lParam);
  return false;
}

}  // namespace vesko
