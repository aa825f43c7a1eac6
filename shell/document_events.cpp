// The host's document events and the tracking of server documents open in the host.
#include "shell/document_events.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "history/location_history.h"
#include "history/object_location.h"
#include "hostaccess/host_api.h"
#include "hostaccess/host_objects.h"
#include "hostaccess/message_box.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/worker_messages.h"
#include "locations/backstage_places.h"
#include "locations/recent_lists.h"
#include "repository/cmis_client.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "repository/working_copy.h"
#include "repository/working_copy_record.h"
#include "resources/resource_ids.h"
#include "shell/ribbon.h"

namespace vesko {

int TempCopySaveAsPending = 0;

namespace {

// What the download workers may read of OpenDocuments: the paths and the server documents
// they hold (WorkingCopyOwner).
std::mutex boundMutex;
std::map<std::wstring, std::string> boundPaths;

// Whether the path, or the converted PDF beside it, holds a server document other than
// `owner`: one open in the host, or the one the working copy's record names.
bool BoundToAnother(const std::wstring& path, const std::string& owner) {
  {
    std::lock_guard<std::mutex> lock(boundMutex);
    for (const std::wstring& candidate : {path, path + L".pdf"}) {
      const auto found = boundPaths.find(candidate);
      if (found != boundPaths.end() && found->second != owner) return true;
    }
  }
  const std::string recorded = RecordedOwner(path);
  return !recorded.empty() && recorded != owner;
}

// "dir/name (n).ext" for n = 2, 3, ...: the first one no other server document holds.
std::wstring DistinctPath(const std::wstring& path, const std::string& owner) {
  for (int n = 2; n < 10000; ++n) {
    std::wstring candidate = NumberedWorkingCopyPath(path, n);
    if (!BoundToAnother(candidate, owner)) return candidate;
  }
  return std::wstring();
}

HWND MainHwnd() { return reinterpret_cast<HWND>(HostMainWindow()); }

// The save's upload that runs, if any, and a save made meanwhile, whose content goes up once
// that upload has ended: one upload at a time, and the last save reaches the server.
bool saveUploadRunning = false;
boost::shared_ptr<CmisObject> saveAgain;

UINT UploadOnSaveThreadProc(LPVOID param) {
  auto* upload = static_cast<SaveUpload*>(param);
  PostToHideWindow(WM_PROGRESS_TEXT, res::kStrUploading, 0);
  PostToHideWindow(WM_PROGRESS_POS, 0, kProgressUploadStarted);
  try {
    upload->ok = upload->object->uploadContent();
  } catch (...) {
    upload->ok = false;
  }
  PostToHideWindow(WM_PROGRESS_POS, 0, kProgressDone);
  ReleaseThreadTlsState();
  PostToHideWindow(WM_SAVE_UPLOADED, 0, reinterpret_cast<LPARAM>(upload));
  return 0;
}

void StartSaveUpload(const boost::shared_ptr<CmisObject>& object) {
  if (saveUploadRunning) {
    saveAgain = object;
    return;
  }
  auto* upload = new SaveUpload{object, false};
  saveUploadRunning = true;
  if (StartModuleWorker(&UploadOnSaveThreadProc, upload) == nullptr) {
    delete upload;
    saveUploadRunning = false;
    ShowMessageBox(res::kStrSaveToServerFailed, kBoxWarning, object->serverKind, MainHwnd());
  }
}

void StartSaveMadeMeanwhile() {
  if (boost::shared_ptr<CmisObject> next = std::exchange(saveAgain, boost::shared_ptr<CmisObject>()))
    StartSaveUpload(next);
}

boost::shared_ptr<CmisObject> TrackedObject(const std::wstring& path) {
  const auto found = theApp.OpenDocuments.find(path);
  return found == theApp.OpenDocuments.end() ? boost::shared_ptr<CmisObject>() : found->second;
}

void RememberOpenedDocument(const CmisObject& object) {
  if (SessionInstance == nullptr) return;
  const std::string& user = SessionInstance->userName;
  const std::string& password = SessionInstance->password;
  const std::uint32_t stamp = CurrentStamp();
  const LocationEntry file = ObjectLocation(1, user, password, object, object.path, stamp);
  const LocationEntry folder = ObjectLocation(0, user, password, object, ParentPath(object.path), stamp);
  SaveFolderEntry(folder, false, true);
  SaveFileEntry(file, false, true);
  RebuildRecentFileList(object.serverKind);
  RefillPlacePages();
}

}  // namespace

CString HostDocumentPath(HostHandle document) {
  if (document == 0) return CString();
  HostWideString path;
  CallHost(hostfn::DocGetFilePath, document, path.handle());
  return path.Text();
}

void TrackOpenDocument(const std::wstring& path, const boost::shared_ptr<CmisObject>& object) {
  if (!object) return;
  theApp.OpenDocuments[path] = object;
  std::lock_guard<std::mutex> lock(boundMutex);
  boundPaths[path] = WorkingCopyOwner(*object);
}

void ForgetOpenDocument(const std::wstring& path) {
  theApp.OpenDocuments.erase(path);
  std::lock_guard<std::mutex> lock(boundMutex);
  boundPaths.erase(path);
}

void OnDocActivated(HostHandle document) {
  if (document == 0) return;
  const std::wstring path = HostDocumentPath(document).str();
  if (SessionInstance != nullptr) SessionInstance->localFilePath = path;
  boost::shared_ptr<CmisObject> object = TrackedObject(path);
  if (!object && SessionInstance != nullptr && SessionInstance->currentObject &&
      SessionInstance->currentObject->localFilePath == path) {
    object = SessionInstance->currentObject;
  }
  if (object) {
    ShowArchiveCategory(true, object->serverKind);
    CurrentDocument = object;
  } else {
    ShowArchiveCategory(false, 0);
    ResetCurrentDocument();
  }
}

void OnDocSaved(HostHandle document, int flag) {
  if (flag != 0) {
    OnDocActivated(document);
    return;
  }
  if (theApp.SuppressSaveEvent == 1) return;
  TempCopySaveAsPending = 0;
  const boost::shared_ptr<CmisObject> current = CurrentDocument;
  if (!current || document == 0) return;

  if (!current->canCheckIn && !current->canCheckOut) {
    std::string clientUser;
    try {
      clientUser = current->getClient()->user;
    } catch (...) {
      clientUser.clear();
    }
    if (!clientUser.empty() && clientUser == current->checkedOutBy) return;
    int answer = 0;
    {
      MessageBoxButtonHook relabel(res::kStrSaveAsButton, res::kStrContinueButton);
      answer = ShowMessageBox(res::kStrSavedToTempFile, kBoxOkCancelTask, current->serverKind, MainHwnd());
    }
    if (answer == kAnswerOk) {
      CallHost(hostfn::RibbonShowBackstagePage, CallHost(hostfn::AppGetRibbonBar, 0), "File_Main_FilePageSaveAs");
      TempCopySaveAsPending = 1;
    }
    return;
  }
  if (HostDocumentPath(document).str() != current->localFilePath) return;
  StartSaveUpload(current);
}

bool SaveUploadRunning() { return saveUploadRunning; }

void WaitForSaveUpload() {
  while (saveUploadRunning) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
}

void FinishSaveUpload(const SaveUpload& upload) {
  saveUploadRunning = false;
  // Cancelled or failed: the local file keeps the saved content, and the user is told.
  if (!upload.ok && upload.object)
    ShowMessageBox(res::kStrSaveToServerFailed, kBoxWarning, upload.object->serverKind, MainHwnd());
  StartSaveMadeMeanwhile();
}

void BeginNewDocumentUpload() {
  WaitForSaveUpload();
  saveUploadRunning = true;
}

void EndNewDocumentUpload() {
  saveUploadRunning = false;
  StartSaveMadeMeanwhile();
}

void ForgetUploads() {
  saveUploadRunning = false;
  saveAgain.reset();
}

void OnDocWillClose(HostHandle document) {
  const std::wstring path = HostDocumentPath(document).str();
  const boost::shared_ptr<CmisObject> object = TrackedObject(path);
  if (object) {
    CurrentDocument = object;
    // A check-in runs only once the save's upload, which holds the document's objects, is over.
    WaitForSaveUpload();
    if (object->canCheckIn &&
        ShowMessageBox(res::kStrCheckInBeforeClose, kBoxQuestion, object->serverKind, MainHwnd()) == kAnswerYes) {
      // The document that closes is checked in, whichever is in front.
      CheckInDocument(document, object);
    }
    ForgetOpenDocument(path);
    ResetCurrentDocument();
    // The ribbon's commands go on acting on the document in front.
    const HostHandle active = CallHost(hostfn::AppGetActiveDoc);
    if (active != 0 && active != document) {
      if (boost::shared_ptr<CmisObject> front = TrackedObject(HostDocumentPath(active).str())) CurrentDocument = front;
    }
  }
  if (CallHost(hostfn::AppIsInactiveMode) == 0 && theApp.OpenDocuments.empty()) {
    const HostHandle bar = CallHost(hostfn::AppGetRibbonBar, 0);
    const HostHandle category = bar ? CallHost(hostfn::RibbonFindCategory, bar, "Ribbon_Category_Vesko_Archive") : 0;
    if (category != 0) CallHost(hostfn::RibbonCategoryShow, category, 0);
  }
}

int OnDocTempCopyQuery(HostHandle document, int* out) {
  const HostHandle active = CallHost(hostfn::AppGetActiveDoc);
  if (document != active) {
    if (boost::shared_ptr<CmisObject> object = TrackedObject(HostDocumentPath(document).str()))
      CurrentDocument = object;
  }
  if (!CurrentDocument || CurrentDocument->canCheckIn || CurrentDocument->canCheckOut) return 0;
  if (CallHost(hostfn::DocTestState, document) == 0) return 0;
  CallHost(hostfn::DocUpdateState, document, 0, 0, 0);
  CallHost(hostfn::DocApplyState, document);
  if (TempCopySaveAsPending == 1 && document != active) CallHost(hostfn::AppActivateDoc, document);
  if (out != nullptr) *out = TempCopySaveAsPending;
  TempCopySaveAsPending = 0;
  return 1;
}

void OnDocDeactivated() {
  ShowArchiveCategory(false, 0);
  ResetCurrentDocument();
}

bool OpenDownloadedDocument() {
  if (SessionInstance == nullptr || !SessionInstance->currentObject) return false;
  const boost::shared_ptr<CmisObject> object = SessionInstance->currentObject;
  const std::wstring localPath = object->localFilePath;
  if (localPath.empty()) return false;
  const std::wstring pdfPath = localPath + L".pdf";

  const int count = CallHost(hostfn::AppGetDocCount);
  for (int i = 0; i < count; ++i) {
    const HostHandle open = CallHost(hostfn::AppGetDoc, i);
    const std::wstring openPath = HostDocumentPath(open).str();
    if (openPath == localPath || (object->kind == CmisKindDocument && openPath == pdfPath)) {
      CallHost(hostfn::AppActivateDoc, open);
      return true;
    }
  }

  // Everything below works on the document the host opened, never on another one in front.
  const HostHandle opened = CallHost(hostfn::DocOpen, localPath.c_str(), L"", 1, 0);
  if (opened == 0 || HostDocumentPath(opened).str() != localPath) return false;
  if (object->kind == CmisKindDocument) {
    object->setLocalFilePath(pdfPath);
    CallHost(hostfn::DocSaveAs, opened, pdfPath.c_str(), 0, 0, 0, 0);
    CurrentDocument = object;
  }
  ShowArchiveCategory(true, object->serverKind);
  object->sessionUser = SessionInstance->userName;
  TrackOpenDocument(object->localFilePath, object);
  RememberOpenedDocument(*object);
  if (object->keepsLocalChanges) {
    object->keepsLocalChanges = false;
    ShowMessageBox(res::kStrKeptLocalChanges, kBoxInformation, object->serverKind, MainHwnd());
  }
  return true;
}

bool DownloadSessionDocument() {
  if (SessionInstance == nullptr) return false;
  return DownloadDocument(SessionInstance->currentObject);
}

bool DownloadDocument(const boost::shared_ptr<CmisObject>& object) {
  if (!object) return false;
  object->downloadFault = LocalCopyFault::NotReceived;
  std::wstring path = MakeLocalWorkingCopyPath(object, &object->downloadFault);
  if (path.empty()) return false;
  // One local path holds one server document: a document of the same name from elsewhere
  // gets a path of its own, so that its content never goes back to the server as this one.
  const std::string owner = WorkingCopyOwner(*object);
  if (BoundToAnother(path, owner)) path = DistinctPath(path, owner);
  if (path.empty()) return false;
  object->downloadFault = LocalCopyFault::None;

  const int count = CallHost(hostfn::AppGetDocCount);
  for (int i = 0; i < count; ++i) {
    if (HostDocumentPath(CallHost(hostfn::AppGetDoc, i)).str() == path) {
      if (object->localFilePath.empty()) object->setLocalFilePath(path);
      return true;
    }
  }
  // Changes the server has not accepted are never downloaded over: the next save sends them.
  if (HoldsUnsentChanges(path)) {
    object->setLocalFilePath(path);
    object->keepsLocalChanges = true;
    return true;
  }
  return object->downloadContent(path);
}

}  // namespace vesko
