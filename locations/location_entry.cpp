// Not built yet: parsing records that it was reached and keeps only the is-file flag.
#include "locations/location_entry.h"

#include "shell/unfinished_calls.h"

namespace vesko {

void LocationEntry::FromKey(int isFile, const CString&) {
  IsFile = isFile;
  NoteUnfinishedCall("LocationEntry::FromKey");
}

}  // namespace vesko
