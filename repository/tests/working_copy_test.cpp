#include "repository/working_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/make_shared.hpp>

#include <string>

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

}  // namespace
}  // namespace vesko
