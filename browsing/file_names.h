// Names the user gives to server documents and folders.
#pragma once

#include <regex>

#include "platform/mfc/mfc.h"

namespace vesko {

// Matches a name that holds any of / : * ? " < > | (the backslash, the ninth character a name
// may not hold, is searched for separately).
std::wregex FileNameRegex();

// True when the name holds one of the nine characters a server name may not hold:
// / \ : * ? " < > |
bool HasForbiddenNameCharacter(const CString& name);

}  // namespace vesko
