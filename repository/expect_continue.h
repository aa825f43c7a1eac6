// Requests with a body after a server refused "Expect: 100-continue".
//
// libcurl asks the server's leave before it sends a larger body ("Expect: 100-continue"). A
// server (or a proxy before it) that does not take that header answers HTTP 417. libcmis then
// sends the request again without the header, and from then on leaves it out of the session's
// requests -- but reports the first answer's 417 as the request's failure, even when the resend
// was stored. This layer does the resend itself, within the transfer: the request is sent again
// from its first byte with "Expect:" (no such header) and the library sees the resend's answer.
// The handle keeps the server's refusal, and its later requests with a body leave the header
// out at once, as the library would have. What the server sees is what it saw before: the 417,
// the resend, and no "Expect: 100-continue" on that session again.
#pragma once

#include "repository/transfer_options.h"

namespace vesko {
namespace expect_continue {

// Runs the transfer through `next`, sending again once after a 417 as described above.
CURLcode Perform(CURL* handle, const CallerOptions& caller, PerformStep next);
// curl_easy_cleanup: the handle is gone.
void Forget(CURL* handle);

}  // namespace expect_continue
}  // namespace vesko
