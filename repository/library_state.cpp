// libcurl's global state, as the module holds it.
#include "repository/library_state.h"

#include <curl/curl.h>

#include <mutex>

extern "C" {
CURLcode __real_curl_global_init(long flags);
void __real_curl_global_cleanup();
}

namespace {

struct LibraryState {
  std::mutex mutex;
  int inits = 0;          // initialisations made through the module and not given back
  int liveHandles = 0;    // handles made through the module and not cleaned up
  bool released = false;  // the module asked for its cleanup

  // The caller holds the mutex.
  void GiveBackWhenDone() {
    if (!released || liveHandles > 0) return;
    for (; inits > 0; --inits) __real_curl_global_cleanup();
  }
};

// In static storage and never destroyed: handles are cleaned up from static destructors too.
LibraryState& State() {
  alignas(LibraryState) static unsigned char storage[sizeof(LibraryState)];
  static LibraryState* const state = new (storage) LibraryState();
  return *state;
}

}  // namespace

namespace vesko {

void NoteHandleMade() {
  LibraryState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++state.liveHandles;
}

void NoteHandleGone() {
  LibraryState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.liveHandles > 0) --state.liveHandles;
  state.GiveBackWhenDone();
}

int HeldLibraryInits() {
  LibraryState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.inits;
}

}  // namespace vesko

extern "C" {

CURLcode __wrap_curl_global_init(long flags) {
  LibraryState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const CURLcode result = __real_curl_global_init(flags);
  if (result == CURLE_OK) {
    ++state.inits;
    state.released = false;
  }
  return result;
}

void __wrap_curl_global_cleanup() {
  LibraryState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.released = true;
  state.GiveBackWhenDone();
}

}  // extern "C"
