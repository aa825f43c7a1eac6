// What the file browser does with a document the user opens from its list, apart from the list
// itself.
#include "browsing/document_open.h"

#include <libcmis/exception.hxx>

#include "documents/open_documents.h"
#include "history/object_location.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/message_box.h"
#include "hostaccess/worker_messages.h"
#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "resources/resource_ids.h"

namespace vesko {
namespace {

CString Wide(const std::string& utf8) { return CString(Utf8ToWide(utf8).c_str()); }

// The remembered-location key of a document, as opening it would have remembered it.
CString LocationKeyOf(const CmisObject& object) {
  const ConnectorSession* session = SessionInstance;
  return ObjectLocation(1, session ? session->userName : std::string(), session ? session->password : std::string(),
                        object, object.path, 0)
      .ToKey();
}

// The document is gone: its client forgets the path, the history forgets the document.
void ForgetMissingDocument(const CmisObject& object, int serverKind, HWND owner) {
  try {
    object.getClient()->invalidatePath(object.path);
  } catch (...) {
    // Without a client nothing is cached for it either.
  }
  PostToHideWindow(WM_LOCATION_MISSING, reinterpret_cast<WPARAM>(new CString(LocationKeyOf(object))), 1);
  ShowMessageBox(res::kStrDownloadFailed, kBoxWarning, serverKind, owner);
}

}  // namespace

boost::shared_ptr<CmisObject> FetchWorkingCopy(CmisObject& document, const boost::shared_ptr<CCmisClient>& client) {
  try {
    document.refresh();
    return client ? client->fetchWorkingCopy(document) : boost::shared_ptr<CmisObject>();
  } catch (...) {
    return boost::shared_ptr<CmisObject>();
  }
}

boost::shared_ptr<CmisObject> HeldWorkingCopy(const CmisObject& document,
                                              const boost::shared_ptr<CCmisClient>& client) {
  if (!client || !document.isCheckedOutBy(client->user)) return boost::shared_ptr<CmisObject>();
  try {
    return client->fetchWorkingCopy(document);
  } catch (...) {
    return boost::shared_ptr<CmisObject>();
  }
}

DocumentOpenStep PrepareDocumentOpen(const boost::shared_ptr<CmisObject>& object, bool checkOut, int serverKind,
                                     HWND owner) {
  if (!object) return DocumentOpenStep::Stop;
  if (object->kind == CmisKindDocument) {
    if (ShowMessageBox(res::kStrConvertToPdf, kBoxQuestion, serverKind, owner) != kAnswerYes) {
      return DocumentOpenStep::Stop;
    }
    checkOut = false;  // a converted document is opened as a local copy
  }

  try {
    object->refresh();
  } catch (const libcmis::Exception& e) {
    if (e.getType() == "objectNotFound") {
      ForgetMissingDocument(*object, serverKind, owner);
      return DocumentOpenStep::ListAgain;
    }
    // Anything else: open the document as it was listed.
  } catch (...) {}

  ConnectorSession* session = SessionInstance;
  if (session == nullptr) return DocumentOpenStep::Stop;
  session->currentObject = object;

  // The user's own check-out, with either button: what they edit and check in is the working
  // copy. The document itself is never downloaded over it.
  const std::string signedIn = session->client ? session->client->user : std::string();
  if (!signedIn.empty() && object->isCheckedOutBy(signedIn)) {
    boost::shared_ptr<CmisObject> workingCopy = HeldWorkingCopy(*object, session->client);
    if (!workingCopy) {
      ShowMessageBox(res::kStrDownloadFailed, kBoxWarning, serverKind, owner);
      return DocumentOpenStep::Stop;
    }
    session->currentObject = workingCopy;
    return DocumentOpenStep::Download;
  }
  if (!checkOut) return DocumentOpenStep::Download;

  if (object->isVersionSeriesCheckedOut) {
    if (object->checkedOutBy.empty()) return DocumentOpenStep::Download;
    CString question;
    CString text = LanguageResource::Instance().LoadString(res::kStrCheckedOutByOther);
    text.Replace(L"\\r\\n", L"\r\n");
    question.Format(text, Wide(object->name).GetString());
    return ShowMessageBox(question, kBoxQuestion, serverKind, owner) == kAnswerYes ? DocumentOpenStep::Download
                                                                                   : DocumentOpenStep::Stop;
  }

  boost::shared_ptr<CmisObject> workingCopy;
  bool checkedOut = false;
  try {
    checkedOut = object->checkOut(workingCopy);
    // Checked out without a copy in hand: the copy is asked for, since only it can be edited
    // and checked in.
    if (checkedOut && !workingCopy) workingCopy = FetchWorkingCopy(*object, object->getClient());
  } catch (...) {
    checkedOut = false;
  }
  if (checkedOut && workingCopy) {
    CCmisClientFactory::Instance()->markOtherUsersStale(object->user);
    session->currentObject = workingCopy;
    return DocumentOpenStep::Download;
  }
  return ShowMessageBox(res::kStrCheckOutFailedOpenAnyway, kBoxQuestion, serverKind, owner) == kAnswerYes
             ? DocumentOpenStep::Download
             : DocumentOpenStep::Stop;
}

UINT DownloadThreadProc(LPVOID browser) {
  PostToHideWindow(WM_PROGRESS_TEXT, res::kStrDownloadingFile, 0);
  PostToHideWindow(WM_PROGRESS_POS, 0, 50);
  bool ok = false;
  try {
    ok = DownloadSessionDocument();
  } catch (...) {
    ok = false;
  }
  PostToHideWindow(WM_PROGRESS_POS, 0, 100);
  PostToHideWindow(WM_DOWNLOAD_DONE, ok ? kDownloadOpened : kDownloadFailed, reinterpret_cast<LPARAM>(browser));
  ReleaseThreadTlsState();
  return 0;
}

}  // namespace vesko
