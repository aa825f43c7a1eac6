/*
 * Checks that text is encrypted to Base64 and back with a key read from a file, and which key
 * files are accepted. The fixture names the key file through VESKO_CONNECTOR_KEY_FILE, and the
 * code under test follows a change of it within the process, so a test switches keys by calling
 * UseKeyFile. Tests with fixed cipher texts write a known key first; others let the first
 * ProtectValue create one. A refused key file shows as empty results plus a line in the debug
 * output, which is cleared before the calls that are judged by it.
 */
#include "repository/protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/debug_output.h"
#include "repository/text.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

// Key bytes 0..15, initialisation vector bytes 16..31.
std::string CountingKeyMaterial() {
  std::string material;
  // The material starts with a NUL and contains both line break characters, so it survives only if
  // it is written and read as 32 raw bytes.
  for (int i = 0; i < 32; ++i) material += static_cast<char>(i);
  return material;
}

std::string LastDebugLine() {
  const std::vector<std::string> lines = platform::DebugOutput();
  // back() on an empty vector is undefined; with empty text a missing message shows up as a failed
  // search instead.
  return lines.empty() ? std::string() : lines.back();
}

class ProtectionTest : public ::testing::Test {
 protected:
  vtest::SavedEnv savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"};
  // Nothing is created here: the folder and the key file are left for the first ProtectValue to
  // make.
  void SetUp() override { UseKeyFile(dir_.file("keys/protection.key")); }
  void UseKeyFile(const std::string& path) {
    keyFile_ = path;
    // The 1 replaces an existing value; with 0 a second call in the same test would change
    // nothing.
    setenv("VESKO_CONNECTOR_KEY_FILE", path.c_str(), 1);
  }
  // A key file as the user's own, private to the user.
  std::string WriteKeyFile(const std::string& relative, const std::string& material, mode_t mode = 0600) {
    const std::string path = dir_.write(relative, material);
    // chmod is not subject to the umask, so modes such as 0602 arrive exactly as asked for.
    chmod(path.c_str(), mode);
    return path;
  }

  vtest::TempDir dir_{"protection"};
  std::string keyFile_;
};

TEST_F(ProtectionTest, KnownKeyGivesTheStandardCipherText) {
  UseKeyFile(WriteKeyFile("fixed.key", CountingKeyMaterial()));
  // Expected values from an independent AES-128-CBC implementation with PKCS#7 padding.
  EXPECT_EQ(ProtectValue(L"secret"), L"FrMua80NF7Kat3VkDGNe2p==");
  // Empty text still gives one block, made of padding alone, so it differs from the empty result
  // of a failure.
  EXPECT_EQ(ProtectValue(L""), L"CpQLtUFu8EXxw5RYxlPqWg==");
  EXPECT_EQ(ProtectValue(L"p\u00E4ss w\u00F6rd"), L"i1PHKqt6hNVE9UoxzokhRg==");
  EXPECT_EQ(UnprotectValue(L"i1PHKqt6hNVE9UoxzokhRg=="), L"p\u00E4ss w\u00F6rd");
}

TEST_F(ProtectionTest, UnprotectingChecksTheWholePaddingAndTheText) {
  UseKeyFile(WriteKeyFile("fixed.key", CountingKeyMaterial()));
  // Blocks encrypted without padding by an independent implementation (openssl enc -nopad).
  const struct {
    const char* name;
    std::wstring value, plain;
  } cases[] = {
      {"eight pad bytes of 8", L"lcJqJqYiqXaFL2cvOwyCdf==", L"password"},
      {"a whole block of 16", L"tDXy/PgFcW+NYX0NkPJHaCnxLaEiZxzTfXbZ7EnEo4Q=", L"abcdefghijklmnop"},
      {"UTF-8 text", L"p5IWEUL5qq4JMASL3TwrHA==", L"p\u00E4ss"},
      {"last byte above 16", L"0Amf5Clgza9dQDvaLHMeKg==", L""},
      {"last byte 17", L"LG4h/akk2XZYOeImVDSveg==", L""},
      {"last byte 0", L"C71yXzCmKbwjHfP62m51Wg==", L""},
      {"one of five pad bytes differs", L"64cyj+6pQkc3xLo6ibdPrw==", L""},
      {"the first of sixteen pad bytes differs", L"tDXy/PgFcW+NYX0NkPJHaC/P8QWmAAGiTocfhL8eAsY=", L""},
      {"a byte that is never UTF-8", L"tZ+j9smSe7B7P0NCmgXKqg==", L""},
      {"a sequence cut short", L"CztFhgB8p7z+0uFLR+/rUw==", L""},
      {"an overlong form", L"DuECKUAKv0tH+euj11Ro9w==", L""},
      {"a surrogate", L"ShKZxHhH3wQXBceqk7RJ2g==", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnprotectValue(c.value), c.plain);
  }
}

TEST_F(ProtectionTest, OutputFormatFollowsTheBlockCount) {
  const std::wstring empty = ProtectValue(L"");
  // One block of 16 bytes is five groups of three and one byte over: 22 Base64 characters and two
  // equals signs.
  EXPECT_EQ(empty.size(), 24u);
  EXPECT_EQ(empty.substr(22), L"==");

  // 47 letters and one pad byte are 48 bytes, or 64 characters, which still fit on one line.
  const std::wstring of47 = ProtectValue(std::wstring(47, L'p'));  // three blocks
  EXPECT_EQ(of47.size(), 64u);
  EXPECT_EQ(of47.find(L'\r'), std::wstring::npos);

  // 48 letters need a further block of padding: 64 bytes, or 88 characters, so the line is broken
  // after 76.
  const std::wstring of48 = ProtectValue(std::wstring(48, L'p'));  // four blocks
  ASSERT_GT(of48.size(), 78u);
  EXPECT_EQ(of48.substr(76, 2), L"\r\n");
  EXPECT_EQ(of48.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                   L"0123456789+/=\r\n"),
            std::wstring::npos);
}

TEST_F(ProtectionTest, RoundTripIsDeterministic) {
  // 15 letters leave room for one pad byte and 16 call for an extra block. 200 letters become 208
  // bytes and 280 characters, so the way back has to cope with line breaks. The \U character takes
  // four bytes in UTF-8.
  for (const std::wstring& plain :
       {std::wstring(L""), std::wstring(L"a"), std::wstring(15, L'x'), std::wstring(16, L'x'),
        std::wstring(L"#{SMX}\u6587\U0001F4C4"), std::wstring(200, L'z')}) {
    const std::wstring once = ProtectValue(plain);
    EXPECT_EQ(ProtectValue(plain), once);
    EXPECT_EQ(UnprotectValue(once), plain);
  }
}

TEST_F(ProtectionTest, DamagedValuesGiveEmptyOrUnreadableText) {
  EXPECT_EQ(UnprotectValue(L""), L"");
  EXPECT_EQ(UnprotectValue(L"YWJj"), L"");  // 3 bytes: not whole blocks
  const std::wstring value = ProtectValue(L"password");
  EXPECT_EQ(UnprotectValue(value.substr(0, 12)), L"");  // 9 bytes
  // This value has the length of one whole block, so it does get decrypted. The key was made
  // during this test, so the outcome is not known beforehand and only inequality can be asked for.
  EXPECT_NE(UnprotectValue(L"AAAAAAAAAAAAAAAAAAAAAA=="), L"password");
  // Plain text ends at its first NUL character.
  EXPECT_EQ(UnprotectValue(ProtectValue(std::wstring(L"pass\0word", 9))), L"pass");
}

TEST_F(ProtectionTest, KeyFileIsCreatedPrivateAndReused) {
  const std::wstring first = ProtectValue(L"password");
  struct stat info {};
  ASSERT_EQ(stat(keyFile_.c_str(), &info), 0);
  // The mask drops the file type bits, which st_mode holds as well.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  ASSERT_EQ(stat(dir_.file("keys").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);  // the folder made for it too
  const std::string material = vtest::readFile(keyFile_);

  // Another installation has another key ...
  UseKeyFile(dir_.file("other.key"));
  EXPECT_NE(ProtectValue(L"password"), first);
  // ... and going back reads the first key file again, unchanged.
  UseKeyFile(dir_.file("keys/protection.key"));
  EXPECT_EQ(ProtectValue(L"password"), first);
  EXPECT_EQ(vtest::readFile(keyFile_), material);
}

TEST_F(ProtectionTest, OnlyAPrivateKeyFileOfTheUserInAPrivateFolderIsUsed) {
  const bool root = geteuid() == 0;  // only root can give a file to another user
  const std::string key = CountingKeyMaterial();
  struct Case {
    const char* name;
    // Called when the row's turn comes, so the table itself touches no files.
    std::function<std::string()> make;  // returns the key file path
    bool usable;
  };
  // The umask can take bits away in mkdir, so chmod sets the mode afterwards. The sticky bit, as
  // in the 01777 row, does not make a folder that others may write to acceptable.
  auto folder = [&](const std::string& name, mode_t mode) {
    mkdir(dir_.file(name).c_str(), 0700);
    chmod(dir_.file(name).c_str(), mode);
    return dir_.file(name);
  };
  const Case cases[] = {
      {"0600", [&] { return WriteKeyFile("a/k", key); }, true},
      {"0400", [&] { return WriteKeyFile("b/k", key, 0400); }, true},
      {"in a folder others may read",
       [&] { return WriteKeyFile(folder("c", 0755).substr(dir_.path().size() + 1) + "/k", key); }, true},
      {"readable by the group", [&] { return WriteKeyFile("d/k", key, 0640); }, false},
      {"readable by everyone", [&] { return WriteKeyFile("e/k", key, 0644); }, false},
      {"writable by everyone", [&] { return WriteKeyFile("f/k", key, 0602); }, false},
      {"one byte too long", [&] { return WriteKeyFile("g/k", key + "x"); }, false},
      {"one byte too short", [&] { return WriteKeyFile("h/k", key.substr(1)); }, false},
      {"a link to a good key file",
       [&] {
         // The target would be accepted under its own name, so the link alone is the reason for
         // refusal.
         const std::string target = WriteKeyFile("i/target", key);
         symlink(target.c_str(), dir_.file("i/k").c_str());
         return dir_.file("i/k");
       },
       false},
      {"a pipe",
       [&] {
         folder("j", 0700);
         // Opening a pipe for reading normally waits for a writer, so a check that came only after
         // such an open would hang here.
         mkfifo(dir_.file("j/k").c_str(), 0600);
         return dir_.file("j/k");
       },
       false},
      {"a folder", [&] { return folder("k", 0700) + "/"; }, false},
      {"in a folder others may write to",
       [&] {
         folder("l", 0700);
         WriteKeyFile("l/k", key);
         // The key file itself is private and correct; only the folder's mode, opened up after the
         // file was written, rules it out.
         chmod(dir_.file("l").c_str(), 0777);
         return dir_.file("l/k");
       },
       false},
      {"in a folder the group may write to",
       [&] {
         folder("m", 0700);
         WriteKeyFile("m/k", key);
         chmod(dir_.file("m").c_str(), 0770);
         return dir_.file("m/k");
       },
       false},
      {"missing in a folder others may write to", [&] { return folder("n", 01777) + "/k"; }, false},
      {"in a folder reached through a link",
       [&] {
         // Folder and key file are both acceptable by their real path, so only the link in the
         // path can cause the refusal.
         WriteKeyFile("o/k", key);
         symlink(dir_.file("o").c_str(), dir_.file("o-link").c_str());
         return dir_.file("o-link/k");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make();
    struct stat info {};
    // lstat does not follow a link, so the linked key file does not count as regular here.
    const bool regular = lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    // The content is kept only for refused regular files, to show later that they were not
    // replaced. Reading the pipe at this point would block the test.
    const std::string before = c.usable || !regular ? "" : vtest::readFile(path);
    UseKeyFile(path);
    // Cleared after the row has made its files and before the two calls, so that the count below
    // covers just these.
    platform::ClearDebugOutput();
    const std::wstring protectedValue = ProtectValue(L"secret");
    const std::wstring unprotected = UnprotectValue(L"FrMua80NF7Kat3VkDGNe2p==");
    const std::vector<std::string> said = platform::DebugOutput();
    if (c.usable) {
      EXPECT_EQ(protectedValue, L"FrMua80NF7Kat3VkDGNe2p==");
      EXPECT_EQ(unprotected, L"secret");
      EXPECT_TRUE(said.empty());
    } else {
      EXPECT_EQ(protectedValue, L"");
      EXPECT_EQ(unprotected, L"");
      // Said once, naming the file, for both calls.
      ASSERT_EQ(said.size(), 1u);
      EXPECT_NE(said[0].find(path), std::string::npos) << said[0];
      if (!before.empty()) {
        EXPECT_EQ(vtest::readFile(path), before);  // left alone
      }
    }
  }
  // The rest gives files away with chown, which an ordinary user may not do.
  if (!root) return;

  // Belonging to another user.
  const std::string theirs = WriteKeyFile("p/k", key);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  UseKeyFile(theirs);
  // Without this a message from an earlier row could be taken for the answer to this call.
  platform::ClearDebugOutput();
  EXPECT_EQ(ProtectValue(L"secret"), L"");
  EXPECT_NE(LastDebugLine().find("another user"), std::string::npos);
  const std::string inTheirFolder = WriteKeyFile("q/k", key);
  // The key file still belongs to the user; only its folder changes hands, and that alone must be
  // enough for refusal.
  ASSERT_EQ(chown(dir_.file("q").c_str(), 65534, 65534), 0);
  UseKeyFile(inTheirFolder);
  platform::ClearDebugOutput();
  EXPECT_EQ(ProtectValue(L"secret"), L"");
  EXPECT_NE(LastDebugLine().find("another user"), std::string::npos);
}

TEST_F(ProtectionTest, AKeyFileIsNotMadeInAFolderOthersMayWriteTo) {
  mkdir(dir_.file("shared").c_str(), 0700);
  chmod(dir_.file("shared").c_str(), 0777);
  UseKeyFile(dir_.file("shared/protection.key"));
  EXPECT_EQ(ProtectValue(L"password"), L"");
  // The refusal has to come before anything is created, or be cleaned up: no key file may be there
  // afterwards.
  EXPECT_NE(access(keyFile_.c_str(), F_OK), 0);
}

// The file is refused for its length alone, before anything of it is read: the right 32 bytes
// and one more are no key, and the reason said is the length.
TEST_F(ProtectionTest, AKeyFileOfThirtyThreeBytesIsRefusedForItsLength) {
  UseKeyFile(WriteKeyFile("long/k", CountingKeyMaterial() + "x"));
  platform::ClearDebugOutput();
  EXPECT_EQ(ProtectValue(L"secret"), L"");
  // The first 32 bytes are the right key, so code that ignored the extra byte would return
  // "secret" here.
  EXPECT_EQ(UnprotectValue(L"FrMua80NF7Kat3VkDGNe2p=="), L"");
  const std::vector<std::string> said = platform::DebugOutput();
  // Two calls were refused, yet the reason is reported once.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("does not hold 32 bytes"), std::string::npos) << said[0];
}

TEST(ProtectionKeyFileTest, DefaultsToTheUsersConfigurationFolder) {
  // A key file named in this variable would take precedence and hide the default.
  vtest::ScopedEnv noKeyFile("VESKO_CONNECTOR_KEY_FILE", std::nullopt);
  vtest::SavedEnv savedHome("HOME");
  {
    // XDG_CONFIG_HOME wins while it is set, whatever HOME holds; without it the path falls back to
    // .config under HOME. Only the path is worked out, so neither folder has to exist.
    vtest::ScopedEnv config("XDG_CONFIG_HOME", "/home/u/.cfg");
    EXPECT_EQ(ProtectionKeyFilePath(), "/home/u/.cfg/vesko-archive-connector/protection.key");
  }
  vtest::ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
  vtest::ScopedEnv home("HOME", "/home/u");
  EXPECT_EQ(ProtectionKeyFilePath(), "/home/u/.config/vesko-archive-connector/protection.key");
}

}  // namespace
}  // namespace vesko
