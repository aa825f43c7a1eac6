// A successful Alfresco sign-in through the real module in the stand-in editor: it reads the
// repositories that the browser then shows, without asking again. The failed ones are in
// shell/tests/archive_sign_in_test.cpp (the module linked in, so that leak reports can name
// what libcmis leaves behind when a session cannot be opened).
#include <gtest/gtest.h>

#include "tests/e2e/scenario.h"
#include "tests/fixtures/cmis_server.h"

namespace vhost {
namespace {

class SignInFailures : public ::testing::Test {
 protected:
  SignInFailures() {
    ClearProblems();
    platform::SetModalTimeout(60000);
  }
  void TearDown() override { EXPECT_EQ(Problems(), std::vector<std::string>{}); }

  void RunOpenEntry(const std::function<void(Automation&, DialogAutomation&)>& user) {
    RunAlfrescoOpenEntry(folder_.options, user);
  }

  ScenarioFolder folder_;
};

TEST_F(SignInFailures, ASuccessfulSignInReadsTheRepositoriesOnceForTheBrowser) {
  vtest::CmisServerOptions options;
  options.repositories = {{"r1", "Main"}, {"r2", "Archive"}};
  vtest::CmisServer server(options);
  server.addDocument("/b.pdf", "%PDF-1.4 b\n");
  RunOpenEntry([&](Automation&, DialogAutomation& dialogs) {
    std::string error;
    ASSERT_TRUE(SignInAsAliceFromDriver(dialogs, server.bindingUrl(), &error)) << error;
    ASSERT_TRUE(Eventually([&] {
      auto list = Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserFileList);
      return list && list->visible && list->items == std::vector<std::wstring>{L"b.pdf"};
    }));
    EXPECT_EQ(Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserRepositoryCombo)->items,
              (std::vector<std::wstring>{L"Main", L"Archive"}));
    ASSERT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
  });
  // The service document is read by the sign-in (for the repositories) and by the browser's
  // session on the chosen repository: twice, each answered once without and once with the user.
  std::size_t answered = 0;
  for (const auto& request : server.requests("GET", "/atom$"))
    if (request.status == 200) ++answered;
  EXPECT_EQ(answered, 2u);
}

}  // namespace
}  // namespace vhost
