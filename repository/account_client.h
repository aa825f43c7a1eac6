// The requests the connector itself sends to the archive service, outside the CMIS library:
// the access token, the sign-in probe of a CMIS address, the account's subscriptions, the
// account's user name inside an organisation and the archive repositories listed in the
// AtomPub service document. All are HTTP GETs made with libcurl, under the connector's server
// trust rule; replies are JSON (read with Json) or XML (read with libxml2).
//
// No operation throws: failures give empty text, an empty list or an unchanged map; only the
// probe tells causes apart, by its result code. Secrets travel in some URLs (the service wants
// the password in the token request and the token in the member request); none of these URLs
// is ever logged.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <libxml/tree.h>

namespace vesko {

// Body buffer of one request, filled by libcurl through `append`. `data` always ends in a NUL.
class stringurl {
 public:
  stringurl();
  virtual ~stringurl();
  stringurl(const stringurl&) = delete;
  stringurl& operator=(const stringurl&) = delete;

  // libcurl write callback; `buffer` is the stringurl. Returns the bytes taken, 0 when the
  // block cannot grow (libcurl then ends the transfer with a write error).
  static size_t append(void* contents, size_t itemSize, size_t itemCount, void* buffer);

  // The collected text up to its first NUL.
  std::string text() const { return data ? std::string(data) : std::string(); }

  char* data;
  size_t size;
};

// Probe result codes of TestServerConnection.
enum ProbeResult : int {
  ProbeOk = 0,                      // the reply holds "cmis:repository"
  ProbeCredentialsRefused = 111,    // no repository in the reply, user name and password sent
  ProbeTokenOrAddressRefused = -3,  // no repository in the reply with a token; malformed URL
  ProbeHostNotResolved = -2,        // libcurl 6; for a CMIS server's own probe also 7 (no connection)
  ProbeCertificateUntrusted = -60,  // libcurl 60
  ProbeCaBundleUnreadable = -77,    // libcurl 77
  ProbeFailed = -1,                 // an exception during the probe
  // any other value: the libcurl result code as it came (7: no connection, 28: time-out)
};

// Time limit of every transfer of this client, the probe's included; 200 seconds unless
// changed (tests shorten it).
std::chrono::milliseconds TransferTimeout();
void SetTransferTimeout(std::chrono::milliseconds timeout);

// Blocking GET. A non-empty token goes as the header "Authorization:Bearer <token>";
// otherwise the user name and password go as HTTP authentication of any scheme. The body
// comes back whatever the HTTP status; empty text when the transfer failed.
std::string HttpGet(const std::string& url, const std::string& userName, const std::string& password,
                    const std::string& token);

// The same GET, driven through a multi handle so that the session's cancel flag, or the
// thread's own stop request (transfer_policy.h), stops it within one wait. Empty text on
// failure or cancellation.
std::string HttpGetCancellable(const std::string& url, const std::string& userName, const std::string& password,
                               const std::string& token);

// One wait on the multi handle's transfers (libcurl's own poll, so any descriptor number
// works): 100 ms when libcurl proposes no time-out or 0, its proposal up to 1999 ms, 1100 ms
// from 2000 ms on. With no socket to wait on, libcurl sleeps instead. 0 after the wait, -1
// when it failed.
int WaitOnMultiHandle(CURLM* multi);

// curl_easy_perform under the transfer policy (transfer_policy.h): the server trust rule,
// TLS 1.2 or later, the stop request, the stall limit and the reply size cap.
CURLcode PerformWithTrust(CURL* handle);

// The longest access token taken from the token reply.
constexpr std::size_t kMaxAccessTokenLength = 4096;

// A token as HTTP carries it (token68): 1 to kMaxAccessTokenLength characters, letters,
// digits and "-._~+/", optionally followed by "=" padding.
bool IsAccessToken(const std::string& text);

// The session's token request for the user; the token, or empty text when refused or when
// the reply's token is not one (IsAccessToken).
std::string RequestAccessToken(const std::string& userName, const std::string& password);

// Sign-in probe of a CMIS AtomPub address with the session's user name and password (or the
// token the token request gives). Returns a ProbeResult code.
int TestServerConnection(const std::string& cmisUrl);

// Adds subscription id -> company name for every subscription of the account, asked at the
// session's organisation-information URL (subscriptionUrl).
void FetchSubscriptions(const std::string& token, std::map<std::string, std::string>& subscriptions,
                        const std::string& userName, const std::string& password);
// The same, asked at the given organisation-information URL (with its token).
void FetchSubscriptions(const std::string& subscriptionUrl, const std::string& token,
                        std::map<std::string, std::string>& subscriptions, const std::string& userName,
                        const std::string& password);

// The account's user name inside the organisation, cached per server, e-mail and
// organisation (an empty name is cached too, and asked again next time). An organisation id
// that is not made of letters, digits, "-" and "_" gives empty text without a request.
std::string FetchOrgMemberName(const std::string& organisationId, const std::string& serverUrl,
                               const std::string& email, const std::string& password, const std::string& token);

// Entries "<workspace title>:<company>" of the service document's workspaces whose
// subscription id (the title before its first ":") the account holds. Cached per
// service-document URL and user; a cancelled or failed listing gives an empty list and
// caches nothing. The subscriptions are asked at the session's organisation-information URL.
std::vector<std::string> ListArchiveRepositories(const std::string& serviceUrl, const std::string& userName,
                                                 const std::string& password, const std::string& token);
// The same with the subscriptions asked at the given organisation-information URL, for a
// worker that must neither read nor write the session's.
std::vector<std::string> ListArchiveRepositories(const std::string& serviceUrl, const std::string& userName,
                                                 const std::string& password, const std::string& token,
                                                 const std::string& subscriptionUrl);

// The text of the workspace's first "title" child, or empty text.
std::string WorkspaceTitle(xmlDocPtr document, xmlNodePtr workspace);

// Take cached results out of the caches (for the place pages). GetCachedRepositories returns
// the cached list, or an empty one, and removes the entry. TakeCachedOrgMemberName returns a
// non-empty cached name and removes it; otherwise empty text, the cache unchanged.
std::vector<std::string> GetCachedRepositories(const std::string& serviceUrl, const std::string& userName);
std::string TakeCachedOrgMemberName(const std::string& serverUrl, const std::string& email,
                                    const std::string& organisationId);

}  // namespace vesko
