// Names the user gives to server documents and folders.
#include "browsing/file_names.h"

#include <string>

namespace vesko {

std::wregex FileNameRegex() { return std::wregex(L".*[\\/:*?\"<>|].*", std::regex::ECMAScript); }

bool HasForbiddenNameCharacter(const CString& name) {
  const std::wstring text(name.GetString());
  return std::regex_match(text, FileNameRegex()) || text.find(L'\\') != std::wstring::npos;
}

}  // namespace vesko
