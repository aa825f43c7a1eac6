// Not built yet: each operation records that it was reached and does nothing else.
#include "history/location_history.h"

#include "hostaccess/unfinished_calls.h"

namespace vesko {

void RemoveFileEntry(const LocationEntry&) { NoteUnfinishedCall("RemoveFileEntry"); }

}  // namespace vesko
