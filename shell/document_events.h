// The host's document events, the opening of a downloaded server document in the host and
// the uploads of saved documents. (The tracking of the server documents open in the host and
// their downloads are documents/open_documents.h.)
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

// The upload of a saved server document runs on a worker, with the progress dialog and its
// Cancel, and so does Save As's upload of a new document: one at a time. UI thread: whether
// one runs now; a wait for its end that handles the editor's messages meanwhile (for the
// commands that reach the server); and the save's result, which the hidden window hands over.
bool SaveUploadRunning();
void WaitForSaveUpload();
struct SaveUpload;
void FinishSaveUpload(const SaveUpload& upload);
// Save As's upload, and the download of the server copy it made: waits for a running upload,
// then counts as the one that runs until its end, which starts the upload of a save made
// meanwhile.
void BeginNewDocumentUpload();
void EndNewDocumentUpload();
// Unload: the uploads that ended without a result are forgotten.
void ForgetUploads();

// 1 once the user chose "Save as" for a copy that cannot go back to the server; handed out
// and cleared by the temp-copy query, cleared by every ordinary save.
extern int TempCopySaveAsPending;

}  // namespace vesko
