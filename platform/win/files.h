// File-system calls on POSIX paths ("/" separates; wide paths are UTF-8 on disk).
#pragma once

#include <string>

#include "platform/win/handles.h"
#include "platform/win/types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;

// The user's private temporary folder, ending in "/": $XDG_RUNTIME_DIR/vesko-temp when the
// runtime folder is the user's own, otherwise ${TMPDIR:-/tmp}/vesko-<uid>.  The folder is
// created with mode 0700 and used only when it is a real directory owned by the user with no
// access for group or others; when another user holds that name, a fresh private folder
// (mkdtemp) serves the process instead.  A folder set by platform::SetTempFolder that fails
// the checks is refused (0 returned).  Returns the length without the NUL; when the
// buffer is too small, the size needed including the NUL.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);

// A null module is the host executable (/proc/self/exe unless the host set another path);
// any other handle is a module instance handle (see platform/win/resources.h).  Truncates to
// the buffer (ERROR_INSUFFICIENT_BUFFER) like the system does.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
BOOL RemoveDirectoryW(LPCWSTR path);
// READONLY when the owner may not write, DIRECTORY, HIDDEN for a name starting with ".",
// NORMAL when no other attribute applies.
DWORD GetFileAttributesW(LPCWSTR path);
// Only READONLY has an effect (clears or sets the write permission bits); TRUE when the entry
// exists.
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);
BOOL DeleteFileW(LPCWSTR path);
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
BOOL MoveFileW(LPCWSTR existing, LPCWSTR target);
BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists);

// A pattern is a path whose last component may hold "*" and "?" wildcards; without wildcards
// it finds that one entry.  "." and ".." are reported like the system does for "dir/*".
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

// Files as kernel handles (closed with CloseHandle).  Sharing modes are accepted and ignored.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes, DWORD creation,
                   DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* overlapped);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);

namespace platform {
// The host sets where its executable lives (tests put a "plugins" folder beside a path of
// their own); an empty path goes back to /proc/self/exe.
void SetHostExecutablePath(const std::wstring& path);
// Tests may point the temporary folder elsewhere (the same ownership checks apply); an
// empty path goes back to the default.
void SetTempFolder(const std::wstring& folder);
// The UTF-8 form of a wide path.
std::string NativePath(LPCWSTR path);
}  // namespace platform
