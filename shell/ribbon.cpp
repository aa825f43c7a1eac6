#include "shell/ribbon.h"

#include "hostaccess/unfinished_calls.h"
#include "repository/cmis_object.h"

namespace vesko {

boost::shared_ptr<CmisObject> CurrentDocument;

// Not built yet: records that it was reached and builds nothing.
void CreateArchiveRibbon() { NoteUnfinishedCall("CreateArchiveRibbon"); }

}  // namespace vesko
