// Replies that libcmis would read without checking.
//
// libcmis reads a few elements of a server's replies without looking whether they are there:
// a service document's workspace without its repository information (or an empty workspace)
// takes the editor down while a session is being opened. The transport layer (transport.h)
// keeps a copy of every reply other than a document's content as it arrives and, before the
// library parses it, checks that those elements are present; a reply that lacks them fails
// its transfer with a message saying what is missing (CURLE_WEIRD_SERVER_REPLY), which the
// library turns into its usual error.
#pragma once

#include <curl/curl.h>

#include <string>

namespace vesko {
namespace reply_check {

// The caller's write callback and its data, as the setopt layer sees them.
void NoteOption(CURL* handle, CURLoption option, void* value);
// The caller reads this handle's replies with checks of its own (the account client): they
// are not copied or checked here. Until the handle is reset.
void LeaveUnchecked(CURL* handle);
// The handle was reset or released.
void Forget(CURL* handle);

// Runs `perform` on the handle with the reply copied beside the caller's own callback (unless
// `content`: a document's bytes are not checked), then checks the copy. CURLE_OK, the
// transfer's own failure, or CURLE_WEIRD_SERVER_REPLY with `problem` set.
CURLcode Perform(CURL* handle, bool content, CURLcode (*perform)(CURL*), std::string& problem);

// What the last reply that failed the check on this thread lacked, empty when none did since
// the last call; the text is taken.
std::string TakeProblem();

// What is missing from a reply body that libcmis needs; empty when nothing is (also when the
// body is not XML: the library refuses that itself).
std::string MissingElements(const std::string& body);

}  // namespace reply_check
}  // namespace vesko
