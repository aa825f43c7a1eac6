// ShellExecuteW and the registry.
#include "platform/win/shell.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/win/text.h"

namespace {

// Records shell requests and passes them to an optional handler, and serves registry calls from a
// text file. The two halves share no state, and each has its own mutex. Opening a key yields a
// made-up handle that maps to the key's normalized path; queries turn the handle back into that
// path and read the file afresh, so they see values written after the open. Writing a value reads
// the whole store, changes it in memory and replaces the file.
std::mutex g_shellMutex;
std::vector<platform::ShellRequest> g_requests;
std::function<bool(const platform::ShellRequest&)> g_shellHandler;

std::mutex g_registryMutex;
std::wstring g_registryFile;
std::map<uintptr_t, std::wstring> g_openKeys;  // handle -> "<root>\<path>" in lower case
// Grows by 4 per open (0x40000, 0x40004, ...) and is not wound back on close, so a closed handle
// does not come to name another key.
uintptr_t g_nextKey = 0x40000;

std::wstring lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

// An empty result means that the handle is not one of the four roots; callers use it as their
// validity test.
std::wstring rootName(HKEY root) {
  if (root == HKEY_CLASSES_ROOT) return L"hkey_classes_root";
  if (root == HKEY_CURRENT_USER) return L"hkey_current_user";
  if (root == HKEY_LOCAL_MACHINE) return L"hkey_local_machine";
  if (root == HKEY_USERS) return L"hkey_users";
  return std::wstring();
}

// Gives the form in which keys are compared: HKEY_CURRENT_USER with "\Software\Foo\" becomes
// "hkey_current_user\software\foo".
std::wstring normalizeKey(HKEY root, const std::wstring& path) {
  std::wstring p = lower(path);
  while (!p.empty() && p.back() == L'\\') p.pop_back();
  while (!p.empty() && p.front() == L'\\') p.erase(0, 1);
  return rootName(root) + L"\\" + p;
}

// Tabs separate fields and newlines end records, so neither may appear raw in a field. The
// backslash is doubled so that a literal backslash followed by "t" does not read back as a tab.
std::wstring escape(const std::wstring& s) {
  std::wstring out;
  for (wchar_t c : s) {
    if (c == L'\\')
      out += L"\\\\";
    else if (c == L'\t')
      out += L"\\t";
    else if (c == L'\n')
      out += L"\\n";
    else if (c == L'\r')
      out += L"\\r";
    else
      out += c;
  }
  return out;
}

std::wstring unescape(const std::wstring& s) {
  std::wstring out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A lone backslash at the end has nothing to escape and is kept as it is.
    if (s[i] != L'\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    wchar_t n = s[++i];
    // An unlisted escape yields the character itself, which also turns a doubled backslash into
    // one.
    out += n == L't' ? L'\t' : n == L'n' ? L'\n' : n == L'r' ? L'\r' : n;
  }
  return out;
}

// One value of the store, with its fields unescaped. A key has no record of its own: it exists
// through its values or those of keys below it.
struct Entry {
  std::wstring key;  // original spelling
  std::wstring name;
  std::wstring value;
};

std::vector<Entry> readStore(const std::wstring& file) {
  std::vector<Entry> entries;
  if (file.empty()) return entries;
  std::ifstream in(platform::ToUtf8(file), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::wstring w = platform::FromUtf8(line);
    size_t a = w.find(L'\t');
    // Without a first tab the second search is skipped, because npos + 1 would wrap to 0.
    size_t b = a == std::wstring::npos ? a : w.find(L'\t', a + 1);
    // Lines with fewer than two tabs are skipped, and so they are gone after the next
    // SetRegistryValue, which writes back only what was parsed.
    if (b == std::wstring::npos) continue;
    // The line is split before unescaping, so an escaped tab inside a field does not act as a
    // separator.
    entries.push_back(Entry{unescape(w.substr(0, a)), unescape(w.substr(a + 1, b - a - 1)), unescape(w.substr(b + 1))});
  }
  return entries;
}

}  // namespace

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand) {
  platform::ShellRequest request{
      owner,      verb ? verb : L"", file ? file : L"", parameters ? parameters : L"", directory ? directory : L"",
      showCommand};
  std::function<bool(const platform::ShellRequest&)> handler;
  {
    std::lock_guard<std::mutex> lock(g_shellMutex);
    g_requests.push_back(request);
    // The handler is copied under the lock but called after it is released, so it may itself call
    // ShellRequests or ShellExecuteW without deadlock.
    handler = g_shellHandler;
  }
  bool ok = !handler || handler(request);
  return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(ok ? 42 : SE_ERR_NOASSOC));
}

LSTATUS RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (rootName(root).empty()) return ERROR_INVALID_HANDLE;
  std::wstring key = normalizeKey(root, subKey ? subKey : L"");
  std::lock_guard<std::mutex> lock(g_registryMutex);
  bool exists = false;
  for (const Entry& e : readStore(g_registryFile)) {
    std::wstring k = lower(e.key);
    // The added backslash keeps the prefix match to whole path parts: "software\foo" is found
    // through "software\foo\bar" but not through "software\foobar".
    if (k == key || k.compare(0, key.size() + 1, key + L"\\") == 0) exists = true;
  }
  if (!exists) return ERROR_FILE_NOT_FOUND;
  uintptr_t id = g_nextKey;
  g_nextKey += 4;
  g_openKeys[id] = key;
  *result = reinterpret_cast<HKEY>(id);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  auto it = g_openKeys.find(reinterpret_cast<uintptr_t>(key));
  if (it == g_openKeys.end()) return ERROR_INVALID_HANDLE;
  std::wstring name = lower(valueName ? valueName : L"");
  for (const Entry& e : readStore(g_registryFile)) {
    if (lower(e.key) != it->second || lower(e.name) != name) continue;
    // Bytes including the NUL: "abc" needs (3 + 1) * 4 = 16.
    DWORD needed = static_cast<DWORD>((e.value.size() + 1) * sizeof(wchar_t));
    if (type) *type = REG_SZ;
    if (data == nullptr) {
      if (dataSize) *dataSize = needed;
      return ERROR_SUCCESS;
    }
    if (dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    // A short buffer is left untouched; only the size is reported, so the caller can retry.
    if (*dataSize < needed) {
      *dataSize = needed;
      return ERROR_MORE_DATA;
    }
    std::wmemcpy(reinterpret_cast<wchar_t*>(data), e.value.c_str(), e.value.size() + 1);
    *dataSize = needed;
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegCloseKey(HKEY key) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  return g_openKeys.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace platform {

std::vector<ShellRequest> ShellRequests() {
  std::lock_guard<std::mutex> lock(g_shellMutex);
  return g_requests;
}

void ClearShellRequests() {
  std::lock_guard<std::mutex> lock(g_shellMutex);
  g_requests.clear();
}

void SetShellHandler(std::function<bool(const ShellRequest&)> handler) {
  std::lock_guard<std::mutex> lock(g_shellMutex);
  g_shellHandler = std::move(handler);
}

// Open handles hold only key paths, so they stay open and read from the new file afterwards.
void SetRegistryFile(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  g_registryFile = path;
}

bool SetRegistryValue(HKEY root, const std::wstring& keyPath, const std::wstring& name, const std::wstring& value) {
  if (rootName(root).empty()) return false;
  std::lock_guard<std::mutex> lock(g_registryMutex);
  if (g_registryFile.empty()) return false;
  std::wstring key = normalizeKey(root, keyPath);
  std::vector<Entry> entries = readStore(g_registryFile);
  bool replaced = false;
  for (Entry& e : entries)
    if (lower(e.key) == key && lower(e.name) == lower(name)) e.value = value, replaced = true;
  // A new entry gets the normalized lower-case key, while a replaced one keeps the spelling it had
  // in the file.
  if (!replaced) entries.push_back(Entry{key, name, value});
  std::string tmp = ToUtf8(g_registryFile) + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the rename puts the new file in
    // place of the old one.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const Entry& e : entries)
      out << ToUtf8(escape(e.key) + L"\t" + escape(e.name) + L"\t" + escape(e.value)) << "\n";
    if (!out) return false;
  }
  return std::rename(tmp.c_str(), ToUtf8(g_registryFile).c_str()) == 0;
}

}  // namespace platform
