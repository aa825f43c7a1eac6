// Problems the stand-in editor noticed in the way a plug-in used it: calls of functions it does
// not serve, bad handles, calls from the wrong thread, malformed records. Tests expect none.
#pragma once

#include <string>
#include <vector>

namespace vhost {

void ReportProblem(const std::string& text);
std::vector<std::string> Problems();
void ClearProblems();

}  // namespace vhost
