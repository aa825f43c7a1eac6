// The archive service's HTTP endpoints:
//
//   GET /rest/users/accessToken?email=E&password=P      {"ret":0,"data":"<token>"}
//   GET /api/org?logo=no&access-token=T                  {"errorCode":0,"data":[{"subscribeId",
//                                                          "company"}, ...]} (T's organisations)
//   GET <prefix>/rest/orgs/<id>/members?access_token=T&email=E
//                                                        {"ret":0,"data":{"orgmember":
//                                                          {"orgUserName":..., "email":...}}}
//
// Failures keep the reply shapes: "ret"/"errorCode" other than 0 and "data": null. Everything
// else the server serves (the archive's CMIS binding) wants a bearer token the service issued
// or Basic credentials (MayPass), and is answered 401 with a Basic challenge otherwise.
#pragma once

#include <httplib.h>

#include <string>

namespace archive {

class ArchiveAccounts;

// Register these before any catch-all route.
void RegisterArchiveRoutes(httplib::Server& server, ArchiveAccounts& accounts);

// The account endpoints take any request; everything else wants valid credentials.
bool MayPass(const httplib::Request& request, const ArchiveAccounts& accounts);

// The user whose credentials came with the request: a bearer token the service issued, or a
// Basic user name (her e-mail or an organisation user name) with her password. Empty when
// neither.
std::string AuthenticatedUser(const httplib::Request& request, const ArchiveAccounts& accounts);

// The request target with the values of secret query keys (password, tokens; in any letter
// case, percent-encoded or not) replaced by "***", so that a log line never holds a credential.
std::string RedactedTarget(const std::string& target);

// JSON string literal of the text, quotes included.
std::string JsonQuote(const std::string& text);

}  // namespace archive
