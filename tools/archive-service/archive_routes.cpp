// The archive service's HTTP endpoints.
#include "tools/archive-service/archive_routes.h"

#include <httplib.h>

#include <cctype>
#include <cstdio>
#include <sstream>

#include "tools/archive-service/archive_accounts.h"
#include "tools/server-support/test_harness.h"

namespace archive {
namespace {

const char kJsonType[] = "application/json;charset=UTF-8";

// The size test comes first because the unsigned subtraction would wrap around for a text shorter
// than the suffix.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "<prefix>/rest/orgs/<id>/members"
bool IsMemberPath(const std::string& path) {
  // For "/cmis/rest/orgs/S1/members" the organisation part is "/cmis/rest/orgs/S1"; its last slash
  // splits off the id "S1" and leaves "/cmis/rest/orgs". An empty id, as in "/rest/orgs//members",
  // is refused, just as the route's pattern needs at least one character there.
  const std::string members = "/members";
  if (!EndsWith(path, members)) return false;
  const std::string organisation = path.substr(0, path.size() - members.size());
  const size_t slash = organisation.rfind('/');
  return slash != std::string::npos && slash + 1 < organisation.size() &&
         EndsWith(organisation.substr(0, slash), "/rest/orgs");
}

// MayPass lets these paths through without credentials, so their handlers check the password or
// token themselves. The list has to agree with the paths in RegisterArchiveRoutes.
bool IsAccountEndpoint(const std::string& path) {
  return path == "/rest/users/accessToken" || path == "/api/org" || IsMemberPath(path);
}

// The endpoints name their status field differently, "ret" or "errorCode", so the caller passes
// the key. It goes in unescaped and must be a plain literal; only the message is quoted.
std::string Failure(const char* codeKey, int code, const std::string& message) {
  return std::string("{\"") + codeKey + "\":" + std::to_string(code) + ",\"msg\":" + JsonQuote(message) +
         ",\"data\":null}";
}

// The token of an "Authorization: Bearer" header, or empty text.
std::string BearerTokenOf(const httplib::Request& request) {
  const std::string authorization = request.get_header_value("Authorization");
  const std::string bearer = "Bearer ";
  // A header shorter than the prefix compares unequal, so substr is reached only when all seven
  // characters are there. The match is case-sensitive.
  return authorization.compare(0, bearer.size(), bearer) == 0 ? authorization.substr(bearer.size()) : std::string();
}

// The token a request carries: the query key given, else a bearer header.
std::string TokenOf(const httplib::Request& request, const char* queryKey) {
  // A query key that is present wins even when its value is empty; the header is not tried then.
  return request.has_param(queryKey) ? request.get_param_value(queryKey) : BearerTokenOf(request);
}

void AccessToken(const httplib::Request& request, httplib::Response& response, ArchiveAccounts& accounts) {
  const std::string email = request.get_param_value("email");
  // A refusal sets no HTTP status: the outcome is in the body's "ret", which clients have to read.
  if (!accounts.checkPassword(email, request.get_param_value("password"))) {
    response.set_content(Failure("ret", 10001, "Incorrect email or password"), kJsonType);
    return;
  }
  response.set_content("{\"ret\":0,\"data\":" + JsonQuote(accounts.issueToken(email)) + "}", kJsonType);
}

void OrganisationInformation(const httplib::Request& request, httplib::Response& response,
                             const ArchiveAccounts& accounts) {
  // This endpoint spells the key with a hyphen, while OrganisationMember reads "access_token" with
  // an underscore.
  const auto user = accounts.userOfToken(TokenOf(request, "access-token"));
  if (!user) {
    response.set_content(Failure("errorCode", 401, "Invalid access token"), kJsonType);
    return;
  }
  std::string data;
  for (const auto& organisation : accounts.organisationsOf(*user)) {
    // data is empty only before the first object, so commas fall between objects. A user without
    // organisations gets an empty array, not a failure.
    if (!data.empty()) data += ",";
    data += "{\"subscribeId\":" + JsonQuote(organisation.id) + ",\"company\":" + JsonQuote(organisation.company) + "}";
  }
  response.set_content("{\"errorCode\":0,\"data\":[" + data + "]}", kJsonType);
}

void OrganisationMember(const httplib::Request& request, httplib::Response& response, const ArchiveAccounts& accounts) {
  if (!accounts.userOfToken(TokenOf(request, "access_token"))) {
    response.set_content(Failure("ret", 401, "Invalid access token"), kJsonType);
    return;
  }
  // Group 2 of the route's pattern is the organisation id; group 1 is the path prefix. Changing
  // the groups there changes what is read here.
  const auto organisation = accounts.organisation(request.matches[2].str());
  if (!organisation) {
    response.set_content(Failure("ret", 404, "No such organisation"), kJsonType);
    return;
  }
  // The members map is searched directly, so the address must first be brought to the lower-case
  // form of its keys. The reply repeats that form, not the spelling in the request.
  const std::string email = NormalizeEmail(request.get_param_value("email"));
  const auto member = organisation->members.find(email);
  // Someone who is not a member is a successful answer with a null member, unlike an unknown
  // organisation, which is a 404 in "ret".
  if (member == organisation->members.end()) {
    response.set_content("{\"ret\":0,\"data\":{\"orgmember\":null}}", kJsonType);
    return;
  }
  response.set_content("{\"ret\":0,\"data\":{\"orgmember\":{\"orgUserName\":" + JsonQuote(member->second) +
                           ",\"email\":" + JsonQuote(email) + "}}}",
                       kJsonType);
}

}  // namespace

std::string JsonQuote(const std::string& text) {
  std::string out = "\"";
  // Reading bytes as unsigned keeps those of multi-byte UTF-8 characters above 0x20, so they are
  // copied unchanged instead of being taken for control characters.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string AuthenticatedUser(const httplib::Request& request, const ArchiveAccounts& accounts) {
  const std::string token = BearerTokenOf(request);
  // A non-empty bearer token decides alone: an unknown one yields the empty user, and Basic
  // credentials are not tried.
  if (!token.empty()) return accounts.userOfToken(token).value_or("");
  const auto credentials = vtools::basicCredentialsOf(request);
  return credentials ? accounts.userOfCredentials(credentials->first, credentials->second) : std::string();
}

std::string RedactedTarget(const std::string& target) {
  const size_t question = target.find('?');
  if (question == std::string::npos) return target;
  std::string out = target.substr(0, question + 1);
  std::istringstream pairs(target.substr(question + 1));
  std::string pair;
  bool first = true;
  // Empty pairs between two ampersands are kept, but a single trailing "&" is dropped, since
  // getline finds nothing after it.
  while (std::getline(pairs, pair, '&')) {
    if (!first) out += "&";
    first = false;
    const std::string key = pair.substr(0, pair.find('='));
    // The key as the service reads it (decoded), in whatever letter case it came.
    std::string name = vtools::percentDecode(key);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool secret = name == "password" || name == "access_token" || name == "access-token" || name == "token";
    // The key is written back as it came, so "%70assword=three" becomes "%70assword=***". A secret
    // key without "=" has no value to hide and stays as it is.
    out += secret && key.size() < pair.size() ? key + "=***" : pair;
  }
  return out;
}

// The handlers hold accounts by reference, so it must outlive the server's last request.
void RegisterArchiveRoutes(httplib::Server& server, ArchiveAccounts& accounts) {
  server.Get("/rest/users/accessToken", [&accounts](const httplib::Request& request, httplib::Response& response) {
    AccessToken(request, response, accounts);
  });
  server.Get("/api/org", [&accounts](const httplib::Request& request, httplib::Response& response) {
    OrganisationInformation(request, response, accounts);
  });
  server.Get(R"((.*)/rest/orgs/([^/]+)/members)",
             [&accounts](const httplib::Request& request, httplib::Response& response) {
               OrganisationMember(request, response, accounts);
             });
}

bool MayPass(const httplib::Request& request, const ArchiveAccounts& accounts) {
  // The path is tested first, so account endpoints skip the credential lookup.
  return IsAccountEndpoint(request.path) || !AuthenticatedUser(request, accounts).empty();
}

}  // namespace archive
