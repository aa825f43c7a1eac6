// Not built yet: parsing records that it was reached and keeps only the is-file flag.
#include "history/location_entry.h"

#include "hostaccess/unfinished_calls.h"

namespace vesko {

void LocationEntry::FromKey(int isFile, const CString&) {
  IsFile = isFile;
  NoteUnfinishedCall("LocationEntry::FromKey");
}

}  // namespace vesko
