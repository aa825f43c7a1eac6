// Where a CMIS session's requests may go and what they carry there.
#include "repository/session_origin.h"

#include <mutex>
#include <unordered_map>

#include "repository/handle_tables.h"
#include "repository/library_state.h"

extern "C" {
// Binds a curl handle to one origin (scheme, host and port) and limits its requests by it. A
// handle made while a SessionOriginScope lives on the thread takes the scope's origin; otherwise
// the first URL given to ApplyOriginRules decides. That function sets options, so it belongs
// before the transfer, while LeftHandleOrigin reads the result afterwards. The handle table is
// shared between threads and used under its mutex.
CURL* __real_curl_easy_init();
CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);
}

namespace vesko {
namespace {

// Points into the living scope object; null outside a scope.
thread_local const std::optional<Origin>* scopeOrigin = nullptr;

// The origin of every handle that has one.
using OriginTable = HandleTable<std::optional<Origin>>;
OriginTable& Origins() { return OriginTable::Get(); }

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The handle's origin, taken from `url` when it has none yet.
std::optional<Origin> HandleOrigin(CURL* handle, const std::string& url) {
  OriginTable& table = Origins();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto found = table.entries.find(handle);
  if (found != table.entries.end()) return found->second;
  std::optional<Origin> origin = OriginOf(url);
  // An unreadable URL is stored as nullopt, which counts as found next time, so a later URL cannot
  // supply the origin.
  table.entries.emplace(handle, origin);
  return origin;
}

}  // namespace

std::optional<Origin> OriginOf(const std::string& url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return std::nullopt;
  std::optional<Origin> origin;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    origin = Origin{Lower(scheme), Lower(host), std::strtol(port, nullptr, 10)};
  }
  // Pieces not reached after a failure are still null, which curl_free accepts.
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(parsed);
  return origin;
}

SessionOriginScope::SessionOriginScope(const std::string& bindingUrl) : origin_(OriginOf(bindingUrl)) {
  scopeOrigin = &origin_;
}

// Clears instead of restoring an outer scope, so scopes must not nest on one thread.
SessionOriginScope::~SessionOriginScope() { scopeOrigin = nullptr; }

void NoteNewHandle(CURL* handle) {
  if (scopeOrigin == nullptr) return;
  OriginTable& table = Origins();
  std::lock_guard<std::mutex> lock(table.mutex);
  // Assignment replaces an entry left under a reused handle address.
  table.entries[handle] = *scopeOrigin;
}

void ForgetHandleOrigin(CURL* handle) {
  OriginTable& table = Origins();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.Erase(handle);
}

CURLcode ApplyOriginRules(CURL* handle, const std::string& url, std::string& refusal) {
  const std::optional<Origin> origin = HandleOrigin(handle, url);
  const std::optional<Origin> target = OriginOf(url);
  const bool secure = origin && origin->scheme == "https";
  const char* protocols = secure ? "https" : "http,https";
  __real_curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, protocols);
  __real_curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  __real_curl_easy_setopt(handle, CURLOPT_UNRESTRICTED_AUTH, 0L);
  if (secure && (!target || target->scheme != "https")) {
    refusal = "A secure connection's link to an address that is not https was not followed";
    return CURLE_UNSUPPORTED_PROTOCOL;
  }
  // Null clears the credentials set on the handle, so they must be set before this runs. An
  // unknown origin on either side counts as different.
  if (!origin || !target || *target != *origin) {
    __real_curl_easy_setopt(handle, CURLOPT_USERPWD, static_cast<const char*>(nullptr));
    __real_curl_easy_setopt(handle, CURLOPT_USERNAME, static_cast<const char*>(nullptr));
    __real_curl_easy_setopt(handle, CURLOPT_PASSWORD, static_cast<const char*>(nullptr));
  }
  return CURLE_OK;
}

bool LeftHandleOrigin(CURL* handle) {
  const char* effective = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK || effective == nullptr) return false;
  std::optional<Origin> origin;
  {
    OriginTable& table = Origins();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.entries.find(handle);
    // Unlike HandleOrigin, records nothing for an unknown handle.
    if (found == table.entries.end()) return false;
    origin = found->second;
  }
  const std::optional<Origin> reached = OriginOf(effective);
  return origin && reached && *reached != *origin;
}

}  // namespace vesko

// The linker's --wrap option sends curl_easy_init calls here.
extern "C" CURL* __wrap_curl_easy_init() {
  CURL* handle = __real_curl_easy_init();
  if (handle != nullptr) {
    vesko::NoteHandleMade();
    vesko::NoteNewHandle(handle);
  }
  return handle;
}
