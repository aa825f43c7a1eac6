// File-system calls on POSIX paths ("/" separates; wide paths are UTF-8 on disk).
#include "platform/win/files.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/win/text.h"

namespace {

// Implements the Windows file calls with POSIX system calls: wide paths become UTF-8 through
// NativePath, and errno values become last-error codes. Open files and directory searches are
// kernel objects behind handles, looked up by type on each use, so a handle of the wrong kind is
// refused. Moves across file systems and plain copies share one routine that writes beside the
// target and then puts the result in place. The mutex guards the two paths the host can set and
// also the fallback temporary folder, which is reached through GetTempPathW while it holds the
// lock.
std::mutex g_pathsMutex;
std::wstring g_hostExecutable;  // empty: /proc/self/exe
std::wstring g_tempFolder;      // empty: the default

// Several errno values share one code, and unlisted ones become ERROR_INVALID_FUNCTION. Callers
// that want another code for ENOENT or EEXIST test errno before coming here.
DWORD errorFromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EISDIR:
    case EINVAL:
    case ENAMETOOLONG: return ERROR_INVALID_PARAMETER;
    default: return ERROR_INVALID_FUNCTION;
  }
}

// Reads errno, so nothing that may change it can stand between the failing call and this one.
BOOL failWithErrno() {
  SetLastError(errorFromErrno(errno));
  return FALSE;
}

// Copies text into a caller's buffer the way the system's path queries do.
DWORD copyOut(const std::wstring& text, LPWSTR buffer, DWORD length) {
  // The length must leave room for the NUL. For a text of 7 characters, a length of 7 writes
  // nothing and returns 8; a length of 8 copies and returns 7.
  if (buffer == nullptr || length <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

// A directory that only its owner, the current user, can enter: made when missing.
bool ensurePrivateDirectory(const std::string& dir) {
  // An existing name is not an error yet; it has to pass the same checks as a folder just made.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat does not follow links, so a symbolic link at this name fails the directory test even
  // when it points to a suitable folder.
  if (lstat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // A folder the user owns but left open is tightened, not refused: mode 0755 has 055 set for
  // group and others, so it becomes 0700.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

// Unlike ensurePrivateDirectory, this only looks: it neither creates the folder nor changes its
// mode. The null test comes first because the variable may be unset.
bool isOwnPrivateDirectory(const char* dir) {
  struct stat st;
  return dir != nullptr && dir[0] == '/' && lstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

// Used when the usual folder of a base is taken by someone else: a fresh private folder for
// this process.
std::string g_fallbackTempFolder;

// Runs with g_pathsMutex held. The folder is reused while the base stays the same; the added "/"
// keeps a folder under "/tmpx" from matching base "/tmp". Another base gets a new folder, which
// replaces the remembered one.
std::string fallbackTempFolder(const std::string& base) {
  if (g_fallbackTempFolder.empty() || g_fallbackTempFolder.rfind(base + "/", 0) != 0) {
    std::string pattern = base + "/vesko-" + std::to_string(geteuid()) + "-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer ending
    // in NUL.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) return std::string();
    g_fallbackTempFolder = buf.data();
  }
  return g_fallbackTempFolder;
}

// Where the temporary folder may be, in the system's order: the variables TMPDIR, TMP and
// TEMP where they name a full path, then the system's own temporary folder.
std::vector<std::string> tempBases() {
  std::vector<std::string> bases;
  for (const char* variable : {"TMPDIR", "TMP", "TEMP"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') bases.push_back(value);
  }
  bases.push_back(P_tmpdir);
  // Without this, "/tmp/" and "/tmp" would give different folder names; both become "/tmp". A lone
  // "/" is kept.
  for (std::string& base : bases) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
  }
  return bases;
}

// The user's private folder in the first base that can hold one; empty when none can.
std::string defaultTempFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The runtime folder itself must already be private; only the subfolder below it is created.
  if (isOwnPrivateDirectory(runtime)) {
    const std::string folder = std::string(runtime) + "/vesko-temp";
    if (ensurePrivateDirectory(folder)) return folder;
  }
  for (const std::string& base : tempBases()) {
    const std::string folder = base + "/vesko-" + std::to_string(geteuid());
    if (ensurePrivateDirectory(folder)) return folder;
    // Someone else holds the usual name here: a fresh one beside it. A base that does not
    // exist or cannot be written gives way to the next.
    const std::string fresh = fallbackTempFolder(base);
    // The remembered folder may have been deleted or changed since the last call, so it is checked
    // again and made anew if missing.
    if (!fresh.empty() && ensurePrivateDirectory(fresh)) return fresh;
  }
  return std::string();
}

std::wstring hostExecutablePath() {
  {
    std::lock_guard<std::mutex> lock(g_pathsMutex);
    if (!g_hostExecutable.empty()) return g_hostExecutable;
  }
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return std::wstring();
  // readlink adds no NUL, so the string takes its length from the returned count.
  return platform::FromUtf8(std::string(buf.data(), static_cast<size_t>(n)));
}

void fillTime(FILETIME& ft, const struct timespec& ts) {
  // 100-nanosecond intervals since 1601-01-01.
  const uint64_t epochDelta = 116444736000000000ull;
  // Seconds and nanoseconds are scaled separately: 1 s and 250 ns after 1970 add 10000002
  // intervals, the remainder being dropped.
  uint64_t v = epochDelta + static_cast<uint64_t>(ts.tv_sec) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
}

// The name must be the last path component alone, since its first character decides HIDDEN. A
// directory ".cache" without owner write permission gives 0x13; NORMAL is never combined with
// another flag.
DWORD attributesOf(const std::string& name, const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if ((st.st_mode & S_IWUSR) == 0) a |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

// A path ending in "/" gives an empty name, which attributesOf accepts and does not treat as
// hidden.
std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void fillFindData(WIN32_FIND_DATAW& data, const std::string& name, const struct stat& st) {
  // Also clears the reserved fields and leaves the alternate name empty.
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = attributesOf(name, st);
  fillTime(data.ftCreationTime, st.st_ctim);
  fillTime(data.ftLastAccessTime, st.st_atim);
  fillTime(data.ftLastWriteTime, st.st_mtim);
  // Directories report size 0. A file of 5368709120 bytes is split into high 1 and low 1073741824.
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  std::wstring wide = platform::FromUtf8(name);
  // Keeps one place for the NUL in the fixed array.
  if (wide.size() >= MAX_PATH) wide.resize(MAX_PATH - 1);
  std::wmemcpy(data.cFileName, wide.c_str(), wide.size() + 1);
}

// State of one search: the names are collected when it starts, and next is the index of the first
// one not yet tried. Entries created later are therefore not reported.
class FindObject : public platform::KernelObject {
 public:
  std::string dir;
  std::vector<std::string> names;  // matching entries still to report
  size_t next = 0;
};

// Owns the descriptor: the destructor closes it, so no other code may close fd once it is wrapped.
class FileObject : public platform::KernelObject {
 public:
  explicit FileObject(int fd) : fd(fd) {}
  ~FileObject() override { ::close(fd); }
  const int fd;
};

// Reports failure as false with the reason in errno, which the callers translate. Cleanup calls
// can overwrite errno, so it is saved before them and put back before returning.
bool copyFileContents(const std::string& from, const std::string& to, bool failIfExists) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  const bool known = fstat(in, &st) == 0;
  // POSIX lets a directory be opened for reading, so it has to be turned away here.
  if (!known || S_ISDIR(st.st_mode)) {
    int e = known ? EISDIR : errno;
    ::close(in);
    errno = e;
    return false;
  }
  // Written beside the target first, so that a failed copy never leaves a truncated target.
  std::string tmp = to + ".part-" + std::to_string(getpid());
  // The part file lies in the target's folder, so the final link or rename stays within one file
  // system. A new file takes the source's permission bits, less the umask; set-user-ID and similar
  // bits are masked out.
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    int e = errno;
    ::close(in);
    errno = e;
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // write may accept less than asked: after 40000 of 65536 bytes, the next round writes the
    // remaining 25536.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  int e = errno;
  ::close(in);
  // close can report a write error that was held back, so it counts as a failed copy. An earlier
  // error keeps its own errno.
  if (::close(out) != 0 && ok) ok = false, e = errno;
  if (ok) {
    if (failIfExists) {
      // link fails with EEXIST when the target exists, so test and creation are one step; rename
      // would replace the target. On success the part name is removed and the target name remains.
      ok = ::link(tmp.c_str(), to.c_str()) == 0;
      e = errno;
      ::unlink(tmp.c_str());
    } else {
      ok = ::rename(tmp.c_str(), to.c_str()) == 0;
      e = errno;
    }
  }
  if (!ok) ::unlink(tmp.c_str());
  errno = e;
  return ok;
}

// The native forms of a source and a target path; false (ERROR_INVALID_PARAMETER) when either
// is missing.
bool nativePaths(LPCWSTR existing, LPCWSTR target, std::string& from, std::string& to) {
  from = platform::NativePath(existing);
  to = platform::NativePath(target);
  if (!from.empty() && !to.empty()) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace

namespace platform {

void SetHostExecutablePath(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(g_pathsMutex);
  g_hostExecutable = path;
}

void SetTempFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> lock(g_pathsMutex);
  // Trailing slashes are dropped because GetTempPathW adds one of its own.
  g_tempFolder = folder;
  while (g_tempFolder.size() > 1 && g_tempFolder.back() == L'/') g_tempFolder.pop_back();
}

// Null becomes an empty string, so callers can use one empty() test for a missing path.
std::string NativePath(LPCWSTR path) { return path == nullptr ? std::string() : ToUtf8(path); }

}  // namespace platform

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  // Held for the whole call, since the search for a default folder may also read and set
  // g_fallbackTempFolder.
  std::lock_guard<std::mutex> lock(g_pathsMutex);
  // A folder the host chose is refused outright when it is not private to the user.
  std::string folder = platform::ToUtf8(g_tempFolder);
  if (folder.empty()) {
    folder = defaultTempFolder();
  } else if (!ensurePrivateDirectory(folder)) {
    folder.clear();
  }
  if (folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // The folder exists by now, even when the caller is only asking for the size.
  return copyOut(platform::FromUtf8(folder) + L"/", buffer, bufferLength);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  std::wstring path;
  if (module == nullptr) {
    path = hostExecutablePath();
  } else {
    Dl_info info;
    // dladdr accepts any address inside a loaded object. Comparing the base makes sure the handle
    // is the module's load address and not some pointer into it.
    if (dladdr(reinterpret_cast<void*>(module), &info) == 0 || info.dli_fname == nullptr ||
        info.dli_fbase != reinterpret_cast<void*>(module)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    path = platform::FromUtf8(info.dli_fname);
    if (path.empty() || path[0] != L'/') path = hostExecutablePath();  // the executable itself
  }
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Truncation returns size itself, while a full copy returns less. With size 5, "/a/bcd" is
  // stored as "/a/b" plus NUL and 5 is returned.
  if (path.size() >= size) {
    std::wmemcpy(fileName, path.c_str(), size - 1);
    fileName[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::wmemcpy(fileName, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  if (path == nullptr || *path == L'\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (mkdir(platform::NativePath(path).c_str(), 0777) != 0) {
    // For mkdir, ENOENT means a parent folder is missing, so it is reported as a path error
    // instead of the file error the general mapping gives.
    if (errno == ENOENT) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
    return failWithErrno();
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  if (path == nullptr || rmdir(platform::NativePath(path).c_str()) != 0) return failWithErrno();
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
  struct stat st;
  std::string native = platform::NativePath(path);
  // stat follows links: a link reports its target's type and write permission, while HIDDEN still
  // depends on the link's own name.
  if (native.empty() || stat(native.c_str(), &st) != 0) {
    SetLastError(native.empty() ? ERROR_FILE_NOT_FOUND : errorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributesOf(baseName(native), st);
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  struct stat st;
  std::string native = platform::NativePath(path);
  if (native.empty() || stat(native.c_str(), &st) != 0) return failWithErrno();
  mode_t mode = st.st_mode & 07777;
  // Setting READONLY removes write permission for everyone, and clearing it gives write permission
  // back to the owner alone: 0664 becomes 0444, then 0644.
  mode_t wanted = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                                                         : mode | S_IWUSR;
  // With the mode already right, chmod is skipped, so the call also succeeds on an entry whose
  // mode the user may not change.
  if (wanted != mode && chmod(native.c_str(), wanted) != 0) return failWithErrno();
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  std::string native = platform::NativePath(path);
  struct stat st;
  // lstat looks at the entry itself, so a link to a directory is not taken for a directory; the
  // link is removed and its target stays.
  if (native.empty() || lstat(native.c_str(), &st) != 0) return failWithErrno();
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(native.c_str()) != 0) return failWithErrno();
  return TRUE;
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
  std::string from, to;
  if (!nativePaths(existing, target, from, to)) return FALSE;
  bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  // RENAME_NOREPLACE makes the kernel refuse an existing target within the rename itself. A
  // separate existence test would leave a gap in which another process could create the target.
  int rc = replace ? ::rename(from.c_str(), to.c_str())
                   : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (rc == 0) return TRUE;
  if (errno == EEXIST) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // rename cannot cross file systems. With the flag set, the file is copied under the same replace
  // rule, and the source is unlinked only after the copy has succeeded.
  if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) {
    if (!copyFileContents(from, to, !replace)) return failWithErrno();
    ::unlink(from.c_str());
    return TRUE;
  }
  return failWithErrno();
}

// Without the replace flag, an existing target makes the move fail, also when it falls back to
// copying.
BOOL MoveFileW(LPCWSTR existing, LPCWSTR target) { return MoveFileExW(existing, target, MOVEFILE_COPY_ALLOWED); }

BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) {
  std::string from, to;
  if (!nativePaths(existing, target, from, to)) return FALSE;
  if (!copyFileContents(from, to, failIfExists != FALSE)) {
    // An existing target is ERROR_FILE_EXISTS here, whereas the move calls report
    // ERROR_ALREADY_EXISTS.
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : errorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  std::string native = platform::NativePath(pattern);
  if (native.empty() || data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  size_t slash = native.find_last_of('/');
  std::string last = slash == std::string::npos ? native : native.substr(slash + 1);
  find->dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
  if (last.empty()) {  // "dir/" names no entry
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (last.find_first_of("*?") == std::string::npos) {
    // Existence is not tested yet; the stat in FindNextFileW does that, and a missing entry ends
    // in ERROR_FILE_NOT_FOUND below.
    find->names.push_back(last);
  } else {
    DIR* d = opendir(find->dir.c_str());
    if (d == nullptr) {
      SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno));
      return INVALID_HANDLE_VALUE;
    }
    // "*.*" matches every name, as it does on the system this layer stands in for.
    std::string glob = last == "*.*" ? "*" : last;
    // With no flags, a wildcard also matches a leading dot, so hidden entries are found by "*".
    // Matching is case-sensitive.
    while (struct dirent* e = readdir(d))
      if (fnmatch(glob.c_str(), e->d_name, 0) == 0) find->names.push_back(e->d_name);
    closedir(d);
  }
  HANDLE h = platform::RegisterHandle(find);
  // The first entry is fetched like every later one. When none is left, the handle is closed and
  // the error is set last, replacing the ERROR_NO_MORE_FILES left by FindNextFileW.
  if (!FindNextFileW(h, data)) {
    CloseHandle(h);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

BOOL FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data) {
  auto find = platform::LookupHandleAs<FindObject>(handle);
  if (!find || data == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  while (find->next < find->names.size()) {
    // The position moves on before the entry is examined, so an entry that fails stat is passed
    // over and not tried again.
    const std::string& name = find->names[find->next++];
    std::string full = find->dir == "/" ? "/" + name : find->dir + "/" + name;
    struct stat st;
    if (stat(full.c_str(), &st) != 0) continue;  // gone since the listing was read
    fillFindData(*data, name, st);
    return TRUE;
  }
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

BOOL FindClose(HANDLE handle) {
  // The type check keeps a file handle from being closed through this call.
  if (!platform::LookupHandleAs<FindObject>(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(handle);
}

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD, HANDLE) {
  std::string native = platform::NativePath(path);
  if (native.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  int flags = O_CLOEXEC;
  bool r = (access & GENERIC_READ) != 0, w = (access & GENERIC_WRITE) != 0;
  // When neither read nor write access is asked for, the file is opened read-only.
  flags |= (r && w) ? O_RDWR : (w ? O_WRONLY : O_RDONLY);
  // CREATE_NEW relies on O_EXCL, so test and creation are one step. OPEN_EXISTING adds no flag,
  // and a missing file then fails with ENOENT.
  switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  int fd = ::open(native.c_str(), flags, 0666);
  if (fd < 0) {
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : errorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // A read-only open succeeds on a directory. Asking the open descriptor, not the path, makes sure
  // the test concerns the very entry that was opened.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return platform::RegisterHandle(std::make_shared<FileObject>(fd));
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, void*) {
  auto file = platform::LookupHandleAs<FileObject>(handle);
  if (read) *read = 0;
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ssize_t n;
  // One read, repeated only when a signal interrupts it. It may return fewer bytes than asked; at
  // the end of the file it returns 0, which gives TRUE with a count of 0.
  do n = ::read(file->fd, buffer, toRead);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
  }
  if (read) *read = static_cast<DWORD>(n);
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, void*) {
  auto file = platform::LookupHandleAs<FileObject>(handle);
  if (written) *written = 0;
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const char* p = static_cast<const char*>(buffer);
  DWORD done = 0;
  // Unlike ReadFile, this goes on until all bytes are written. If 4 of 10 bytes are out when an
  // error comes, the call returns FALSE with a count of 4.
  while (done < toWrite) {
    ssize_t n = ::write(file->fd, p + done, toWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = done;
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  auto file = platform::LookupHandleAs<FileObject>(handle);
  struct stat st;
  if (!file || fstat(file->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  // A file of 4294967295 bytes has a low half equal to INVALID_FILE_SIZE. Clearing the last error
  // lets a caller tell that size from a failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}
