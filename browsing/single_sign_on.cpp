// Not built yet: each operation records that it was reached and does nothing else.
#include "browsing/single_sign_on.h"

#include "hostaccess/unfinished_calls.h"

namespace vesko {

void OnAccountLogin() { OnHostAccountLogin(); }

void OnAccountLogout() { NoteUnfinishedCall("OnAccountLogout"); }

void StopAutoConnectThread() { NoteUnfinishedCall("StopAutoConnectThread"); }

void OnHostAccountLogin() { NoteUnfinishedCall("OnHostAccountLogin"); }

}  // namespace vesko
