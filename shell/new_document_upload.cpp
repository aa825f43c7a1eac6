// Save As: the upload of a local file into a server folder as a new document.
#include "shell/new_document_upload.h"

#include <stdexcept>

#include "documents/open_documents.h"
#include "hostaccess/host_api.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/message_box.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/worker_messages.h"
#include "repository/cmis_client.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "resources/resource_ids.h"
#include "shell/document_events.h"

namespace vesko {

void UploadNewDocument(int serverKind, HWND ownerWindow, const std::string& folderPath, const std::string& fileName,
                       HostHandle temporaryDocument) {
  auto upload = std::make_unique<NewDocumentUpload>();
  upload->serverKind = serverKind;
  upload->ownerWindow = ownerWindow;
  upload->folderPath = folderPath;
  upload->fileName = fileName;
  upload->temporaryDocument = temporaryDocument;
  // The file and the connection as they are when Save is pressed: the browser's close, which
  // may be handled while an earlier upload ends, forgets the file.
  if (const ConnectorSession* session = SessionInstance) {
    upload->client = session->client;
    upload->localFilePath = session->localFilePath;
  }
  BeginNewDocumentUpload();
  if (StartModuleWorker(&UploadNewDocumentThreadProc, upload.get()) != nullptr) {
    upload.release();  // the worker's result hands it back
    return;
  }
  EndNewDocumentUpload();
  ShowMessageBox(res::kStrSaveDocumentFailed, kBoxInformation, serverKind, ownerWindow);
}

UINT UploadNewDocumentThreadProc(LPVOID param) {
  auto* upload = static_cast<NewDocumentUpload*>(param);
  PostToHideWindow(WM_PROGRESS_TEXT, res::kStrUploading, 0);
  PostToHideWindow(WM_PROGRESS_POS, 0, kProgressUploadStarted);
  try {
    if (!upload->client) throw std::runtime_error("no connection");
    upload->created =
        upload->client->createDocument(upload->localFilePath, upload->fileName, upload->folderPath, upload->typeId);
    upload->ok = true;
  } catch (...) {
    upload->ok = false;
  }
  PostToHideWindow(WM_PROGRESS_POS, 0, kProgressDone);
  ReleaseThreadTlsState();
  PostToHideWindow(WM_NEW_DOCUMENT_UPLOADED, 0, reinterpret_cast<LPARAM>(upload));
  return 0;
}

void FinishNewDocumentUpload(std::unique_ptr<NewDocumentUpload> upload) {
  EndNewDocumentUpload();
  if (!upload->ok) {
    ShowMessageBox(res::kStrSaveDocumentFailed, kBoxInformation, upload->serverKind, upload->ownerWindow);
    return;
  }
  // The new document is the session's before anything else happens in the editor.
  if (SessionInstance != nullptr) SessionInstance->currentObject = upload->created;
  if (upload->temporaryDocument != 0) {
    CallHost(hostfn::DocClose, upload->temporaryDocument, 0, 0, 0);
    upload->temporaryDocument = 0;
  }
  CString name;
  if (SessionInstance != nullptr && SessionInstance->currentObject) {
    name = CString(Utf8ToWide(SessionInstance->currentObject->name));
  }
  CString question;
  question.Format(LanguageResource::Instance().LoadString(res::kStrSavedOpenNow), name.GetString());
  if (ShowMessageBox(question, kBoxQuestion, upload->serverKind, upload->ownerWindow) != kAnswerYes) return;
  // A save made during the upload has just started going up, on the same connection: the
  // download waits for it, and a save made during the download waits for the download.
  BeginNewDocumentUpload();
  if (!IsModuleRunning()) return;
  if (StartModuleWorker(&DownloadAndOpenThreadProc, upload.get()) != nullptr) {
    upload.release();
    return;
  }
  EndNewDocumentUpload();
}

UINT DownloadAndOpenThreadProc(LPVOID param) {
  bool ok = false;
  PostToHideWindow(WM_PROGRESS_TEXT, res::kStrDownloadingFile, 0);
  PostToHideWindow(WM_PROGRESS_POS, 0, kProgressDownloadStarted);
  try {
    ok = DownloadSessionDocument();
  } catch (...) {
    ok = false;
  }
  PostToHideWindow(WM_PROGRESS_POS, 0, kProgressDone);
  PostToHideWindow(WM_DOWNLOAD_DONE, ok ? kRedownloadDone : kRedownloadFailed, reinterpret_cast<LPARAM>(param));
  ReleaseThreadTlsState();
  return 0;
}

}  // namespace vesko
