// The debugger's output channel.  OutputDebugStringW is what the module calls, as on the real
// platform, where a debugger or a trace viewer shows the text.  Here the stand-in keeps every
// line for tests and the console editor, and copies it to standard error when the environment
// variable VESKO_TRACE is set.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

void OutputDebugStringW(LPCWSTR text);

namespace platform {

// Every text written so far, oldest first, as UTF-8.
std::vector<std::string> DebugOutput();
void ClearDebugOutput();

}  // namespace platform
