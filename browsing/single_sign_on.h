// Single sign-on from the host's account: when the editor's own account logs in, the archive
// edition gets that account's key and, when the account has no place yet, a worker lists its
// archive repositories in the background; the hidden window then remembers the account and
// gives it its place, with no dialog on the way.
#pragma once

#include "platform/mfc/mfc.h"

namespace vesko {

// The host account's login and logout notifications ("login" table entries 6 and 7), on the
// host's UI thread.
void OnAccountLogin();
// Forgets the account's e-mail, password, token and key. A running worker is left to end on
// its own; its result then belongs to no account and is not stored.
void OnAccountLogout();

// The host account has logged in: reads it, builds its key (SingleSignOnKey, the e-mail in
// lower case, kind code 0) and starts the auto-connect worker when the account is complete
// and has no place on the File > Open view yet. Nothing without the host's "login" table.
void OnHostAccountLogin();

// Reads the host account through the "login" table: entry 22 gives e-mail and password,
// entry 0 e-mail (which wins) and token. An entry the host does not have is skipped, and so
// are its assignments. Nothing without the table.
void ReadHostAccount(CString& email, CString& password, CString& token);

// Asks the auto-connect worker to stop and waits until it has ended (it sees the request
// within one wait of its transfer), then deletes it. Nothing when there is none. UI thread.
void StopAutoConnectThread();

// The auto-connect worker: lists the archive repositories of the account it was started for
// and posts WM_SSO_PLACE_READY with them. param: the worker's own copy of the account.
UINT AutoConnectThreadProc(LPVOID param);

}  // namespace vesko
