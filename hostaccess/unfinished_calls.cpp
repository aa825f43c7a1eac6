// Calls that reached a function nobody installed.
#include "hostaccess/unfinished_calls.h"

#include <algorithm>
#include <mutex>

namespace vesko {
namespace {

struct CallLog {
  std::mutex mutex;
  std::vector<std::string> calls;
};

// Made before and destroyed after every ordinary global of the module: the application
// object's destructor may still record a call at unload.
__attribute__((init_priority(101))) CallLog callLog;

}  // namespace

void NoteUnfinishedCall(const char* name) {
  std::lock_guard<std::mutex> lock(callLog.mutex);
  callLog.calls.emplace_back(name);
}

std::vector<std::string> UnfinishedCallsReached() {
  std::lock_guard<std::mutex> lock(callLog.mutex);
  return callLog.calls;
}

bool WasUnfinishedCallReached(const std::string& name) {
  std::lock_guard<std::mutex> lock(callLog.mutex);
  return std::find(callLog.calls.begin(), callLog.calls.end(), name) != callLog.calls.end();
}

}  // namespace vesko
