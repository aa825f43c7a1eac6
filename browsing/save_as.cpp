// Save As into a server folder.
#include "browsing/save_as.h"

#include <cwctype>
#include <vector>

#include "hostaccess/host_api.h"
#include "hostaccess/host_objects.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/message_box.h"
#include "hostaccess/plugin_app.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/local_files.h"
#include "repository/text.h"
#include "resources/resource_ids.h"

namespace vesko {

// Prepares the open document for upload: picks the local path to save to, has the host save there,
// and checks the size of the result. The path travels in the connector session, where
// SaveActiveDocumentForUpload reads it, replaces it and leaves it for later steps. The name
// helpers and the check against the session's current listing are separate steps that do not save
// anything.
const wchar_t* const CloudDocumentExtension = L".vcd";

namespace {

bool EndsWithIgnoringAsciiCase(const std::wstring& text, const std::wstring& ending) {
  if (text.size() < ending.size()) return false;
  // Folds only A to Z, so the result does not depend on the user's locale.
  auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
  for (size_t i = 0; i < ending.size(); ++i)
    if (lower(text[text.size() - ending.size() + i]) != lower(ending[i])) return false;
  return true;
}

std::wstring FileNamePart(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring TempFolder() {
  std::vector<wchar_t> buffer(261, L'\0');
  const DWORD length = ::GetTempPathW(260, buffer.data());
  // On success the length leaves out the terminator; a value above 260 is the size that would have
  // been needed, and the buffer is then not usable. The path ends in a backslash, so callers
  // append a name directly.
  if (length == 0 || length > 260) return std::wstring();
  return std::wstring(buffer.data(), length);
}

// The plug-in's own after-save handling stays out of a save it makes itself.
class SaveEventSuppressed {
 public:
  // Tied to a scope so that an exception from a host call also clears the flag. Do not nest two of
  // these: the inner one clears the flag for the outer one as well.
  SaveEventSuppressed() { theApp.SuppressSaveEvent = 1; }
  ~SaveEventSuppressed() { theApp.SuppressSaveEvent = 0; }
  SaveEventSuppressed(const SaveEventSuppressed&) = delete;
  SaveEventSuppressed& operator=(const SaveEventSuppressed&) = delete;
};

}  // namespace

// A file of exactly the limit already counts as too large.
bool IsTooLargeToUpload(const std::wstring& path) { return GetLocalFileSize(path) >= kUploadSizeLimit; }

std::wstring UploadSourcePath(const std::wstring& documentPath, bool isNew, const std::wstring& tempFolder) {
  const std::wstring extension = CloudDocumentExtension;
  if (isNew) return tempFolder + FileNamePart(documentPath);
  if (EndsWithIgnoringAsciiCase(documentPath, extension)) {
    std::wstring name = FileNamePart(documentPath);
    // "x/Plan.VCD" has the name "Plan.VCD" of 8 characters; 4 are cut off and "Plan.pdf" goes into
    // the temporary folder. Other existing documents keep their own path and are saved in place.
    return tempFolder + name.substr(0, name.size() - extension.size()) + L".pdf";
  }
  return documentPath;
}

std::wstring ProposedSaveName(const std::wstring& localFilePath) { return FileNamePart(localFilePath); }

CString UploadName(const CString& typed) {
  CString name = typed;
  name.Trim();
  const std::wstring text(name.GetString());
  // The length test makes sure something stands before the ending: "a.PDF" is kept, "Report"
  // becomes "Report.pdf", and ".pdf" alone becomes ".pdf.pdf".
  if (text.size() > 4 && EndsWithIgnoringAsciiCase(text, L".pdf")) return name;
  return name + L".pdf";
}

bool SaveActiveDocumentForUpload(int serverKind, HostHandle* temporaryDocument) {
  // Cleared first, and again on each later failure, so a nonzero handle always means a new
  // document that was saved and fits the limit. The caller may pass null if it does not need the
  // handle.
  if (temporaryDocument) *temporaryDocument = 0;
  const std::wstring temp = TempFolder();
  const HostHandle document = CallHost(hostfn::AppGetActiveDoc);
  // No open document is the one failure that shows no box.
  if (document == 0) return false;
  ConnectorSession* session = ConnectorSession::Instance();
  const HWND mainWindow = reinterpret_cast<HWND>(HostMainWindow());

  bool saved = false;
  try {
    // A path already in the session wins; the host is asked only when there is none.
    std::wstring path = session->localFilePath;
    if (path.empty()) {
      HostWideString hostPath;
      CallHost(hostfn::DocGetFilePath, document, hostPath.handle());
      path = hostPath.Text().GetString();
    }
    SaveEventSuppressed suppressed;
    const bool isNew = CallHost(hostfn::DocIsNew, document) != 0;
    path = UploadSourcePath(path, isNew, temp);
    saved = CallHost(hostfn::DocSaveAs, document, path.c_str(), 0, 0, 1, 0) != 0;
    // Replaces the session's path even when the save failed, so a later call starts from this one.
    session->localFilePath = path;
    if (saved && isNew && temporaryDocument) *temporaryDocument = document;
  } catch (...) {
    saved = false;
  }
  if (!saved) {
    if (temporaryDocument) *temporaryDocument = 0;
    ShowMessageBox(res::kStrSaveDocumentFailed, kBoxError, serverKind, mainWindow);
    return false;
  }
  // Can only be tested after the save, since it measures the file just written.
  if (IsTooLargeToUpload(session->localFilePath)) {
    if (temporaryDocument) *temporaryDocument = 0;
    ShowMessageBox(res::kStrFileTooLarge, kBoxError, serverKind, mainWindow);
    return false;
  }
  return true;
}

bool IsNameFreeInFolder(HWND owner, int serverKind, const CString& name) {
  try {
    ConnectorSession* session = SessionInstance;
    // A copy, so the objects stay alive and the loop stays valid while the message box handles
    // other messages. Without a session the list is empty and every name counts as free.
    const std::vector<boost::shared_ptr<CmisObject>> listing =
        session ? session->currentListing : std::vector<boost::shared_ptr<CmisObject>>();
    for (const auto& object : listing) {
      // Compares exactly, so "Plan.pdf" and "plan.pdf" are different names here.
      if (!object || CString(Utf8ToWide(object->name)) != name) continue;
      CString text;
      text.Format(LanguageResource::Instance().LoadString(res::kStrNameTaken), name.GetString());
      ShowMessageBox(text, kBoxInformation, serverKind, owner);
      return false;
    }
    return true;
  } catch (...) {
    // A failed check counts as "not free" and shows no box, so the save does not go on over an
    // unknown listing.
    return false;
  }
}

}  // namespace vesko
