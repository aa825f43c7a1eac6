// Not built yet: each operation records that it was reached and does nothing else.
#include "browsing/single_sign_on.h"

#include "shell/plugin_app.h"
#include "shell/unfinished_calls.h"

namespace vesko {

void OnAccountLogin() { theApp.OnHostAccountLogin(); }

void OnAccountLogout() { NoteUnfinishedCall("OnAccountLogout"); }

void StopAutoConnectThread() { NoteUnfinishedCall("StopAutoConnectThread"); }

void CVeskoArchiveConnectorApp::OnHostAccountLogin() {
  NoteUnfinishedCall("CVeskoArchiveConnectorApp::OnHostAccountLogin");
}

}  // namespace vesko
