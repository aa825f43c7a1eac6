// Save As into a server folder: what happens around the file browser when it serves Save As.
// The active document is first saved to a local file (where it is, or into the temporary
// folder for a document without a file and for a cloud document, which becomes a PDF), files
// of 50 MiB or more are refused, and the name typed in the browser is checked before the file
// is uploaded into the folder shown as a new document.
#pragma once

#include <cstdint>
#include <string>

#include "platform/abi/types.h"
#include "platform/mfc/mfc.h"

namespace vesko {

// Files of this size or more are not uploaded (50 MiB).
constexpr std::uint64_t kUploadSizeLimit = 52428800;

// True for a file of kUploadSizeLimit bytes or more (a file that cannot be read counts as 0).
bool IsTooLargeToUpload(const std::wstring& path);

// The file extension of the editor's cloud documents (compared without regard to ASCII case).
extern const wchar_t* const CloudDocumentExtension;

// Where the active document is saved before the upload: a document without a file of its own
// (its path is a bare name) and a cloud document go into the temporary folder `tempFolder`
// under their file name (the cloud document's extension replaced by ".pdf"); any other
// document is saved where it is. File names are the text after the last "/".
std::wstring UploadSourcePath(const std::wstring& documentPath, bool isNew, const std::wstring& tempFolder);

// The name Save As proposes for the local file at `localFilePath`: its file name, the text after
// the last "/".
std::wstring ProposedSaveName(const std::wstring& localFilePath);

// The name a typed name is uploaded under: it keeps a ".pdf" ending of any case when it is
// longer than those four characters, and gets ".pdf" otherwise.
CString UploadName(const CString& typed);

// Saves the active document to the local file the upload reads (the session's localFilePath
// afterwards); the editor's after-save event of this save is ignored by the plug-in. False
// when there is nothing to upload: no active document (nothing is said), the save failed
// (12104) or the file is too large (13110); the boxes are owned by the editor's main window.
// `temporaryDocument` receives the document when it had no file of its own (it was saved into
// the temporary folder and is closed after a successful upload), else 0.
bool SaveActiveDocumentForUpload(int serverKind, HostHandle* temporaryDocument);

// Whether no object of the folder listed last (the session's current listing) is named exactly
// `name`; says 12166, in a box owned by `owner`, if one is.
bool IsNameFreeInFolder(HWND owner, int serverKind, const CString& name);

// The file browser (file_browser.h) runs these steps in save mode; they know nothing of it.

}  // namespace vesko
