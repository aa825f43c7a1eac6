// The host's document events and the tracking of server documents open in the host.
//
// OpenDocuments (held by the application object) maps the local path of every server document
// open in the host to its server object; it is changed on the UI thread only, through
// TrackOpenDocument and ForgetOpenDocument, which also keep the record that the download
// workers consult to keep two server objects off one local path.
#pragma once

#include <boost/shared_ptr.hpp>

#include <string>

#include "platform/abi/types.h"
#include "platform/mfc/mfc.h"

namespace vesko {

class CmisObject;

void OnDocActivated(HostHandle document);
void OnDocSaved(HostHandle document, int flag);
void OnDocWillClose(HostHandle document);
int OnDocTempCopyQuery(HostHandle document, int* out);
void OnDocDeactivated();

// UI thread: opens the session's current object's local working copy in the host and
// registers it, remembering the document and its folder. False when the host did not open
// that file.
bool OpenDownloadedDocument();
// Any thread: makes sure the session's current object has its content in a local working
// copy, reusing a host document already open at that path for the same object. A path bound
// to another server object is never reused: the copy then goes to a path of its own.
bool DownloadSessionDocument();
// The same for a given object; the session is not touched.
bool DownloadDocument(const boost::shared_ptr<CmisObject>& object);

// The upload of a saved server document runs on a worker, with the progress dialog and its
// Cancel, and so does Save As's upload of a new document: one at a time. UI thread: whether
// one runs now; a wait for its end that handles the editor's messages meanwhile (for the
// commands that reach the server); and the save's result, which the hidden window hands over.
bool SaveUploadRunning();
void WaitForSaveUpload();
struct SaveUpload;
void FinishSaveUpload(const SaveUpload& upload);
// Save As's upload: waits for a running upload, then counts as the one that runs until its
// end, which starts the upload of a save made meanwhile.
void BeginNewDocumentUpload();
void EndNewDocumentUpload();
// Unload: the uploads that ended without a result are forgotten.
void ForgetUploads();

// UI thread: the server document open in the host at that path, and its end.
void TrackOpenDocument(const std::wstring& path, const boost::shared_ptr<CmisObject>& object);
void ForgetOpenDocument(const std::wstring& path);

// 1 once the user chose "Save as" for a copy that cannot go back to the server; handed out
// and cleared by the temp-copy query, cleared by every ordinary save.
extern int TempCopySaveAsPending;

// The file path the host reports for a document ("" for none).
CString HostDocumentPath(HostHandle document);

}  // namespace vesko
