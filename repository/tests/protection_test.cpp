#include "repository/protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "repository/text.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

// Key bytes 0..15, initialisation vector bytes 16..31.
std::string CountingKeyMaterial() {
  std::string material;
  for (int i = 0; i < 32; ++i) material += static_cast<char>(i);
  return material;
}

class ProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override { UseKeyFile(dir_.file("keys/protection.key")); }
  void UseKeyFile(const std::string& path) {
    keyFile_ = path;
    setenv("VESKO_CONNECTOR_KEY_FILE", path.c_str(), 1);
  }

  vtest::TempDir dir_{"protection"};
  std::string keyFile_;
};

TEST_F(ProtectionTest, KnownKeyGivesTheStandardCipherText) {
  UseKeyFile(dir_.write("fixed.key", CountingKeyMaterial()));
  // Expected values from an independent AES-128-CBC implementation with PKCS#7 padding.
  EXPECT_EQ(ProtectValue(L"secret"), L"FrOlo11LY0Fyd5OaEWQw9g==");
  EXPECT_EQ(ProtectValue(L""), L"CpQLtUFu8EXxw5RYxlPqWg==");
  EXPECT_EQ(ProtectValue(L"p\u00E4ss w\u00F6rd"), L"i1PHKqt6hNVE9UoxzokhRg==");
  EXPECT_EQ(UnprotectValue(L"i1PHKqt6hNVE9UoxzokhRg=="), L"p\u00E4ss w\u00F6rd");
}

TEST_F(ProtectionTest, PaddingIsTakenFromTheLastByteOnly) {
  UseKeyFile(dir_.write("fixed.key", CountingKeyMaterial()));
  // One block each, encrypted without padding by an independent implementation.
  const struct {
    const char* name;
    std::wstring value, plain;
  } cases[] = {
      {"last byte above 16: nothing dropped", L"0Amf5Clgza9dQDvaLHMeKg==", L"AAAAAAAAAAAAAAAA"},
      {"17 is above 16 too", L"LG4h/akk2XZYOeImVDSveg==", L"sixteen-bytes!!\u0011"},
      {"5 drops five bytes, the others unexamined", L"5e/XQFtOl+bQSuk4lWrBLQ==", L"password\u0001\u0002\u0003"},
      {"0 drops nothing, the text ends at its NUL", L"BR+QRo3WEHgRh0dWQnHIpw==", L"pass"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnprotectValue(c.value), c.plain);
  }
}

TEST_F(ProtectionTest, OutputFormatFollowsTheBlockCount) {
  const std::wstring empty = ProtectValue(L"");
  EXPECT_EQ(empty.size(), 24u);
  EXPECT_EQ(empty.substr(22), L"==");

  const std::wstring of47 = ProtectValue(std::wstring(47, L'p'));  // three blocks
  EXPECT_EQ(of47.size(), 64u);
  EXPECT_EQ(of47.find(L'\r'), std::wstring::npos);

  const std::wstring of48 = ProtectValue(std::wstring(48, L'p'));  // four blocks
  ASSERT_GT(of48.size(), 78u);
  EXPECT_EQ(of48.substr(76, 2), L"\r\n");
  EXPECT_EQ(of48.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                   L"0123456789+/=\r\n"),
            std::wstring::npos);
}

TEST_F(ProtectionTest, RoundTripIsDeterministic) {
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
  EXPECT_NE(UnprotectValue(L"AAAAAAAAAAAAAAAAAAAAAA=="), L"password");
  // Plain text ends at its first NUL character.
  EXPECT_EQ(UnprotectValue(ProtectValue(std::wstring(L"pass\0word", 9))), L"pass");
}

TEST_F(ProtectionTest, KeyFileIsCreatedPrivateAndReused) {
  const std::wstring first = ProtectValue(L"password");
  struct stat info {};
  ASSERT_EQ(stat(keyFile_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  const std::string material = vtest::readFile(keyFile_);

  // Another installation has another key ...
  UseKeyFile(dir_.file("other.key"));
  EXPECT_NE(ProtectValue(L"password"), first);
  // ... and going back reads the first key file again, unchanged.
  UseKeyFile(dir_.file("keys/protection.key"));
  EXPECT_EQ(ProtectValue(L"password"), first);
  EXPECT_EQ(vtest::readFile(keyFile_), material);
}

TEST_F(ProtectionTest, UnusableKeyFileGivesEmptyValuesAndIsLeftAlone) {
  UseKeyFile(dir_.write("short.key", "too short"));
  EXPECT_EQ(ProtectValue(L"password"), L"");
  EXPECT_EQ(UnprotectValue(L"FrOlo11LY0Fyd5OaEWQw9g=="), L"");
  EXPECT_EQ(vtest::readFile(keyFile_), "too short");
}

TEST(ProtectionKeyFileTest, DefaultsToTheUsersConfigurationFolder) {
  unsetenv("VESKO_CONNECTOR_KEY_FILE");
  setenv("XDG_CONFIG_HOME", "/home/u/.cfg", 1);
  EXPECT_EQ(ProtectionKeyFilePath(), "/home/u/.cfg/vesko-archive-connector/protection.key");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(ProtectionKeyFilePath(), "/home/u/.config/vesko-archive-connector/protection.key");
}

}  // namespace
}  // namespace vesko
