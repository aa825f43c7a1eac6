// Not built yet: each operation records that it was reached and does nothing else.
#include "locations/recent_lists.h"

#include "hostaccess/unfinished_calls.h"

namespace vesko {

void CreateRecentFileLists() { NoteUnfinishedCall("CreateRecentFileLists"); }

void RebuildRecentFileList(int) { NoteUnfinishedCall("RebuildRecentFileList"); }

void RemoveRecentItem(const LocationEntry&, bool) { NoteUnfinishedCall("RemoveRecentItem"); }

void OnRecentItemPinChanged(const std::string&, const CString&, int) { NoteUnfinishedCall("OnRecentItemPinChanged"); }

void OnRecentItemRemoved(const std::string&, const CString&) { NoteUnfinishedCall("OnRecentItemRemoved"); }

}  // namespace vesko
