#include "history/location_entry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "platform/win/clock.h"
#include "repository/protection.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

class LocationEntryTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"};

  LocationEntryTest() { setenv("VESKO_CONNECTOR_KEY_FILE", (keys_.path() + "/protection.key").c_str(), 1); }
  ~LocationEntryTest() override { platform::SetWallClock(nullptr); }

  vtest::TempDir keys_;
};

LocationEntry Made(const CString& user, const CString& password, const CString& url, int kind, std::uint32_t stamp,
                   const CString& path = L"/Reports/Q1.pdf") {
  LocationEntry entry;
  entry.Assign(1, user, password, url, L"Repo-A", L"Alice.Smith", path, kind, stamp);
  return entry;
}

TEST_F(LocationEntryTest, KeyTextsRoundTrip) {
  const CString longPassword(std::wstring(48, L'p'));  // 48 bytes: the protected text breaks its line
  ASSERT_NE(ProtectValue(longPassword.str()).find(L"\r\n"), std::wstring::npos);
  struct Case {
    const char* name;
    CString user, password, url;
    int kind;
    std::uint32_t stamp;
    CString keyUser, keyUrl;
    int readKind;
  };
  const Case cases[] = {
      {"empty password", L"alice", L"", L"http://h/atom", 2, 1, L"alice", L"http://h/atom", 2},
      {"48-byte password", L"alice", longPassword, L"http://h/atom", 0, 7, L"alice", L"http://h/atom", 0},
      {"capitals", L"Alice", L"Pa#ss", L"HTTP://Host/Atom", 3, 9, L"alice", L"http://host/atom", 2},
      {"save-as archive kind", L"bob", L"x", L"https://a/b", 1, 0xFFFFFFFFu, L"bob", L"https://a/b", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LocationEntry entry = Made(c.user, c.password, c.url, c.kind, c.stamp);
    EXPECT_EQ(entry.User, c.keyUser);
    EXPECT_EQ(entry.ServerUrl, c.keyUrl);
    const CString key = entry.ToKey();
    EXPECT_EQ(key, entry.ToKey());  // stable
    EXPECT_EQ(key.Left(c.keyUser.GetLength() + 6), c.keyUser + L"#{SMX}");
    EXPECT_EQ(key.Right(7), CString(L"#{SMX}") + (c.readKind == 0 ? L"0" : L"2"));

    LocationEntry read;
    read.Section = L"kept";
    read.Stamp = 42;
    read.FromKey(1, key);
    EXPECT_EQ(read.User, c.keyUser);
    EXPECT_EQ(read.Password, c.password);
    EXPECT_EQ(read.ServerUrl, c.keyUrl);
    EXPECT_EQ(read.RepositoryId, L"Repo-A");
    EXPECT_EQ(read.CmisUser, L"Alice.Smith");
    EXPECT_EQ(read.Path, L"/Reports/Q1.pdf");
    EXPECT_EQ(read.Kind, c.readKind);
    EXPECT_EQ(read.Section, L"kept");
    EXPECT_EQ(read.Stamp, 42u);
    EXPECT_TRUE(read.SameLocation(entry));

    LocationEntry stamped;
    stamped.ParseStamp(FormatStamp(c.stamp));
    EXPECT_EQ(stamped.Stamp, c.stamp);
  }
  EXPECT_EQ(FormatStamp(0xFFFFFFFFu), L"4294967295");
  EXPECT_EQ(FormatStamp(0), L"0");
}

TEST_F(LocationEntryTest, KeysOfAnotherShapeReadAsTheirFieldsAllow) {
  LocationEntry plain;
  plain.Path = L"untouched";
  plain.FromKey(1, L"no separator at all");
  EXPECT_EQ(plain.IsFile, 1);
  EXPECT_EQ(plain.Path, L"untouched");

  LocationEntry shortKey;
  shortKey.FromKey(0, L"u#{SMX}#{SMX}url#{SMX}2");
  EXPECT_EQ(shortKey.User, L"u");
  EXPECT_EQ(shortKey.ServerUrl, L"url");
  EXPECT_EQ(shortKey.RepositoryId, L"");
  EXPECT_EQ(shortKey.Path, L"");
  EXPECT_EQ(shortKey.Kind, 2);  // the last field goes to the kind

  LocationEntry longKey;
  longKey.FromKey(1, L"u#{SMX}#{SMX}s#{SMX}r#{SMX}c#{SMX}/p#{SMX} 2x#{SMX}more");
  EXPECT_EQ(longKey.Path, L"/p");
  EXPECT_EQ(longKey.Kind, 2);

  LocationEntry badKind;
  badKind.FromKey(1, L"u#{SMX}#{SMX}s#{SMX}r#{SMX}c#{SMX}/p#{SMX}two");
  EXPECT_EQ(badKind.Kind, 0);

  LocationEntry stamp;
  stamp.Stamp = 5;
  for (const wchar_t* notAStamp : {L"", L"/Reports", L"-1", L"4294967296"}) stamp.ParseStamp(notAStamp);
  EXPECT_EQ(stamp.Stamp, 5u);
  stamp.ParseStamp(L" 17");
  EXPECT_EQ(stamp.Stamp, 17u);
}

TEST_F(LocationEntryTest, SameLocationComparesEditionsAndIgnoresAsciiCase) {
  const LocationEntry open = Made(L"alice", L"a", L"http://h", 2, 1);
  LocationEntry other = Made(L"alice", L"different", L"http://h", 3, 99);
  EXPECT_TRUE(open.SameLocation(other));  // password, stamp and open or save-as play no part
  other.Path = L"/REPORTS/q1.PDF";
  EXPECT_TRUE(open.SameLocation(other));
  other.Path = L"/Reports/Q1.pdf\u00C4";
  EXPECT_FALSE(open.SameLocation(other));
  EXPECT_FALSE(open.SameLocation(Made(L"alice", L"a", L"http://h", 0, 1)));
  LocationEntry folder = open;
  folder.IsFile = 0;
  EXPECT_FALSE(open.SameLocation(folder));
}

TEST_F(LocationEntryTest, OnlyLetterAToZChangeCase) {
  LocationEntry entry;
  entry.Assign(0, L"\u00C4LICE", L"P", L"HTTP://\u00C9", L"R", L"C", L"/P", 0, 0);
  EXPECT_EQ(entry.User, L"\u00C4lice");
  EXPECT_EQ(entry.ServerUrl, L"http://\u00C9");
  EXPECT_EQ(entry.Password, L"P");
  EXPECT_TRUE(HasUpperCase(L"aBc"));
  EXPECT_FALSE(HasUpperCase(L"\u00C4bc"));
}

TEST_F(LocationEntryTest, AnEntryHoldingTheSeparatorSaysSo) {
  EXPECT_FALSE(Made(L"alice", L"pw#{SMX}", L"http://h", 2, 1).HoldsKeySeparator());
  EXPECT_TRUE(Made(L"alice", L"pw", L"http://h", 2, 1, L"/odd#{SMX}name.pdf").HoldsKeySeparator());
  LocationEntry repository = Made(L"alice", L"pw", L"http://h", 2, 1);
  repository.RepositoryId = L"r#{SMX}";
  EXPECT_TRUE(repository.HoldsKeySeparator());
  // A user name is kept in lower case, where "#{smx}" is no separator.
  EXPECT_FALSE(Made(L"al#{SMX}ice", L"pw", L"http://h", 2, 1).HoldsKeySeparator());
}

TEST_F(LocationEntryTest, SignInKeysSplitIntoTheirParts) {
  const CString key = CString(L"HTTP://Host/atom#{SMX}bob#{SMX}") + CString(ProtectValue(L"s3cret")) + L"#{SMX}2";
  const SignInKeyParts parts = SplitSignInKey(key);
  EXPECT_EQ(parts.serverUrl, L"HTTP://Host/atom");
  EXPECT_EQ(parts.user, L"bob");
  EXPECT_EQ(parts.password, L"s3cret");
  EXPECT_EQ(parts.kindText, L"2");
  EXPECT_EQ(parts.kind, 2);

  const SignInKeyParts none = SplitSignInKey(L"nothing here");
  EXPECT_EQ(none.serverUrl, L"");
  EXPECT_EQ(none.user, L"");
  EXPECT_EQ(none.password, L"");
  EXPECT_EQ(none.kind, 0);  // "e" is no digit
}

TEST_F(LocationEntryTest, StampsAreWallClockSeconds) {
  platform::SetWallClock([] { return std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)); });
  EXPECT_EQ(CurrentStamp(), 1767225600u);
  platform::SetWallClock([] { return std::chrono::system_clock::time_point(std::chrono::seconds(1767225601)); });
  EXPECT_EQ(CurrentStamp(), 1767225601u);
}

}  // namespace
}  // namespace vesko
