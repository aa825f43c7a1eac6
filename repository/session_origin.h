// Where a CMIS session's requests may go and what they carry there.
//
// libcmis sends the user name and password with every request of a session, to whatever URL
// it read from the server's replies (collections, links, content sources), and follows
// redirects. The transport layer (transport.h) keeps each session's origin -- the scheme, host
// and port of its binding URL -- and holds every transfer of the session to it:
//
//  * a session bound over https sends nothing over anything else: a request to another scheme
//    is refused before it is sent, and redirects are followed to https addresses only;
//  * the credentials go to the origin only: a request to another scheme, host or port is sent
//    without them (libcurl already keeps them from a redirect's other origin);
//  * requests speak http or https, nothing else.
//
// A handle made while a SessionOriginScope is open on its thread belongs to that binding;
// every other handle takes the origin of its first transfer's URL.
#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>

namespace vesko {

// A URL's scheme, host (both in lower case) and port (the scheme's default when the URL names
// none).
struct Origin {
  std::string scheme;
  std::string host;
  long port = 0;
  bool operator==(const Origin& other) const {
    return scheme == other.scheme && host == other.host && port == other.port;
  }
  bool operator!=(const Origin& other) const { return !(*this == other); }
};

// Empty when the URL cannot be parsed or names no host.
std::optional<Origin> OriginOf(const std::string& url);

// While alive, the libcurl handles that this thread creates belong to a session bound to
// `bindingUrl`. Open it around the library's session creation (scopes do not nest).
class SessionOriginScope {
 public:
  explicit SessionOriginScope(const std::string& bindingUrl);
  ~SessionOriginScope();
  SessionOriginScope(const SessionOriginScope&) = delete;
  SessionOriginScope& operator=(const SessionOriginScope&) = delete;

 private:
  std::optional<Origin> origin_;
};

// The transport layer's calls: a handle was made, is gone, or is about to run a transfer to
// `url`. ApplyOriginRules sets the handle's options for the rules above and answers CURLE_OK,
// or refuses the transfer with CURLE_UNSUPPORTED_PROTOCOL and says why in `refusal`.
void NoteNewHandle(CURL* handle);
void ForgetHandleOrigin(CURL* handle);
CURLcode ApplyOriginRules(CURL* handle, const std::string& url, std::string& refusal);
// Whether the handle's last transfer ended at another origin than the handle's own.
bool LeftHandleOrigin(CURL* handle);

}  // namespace vesko
