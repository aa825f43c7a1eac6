// Where a server document's local working copy lives.
#include "repository/working_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/files.h"
#include "repository/cmis_object.h"
#include "repository/text.h"
#include "repository/working_copy_record.h"

namespace vesko {

namespace {

const DWORD kTempPathBufferLength = 260;
const wchar_t kArchivePrefix[] = L"KWA_0_";
const wchar_t kAlfrescoPrefix[] = L"ALF_2_";
const std::size_t kPrefixLength = 6;

// The longest file name the file systems in use take, in bytes.
const std::size_t kMaxFileNameBytes = 255;
// An extension longer than this is taken for part of the name.
const std::size_t kMaxExtensionBytes = 16;
// "~" and eight digits of the name's digest.
const std::size_t kDigestMarkBytes = 9;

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
  return FitFileName(name);
}

std::size_t Utf8Size(const std::wstring& text) { return WideToUtf8(text).size(); }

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
  if (::mkdir(WideToUtf8(path).c_str(), 0700) == 0) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The working-copy folder as it now is: None when it is a directory of the user's own that
// is not a link.
LocalCopyFault CheckFolder(const std::wstring& folder) {
  struct stat info {};
  if (::lstat(WideToUtf8(folder).c_str(), &info) != 0) return LocalWriteFault(errno);
  if (S_ISLNK(info.st_mode)) return LocalCopyFault::FolderRefused;
  if (!S_ISDIR(info.st_mode)) return LocalCopyFault::WriteFailed;
  if (info.st_uid != ::geteuid()) return LocalCopyFault::FolderRefused;
  return LocalCopyFault::None;
}

}  // namespace

std::wstring FitFileName(const std::wstring& name, const std::wstring& suffix) {
  std::size_t dot = name.find_last_of(L'.');
  if (dot == std::wstring::npos || dot == 0 || Utf8Size(name.substr(dot)) > kMaxExtensionBytes) dot = name.size();
  const std::wstring stem = name.substr(0, dot);
  const std::wstring extension = name.substr(dot);
  if (Utf8Size(stem) + Utf8Size(suffix) + Utf8Size(extension) <= kMaxFileNameBytes) return stem + suffix + extension;

  const std::wstring mark = L"~" + Utf8ToWide(DigestOf(WideToUtf8(name)).substr(0, kDigestMarkBytes - 1));
  const std::size_t fixed = Utf8Size(mark) + Utf8Size(suffix) + Utf8Size(extension);
  std::wstring kept;
  std::size_t keptBytes = 0;
  for (wchar_t c : stem) {
    const std::size_t bytes = Utf8Size(std::wstring(1, c));
    if (keptBytes + bytes + fixed > kMaxFileNameBytes) break;
    kept += c;
    keptBytes += bytes;
  }
  return kept + mark + suffix + extension;
}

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

std::wstring MakeLocalWorkingCopyPath(const boost::shared_ptr<CmisObject>& document, LocalCopyFault* fault) {
  LocalCopyFault ignored = LocalCopyFault::None;
  LocalCopyFault& why = fault != nullptr ? *fault : ignored;
  // Without a full path the copy would land wherever the process happens to run.
  const std::wstring temporary = TemporaryFolder();
  if (temporary.empty() || temporary[0] != L'/') {
    why = LocalCopyFault::NoTempFolder;
    return std::wstring();
  }
  const bool archive = document->serverKind == 0 || document->serverKind == 1;
  const std::wstring folder = temporary + (archive ? kArchivePrefix : kAlfrescoPrefix) + AccountText(*document);
  CreateDirectoryChain(folder);
  // A planted link or another user's folder would take the copy somewhere else.
  why = CheckFolder(folder);
  if (why != LocalCopyFault::None) return std::wstring();
  return folder + L"/" + FileNameInside(document->name);
}

std::wstring NumberedWorkingCopyPath(const std::wstring& path, int n) {
  const std::size_t slash = path.find_last_of(L'/');
  const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
  return path.substr(0, nameStart) + FitFileName(path.substr(nameStart), L" (" + std::to_wstring(n) + L")");
}

bool IsInWorkingCopyFolder(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'/');
  if (slash == std::wstring::npos || slash + 1 == path.size()) return false;
  const std::wstring folder = path.substr(0, slash);
  const std::size_t folderStart = folder.find_last_of(L'/');
  if (folderStart == std::wstring::npos) return false;
  const std::wstring leaf = folder.substr(folderStart + 1);
  if (leaf.compare(0, kPrefixLength, kArchivePrefix) != 0 && leaf.compare(0, kPrefixLength, kAlfrescoPrefix) != 0)
    return false;
  const std::wstring temporary = TemporaryFolder();
  return !temporary.empty() && folder.compare(0, folderStart + 1, temporary) == 0 &&
         temporary.size() == folderStart + 1;
}

}  // namespace vesko
