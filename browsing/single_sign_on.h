// Single sign-on from the host's account.
#pragma once

namespace vesko {

// The host account's login and logout notifications.
void OnAccountLogin();
void OnAccountLogout();
// The host account has logged in: starts the single sign-on.
void OnHostAccountLogin();
// Asks the auto-connect worker to stop and waits until it has ended.
void StopAutoConnectThread();

}  // namespace vesko
