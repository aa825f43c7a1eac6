// What the file browser does with a document the user opens from its list, apart from the
// list itself: the conversion question for a document that is not a PDF, the re-read that
// finds a document gone from the server, the check-out with its questions, and the download
// worker. The browser enters folders itself and starts the download when told to.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/mfc/mfc.h"

namespace vesko {

class CmisObject;
class CCmisClient;

enum class DocumentOpenStep {
  Download,   // the session's current object is set: start DownloadThreadProc
  Stop,       // the user declined: enable the controls again
  ListAgain,  // the document is gone from the server (said, and forgotten): list the folder again
};

// UI thread; waits for the server. `object` is a listed document (kind 2 or 3); `owner` owns
// the questions. With checkOut the document is checked out first where it may be; the
// session's current object becomes the document, or its working copy after a check-out and
// whenever the signed-in user holds the document's check-out (with or without checkOut).
DocumentOpenStep PrepareDocumentOpen(const boost::shared_ptr<CmisObject>& object, bool checkOut, int serverKind,
                                     HWND owner);

// The working copy of a document its user has just checked out, asked of the server by the id
// its version series names; empty when there is none. For a check-out that handed no copy over.
boost::shared_ptr<CmisObject> FetchWorkingCopy(CmisObject& document, const boost::shared_ptr<CCmisClient>& client);

// The working copy of a document whose check-out the client's user holds, asked of the server
// by the id its version series names; empty when the user holds none or the server names no
// copy. Opening such a document, on any road, opens this copy.
boost::shared_ptr<CmisObject> HeldWorkingCopy(const CmisObject& document, const boost::shared_ptr<CCmisClient>& client);

// Worker: downloads the session's current object into its working copy and posts
// WM_DOWNLOAD_DONE (kDownloadOpened or kDownloadFailed) with `browser`.
UINT DownloadThreadProc(LPVOID browser);

}  // namespace vesko
