// Save As: the upload of a local file into a server folder as a new document.
//
// The browser's Save hands over the folder, the name and, for an editor document that had no
// file of its own, the temporary document saved for the upload. The upload is a heap request
// (NewDocumentUpload, hostaccess/worker_messages.h) that a worker runs, as the save's upload
// and the check-in run: with the progress dialog and its Cancel, one upload at a time. Its
// result comes back to the UI thread through the hidden window, which asks whether to open
// the new document; the download that may follow carries the same request, and whoever
// handles the last message frees it.
#pragma once

#include <memory>
#include <string>

#include "platform/abi/types.h"
#include "platform/win/win.h"

namespace vesko {

struct NewDocumentUpload;

// UI thread: uploads the session's local file (as it is now) into folderPath as fileName,
// with the session's client. A running upload ends first.
void UploadNewDocument(int serverKind, HWND ownerWindow, const std::string& folderPath, const std::string& fileName,
                       HostHandle temporaryDocument);
// The worker: creates the document and posts the progress end and WM_NEW_DOCUMENT_UPLOADED.
UINT UploadNewDocumentThreadProc(LPVOID upload);
// UI thread, with the worker's result: says how it ended; once it succeeded, closes the
// temporary document, makes the new document the session's current object and asks whether
// to open it, downloading it on Yes.
void FinishNewDocumentUpload(std::unique_ptr<NewDocumentUpload> upload);
// The download after an upload: posts WM_DOWNLOAD_DONE (1 or 2) with the upload.
UINT DownloadAndOpenThreadProc(LPVOID upload);

}  // namespace vesko
