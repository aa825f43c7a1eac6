// Replies that libcmis would read without checking.
//
// libcmis reads a few elements of a server's replies without looking whether they are there:
// a service document's workspace without its repository information (or an empty workspace)
// takes the editor down while a session is being opened. The transport layer (transport.h)
// keeps a copy of every reply other than a document's content as it arrives and, before the
// library parses it, checks that those elements are present; a reply that lacks them fails
// its transfer with a message saying what is missing (CURLE_WEIRD_SERVER_REPLY), which the
// library turns into its usual error. So does a reply that is no CMIS document at all (a web
// page, or text that is not XML), which the library would read as an empty one or refuse
// with an error that does not say why. A feed whose only fault is an unreadable entry (a bad
// character in one name) reaches the library without that entry.
//
// The library receives a checked reply once its transfer has ended.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <string>

#include "repository/transfer_options.h"

namespace vesko {
namespace reply_check {

// The caller reads this handle's replies with checks of its own (the account client): they
// are not copied or checked here. Until the handle is reset.
void LeaveUnchecked(CURL* handle);
// The handle was reset or released.
void Forget(CURL* handle);

// Runs `perform` on the handle with the reply copied beside the write function of `caller`
// (unless it is a document's content: a document's bytes are not checked), then checks the
// copy and hands it to that function. CURLE_OK, the transfer's own failure, or
// CURLE_WEIRD_SERVER_REPLY with `problem` set.
CURLcode Perform(CURL* handle, const CallerOptions& caller, PerformStep perform, std::string& problem);

// What the last reply that failed the check on this thread lacked, empty when none did since
// the last call; the text is taken.
std::string TakeProblem();

// What is missing from a reply body that libcmis needs, or what makes it no CMIS reply at all
// (a web page, or no XML); empty when nothing is wrong.
std::string MissingElements(const std::string& body);

// A feed that is no well-formed XML because of some of its entries, without those entries;
// `leftOut` says how many went. Empty text when the body is no such feed, or when what is
// wrong with it lies outside its entries.
std::string LeaveOutUnreadableEntries(const std::string& body, std::size_t& leftOut);

// How many entries the replies that this thread received since the last call had left out
// (LeaveOutUnreadableEntries); the count is taken.
std::size_t TakeEntriesLeftOut();

}  // namespace reply_check
}  // namespace vesko
