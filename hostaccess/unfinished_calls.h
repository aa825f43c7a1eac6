// Calls into features that are not built yet.  Each such entry point records its name here
// and otherwise does nothing, so that the code paths that reach it can be seen by tests until
// the feature itself takes its place.
#pragma once

#include <string>
#include <vector>

namespace vesko {

void NoteUnfinishedCall(const char* name);
// The names recorded so far, in call order (a name appears once per call).
std::vector<std::string> UnfinishedCallsReached();
bool WasUnfinishedCallReached(const std::string& name);

}  // namespace vesko
