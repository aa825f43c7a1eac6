// Not built yet: each event records that it was reached and does nothing else.
#include "shell/document_events.h"

#include "hostaccess/unfinished_calls.h"

namespace vesko {

void OnDocActivated(HostHandle) { NoteUnfinishedCall("OnDocActivated"); }

void OnDocSaved(HostHandle, int) { NoteUnfinishedCall("OnDocSaved"); }

void OnDocWillClose(HostHandle) { NoteUnfinishedCall("OnDocWillClose"); }

int OnDocTempCopyQuery(HostHandle, int*) {
  NoteUnfinishedCall("OnDocTempCopyQuery");
  return 0;
}

void OnDocDeactivated() { NoteUnfinishedCall("OnDocDeactivated"); }

bool DownloadSessionDocument() {
  NoteUnfinishedCall("DownloadSessionDocument");
  return false;
}

bool OpenDownloadedDocument() {
  NoteUnfinishedCall("OpenDownloadedDocument");
  return false;
}

}  // namespace vesko
