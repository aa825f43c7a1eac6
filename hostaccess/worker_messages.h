// The private messages that workers post to the hidden dispatcher window.  All are posted,
// never sent; each handler runs on the UI thread and returns 0.
#pragma once

#include <boost/shared_ptr.hpp>

#include <string>

#include "platform/abi/types.h"
#include "platform/win/win.h"

namespace vesko {

class CCmisClient;
class CmisObject;

// wParam: result code (0 success); lParam: the DlgLogin.
constexpr UINT WM_SIGNIN_RESULT = WM_USER + 1;
// wParam: status string id or 0; lParam: percent 0 to 100 (100 closes the progress dialog).
constexpr UINT WM_PROGRESS_POS = WM_USER + 2;
// wParam: status string id or 0; opens the progress dialog.
constexpr UINT WM_PROGRESS_TEXT = WM_USER + 3;
// wParam: 1 success, 0 failure; lParam: a heap CheckInRequest, handed over.
constexpr UINT WM_VERSIONING_DONE = WM_USER + 4;
// wParam: 0 or -1 with the DlgEcmFileBrowser, 1 or 2 with a heap NewDocumentUpload (handed
// over).
constexpr UINT WM_DOWNLOAD_DONE = WM_USER + 5;
// wParam: a FolderListed code; lParam: the DlgEcmFileBrowser.
constexpr UINT WM_FOLDER_LISTED = WM_USER + 6;
// wParam: a RootListed code; lParam: the DlgEcmFileBrowser.
constexpr UINT WM_ROOT_LISTED = WM_USER + 7;
// lParam: 0 (open the session's current object) or a heap OpenedServerDocument, handed over.
constexpr UINT WM_OPEN_SESSION_DOC = WM_USER + 8;
// wParam: string id; lParam: server kind.
constexpr UINT WM_SHOW_MESSAGE = WM_USER + 9;
// wParam: a heap CString with a location key, handed over; lParam: is-file flag.
constexpr UINT WM_LOCATION_MISSING = WM_USER + 10;
// lParam: a heap SingleSignOnResult, handed over.
constexpr UINT WM_SSO_PLACE_READY = WM_USER + 12;
// lParam: the DlgEcmFileBrowser.
constexpr UINT WM_LIST_KEY_MOVED = WM_USER + 13;
// lParam: a heap SaveUpload, handed over.
constexpr UINT WM_SAVE_UPLOADED = WM_USER + 14;
// lParam: a heap NewDocumentUpload, handed over.
constexpr UINT WM_NEW_DOCUMENT_UPLOADED = WM_USER + 15;
// A recent item's open has ended (opened, failed or cancelled); nothing handed over.
constexpr UINT WM_RECENT_ITEM_DONE = WM_USER + 16;
// The workers' messages lie in this range.
constexpr UINT kFirstWorkerMessage = WM_SIGNIN_RESULT;
constexpr UINT kLastWorkerMessage = WM_RECENT_ITEM_DONE;

// The positions of WM_PROGRESS_POS that the uploads, the check-in and the download after an
// upload report.
enum ProgressStep : LPARAM {
  kProgressCheckInStarted = 20,
  kProgressUploadStarted = 35,
  kProgressCheckInSent = 40,  // a converted document has its new name; its content goes now
  kProgressDownloadStarted = 40,
  kProgressDone = 100,  // closes the progress dialog
};

// Result codes of WM_FOLDER_LISTED.
enum FolderListed : WPARAM {
  kFolderListed = 0,
  kFolderNotFound = 1,
  kFolderListingFailed = 2,
  // A failure whose cause the browser's failureText names; the browser keeps what it shows.
  kFolderListingRefused = 3,
};

// Result codes of WM_ROOT_LISTED.
enum RootListed : WPARAM {
  kRootListed = 0,
  kNoOrganization = 1,           // the user belongs to no organisation
  kOrganizationInfoFailed = 2,   // any other failure before a repository was chosen
  kRepositoryConnectFailed = 8,  // the chosen repository could not be connected or listed
};

// Result codes of WM_DOWNLOAD_DONE.
constexpr WPARAM kDownloadFailed = static_cast<WPARAM>(-1);
constexpr WPARAM kDownloadOpened = 0;
constexpr WPARAM kRedownloadDone = 1;
constexpr WPARAM kRedownloadFailed = 2;

// A document a worker downloaded and the account it read it with; the UI thread makes them
// the session's when it opens the document, so that no worker writes the session.
struct OpenedServerDocument {
  boost::shared_ptr<CmisObject> object;
  std::string user;
  std::string password;
};

// What the single sign-on worker found for the account it was started for: the account key
// it was started with (so that a result of an account that has logged out, or been followed
// by another, is not stored under the current one) and the repository map (JSON text).
struct SingleSignOnResult {
  std::wstring signInKey;
  std::wstring repositories;
};

// The upload of a server document the editor saved, run by a worker; `ok` once it is done.
struct SaveUpload {
  boost::shared_ptr<CmisObject> object;
  bool ok = false;
};

// The check-in of a checked-out document that the Check In dialog asked for, run by a worker,
// which fills `document` (the version that came back in the working copy's place) and `ok`.
// The worker never touches the dialog: the editor may end it meanwhile (as it goes), and only
// a dialog still waiting for this request takes the result.
struct CheckInRequest {
  boost::shared_ptr<CmisObject> document;
  bool major = false;  // a new major version; else a minor one
  bool ok = false;
};

// Save As: the upload of a local file into a server folder as a new document, run by a
// worker. The worker fills `created` and `ok`; the UI thread handles the result and, when
// the user asks for it, the download of the new document that follows.
struct NewDocumentUpload {
  int serverKind = 0;
  HWND ownerWindow = nullptr;  // owner of the result's boxes
  boost::shared_ptr<CCmisClient> client;
  std::wstring localFilePath;  // the file that goes up
  std::string folderPath;      // the server folder that receives it
  std::string fileName;        // the new document's name (UTF-8)
  std::string typeId = "cmis:document";
  // The editor document that had no file of its own and was saved into the temporary folder
  // for this upload; closed (by this handle, whatever is active then) once the upload
  // succeeded. 0 for none.
  HostHandle temporaryDocument = 0;
  boost::shared_ptr<CmisObject> created;
  bool ok = false;
};

// Frees what a message hands over (the check-in of WM_VERSIONING_DONE, the location key of
// WM_LOCATION_MISSING, the upload of
// WM_DOWNLOAD_DONE 1 and 2, the document of WM_OPEN_SESSION_DOC, the result of
// WM_SSO_PLACE_READY, the uploads of WM_SAVE_UPLOADED and WM_NEW_DOCUMENT_UPLOADED) when it
// will not be handled.
void FreeWorkerPayload(UINT message, WPARAM wParam, LPARAM lParam);

// The hidden window sets the handle workers post to when it is made, and clears it before it
// goes.
void SetHideWindowTarget(HWND window);
HWND HideWindowTarget();

// Posts to the hidden window from any thread.  A worker's WM_PROGRESS_TEXT makes the progress
// dialog it opens that worker's: its Cancel stops the worker's transfers.  When the window is gone (or the post fails)
// the message is dropped and a payload it hands over is freed.  Returns whether it was posted.
bool PostToHideWindow(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vesko
