#include "platform/mfc/cstring.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

namespace {

TEST(CString, PartsClampOutOfRangeCounts) {
  CString s(L"server/folder/doc.pdf");
  EXPECT_EQ(L"server", s.Left(6));
  EXPECT_EQ(s, s.Left(100));
  EXPECT_EQ(L"", s.Left(-1));
  EXPECT_EQ(L"pdf", s.Right(3));
  EXPECT_EQ(s, s.Right(99));
  EXPECT_EQ(L"folder", s.Mid(7, 6));
  EXPECT_EQ(L"doc.pdf", s.Mid(14));
  EXPECT_EQ(L"", s.Mid(50));
  EXPECT_EQ(L"pdf", s.Mid(18, 40));
  EXPECT_EQ(13, s.ReverseFind(L'/'));
  EXPECT_EQ(6, s.Find(L'/'));
  EXPECT_EQ(13, s.Find(L'/', 7));
  EXPECT_EQ(14, s.Find(L"doc"));
  EXPECT_EQ(-1, s.Find(L"doc", 15));
  EXPECT_EQ(-1, s.Find(L'/', 99));
  EXPECT_EQ(17, s.FindOneOf(L".#"));
}

TEST(CString, EditingInPlace) {
  CString s(L"  Ann.Lee@Example.ORG \t");
  s.Trim();
  EXPECT_EQ(L"Ann.Lee@Example.ORG", s);
  EXPECT_EQ(L"ann.lee@example.org", CString(s).MakeLower());
  EXPECT_EQ(L"ANN.LEE@EXAMPLE.ORG", CString(s).MakeUpper());
  EXPECT_EQ(2, s.Replace(L'.', L'_'));
  EXPECT_EQ(L"Ann_Lee@Example_ORG", s);
  CString key(L"a#{SMX}b#{SMX}c");
  EXPECT_EQ(2, key.Replace(L"#{SMX}", L"|"));
  EXPECT_EQ(L"a|b|c", key);
  EXPECT_EQ(0, key.Replace(L"", L"x"));
  EXPECT_EQ(2, key.Remove(L'|'));
  EXPECT_EQ(4, key.Insert(1, L'-'));
  EXPECT_EQ(L"a-bc", key);
  key.Insert(99, L"!?");
  EXPECT_EQ(L"a-bc!?", key);
  key.Delete(1, 2);
  EXPECT_EQ(L"ac!?", key);
  CString t(L"xx/path//");
  EXPECT_EQ(L"xx/path", t.TrimRight(L'/'));
  EXPECT_EQ(L"path", t.TrimLeft(L"x/"));
}

TEST(CString, FormatUsesWideConventions) {
  CString name(L"Köln.pdf");
  CString s;
  s.Format(L"%s has %d pages, %c, %S, %5.1f%%, %I64d", name.GetString(), 12, L'é', "narrow", 2.25,
           static_cast<long long>(1) << 40);
  EXPECT_EQ(L"Köln.pdf has 12 pages, é, narrow,   2.2%, 1099511627776", s);
  s.AppendFormat(L" [%ls]", L"x");
  CString marked;
  marked.Format(L"%hs|%ws|%-4s|%.2s|%lu|%%", "n", L"w", L"ab", L"xyz", 7ul);
  EXPECT_EQ(L"n|w|ab  |xy|7|%", marked);
  CString utf8;
  utf8.Format(L"%S / %hs", "K\xC3\xB6ln", "\xE2\x82\xAC");
  EXPECT_EQ(L"Köln / €", utf8) << "narrow text is UTF-8, whatever the process's locale";
  EXPECT_TRUE(s.Right(4) == L" [x]");
  CString big;
  big.Format(L"%s%s", std::wstring(1000, L'a').c_str(), std::wstring(1000, L'b').c_str());
  EXPECT_EQ(2000, big.GetLength()) << "longer than the first buffer";
}

TEST(CString, BuffersComparisonsAndContainers) {
  CString holder;
  wchar_t* buf = holder.GetBuffer(260);
  std::wcscpy(buf, L"filled");
  holder.ReleaseBuffer();
  EXPECT_EQ(6, holder.GetLength());
  EXPECT_EQ(0, CString(L"ABC").CompareNoCase(L"abc"));
  EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
  EXPECT_TRUE(CString(L"a") < CString(L"b"));
  EXPECT_EQ(L"ab" + CString(L"cd") + L'e', L"abcde");
  EXPECT_EQ(CString("K\xC3\xB6ln"), L"Köln") << "narrow text is UTF-8";
  std::map<CString, int> m{{L"b", 2}, {L"a", 1}};
  EXPECT_EQ(L"a", m.begin()->first);
  std::unordered_set<CString> set{L"x", L"x", L"y"};
  EXPECT_EQ(2u, set.size());
  LPCWSTR raw = CString(L"z") == L"z" ? L"yes" : L"no";
  EXPECT_STREQ(L"yes", raw);
}

TEST(CString, TokenizeSkipsEmptyTokens) {
  CString s(L"a,,b;c");
  int pos = 0;
  std::vector<CString> tokens;
  for (CString t = s.Tokenize(L",;", pos); pos != -1; t = s.Tokenize(L",;", pos)) tokens.push_back(t);
  EXPECT_EQ((std::vector<CString>{L"a", L"b", L"c"}), tokens);
}

TEST(CString, LoadStringReadsTheCallersOwnStringTable) {
  platform::ResourceRegistration reg(platform::ThisModuleInstance(),
                                     platform::ModuleResources{{{12112, L"Archive"}}, {}, {}, {}});
  CString s(L"old");
  EXPECT_TRUE(s.LoadString(12112));
  EXPECT_EQ(L"Archive", s);
  EXPECT_FALSE(s.LoadString(1));
  EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
