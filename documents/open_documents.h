// The server documents open in the host and the downloads of their working copies.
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

// UI thread: the server document open in the host at that path, and its end.
void TrackOpenDocument(const std::wstring& path, const boost::shared_ptr<CmisObject>& object);
void ForgetOpenDocument(const std::wstring& path);
// UI thread: the server document tracked at that path; empty for none.
boost::shared_ptr<CmisObject> TrackedObject(const std::wstring& path);

// Any thread: makes sure the session's current object has its content in a local working
// copy, reusing a host document already open at that path for the same object. A path bound
// to another server object is never reused: the copy then goes to a path of its own.
bool DownloadSessionDocument();
// The same for a given object; the session is not touched.
bool DownloadDocument(const boost::shared_ptr<CmisObject>& object);

// The file path the host reports for a document ("" for none).
CString HostDocumentPath(HostHandle document);

}  // namespace vesko
