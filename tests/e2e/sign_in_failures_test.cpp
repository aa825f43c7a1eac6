// Failed Alfresco sign-ins through the real module in the stand-in editor: each says what went
// wrong, and the Sign In dialog comes back with what was typed.
#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/e2e/open_entry_driver.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/test_certificates.h"

namespace vhost {
namespace {

namespace res = vesko::res;

class SignInFailures : public ::testing::Test {
 protected:
  SignInFailures() {
    ClearProblems();
    // The editor's plugins folder trusts the test CA alone.
    dir_.write("editor/plugins/cacert.pem", vtest::TestCertificates::readPem(vtest::TestCertificates::get().caPath()));
    hostOptions_.configDirectory = dir_.file("config");
    hostOptions_.executablePath = Widen(dir_.file("editor/vesko-editor"));
    platform::SetModalTimeout(60000);
  }
  void TearDown() override { EXPECT_EQ(Problems(), std::vector<std::string>{}); }

  void RunOpenEntry(const std::function<void(Automation&, DialogAutomation&)>& user) {
    RunAlfrescoOpenEntry(hostOptions_, user);
  }

  vtest::TempDir dir_;
  HostOptions hostOptions_;
};

TEST_F(SignInFailures, EachSaysItsCauseAndTheDialogKeepsWhatWasTyped) {
  vtest::CmisServer server;
  // Served where the binding should be: a web page, not a CMIS service.
  vtest::CmisServer web;
  vtest::Fault page;
  page.method = "GET";
  page.pattern = "/atom$";
  page.action = vtest::Fault::Action::Status;
  page.times = 0;
  page.status = 200;
  page.body = "<html><body><h1>Welcome</h1></body></html>";
  web.addFault(page);
  // A service document whose workspace says nothing of its repository.
  vtest::CmisServer malformed;
  page.body =
      "<?xml version=\"1.0\"?><app:service xmlns:app=\"http://www.w3.org/2007/app\"><app:workspace/></app:service>";
  malformed.addFault(page);
  // Over HTTPS with a certificate that no authority signed.
  vtest::CmisServerOptions selfSigned = vtest::CmisServerOptions::withTls();
  selfSigned.tlsCertificate = vtest::TestCertificates::get().selfSignedCertPath();
  selfSigned.tlsKey = vtest::TestCertificates::get().selfSignedKeyPath();
  vtest::CmisServer untrusted(selfSigned);

  const std::wstring wrongAccount = L"Your account or password is incorrect.";
  const struct {
    const char* name;
    std::wstring url;
    std::wstring password;
    std::wstring box;
  } cases[] = {
      {"wrong password", Widen(server.bindingUrl()), L"wrong", wrongAccount},
      {"empty password", Widen(server.bindingUrl()), L"", wrongAccount},
      {"unreachable host", L"http://127.0.0.1:1/alfresco/api/-default-/public/cmis/versions/1.1/atom",
       Widen(vtest::CmisServer::kAlicePassword),
       L"Cannot connect to the server. Please check your network connection."},
      {"proposed address", L"http://<host>/alfresco/api/-default-/public/cmis/versions/1.1/atom",
       Widen(vtest::CmisServer::kAlicePassword), L"Incorrect server URL"},
      {"not a CMIS service", Widen(web.bindingUrl()), Widen(vtest::CmisServer::kAlicePassword),
       L"Incorrect server URL"},
      {"malformed service document", Widen(malformed.bindingUrl()), Widen(vtest::CmisServer::kAlicePassword),
       L"Incorrect server URL"},
      {"certificate not trusted", Widen(untrusted.bindingUrl()), Widen(vtest::CmisServer::kAlicePassword),
       L"Please check the SSL certificate path in the plugins folder. The path is inaccessible or the SSL "
       L"certificate cannot be verified against the CA certificate file"},
  };

  RunOpenEntry([&](Automation& automation, DialogAutomation& dialogs) {
    ASSERT_TRUE(Eventually([&] {
      auto login = dialogs.Dialog(res::kDlgSignIn);
      return login && login->visible;
    }));
    std::string error;
    std::size_t boxes = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(dialogs.Type(res::kIdcSignInServerUrl, c.url, &error, res::kDlgSignIn)) << error;
      ASSERT_TRUE(dialogs.Type(res::kIdcSignInUser, L"alice", &error, res::kDlgSignIn)) << error;
      ASSERT_TRUE(dialogs.Type(res::kIdcSignInPassword, c.password, &error, res::kDlgSignIn)) << error;
      ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error, res::kDlgSignIn)) << error;
      ASSERT_TRUE(Eventually([&] { return automation.MessageBoxes().size() > boxes; }));
      const auto box = automation.MessageBoxes().back();
      boxes = automation.MessageBoxes().size();
      EXPECT_EQ(box.text, c.box);
      EXPECT_EQ(box.caption, L"Alfresco");
      // The dialog is back, usable, with the fields as typed; no browser was made.
      ASSERT_TRUE(Eventually([&] {
        auto login = dialogs.Dialog(res::kDlgSignIn);
        auto signIn = Control(dialogs, res::kDlgSignIn, res::kIdcSignInButton);
        return login && login->visible && signIn && signIn->enabled;
      }));
      EXPECT_EQ(Control(dialogs, res::kDlgSignIn, res::kIdcSignInServerUrl)->text, c.url);
      EXPECT_EQ(Control(dialogs, res::kDlgSignIn, res::kIdcSignInUser)->text, L"alice");
      EXPECT_EQ(Control(dialogs, res::kDlgSignIn, res::kIdcSignInPassword)->text, c.password);
      EXPECT_FALSE(dialogs.Dialog(res::kDlgFileBrowser).has_value());
    }
    EXPECT_EQ(boxes, std::size(cases));
    // The untrusted server never heard a request; the web page's only the ones that read it.
    EXPECT_TRUE(untrusted.requests("", "").empty());
    ASSERT_TRUE(dialogs.Close(&error, res::kDlgSignIn)) << error;
  });
}

TEST_F(SignInFailures, ASuccessfulSignInReadsTheRepositoriesOnceForTheBrowser) {
  vtest::CmisServerOptions options;
  options.repositories = {{"r1", "Main"}, {"r2", "Archive"}};
  vtest::CmisServer server(options);
  server.addDocument("/b.pdf", "%PDF-1.4 b\n");
  RunOpenEntry([&](Automation&, DialogAutomation& dialogs) {
    ASSERT_TRUE(Eventually([&] {
      auto login = dialogs.Dialog(res::kDlgSignIn);
      return login && login->visible;
    }));
    std::string error;
    ASSERT_TRUE(dialogs.Type(res::kIdcSignInServerUrl, Widen(server.bindingUrl()), &error, res::kDlgSignIn));
    ASSERT_TRUE(dialogs.Type(res::kIdcSignInUser, L"alice", &error, res::kDlgSignIn));
    ASSERT_TRUE(
        dialogs.Type(res::kIdcSignInPassword, Widen(vtest::CmisServer::kAlicePassword), &error, res::kDlgSignIn));
    ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error, res::kDlgSignIn)) << error;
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
