#include "shell/versioning_dialog.h"

#include "hostaccess/unfinished_calls.h"
#include "resources/resource_ids.h"

namespace vesko {

DlgVersioning::DlgVersioning(int kind, bool upload, CWnd* parent)
    : CDialogEx(res::kDlgCheckIn, parent), serverKind(kind), uploadNew(upload) {}

// Not built yet: records that it was reached and does nothing else.
void DlgVersioning::OnWorkDone(bool) { NoteUnfinishedCall("DlgVersioning::OnWorkDone"); }

}  // namespace vesko
