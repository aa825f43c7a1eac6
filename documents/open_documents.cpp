// The server documents open in the host and the downloads of their working copies.
#include "documents/open_documents.h"

#include <map>
#include <mutex>

#include "hostaccess/host_api.h"
#include "hostaccess/host_objects.h"
#include "hostaccess/plugin_app.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/working_copy.h"
#include "repository/working_copy_record.h"

namespace vesko {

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

boost::shared_ptr<CmisObject> TrackedObject(const std::wstring& path) {
  const auto found = theApp.OpenDocuments.find(path);
  return found == theApp.OpenDocuments.end() ? boost::shared_ptr<CmisObject>() : found->second;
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
