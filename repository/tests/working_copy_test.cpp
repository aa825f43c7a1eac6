#include "repository/working_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/make_shared.hpp>

#include <set>
#include <string>
#include <vector>

#include "platform/win/files.h"
#include "repository/cmis_object.h"
#include "repository/text.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

using namespace std::string_literals;

class WorkingCopyTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetTempFolder(Utf8ToWide(temp_.path())); }
  void TearDown() override { platform::SetTempFolder(L""); }

  std::wstring PathFor(const std::string& user, const std::string& repository, int kind, const std::string& name) {
    auto document =
        boost::make_shared<CmisObject>("http://127.0.0.1/atom", repository, user, "pw", kind, libcmis::ObjectPtr());
    document->name = name;
    return MakeLocalWorkingCopyPath(document);
  }
  std::wstring TempFolder() const { return Utf8ToWide(temp_.path()) + L"/"; }

  vtest::TempDir temp_{"working-copy"};
};

TEST_F(WorkingCopyTest, FolderPerEditionAccountAndRepository) {
  const struct {
    std::string user, repository;
    int kind;
    std::wstring folder;
  } cases[] = {
      {"ann.lee", "repo:7", 0, L"KWA_0_ann_leerepo_7"},
      {"ann.lee", "repo:7", 1, L"KWA_0_ann_leerepo_7"},
      {"admin", "-default-", 2, L"ALF_2_admin-default-"},
      {"admin", "-default-", 3, L"ALF_2_admin-default-"},
      {"Eve@Corp.example", "a/b\\c", 2, L"ALF_2_Eve_Corp_examplea_b_c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user + " " + std::to_string(c.kind));
    const std::wstring folder = TempFolder() + c.folder;
    EXPECT_EQ(PathFor(c.user, c.repository, c.kind, "q1.pdf"), folder + L"/q1.pdf");
    EXPECT_TRUE(DirectoryExists(folder));
  }
}

TEST_F(WorkingCopyTest, ServerNamesStayInsideTheFolder) {
  const std::wstring folder = TempFolder() + L"ALF_2_admin-default-/";
  const struct {
    std::string name;
    std::wstring file;
  } cases[] = {
      {"Q1 report (final).pdf", L"Q1 report (final).pdf"},
      {"\xE6\x96\x87\xE6\xA1\xA3.pdf", L"\u6587\u6863.pdf"},
      {"../x", L".._x"},
      {"a/b", L"a_b"},
      {"/etc/passwd", L"_etc_passwd"},
      {".", L"_"},
      {"..", L"_"},
      {"", L"_"},
      {"a\0b.pdf"s, L"a_b.pdf"},
      {"...", L"..."},
      {"..\\x.pdf", L"..\\x.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PathFor("admin", "-default-", 2, c.name), folder + c.file);
  }
}

TEST_F(WorkingCopyTest, ExistingFolderIsLeftAsItIs) {
  const std::string folder = temp_.file("KWA_0_ann_leerepo_7");
  ASSERT_EQ(mkdir(folder.c_str(), 0750), 0);
  PathFor("ann.lee", "repo:7", 0, "q1.pdf");
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0750u);
}

TEST_F(WorkingCopyTest, DirectoryChainAndLookup) {
  const std::wstring root = Utf8ToWide(temp_.path());
  EXPECT_FALSE(CreateDirectoryChain(L""));
  EXPECT_TRUE(CreateDirectoryChain(root + L"/a/b/c/"));
  EXPECT_TRUE(DirectoryExists(root + L"/a/b/c"));
  EXPECT_TRUE(DirectoryExists(root + L"/a/b/c/"));
  EXPECT_FALSE(DirectoryExists(root + L"/a/missing"));

  const std::wstring file = Utf8ToWide(temp_.write("a/file.pdf", "%PDF"));
  EXPECT_FALSE(DirectoryExists(file));
  // A file in the way: nothing can be created, yet the answer stays true.
  EXPECT_TRUE(CreateDirectoryChain(file + L"/below"));
  EXPECT_FALSE(DirectoryExists(file + L"/below"));
}

TEST_F(WorkingCopyTest, FoldersItMakesArePrivate) {
  PathFor("ann.lee", "repo:7", 0, "q1.pdf");
  struct stat info {};
  ASSERT_EQ(lstat(temp_.file("KWA_0_ann_leerepo_7").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(WorkingCopyTest, LongNamesAreShortenedToDistinctNamesThatKeepTheirExtension) {
  const std::string stem(4000, 'n');
  const std::string wide = "\xE6\x96\x87";  // three bytes in UTF-8
  const struct {
    std::string name;
    std::string extension;
  } cases[] = {
      {stem + "a.pdf", ".pdf"},
      {stem + "b.pdf", ".pdf"},
      {stem + ".PPDF", ".PPDF"},
      {stem, ""},
      {"x." + stem, ""},  // an "extension" that long is part of the name
      {std::string(250, 'w') + wide + wide + ".pdf", ".pdf"},
  };
  std::set<std::wstring> paths;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(c.name.size() - 8));
    const std::wstring path = PathFor("admin", "-default-", 2, c.name);
    const std::string leaf = WideToUtf8(path.substr(path.find_last_of(L'/') + 1));
    EXPECT_LE(leaf.size(), 255u);
    EXPECT_GE(leaf.size(), 240u);
    EXPECT_EQ(leaf.substr(leaf.size() - c.extension.size()), c.extension);
    EXPECT_EQ(Utf8ToWide(leaf), path.substr(path.find_last_of(L'/') + 1)) << "cut on a character's boundary";
    EXPECT_TRUE(paths.insert(path).second) << "a path of its own";
    // Numbered for a same-named document elsewhere: still within the limit, still distinct.
    const std::wstring numbered = NumberedWorkingCopyPath(path, 12);
    EXPECT_LE(WideToUtf8(numbered.substr(numbered.find_last_of(L'/') + 1)).size(), 255u);
    EXPECT_NE(numbered.find(L" (12)" + Utf8ToWide(c.extension)), std::wstring::npos);
    EXPECT_TRUE(paths.insert(numbered).second);
  }
  // Names that fit are left as they are.
  EXPECT_EQ(NumberedWorkingCopyPath(TempFolder() + L"q1.pdf", 2), TempFolder() + L"q1 (2).pdf");
  EXPECT_EQ(FitFileName(Utf8ToWide(std::string(255, 'f'))), Utf8ToWide(std::string(255, 'f')));
}

TEST_F(WorkingCopyTest, AFolderThatIsALinkOrAnotherUsersIsRefusedAndNothingIsWritten) {
  const std::string folder = temp_.file("ALF_2_admin-default-");
  const std::string target = temp_.file("elsewhere");
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(symlink(target.c_str(), folder.c_str()), 0);
  auto document = boost::make_shared<CmisObject>("http://h/atom", "-default-", "admin", "pw", 2, libcmis::ObjectPtr());
  document->name = "q1.pdf";
  LocalCopyFault fault = LocalCopyFault::None;
  EXPECT_EQ(MakeLocalWorkingCopyPath(document, &fault), L"");
  EXPECT_EQ(fault, LocalCopyFault::FolderRefused);
  EXPECT_EQ(vtest::filesIn(target), std::vector<std::string>{});

  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  ASSERT_EQ(unlink(folder.c_str()), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  fault = LocalCopyFault::None;
  EXPECT_EQ(MakeLocalWorkingCopyPath(document, &fault), L"");
  EXPECT_EQ(fault, LocalCopyFault::FolderRefused);
}

TEST_F(WorkingCopyTest, NoTemporaryFolderOrARelativeOneIsRefusedAndNothingIsWritten) {
  auto document = boost::make_shared<CmisObject>("http://h/atom", "-default-", "admin", "pw", 2, libcmis::ObjectPtr());
  document->name = "q1.pdf";
  // The system gives none: the folder it was told to use is a link.
  ASSERT_EQ(symlink(temp_.path().c_str(), temp_.file("link").c_str()), 0);
  platform::SetTempFolder(Utf8ToWide(temp_.file("link")));
  LocalCopyFault fault = LocalCopyFault::None;
  EXPECT_EQ(MakeLocalWorkingCopyPath(document, &fault), L"");
  EXPECT_EQ(fault, LocalCopyFault::NoTempFolder);

  // A relative one, as the system may hand out: the copy would go wherever the process runs.
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(temp_.path().c_str()), 0);
  platform::SetTempFolder(L"relative");
  fault = LocalCopyFault::None;
  const std::wstring path = MakeLocalWorkingCopyPath(document, &fault);
  EXPECT_EQ(chdir(here), 0);
  EXPECT_EQ(path, L"");
  EXPECT_EQ(fault, LocalCopyFault::NoTempFolder);
  EXPECT_EQ(vtest::filesIn(temp_.file("relative")), std::vector<std::string>{});
}

}  // namespace
}  // namespace vesko
