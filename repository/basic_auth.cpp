// Credentials at once for servers that asked for Basic authentication.
#include "repository/basic_auth.h"

#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "repository/handle_tables.h"
#include "repository/session_origin.h"

extern "C" CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);

namespace vesko {
namespace basic_auth {

namespace {

struct HandleAuth {
  // Set since the last reset.
  long schemes = 0;
  std::string url;
  // Kept across resets: the origins that asked this handle for Basic alone.
  std::set<std::string> basicOrigins;
};

using AuthTable = HandleTable<HandleAuth>;
AuthTable& Table() { return AuthTable::Get(); }

// Basic among other schemes: the caller lets libcurl negotiate.
bool Negotiates(long schemes) {
  return (schemes & long(CURLAUTH_BASIC)) != 0 && (schemes & ~long(CURLAUTH_BASIC)) != 0;
}

}  // namespace

std::string OriginOf(const char* url) {
  if (url == nullptr) return std::string();
  const std::optional<Origin> origin = vesko::OriginOf(url);
  return origin ? origin->scheme + "://" + origin->host + ":" + std::to_string(origin->port) : std::string();
}

void NoteSchemes(CURL* handle, long schemes) {
  AuthTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.entries[handle].schemes = schemes;
}

void NoteUrl(CURL* handle, const char* url) {
  AuthTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.entries[handle].url = url != nullptr ? url : "";
}

CURLcode Perform(CURL* handle, CURLcode (*perform)(CURL*)) {
  long schemes = 0;
  std::string origin;
  bool known = false;
  {
    AuthTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.entries.find(handle);
    if (found != table.entries.end()) {
      schemes = found->second.schemes;
      if (Negotiates(schemes)) {
        origin = OriginOf(found->second.url.c_str());
        known = !origin.empty() && found->second.basicOrigins.count(origin) != 0;
      }
    }
  }
  if (!Negotiates(schemes) || origin.empty()) return perform(handle);

  if (known) __real_curl_easy_setopt(handle, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
  CURLcode result = perform(handle);

  long offered = 0;
  curl_easy_getinfo(handle, CURLINFO_HTTPAUTH_AVAIL, &offered);
  const bool basicAlone = offered == long(CURLAUTH_BASIC);
  const bool otherScheme = offered != 0 && !basicAlone;
  {
    AuthTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    HandleAuth& state = table.entries[handle];
    if (basicAlone) state.basicOrigins.insert(origin);
    if (otherScheme) state.basicOrigins.erase(origin);
  }
  // Back to what the caller asked for, for a run of the same options.
  if (known) __real_curl_easy_setopt(handle, CURLOPT_HTTPAUTH, schemes);
  return result;
}

void Reset(CURL* handle) {
  AuthTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto found = table.entries.find(handle);
  if (found == table.entries.end()) return;
  found->second.schemes = 0;
  found->second.url.clear();
}

void Forget(CURL* handle) {
  AuthTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.Erase(handle);
}

}  // namespace basic_auth
}  // namespace vesko
