// The archive service's HTTP endpoints:
//
//   GET /rest/users/accessToken?email=E&password=P      {"ret":0,"data":"<token>"}
//   GET /api/org?logo=no&access-token=T                  {"errorCode":0,"data":[{"subscribeId",
//                                                          "company"}, ...]} (T's organisations)
//   GET <prefix>/rest/orgs/<id>/members?access_token=T&email=E
//                                                        {"ret":0,"data":{"orgmember":
//                                                          {"orgUserName":..., "email":...}}}
//   GET <prefix>/atom                                    the AtomPub service document; its
//                                                          workspaces are titled "<id>:<name>"
//
// Failures keep the reply shapes: "ret"/"errorCode" other than 0 and "data": null. The service
// document wants a valid bearer token or Basic credentials and answers 401 with a Basic
// challenge otherwise.
#pragma once

#include <string>

namespace httplib {
class Server;
struct Request;
}

namespace archive {

class ArchiveAccounts;

void RegisterArchiveRoutes(httplib::Server& server, ArchiveAccounts& accounts);

// The user whose credentials came with the request: a bearer token the service issued, or a
// Basic user name with the right password. Empty when neither.
std::string AuthenticatedUser(const httplib::Request& request, const ArchiveAccounts& accounts);

// The request target with the values of secret query keys (password, tokens) replaced by
// "***", so that a log line never holds a credential.
std::string RedactedTarget(const std::string& target);

// JSON string literal of the text, quotes included.
std::string JsonQuote(const std::string& text);

}  // namespace archive
