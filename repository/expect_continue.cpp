#include "repository/expect_continue.h"

#include <strings.h>

#include <mutex>
#include <unordered_set>

extern "C" CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);

namespace vesko {
namespace expect_continue {

namespace {

// Made on first use and never destroyed: clients may release their handles from the
// destructors of static objects at exit, in any order with this file's statics.
struct Refusals {
  std::mutex mutex;
  std::unordered_set<CURL*> handles;  // whose server refused "Expect: 100-continue"
};
Refusals& Table() {
  static Refusals* const table = new Refusals();
  return *table;
}

bool Refused(CURL* handle) {
  Refusals& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.handles.count(handle) != 0;
}

bool NamesExpect(const curl_slist* headers) {
  for (const curl_slist* h = headers; h != nullptr; h = h->next)
    if (h->data != nullptr && strncasecmp(h->data, "Expect:", 7) == 0) return true;
  return false;
}

// Runs `next` with the caller's headers and "Expect:".
CURLcode WithoutExpect(CURL* handle, const CallerOptions& caller, PerformStep next) {
  curl_slist* headers = nullptr;
  for (const curl_slist* h = caller.httpHeader; h != nullptr; h = h->next) {
    curl_slist* longer = curl_slist_append(headers, h->data);
    if (longer == nullptr) {
      curl_slist_free_all(headers);
      return CURLE_OUT_OF_MEMORY;
    }
    headers = longer;
  }
  curl_slist* longer = curl_slist_append(headers, "Expect:");
  if (longer == nullptr) {
    curl_slist_free_all(headers);
    return CURLE_OUT_OF_MEMORY;
  }
  headers = longer;
  __real_curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  const CURLcode result = next(handle);
  __real_curl_easy_setopt(handle, CURLOPT_HTTPHEADER, caller.httpHeader);
  curl_slist_free_all(headers);
  return result;
}

// Puts the caller's body back at its first byte; false when it cannot be.
bool Rewind(CURL* handle, const CallerOptions& caller) {
  if (caller.seekFunction != nullptr) return caller.seekFunction(caller.seekData, 0, SEEK_SET) == CURL_SEEKFUNC_OK;
    // The library rewinds its bodies through the older interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (caller.ioctlFunction != nullptr)
    return caller.ioctlFunction(handle, CURLIOCMD_RESTARTREAD, caller.ioctlData) == CURLIOE_OK;
#pragma GCC diagnostic pop
  return caller.readFunction == nullptr;  // no body of the caller's own
}

}  // namespace

CURLcode Perform(CURL* handle, const CallerOptions& caller, PerformStep next) {
  if (!(caller.upload || caller.post) || NamesExpect(caller.httpHeader)) return next(handle);
  if (Refused(handle)) return WithoutExpect(handle, caller, next);

  const CURLcode result = next(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (result != CURLE_HTTP_RETURNED_ERROR || status != 417) return result;
  {
    Refusals& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.handles.insert(handle);
  }
  if (!Rewind(handle, caller)) return result;
  return WithoutExpect(handle, caller, next);
}

void Forget(CURL* handle) {
  Refusals& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.handles.erase(handle);
}

}  // namespace expect_continue
}  // namespace vesko
