#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "platform/win/win.h"
#include "tests/fixtures/scoped.h"

namespace {

std::wstring tempPath() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, buf);
  return n == 0 || n >= MAX_PATH ? std::wstring() : std::wstring(buf, n);
}

std::string readAll(const std::wstring& path) {
  std::ifstream in(platform::NativePath(path.c_str()), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::wstring& path, const std::string& text) {
  std::ofstream(platform::NativePath(path.c_str()), std::ios::binary) << text;
}

// A fresh folder under the private temporary folder for one test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tempPath() + L"files-test-" + std::to_wstring(getpid());
    ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + platform::NativePath(root_.c_str()) + "'";
    ASSERT_EQ(0, std::system(cmd.c_str()));
  }
  std::wstring at(const std::wstring& name) const { return root_ + L"/" + name; }
  std::wstring root_;
};

TEST(TempPath, IsPrivateToTheUserAndEndsInSlash) {
  std::wstring temp = tempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(L'/', temp.back());
  struct stat st;
  ASSERT_EQ(0, lstat(platform::NativePath(temp.c_str()).c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(geteuid(), st.st_uid);
  EXPECT_EQ(0700u, st.st_mode & 0777);

  wchar_t tiny[2];
  EXPECT_EQ(temp.size() + 1, GetTempPathW(2, tiny)) << "too small a buffer asks for the size";
}

TEST(TempPath, RefusesAFolderOthersCanReachOrThatIsALink) {
  std::wstring temp = tempPath();
  std::string base = platform::NativePath(temp.c_str()) + "override-" + std::to_string(getpid());
  ASSERT_EQ(0, mkdir(base.c_str(), 0700));
  ASSERT_EQ(0, symlink("/tmp", (base + "/link").c_str()));

  platform::SetTempFolder(platform::FromUtf8(base + "/link"));
  wchar_t buf[MAX_PATH];
  EXPECT_EQ(0u, GetTempPathW(MAX_PATH, buf)) << "a symbolic link to a shared folder";

  ASSERT_EQ(0, mkdir((base + "/open").c_str(), 0777));
  chmod((base + "/open").c_str(), 0777);
  platform::SetTempFolder(platform::FromUtf8(base + "/open"));
  ASSERT_NE(0u, GetTempPathW(MAX_PATH, buf)) << "an own folder is tightened, not refused";
  struct stat st;
  ASSERT_EQ(0, stat((base + "/open").c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777);

  platform::SetTempFolder(L"");
  EXPECT_EQ(temp, tempPath());
  std::system(("rm -rf '" + base + "'").c_str());
}

TEST(TempPath, AFolderTakenByAnotherUserGivesWayToAFreshPrivateOne) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to hand a folder to another user";
  std::string base = "/tmp/vesko-temp-test-" + std::to_string(getpid());
  ASSERT_EQ(0, mkdir(base.c_str(), 0755));
  std::string taken = base + "/vesko-" + std::to_string(geteuid());
  ASSERT_EQ(0, mkdir(taken.c_str(), 0777));
  ASSERT_EQ(0, chown(taken.c_str(), 65534, 65534));
  vtest::ScopedEnv noRuntimeDir("XDG_RUNTIME_DIR", std::nullopt);
  vtest::ScopedEnv tmpdir("TMPDIR", base);

  std::wstring temp = tempPath();
  ASSERT_FALSE(temp.empty());
  std::string native = platform::NativePath(temp.c_str());
  EXPECT_EQ(0u, native.rfind(taken + "-", 0)) << native;
  struct stat st;
  ASSERT_EQ(0, lstat(native.c_str(), &st));
  EXPECT_EQ(geteuid(), st.st_uid);
  EXPECT_EQ(0700u, st.st_mode & 0777);
  EXPECT_EQ(temp, tempPath()) << "the same folder for the whole process";
  std::system(("rm -rf '" + base + "'").c_str());
}

TEST(TempPath, AVariableThatNamesNoUsableFolderGivesWayToTheNextThenToTheSystemsFolder) {
  const std::string base = "/tmp/vesko-temp-fallback-" + std::to_string(getpid());
  ASSERT_EQ(0, mkdir(base.c_str(), 0700));
  ASSERT_EQ(0, mkdir((base + "/tmp").c_str(), 0700));
  ASSERT_EQ(0, mkdir((base + "/temp").c_str(), 0700));
  std::ofstream(base + "/file") << "not a folder";
  const std::string uid = std::to_string(geteuid());
  const struct {
    const char *name, *tmpdir, *tmp, *temp;
    std::string expected;
  } cases[] = {
      {"missing TMPDIR", "/missing", "tmp", "temp", base + "/tmp/vesko-" + uid},
      {"TMPDIR a file", "file", "tmp", "temp", base + "/tmp/vesko-" + uid},
      {"TMP relative", "/missing", "relative", "temp", base + "/temp/vesko-" + uid},
      {"none usable", "/missing", "/missing-too", "file", std::string(P_tmpdir) + "/vesko-" + uid},
  };
  vtest::SavedEnv savedTmpdir("TMPDIR"), savedTmp("TMP"), savedTemp("TEMP");
  vtest::ScopedEnv noRuntimeDir("XDG_RUNTIME_DIR", std::nullopt);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto at = [&](const char* value) {
      return value[0] == '/' || std::string(value) == "relative" ? std::string(value) : base + "/" + value;
    };
    setenv("TMPDIR", at(c.tmpdir).c_str(), 1);
    setenv("TMP", at(c.tmp).c_str(), 1);
    setenv("TEMP", at(c.temp).c_str(), 1);
    EXPECT_EQ(platform::NativePath(tempPath().c_str()), c.expected + "/");
  }
  std::system(("rm -rf '" + base + "'").c_str());
}

TEST(ModuleFileName, HostExecutableByDefaultAndOverridable) {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  ASSERT_GT(n, 0u);
  std::wstring exe(buf, n);
  EXPECT_NE(std::wstring::npos, exe.find(L"platform_tests")) << platform::ToUtf8(exe);

  platform::SetHostExecutablePath(L"/opt/editor/bin/editor");
  n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  EXPECT_EQ(L"/opt/editor/bin/editor", std::wstring(buf, n));

  wchar_t small[5];
  EXPECT_EQ(5u, GetModuleFileNameW(nullptr, small, 5));
  EXPECT_EQ(L"/opt", std::wstring(small)) << "truncated and terminated";
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());

  platform::SetHostExecutablePath(L"");
  n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  EXPECT_EQ(exe, std::wstring(buf, n));

  // Each loaded object has its own instance handle; the shared library names its own file.
  HINSTANCE library =
      platform::ModuleInstanceOf(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(&GetTickCount)));
  ASSERT_NE(nullptr, library);
  EXPECT_NE(platform::ThisModuleInstance(), library);
  n = GetModuleFileNameW(library, buf, MAX_PATH);
  EXPECT_NE(std::wstring::npos, std::wstring(buf, n).find(L"libvesko_platform.so"));
  n = GetModuleFileNameW(platform::ThisModuleInstance(), buf, MAX_PATH);
  EXPECT_EQ(exe, std::wstring(buf, n));
  EXPECT_EQ(0u, GetModuleFileNameW(reinterpret_cast<HMODULE>(0x10), buf, MAX_PATH));
}

TEST_F(FilesTest, DirectoriesAndAttributes) {
  std::wstring dir = at(L"sub");
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.c_str()));
  EXPECT_FALSE(CreateDirectoryW(at(L"missing/sub").c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(dir.c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(dir.c_str()));
  EXPECT_TRUE(SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL));

  std::wstring file = at(L"a.pdf");
  writeAll(file, "x");
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(file.c_str()));
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(FILE_ATTRIBUTE_READONLY, GetFileAttributesW(file.c_str()));
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(file.c_str()));

  EXPECT_FALSE(DeleteFileW(dir.c_str())) << "DeleteFileW never removes a directory";
  EXPECT_TRUE(DeleteFileW(file.c_str()));
  EXPECT_FALSE(DeleteFileW(file.c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_TRUE(RemoveDirectoryW(dir.c_str()));
}

TEST_F(FilesTest, FindEntriesByNameAndPattern) {
  writeAll(at(L"one.pdf"), "1");
  writeAll(at(L"two.PDF"), "22");
  writeAll(at(L"note.txt"), "333");
  CreateDirectoryW(at(L"Fördér").c_str(), nullptr);

  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(at(L"Fördér").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  EXPECT_EQ(L"Fördér", std::wstring(data.cFileName));
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindClose(h)) << "a closed handle is detected";

  EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW(at(L"absent").c_str(), &data));
  EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW((root_ + L"/").c_str(), &data));

  std::set<std::wstring> names;
  h = FindFirstFileW(at(L"*").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  do names.insert(data.cFileName);
  while (FindNextFileW(h, &data));
  FindClose(h);
  EXPECT_EQ((std::set<std::wstring>{L".", L"..", L"one.pdf", L"two.PDF", L"note.txt", L"Fördér"}), names);

  h = FindFirstFileW(at(L"*.txt").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  EXPECT_EQ(L"note.txt", std::wstring(data.cFileName));
  EXPECT_EQ(3u, data.nFileSizeLow);
  FindClose(h);
  EXPECT_EQ(0u, platform::OpenHandleCount());
}

TEST_F(FilesTest, MoveKeepsAnExistingTargetUnlessAskedToReplace) {
  writeAll(at(L"new"), "new");
  writeAll(at(L"old"), "old");
  EXPECT_FALSE(MoveFileExW(at(L"new").c_str(), at(L"old").c_str(), 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_EQ("old", readAll(at(L"old")));
  EXPECT_TRUE(MoveFileExW(at(L"new").c_str(), at(L"old").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ("new", readAll(at(L"old")));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(at(L"new").c_str()));

  EXPECT_TRUE(CopyFileW(at(L"old").c_str(), at(L"copy").c_str(), TRUE));
  EXPECT_FALSE(CopyFileW(at(L"old").c_str(), at(L"copy").c_str(), TRUE));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());
  EXPECT_FALSE(CopyFileW(at(L"absent").c_str(), at(L"copy").c_str(), FALSE));
  EXPECT_EQ("new", readAll(at(L"copy"))) << "a failed copy leaves the target alone";
}

TEST_F(FilesTest, FileHandlesReadWriteAndSize) {
  std::wstring path = at(L"data.bin");
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "hello", 5, &written, nullptr));
  EXPECT_EQ(5u, written);
  DWORD high = 7;
  EXPECT_EQ(5u, GetFileSize(h, &high));
  EXPECT_EQ(0u, high);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(INVALID_FILE_SIZE, GetFileSize(h, nullptr));

  h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  char buf[8] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &read, nullptr));
  EXPECT_EQ("hello", std::string(buf, read));
  CloseHandle(h);
}

TEST(CodePages, ConvertLeniently) {
  const char utf8[] = "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x93\x84";
  wchar_t wide[16];
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 16);
  EXPECT_EQ(std::wstring(L"Köln € \U0001F4C4") + L'\0', std::wstring(wide, n));
  EXPECT_EQ(n, MultiByteToWideChar(CP_ACP, 0, utf8, -1, nullptr, 0));

  const char bad[] = {'a', '\xC3', 'b', '\0', 'c'};
  n = MultiByteToWideChar(CP_ACP, 0, bad, 5, wide, 16);
  EXPECT_EQ((std::wstring{L'a', L'\xFFFD', L'b', L'\0', L'c'}), std::wstring(wide, n))
      << "malformed bytes and embedded NULs are converted, not rejected";
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, 5, wide, 16));
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 3));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());

  std::wstring back = {L'K', L'ö', static_cast<wchar_t>(0xD800), L'!'};
  char out[16];
  BOOL usedDefault = FALSE;
  n = WideCharToMultiByte(CP_ACP, 0, back.data(), 4, out, 16, nullptr, &usedDefault);
  EXPECT_EQ("K\xC3\xB6?!", std::string(out, n));
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ("Köln", platform::ToUtf8(platform::FromUtf8("Köln")));
}

TEST(Clock, TicksAndWallClockCanBeInjected) {
  DWORD a = GetTickCount();
  Sleep(20);
  EXPECT_GE(GetTickCount() - a, 15u);

  platform::SetTickSource([] { return 0x100000005ull; });
  EXPECT_EQ(5u, GetTickCount()) << "the 32-bit counter wraps";
  EXPECT_EQ(0x100000005ull, GetTickCount64());
  platform::SetTickSource(nullptr);
  EXPECT_LT(GetTickCount64(), 0x100000000ull);

  platform::SetWallClock([] {
    return std::chrono::system_clock::time_point(std::chrono::seconds(951782400));  // 2000-02-29
  });
  SYSTEMTIME st;
  GetSystemTime(&st);
  EXPECT_EQ(2000, st.wYear);
  EXPECT_EQ(2, st.wMonth);
  EXPECT_EQ(29, st.wDay);
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  uint64_t v = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  EXPECT_EQ(116444736000000000ull + 951782400ull * 10000000ull, v);
  platform::SetWallClock(nullptr);
}

TEST(Events, WaitWithBoundAndAutoReset) {
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(manual, 10));
  SetEvent(manual);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manual, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manual, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(automatic, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(automatic, 0)) << "reset by the wait";
  CloseHandle(manual);
  CloseHandle(automatic);
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(manual, 0));
}

}  // namespace
