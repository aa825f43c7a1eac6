// The editor's "login" function table (version 102): the host account for single sign-on.
// Entries are fetched with hostfn::HftGetEntry on the handle hostfn::HftFind returns.
#pragma once

#include "platform/abi/records.h"

namespace loginfn {

inline constexpr const char* kTableName = "login";
inline constexpr int kTableVersion = 102;

template <typename Signature>
struct Entry {
  int index;
  using Type = Signature;
  using Pointer = Signature*;
};

// The text holders are the window class library's CString objects (CString*), passed as void*.
// Fills e-mail and access token.
inline constexpr Entry<void(void* email, void* token)> GetAccountToken{0};
// Set the functions the host calls (on its UI thread, no arguments) on account login and logout.
inline constexpr Entry<void(HostLoginNotifyProc)> SetLoginCallback{6};
inline constexpr Entry<void(HostLoginNotifyProc)> SetLogoutCallback{7};
// Fills e-mail and password.
inline constexpr Entry<void(void* email, void* password)> GetAccountPassword{22};

// Number of entries of the host's table (0 to 22).
inline constexpr int kEntryCount = 23;

}  // namespace loginfn
