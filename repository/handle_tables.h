#pragma once

#include <mutex>
#include <new>
#include <unordered_map>

#include <curl/curl.h>

namespace vesko {

// What a part of the transport keeps for each libcurl handle. Clients may release their
// handles from the destructors of static objects at exit, in any order with the module's own
// statics, so a table is made on first use in static storage and never destroyed. It holds heap
// memory only while it has entries: once its handles are gone, nothing of it is left behind
// when the module is unloaded.
template <typename State>
struct HandleTable {
  std::mutex mutex;
  std::unordered_map<CURL*, State> entries;

  static HandleTable& Get() {
    alignas(HandleTable) static unsigned char storage[sizeof(HandleTable)];
    static HandleTable* const table = new (storage) HandleTable();
    return *table;
  }

  // Erases the handle's entry; the last one gives the table's buckets back too. The caller
  // holds the mutex.
  void Erase(CURL* handle) {
    entries.erase(handle);
    if (entries.empty()) std::unordered_map<CURL*, State>().swap(entries);
  }
};

}  // namespace vesko
