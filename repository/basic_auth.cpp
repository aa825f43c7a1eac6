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

// Kept across resets: the origins that asked a handle for Basic alone.
using BasicOrigins = std::set<std::string>;

using AuthTable = HandleTable<BasicOrigins>;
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

CURLcode Perform(CURL* handle, const CallerOptions& caller, CURLcode (*perform)(CURL*)) {
  const long schemes = caller.httpAuth;
  if (!Negotiates(schemes)) return perform(handle);
  const std::string origin = OriginOf(caller.url.c_str());
  if (origin.empty()) return perform(handle);
  bool known = false;
  {
    AuthTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.entries.find(handle);
    known = found != table.entries.end() && found->second.count(origin) != 0;
  }

  if (known) __real_curl_easy_setopt(handle, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
  CURLcode result = perform(handle);

  long offered = 0;
  curl_easy_getinfo(handle, CURLINFO_HTTPAUTH_AVAIL, &offered);
  const bool basicAlone = offered == long(CURLAUTH_BASIC);
  const bool otherScheme = offered != 0 && !basicAlone;
  {
    AuthTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (basicAlone) table.entries[handle].insert(origin);
    if (otherScheme) {
      const auto found = table.entries.find(handle);
      if (found != table.entries.end() && found->second.erase(origin) != 0 && found->second.empty())
        table.Erase(handle);
    }
  }
  // Back to what the caller asked for, for a run of the same options.
  if (known) __real_curl_easy_setopt(handle, CURLOPT_HTTPAUTH, schemes);
  return result;
}

void Forget(CURL* handle) {
  AuthTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.Erase(handle);
}

}  // namespace basic_auth
}  // namespace vesko
