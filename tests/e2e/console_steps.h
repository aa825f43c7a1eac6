// Lines of console editor scripts that several scenarios walk through: the module's two entries
// and signing in as alice. The ids are the module's own (resources/resource_ids.h): 12005 the
// Sign In dialog, 12012, 12018 and 12009 its address, user and password, 12014 its button;
// 12008 the file browser, 12040 its list. Header only: bench/quit_timing.cpp walks them too.
#pragma once

#include <string>

#include "tests/fixtures/cmis_server.h"

namespace vhost {

// The exported table's Alfresco open entry, and its Save As entry.
inline constexpr const char* kConsoleOpenEntry = "call \"Alfresco Extension HFT\" 1 0\n";
inline constexpr const char* kConsoleSaveAsEntry = "call \"Alfresco Extension HFT\" 1 1\n";

// Once the Sign In dialog shows: alice's name and password typed in, after `address` in place of
// the address the dialog offers when one is given. Not sent yet.
inline std::string ConsoleTypeSignIn(const std::string& address = "") {
  return std::string("waitfor dialog 12005\n") + (address.empty() ? "" : "type 12012 " + address + "\n") +
         "type 12018 " + vtest::CmisServer::kAlice + "\ntype 12009 " + vtest::CmisServer::kAlicePassword + "\n";
}

// Sign In clicked, then the wait for the browser and its first listing.
inline constexpr const char* kConsoleSendSignIn = "click 12014\nwaitfor dialog 12008\nwaitfor idle\n";

// Both: signed in as alice, the browser on the root's listing.
inline std::string ConsoleSignIn(const std::string& address = "") {
  return ConsoleTypeSignIn(address) + kConsoleSendSignIn;
}

// A double-click on the browser's first row (a folder), and the wait for its listing.
inline constexpr const char* kConsoleEnterFirstRow = "dblclick 12040 0\nwaitfor idle\n";

}  // namespace vhost
