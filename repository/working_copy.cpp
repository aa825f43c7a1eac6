#include "repository/working_copy.h"

#include "platform/win/files.h"
#include "repository/cmis_object.h"
#include "repository/text.h"

namespace vesko {

namespace {

const DWORD kTempPathBufferLength = 260;

std::wstring AccountText(const CmisObject& document) {
  std::wstring text = Utf8ToWide(document.user + document.repositoryId);
  for (wchar_t& c : text) {
    // NUL would cut every system call's path short.
    if (c == L'/' || c == L'\\' || c == L':' || c == L'@' || c == L'.' || c == L'\0') c = L'_';
  }
  return text;
}

std::wstring FileNameInside(const std::string& serverName) {
  std::wstring name = Utf8ToWide(serverName);
  for (wchar_t& c : name) {
    if (c == L'/' || c == L'\0') c = L'_';
  }
  if (name.empty() || name == L"." || name == L"..") name = L"_";
  return name;
}

// The user's temporary folder, ending in "/"; empty when the system gives none.
std::wstring TemporaryFolder() {
  std::wstring buffer(kTempPathBufferLength, L'\0');
  DWORD length = GetTempPathW(kTempPathBufferLength, &buffer[0]);
  if (length >= kTempPathBufferLength) {  // longer than usual: ask with the size it needs
    buffer.assign(length, L'\0');
    length = GetTempPathW(length, &buffer[0]);
    if (length >= buffer.size()) length = 0;
  }
  buffer.resize(length);
  return buffer;
}

void CreateOneDirectory(const std::wstring& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

bool DirectoryExists(const std::wstring& path) {
  std::wstring lookedUp = path;
  if (lookedUp.size() > 1 && lookedUp.back() == L'/') lookedUp.pop_back();
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(lookedUp.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  const bool isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  FindClose(find);
  return isDirectory;
}

bool CreateDirectoryChain(const std::wstring& path) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  std::wstring chain = path;
  if (chain.size() > 1 && chain.back() == L'/') chain.pop_back();
  for (size_t slash = chain.find(L'/', 1); slash != std::wstring::npos; slash = chain.find(L'/', slash + 1)) {
    CreateOneDirectory(chain.substr(0, slash));
  }
  CreateOneDirectory(chain);
  return true;
}

std::wstring MakeLocalWorkingCopyPath(const boost::shared_ptr<CmisObject>& document) {
  const bool archive = document->serverKind == 0 || document->serverKind == 1;
  const std::wstring folder = TemporaryFolder() + (archive ? L"KWA_0_" : L"ALF_2_") + AccountText(*document);
  CreateDirectoryChain(folder);
  return folder + L"/" + FileNameInside(document->name);
}

}  // namespace vesko
