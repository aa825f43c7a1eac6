// Credentials at once for servers that asked for Basic authentication.
//
// libcmis lets libcurl choose the authentication scheme (CURLAUTH_ANY), so libcurl sends
// every request without credentials first and only the server's 401 tells it which scheme to
// use: each request crosses the network twice. Once a server has answered a handle -- a
// libcmis session -- with a challenge for Basic alone, the later requests of that handle to
// the same origin (scheme, host and port) send the Basic credentials with the first attempt.
// A server that offers any other scheme keeps libcurl's negotiation, and so does an origin
// whose later challenge names another scheme: the request that such a challenge turns away
// fails with its 401 (libcurl cannot negotiate again within the same run of the request's
// options), and the handle negotiates again from its next request on.
//
// The transport layer (transport.cpp) calls these for every handle; they are thread-safe.
#pragma once

#include <curl/curl.h>

#include <string>

#include "repository/transfer_options.h"

namespace vesko {
namespace basic_auth {

// Runs the transfer through `perform` (the real curl_easy_perform), first with Basic alone
// when the origin of the caller's URL has asked for it before, and learns from the server's
// challenges. `caller`: the schemes (CURLOPT_HTTPAUTH) and URL the caller set.
CURLcode Perform(CURL* handle, const CallerOptions& caller, CURLcode (*perform)(CURL*));

// curl_easy_cleanup: the handle is gone. A reset keeps the servers' choices with the handle.
void Forget(CURL* handle);

// The origin ("http://host:port", lower-case scheme and host, port always given) of a URL;
// empty when it cannot be parsed.
std::string OriginOf(const char* url);

}  // namespace basic_auth
}  // namespace vesko
