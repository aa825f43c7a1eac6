#include "platform/host/preference_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vhost {
namespace {

std::string TempFile() {
  char pattern[] = "/tmp/vesko-prefs-XXXXXX";
  int fd = mkstemp(pattern);
  close(fd);
  unlink(pattern);
  return pattern;
}

TEST(PreferenceStore, KeysWithAnyCharacterSurviveTheFile) {
  struct Case {
    const char* name;
    std::wstring key;
  };
  const Case cases[] = {
      {"hash separators", L"http://a#{SMX}bob#{SMX}cGFzcw==#{SMX}2"},
      {"backslash", L"C:\\dir\\file"},
      {"carriage return and line feed", L"line one\r\nline two\n"},
      {"equals and brackets", L"[section]=value"},
      {"leading hash", L"#not a comment"},
      {"escape lookalikes", L"\\n\\r\\x41"},
      {"non-ASCII", L"Gr\u00FC\u00DFe \u65E5\u672C"},
      {"control character", std::wstring(L"a\x01") + L"b"},
  };
  std::string path = TempFile();
  {
    PreferenceStore store(path);
    for (const Case& c : cases) store.Set(L"Alfresco\\Pinned\\Files", c.key, c.key + L"=v");
  }
  PreferenceStore reloaded(path);
  std::vector<std::wstring> keys = reloaded.Keys(L"Alfresco\\Pinned\\Files");
  ASSERT_EQ(keys.size(), std::size(cases));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(keys[i], cases[i].key);
    EXPECT_EQ(reloaded.Get(L"Alfresco\\Pinned\\Files", cases[i].key), cases[i].key + L"=v");
  }
  EXPECT_EQ(reloaded.lastError(), "");
  unlink(path.c_str());
}

TEST(PreferenceStore, KeepsInsertionOrderAndReplacingKeepsThePlace) {
  std::string path = TempFile();
  {
    PreferenceStore store(path);
    store.Set(L"S", L"c", L"1");
    store.Set(L"S", L"a", L"2");
    store.Set(L"S", L"b", L"3");
    store.Set(L"S", L"a", L"changed");
    EXPECT_TRUE(store.RemoveKey(L"S", L"c"));
    store.Set(L"S", L"c", L"back");
  }
  PreferenceStore reloaded(path);
  EXPECT_EQ(reloaded.Keys(L"S"), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(reloaded.Get(L"S", L"a"), L"changed");
  EXPECT_TRUE(reloaded.RemoveSection(L"S"));
  EXPECT_TRUE(reloaded.Keys(L"S").empty());
  EXPECT_FALSE(reloaded.Get(L"S", L"a").has_value());
  EXPECT_FALSE(reloaded.RemoveKey(L"S", L"a"));
  unlink(path.c_str());
}

TEST(PreferenceStore, EveryEntryIsOneLineOfTheFile) {
  std::string path = TempFile();
  {
    PreferenceStore store(path);
    store.Set(L"sec\ntion", L"k\r\ney", L"va\nlue");
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "# Vesko PDF Editor preferences\n[sec\\ntion]\nk\\r\\ney=va\\nlue\n");
  unlink(path.c_str());
}

}  // namespace
}  // namespace vhost
