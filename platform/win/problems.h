// What the stand-in noticed that the real platform would not forgive: a UI thread blocked in a
// plain wait while a worker's send waits for it (a deadlock there), a send that could not be
// delivered, a thread object deleted under its running thread.  The editor lists these with
// its own problems (vhost::Problems); tests expect none.
#pragma once

#include <string>
#include <vector>

namespace platform {

void ReportProblem(const std::string& text);
std::vector<std::string> Problems();
void ClearProblems();

}  // namespace platform
