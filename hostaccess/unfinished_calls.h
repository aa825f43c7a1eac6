// Calls that reached a function nobody installed: an upward call (hostaccess/upcalls.h) in a
// test that links only the lower folders.  Each records its name here and otherwise gives its
// failure answer, so that tests can see which paths would have left their layer.
#pragma once

#include <string>
#include <vector>

namespace vesko {

void NoteUnfinishedCall(const char* name);
// The names recorded so far, in call order (a name appears once per call).
std::vector<std::string> UnfinishedCallsReached();
bool WasUnfinishedCallReached(const std::string& name);

}  // namespace vesko
