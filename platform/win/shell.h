// ShellExecuteW and the registry.
//
// ShellExecuteW starts nothing by itself: every request is recorded, and the host may set a
// handler that acts on it (the console opens https addresses with xdg-open).  The registry is
// a small key store in a file that the host names (platform::SetRegistryFile): one line per
// value, "<root>\<key path>\t<value name>\t<value>", with "\t", "\n" and "\\" escaped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"

// Returns a value above 32 on success, as the system does (SE_ERR_NOASSOC when a handler
// refuses the request).
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT showCommand);
#define SE_ERR_NOASSOC 31

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)
#define HKEY_USERS ((HKEY)(uintptr_t)0x80000003u)

#define KEY_QUERY_VALUE 0x0001u
#define KEY_READ 0x20019u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_DWORD 4u

typedef LONG LSTATUS;
typedef DWORD REGSAM;

LSTATUS RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Values are text (REG_SZ): the size in bytes counts sizeof(wchar_t) per character and the
// terminating NUL.  ERROR_MORE_DATA with the size needed when the buffer is too small.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LSTATUS RegCloseKey(HKEY key);

namespace platform {

struct ShellRequest {
  HWND owner;
  std::wstring verb;
  std::wstring file;
  std::wstring parameters;
  std::wstring directory;
  int showCommand;
};

// Every ShellExecuteW call so far, in order.
std::vector<ShellRequest> ShellRequests();
void ClearShellRequests();
// Called for each request after it is recorded; false makes the call fail.
void SetShellHandler(std::function<bool(const ShellRequest&)> handler);

// The file behind the registry; empty (the default) is an empty registry.  Keys compare
// without regard to case, as the system's do.
void SetRegistryFile(const std::wstring& path);
// Writes one text value (creating the file); for hosts and tests that prepare the store.
bool SetRegistryValue(HKEY root, const std::wstring& keyPath, const std::wstring& name, const std::wstring& value);

}  // namespace platform
