#include "shell/ribbon.h"

#include "repository/cmis_object.h"
#include "shell/unfinished_calls.h"

namespace vesko {

boost::shared_ptr<CmisObject> CurrentDocument;

// Not built yet: records that it was reached and builds nothing.
void CreateArchiveRibbon() { NoteUnfinishedCall("CreateArchiveRibbon"); }

}  // namespace vesko
