// The host's document events.
#include "shell/document_events.h"

#include <string>
#include <utility>
#include <vector>

#include "documents/open_documents.h"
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
#include "resources/resource_ids.h"
#include "shell/ribbon.h"

namespace vesko {

int TempCopySaveAsPending = 0;

namespace {

HWND MainHwnd() { return reinterpret_cast<HWND>(HostMainWindow()); }

// The save's upload that runs, if any, with the object its worker holds until it ends, and
// the documents saved meanwhile, each once in the order first saved, whose content goes up
// after it: one upload at a time, and every document's last save reaches the server.
bool saveUploadRunning = false;
boost::shared_ptr<CmisObject> uploading;
struct SavedMeanwhile {
  boost::shared_ptr<CmisObject> object;
  std::wstring path;  // the saved document's
};
std::vector<SavedMeanwhile> savedMeanwhile;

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

void SaveAfterTheUpload(const boost::shared_ptr<CmisObject>& object, const std::wstring& savedPath) {
  for (SavedMeanwhile& saved : savedMeanwhile) {
    if (saved.object == object) {
      saved.path = savedPath;
      return;
    }
  }
  savedMeanwhile.push_back(SavedMeanwhile{object, savedPath});
}

void StartSaveUpload(const boost::shared_ptr<CmisObject>& object) {
  if (saveUploadRunning) {
    SaveAfterTheUpload(object, object->localFilePath);
    return;
  }
  auto* upload = new SaveUpload{object, false};
  saveUploadRunning = true;
  uploading = object;
  if (StartModuleWorker(&UploadOnSaveThreadProc, upload) == nullptr) {
    delete upload;
    saveUploadRunning = false;
    uploading.reset();
    ShowMessageBox(res::kStrSaveToServerFailed, kBoxWarning, object->serverKind, MainHwnd());
  }
}

// What a save of the document at savedPath does: a copy that cannot go back to the server is
// said to be one; a server document at its working copy's path goes up.
void SaveToServer(const boost::shared_ptr<CmisObject>& current, const std::wstring& savedPath) {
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
  if (savedPath != current->localFilePath) return;
  StartSaveUpload(current);
}

// Once no upload runs: the documents saved meanwhile, the first of them until one starts an
// upload (the others wait for its end).
void StartSavesMadeMeanwhile() {
  while (!saveUploadRunning && !savedMeanwhile.empty()) {
    const SavedMeanwhile next = savedMeanwhile.front();
    savedMeanwhile.erase(savedMeanwhile.begin());
    SaveToServer(next.object, next.path);
  }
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
  // The upload that runs holds its object, whose permissions and check-out its worker may be
  // reading again: a save of that document is decided on once it has ended.
  if (saveUploadRunning && current == uploading) {
    SaveAfterTheUpload(current, HostDocumentPath(document).str());
    return;
  }
  SaveToServer(current, HostDocumentPath(document).str());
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
  uploading.reset();
  // Cancelled or failed: the local file keeps the saved content, and the user is told.
  if (!upload.ok && upload.object)
    ShowMessageBox(res::kStrSaveToServerFailed, kBoxWarning, upload.object->serverKind, MainHwnd());
  StartSavesMadeMeanwhile();
}

void BeginNewDocumentUpload() {
  WaitForSaveUpload();
  saveUploadRunning = true;
}

void EndNewDocumentUpload() {
  saveUploadRunning = false;
  StartSavesMadeMeanwhile();
}

void ForgetUploads() {
  saveUploadRunning = false;
  uploading.reset();
  savedMeanwhile.clear();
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

}  // namespace vesko
