/*
 * Keeps one process-wide list of call names in the order they were noted, repeats included, with a
 * single mutex guarding every append, copy and search.
 */
#include "shell/unfinished_calls.h"

#include <algorithm>
#include <mutex>

namespace vesko {
namespace {

// Never destroyed: the application object's destructor may still get here at exit.
std::mutex& CallsMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::vector<std::string>& Calls() {
  static auto* calls = new std::vector<std::string>;
  return *calls;
}

}  // namespace

void NoteUnfinishedCall(const char* name) {
  std::lock_guard<std::mutex> lock(CallsMutex());
  Calls().emplace_back(name);
}

// The copy is made before the lock is released, so callers can walk it freely.
std::vector<std::string> UnfinishedCallsReached() {
  std::lock_guard<std::mutex> lock(CallsMutex());
  return Calls();
}

bool WasUnfinishedCallReached(const std::string& name) {
  std::lock_guard<std::mutex> lock(CallsMutex());
  return std::find(Calls().begin(), Calls().end(), name) != Calls().end();
}

}  // namespace vesko
