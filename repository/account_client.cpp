// The requests the connector itself sends to the archive service, outside the CMIS library.
#include "repository/account_client.h"

#include <libxml/parser.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "repository/connector_session.h"
#include "repository/json.h"
#include "repository/reply_check.h"
#include "repository/repository_entry.h"
#include "repository/text.h"
#include "repository/transfer_policy.h"
#include "repository/xml_document.h"

namespace vesko {
namespace {

const char kBearerPrefix[] = "Authorization:Bearer ";

std::atomic<long long> transferTimeoutMs{200 * 1000};

// A process-wide cache; every look-up, insertion and removal is one guarded step.
template <typename Value>
class Cache {
 public:
  bool find(const std::string& key, Value& value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end()) return false;
    value = found->second;
    return true;
  }
  void put(const std::string& key, const Value& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[key] = value;
  }
  // Removes and returns the entry when `wanted` accepts it.
  template <typename Predicate>
  bool take(const std::string& key, Value& value, Predicate wanted) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end() || !wanted(found->second)) return false;
    value = std::move(found->second);
    entries_.erase(found);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Value> entries_;
};

// Organisation user names, by lower-case server URL, e-mail and organisation id.
Cache<std::string>& OrgMemberNameCache() {
  static Cache<std::string> cache;
  return cache;
}

// Repository entries, by lower-case service-document URL and user name.
Cache<std::vector<std::string>>& ArchiveRepositoryCache() {
  static Cache<std::vector<std::string>> cache;
  return cache;
}

// The parts of a cache key are joined with a NUL, which none of them can hold, so that two
// accounts never share an entry ("ann@x.co" of "m1" and "ann@x.com" of "1").
std::string OrgMemberKey(const std::string& serverUrl, const std::string& email, const std::string& organisationId) {
  return AsciiLower(serverUrl + '\0' + email + '\0' + organisationId);
}

std::string RepositoryKey(const std::string& serviceUrl, const std::string& userName) {
  return AsciiLower(serviceUrl + '\0' + userName);
}

// Organisation ids come from the server and go into a URL path: only plain ids are used.
bool IsPlainOrganisationId(const std::string& id) {
  if (id.empty()) return false;
  for (unsigned char c : id)
    if (!IsAsciiLetterOrDigit(c) && c != '-' && c != '_') return false;
  return true;
}

bool StopRequested() { return StopRequestedOnThisThread(); }

// One GET: its easy handle, header list and body buffer, released together.
class Request {
 public:
  explicit Request(const std::string& url) : handle_(curl_easy_init()) {
    if (handle_ == nullptr) throw std::bad_alloc();
    reply_check::LeaveUnchecked(handle_);  // read with the checks of this file
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    // The account service speaks HTTP; a URL of any other scheme gets no answer.
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &stringurl::append);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &body_);
    curl_easy_setopt(handle_, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(TransferTimeout().count()));
    // Worker threads: libcurl must not use signals for its time-outs.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
  }
  ~Request() {
    curl_easy_cleanup(handle_);
    curl_slist_free_all(headers_);
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // A token goes as bearer header and nothing else; without one, the user name and
  // password go as HTTP authentication.
  void authorize(const std::string& userName, const std::string& password, const std::string& token) {
    if (!token.empty())
      useBearer(token);
    else
      useCredentials(userName, password);
  }
  void useBearer(const std::string& token) {
    curl_slist* headers = curl_slist_append(headers_, (kBearerPrefix + token).c_str());
    if (headers == nullptr) throw std::bad_alloc();
    headers_ = headers;
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
  }
  void useCredentials(const std::string& userName, const std::string& password) {
    curl_easy_setopt(handle_, CURLOPT_USERNAME, userName.c_str());
    curl_easy_setopt(handle_, CURLOPT_PASSWORD, password.c_str());
  }

  CURL* handle() const { return handle_; }
  std::string body() const { return body_.text(); }

 private:
  CURL* handle_;
  curl_slist* headers_ = nullptr;
  stringurl body_;
};

// Owns a multi handle with one easy handle in it.
class MultiTransfer {
 public:
  explicit MultiTransfer(CURL* easy) : multi_(curl_multi_init()), easy_(easy) {
    if (multi_ == nullptr) throw std::bad_alloc();
    curl_multi_add_handle(multi_, easy_);
  }
  ~MultiTransfer() {
    curl_multi_remove_handle(multi_, easy_);
    curl_multi_cleanup(multi_);
  }
  MultiTransfer(const MultiTransfer&) = delete;
  MultiTransfer& operator=(const MultiTransfer&) = delete;

  CURLM* get() const { return multi_; }

  // curl_multi_perform, again at once while libcurl asks for it. Returns the number of
  // transfers still running.
  int perform() {
    int running = 0;
    while (curl_multi_perform(multi_, &running) == CURLM_CALL_MULTI_PERFORM) {}
    return running;
  }

 private:
  CURLM* multi_;
  CURL* easy_;
};

int ProbeResultFor(CURLcode code, const std::string& body, bool usedToken) {
  switch (code) {
    case CURLE_OK:
      if (body.find("cmis:repository") != std::string::npos) return ProbeOk;
      return usedToken ? ProbeTokenOrAddressRefused : ProbeCredentialsRefused;
    case CURLE_URL_MALFORMAT: return ProbeTokenOrAddressRefused;
    case CURLE_COULDNT_RESOLVE_HOST: return ProbeHostNotResolved;
    case CURLE_PEER_FAILED_VERIFICATION: return ProbeCertificateUntrusted;
    case CURLE_SSL_CACERT_BADFILE: return ProbeCaBundleUnreadable;
    default: return static_cast<int>(code);
  }
}

bool IsElementNamed(xmlNodePtr node, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->name != nullptr &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

}  // namespace

stringurl::stringurl() : data(static_cast<char*>(std::malloc(1))), size(0) {
  if (data == nullptr) {
    std::fputs("malloc() failed\n", stderr);
    throw std::bad_alloc();
  }
  data[0] = '\0';
}

stringurl::~stringurl() { std::free(data); }

size_t stringurl::append(void* contents, size_t itemSize, size_t itemCount, void* buffer) {
  auto* self = static_cast<stringurl*>(buffer);
  const size_t n = itemSize * itemCount;
  char* grown = static_cast<char*>(std::realloc(self->data, self->size + n + 1));
  if (grown == nullptr) {
    std::fputs("realloc() failed\n", stderr);
    return 0;
  }
  self->data = grown;
  std::memcpy(self->data + self->size, contents, n);
  self->size += n;
  self->data[self->size] = '\0';
  return n;
}

std::chrono::milliseconds TransferTimeout() { return std::chrono::milliseconds(transferTimeoutMs.load()); }

void SetTransferTimeout(std::chrono::milliseconds timeout) { transferTimeoutMs.store(timeout.count()); }

CURLcode PerformWithTrust(CURL* handle) {
  ApplyTransferPolicy(handle);
  return curl_easy_perform(handle);
}

std::string HttpGet(const std::string& url, const std::string& userName, const std::string& password,
                    const std::string& token) {
  try {
    Request request(url);
    request.authorize(userName, password, token);
    const CURLcode code = PerformWithTrust(request.handle());
    return code == CURLE_OK ? request.body() : std::string();
  } catch (...) {
    return {};
  }
}

std::string HttpGetCancellable(const std::string& url, const std::string& userName, const std::string& password,
                               const std::string& token) {
  try {
    int result = 2;  // not finished
    Request request(url);
    request.authorize(userName, password, token);
    // curl_multi_perform does not pass through PerformWithTrust: the policy is set up front.
    ApplyTransferPolicy(request.handle());
    MultiTransfer transfer(request.handle());

    int running = StopRequested() ? 0 : transfer.perform();
    while (!StopRequested() && running > 0) {
      if (WaitOnMultiHandle(transfer.get()) == -1) break;
      if (StopRequested()) break;
      running = transfer.perform();
    }
    if (!StopRequested()) {
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(transfer.get(), &queued))
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    return result == CURLE_OK ? request.body() : std::string();
  } catch (...) {
    return {};
  }
}

int WaitOnMultiHandle(CURLM* multi) {
  long proposed = -1;
  if (curl_multi_timeout(multi, &proposed) != CURLM_OK) return -1;
  const int waitMs = proposed <= 0 ? 100 : proposed < 2000 ? static_cast<int>(proposed) : 1100;
  // libcurl's own poll: no descriptor set to overflow, and with no socket to wait on it
  // sleeps for the wait time (or libcurl's shorter proposal) instead.
  int ready = 0;
  return curl_multi_poll(multi, nullptr, 0, waitMs, &ready) == CURLM_OK ? 0 : -1;
}

bool IsAccessToken(const std::string& text) {
  if (text.empty() || text.size() > kMaxAccessTokenLength) return false;
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == '=') --end;
  if (end == 0) return false;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (!IsAsciiLetterOrDigit(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_' && c != '~' &&
        c != '+' && c != '/')
      return false;
  }
  return true;
}

std::string RequestAccessToken(const std::string& userName, const std::string& password) {
  ConnectorSession* session = ConnectorSession::Instance();
  const std::string url = session->tokenUrl + UrlEncode(userName) + "&password=" + UrlEncode(password);
  const std::string body = HttpGet(url, userName, password, session->accessToken);
  if (body.empty()) return {};
  const Json reply = Json::parse(body);
  if (reply["ret"].toString() != "0") return {};
  // The token goes into a request header and into URLs as it stands: anything but a plain
  // token could add headers or query keys of the server's choosing.
  const std::string token = reply["data"].toString();
  return IsAccessToken(token) ? token : std::string();
}

int TestServerConnection(const std::string& cmisUrl) {
  try {
    ConnectorSession* session = ConnectorSession::Instance();
    Request request(cmisUrl);
    const std::string token = RequestAccessToken(session->userName, session->password);
    const bool useToken = !token.empty() && token != "null";
    if (useToken) {
      session->accessToken = token;
      request.useBearer(session->accessToken);
    } else {
      request.useCredentials(session->userName, session->password);
    }
    const CURLcode code = PerformWithTrust(request.handle());
    return ProbeResultFor(code, request.body(), useToken);
  } catch (...) {
    return ProbeFailed;
  }
}

void FetchSubscriptions(const std::string& token, std::map<std::string, std::string>& subscriptions,
                        const std::string& userName, const std::string& password) {
  FetchSubscriptions(ConnectorSession::Instance()->subscriptionUrl, token, subscriptions, userName, password);
}

void FetchSubscriptions(const std::string& subscriptionUrl, const std::string& token,
                        std::map<std::string, std::string>& subscriptions, const std::string& userName,
                        const std::string& password) {
  try {
    const std::string body = HttpGetCancellable(subscriptionUrl, userName, password, token);
    if (body.empty()) return;
    const Json reply = Json::parse(body);
    if (reply["errorCode"].toString() != "0") return;
    for (const Json& subscription : reply["data"].getList()) {
      const std::string id = subscription["subscribeId"].toString();
      if (!id.empty()) subscriptions[id] = subscription["company"].toString();
    }
  } catch (...) {}
}

std::string FetchOrgMemberName(const std::string& organisationId, const std::string& serverUrl,
                               const std::string& email, const std::string& password, const std::string& token) {
  if (!IsPlainOrganisationId(organisationId)) return {};
  const std::string key = OrgMemberKey(serverUrl, email, organisationId);
  std::string name;
  if (OrgMemberNameCache().find(key, name) && !name.empty()) return name;
  name.clear();

  const size_t atom = serverUrl.rfind("/atom");
  const std::string base = atom == std::string::npos ? serverUrl : serverUrl.substr(0, atom);
  const std::string url = base + "/rest/orgs/" + organisationId + "/members?access_token=" + UrlEncode(token) +
                          "&email=" + UrlEncode(email);
  const std::string body = HttpGet(url, email, password, token);
  if (!body.empty()) {
    try {
      const Json reply = Json::parse(body);
      if (reply["ret"].toString() == "0") name = reply["data.orgmember.orgUserName"].toString();
    } catch (...) {
      name.clear();
    }
  }
  OrgMemberNameCache().put(key, name);
  return name;
}

std::vector<std::string> ListArchiveRepositories(const std::string& serviceUrl, const std::string& userName,
                                                 const std::string& password, const std::string& token) {
  return ListArchiveRepositories(serviceUrl, userName, password, token, ConnectorSession::Instance()->subscriptionUrl);
}

std::vector<std::string> ListArchiveRepositories(const std::string& serviceUrl, const std::string& userName,
                                                 const std::string& password, const std::string& token,
                                                 const std::string& subscriptionUrl) {
  const std::string key = RepositoryKey(serviceUrl, userName);
  std::vector<std::string> entries;
  if (ArchiveRepositoryCache().find(key, entries) && !entries.empty()) return entries;
  entries.clear();

  try {
    const std::string body = HttpGetCancellable(serviceUrl, userName, password, token);
    if (StopRequested()) return {};
    XmlDocument xml(body);
    xmlNodePtr root = xml.doc != nullptr ? xmlDocGetRootElement(xml.doc) : nullptr;
    if (root == nullptr) return {};

    std::map<std::string, std::string> subscriptions;
    FetchSubscriptions(subscriptionUrl, token, subscriptions, userName, password);

    for (xmlNodePtr node = root->children; node != nullptr && !StopRequested(); node = node->next) {
      if (!IsElementNamed(node, "workspace")) continue;
      const std::string title = WorkspaceTitle(xml.doc, node);
      const std::optional<std::string> organisation = RepositoryEntry::OrganisationOf(title);
      if (!organisation) continue;
      const auto subscription = subscriptions.find(*organisation);
      if (subscription != subscriptions.end()) entries.push_back(RepositoryEntry{title, subscription->second}.Text());
    }
  } catch (...) {
    return {};
  }
  ArchiveRepositoryCache().put(key, entries);
  return entries;
}

std::string WorkspaceTitle(xmlDocPtr document, xmlNodePtr workspace) {
  for (xmlNodePtr child = workspace->children; child != nullptr; child = child->next) {
    if (!IsElementNamed(child, "title")) continue;
    xmlChar* text = xmlNodeListGetString(document, child->children, 1);
    if (text == nullptr) return {};
    std::string title(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return title;
  }
  return {};
}

std::vector<std::string> GetCachedRepositories(const std::string& serviceUrl, const std::string& userName) {
  std::vector<std::string> entries;
  ArchiveRepositoryCache().take(RepositoryKey(serviceUrl, userName), entries,
                                [](const std::vector<std::string>&) { return true; });
  return entries;
}

std::string TakeCachedOrgMemberName(const std::string& serverUrl, const std::string& email,
                                    const std::string& organisationId) {
  std::string name;
  OrgMemberNameCache().take(OrgMemberKey(serverUrl, email, organisationId), name,
                            [](const std::string& cached) { return !cached.empty(); });
  return name;
}

}  // namespace vesko
