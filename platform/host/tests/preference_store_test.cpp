/*
 * Checks file replacement and the preference store against real files under /tmp. The
 * ReplacingWrite tests call WriteFileReplacing in a folder of their own, then look at content,
 * mode and whatever else lies in that folder, so a leftover temporary shows up as an extra name.
 * The PreferenceStore tests that read back through a store write with one object, let it go out of
 * scope and open a second on the same path, so what the second returns has come from the file.
 */
#include "platform/host/preference_store.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vhost {
namespace {

std::string TempFile() {
  // mkstemp writes the chosen name over the six X characters, so this has to be a writable array
  // and not a pointer to a literal.
  char pattern[] = "/tmp/vesko-prefs-XXXXXX";
  int fd = mkstemp(pattern);
  close(fd);
  // The file is removed again because the tests need a free path: the store starts with no file
  // there.
  unlink(pattern);
  return pattern;
}

std::string ReadWhole(const std::string& path) {
  // Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names in a folder.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory iterator promises no order, so the names are sorted to make the comparison with a
  // fixed list stable.
  std::sort(names.begin(), names.end());
  return names;
}

class ReplacingWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vesko-replace-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    target_ = folder_ + "/doc.pdf";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    // Drops the file type bits and keeps the permissions: 0100640 becomes 0640.
    return info.st_mode & 07777;
  }
  std::string folder_, target_;
};

TEST_F(ReplacingWrite, KeepsTheOldModeAndLeavesNothingBeside) {
  // With the common mask 022 a new file would get 0644, which is none of these three, so a match
  // shows that the old mode was carried over.
  for (mode_t mode : {0600, 0640, 0755}) {
    SCOPED_TRACE(mode);
    std::ofstream(target_) << "old";
    ASSERT_EQ(chmod(target_.c_str(), mode), 0);
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(target_, "new content", &error)) << error;
    EXPECT_EQ(ReadWhole(target_), "new content");
    EXPECT_EQ(ModeOf(target_), mode);
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"doc.pdf"});
  }
  // A new file gets the usual mode for new files.
  const mode_t mask = umask(022);
  // Under mask 022 a new file's 0666 becomes 0644. This call also covers a null error pointer.
  ASSERT_TRUE(WriteFileReplacing(folder_ + "/new.pdf", "x", nullptr));
  // The mask belongs to the whole process, so it is put back for the tests that follow.
  umask(mask);
  EXPECT_EQ(ModeOf(folder_ + "/new.pdf"), 0644u);
}

TEST_F(ReplacingWrite, NeverWritesThroughAPlantedLink) {
  // Links under the names a fixed temporary would take, pointing at another file.
  const std::string victim = folder_ + "/victim";
  std::ofstream(victim) << "not yours";
  for (const std::string& name : {target_ + ".saving", target_ + ".tmp", target_ + "~"})
    ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
  ASSERT_TRUE(WriteFileReplacing(target_, "saved", nullptr));
  EXPECT_EQ(ReadWhole(target_), "saved");
  EXPECT_EQ(ReadWhole(victim), "not yours");
}

TEST_F(ReplacingWrite, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  std::ofstream(target_) << "kept";
  // The file size limit fails the write part-way (EFBIG), whoever runs the test.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  // By default SIGXFSZ ends the process. It must be ignored before the limit is lowered, so that
  // the write returns an error instead.
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  // Only the soft limit drops, so it can be raised again without privileges. The 10000 bytes below
  // pass the 4096 allowed here.
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string error;
  const bool ok = WriteFileReplacing(target_, std::string(10000, 'x'), &error);
  // Restored before the first check, since the limit would also apply to a log file the test
  // output goes to.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(ok);
  // The message has to name the target the caller asked for, not a temporary.
  EXPECT_NE(error.find("cannot write " + target_), std::string::npos) << error;
  EXPECT_EQ(ReadWhole(target_), "kept");
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"doc.pdf"});
}

TEST(PreferenceStore, KeysWithAnyCharacterSurviveTheFile) {
  struct Case {
    const char* name;
    std::wstring key;
  };
  // The last key is joined from two literals because a hex escape takes every hex digit after it:
  // "\x01b" would be one character.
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
  // Section names may hold the same characters.
  const std::wstring sections[] = {L"a]b", L"[x]", L"]", L"s=#\r\n\\"};
  {
    PreferenceStore store(path);
    // The values contain an equals sign too. The key "[section]=value" gets the value
    // "[section]=value=v", so the file must show which sign separates them.
    for (const Case& c : cases) store.Set(L"Alfresco\\Pinned\\Files", c.key, c.key + L"=v");
    for (const std::wstring& section : sections) store.Set(section, L"k", section);
  }
  PreferenceStore reloaded(path);
  std::vector<std::wstring> keys = reloaded.Keys(L"Alfresco\\Pinned\\Files");
  // Must stop the test on a mismatch, because the loop uses the index of a key to pick its case.
  ASSERT_EQ(keys.size(), std::size(cases));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(keys[i], cases[i].key);
    EXPECT_EQ(reloaded.Get(L"Alfresco\\Pinned\\Files", cases[i].key), cases[i].key + L"=v");
  }
  for (const std::wstring& section : sections) {
    EXPECT_EQ(reloaded.Keys(section), std::vector<std::wstring>{L"k"});
    EXPECT_EQ(reloaded.Get(section, L"k"), section);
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
    // The order runs c, a, b and stays so after this change. Removing c leaves a, b, and setting
    // it again puts it last: a, b, c.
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
  // Line breaks inside names and values appear as a backslash and a letter, so the entry stays on
  // a single line under its section.
  EXPECT_EQ(text.str(), "# Vesko PDF Editor preferences\n[sec\\ntion]\nk\\r\\ney=va\\nlue\n");
  unlink(path.c_str());
}

}  // namespace
}  // namespace vhost
