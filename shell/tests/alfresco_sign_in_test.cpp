// Failed Alfresco sign-ins with the module's code in the stand-in editor: each says what went
// wrong, and the Sign In dialog comes back with what was typed. The module is linked in, so
// that leak reports name what libcmis leaves behind when a session cannot be opened.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "browsing/login_dialog.h"
#include "hostaccess/host_api.h"
#include "hostaccess/server_kind.h"
#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/mfc/dialog.h"
#include "resources/resource_ids.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/test_certificates.h"

namespace vesko {
namespace {

bool Eventually(const std::function<bool()>& condition, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

std::optional<vhost::ControlView> Control(const vhost::DialogAutomation& dialogs, unsigned templateId, int id) {
  auto dialog = dialogs.Dialog(templateId);
  if (!dialog) return std::nullopt;
  for (const auto& control : dialog->controls)
    if (control.id == id) return control;
  return std::nullopt;
}

class AlfrescoSignIn : public ::testing::Test {
 protected:
  AlfrescoSignIn() {
    vhost::ClearProblems();
    // The editor's plugins folder trusts the test CA alone.
    dir_.write("editor/plugins/cacert.pem", vtest::TestCertificates::readPem(vtest::TestCertificates::get().caPath()));
    hostOptions_.configDirectory = dir_.file("config");
    hostOptions_.executablePath = vhost::Widen(dir_.file("editor/vesko-editor"));
    platform::SetModalTimeout(60000);
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  // Runs the Alfresco Sign In dialog modally on this, the UI thread, while `user` acts.
  void Run(const std::function<void(vhost::Automation&, vhost::DialogAutomation&)>& user) {
    vhost::Host host(hostOptions_);
    vtest::LinkedModule module(host);
    ASSERT_EQ(module.Start(), 1);
    vhost::Automation automation(host);
    vhost::DialogAutomation dialogs;
    std::atomic<bool> done{false};
    std::thread driver([&] {
      user(automation, dialogs);
      done = true;
    });
    {
      DlgLogin login(AlfrescoOpen, CWnd::FromHandle(reinterpret_cast<HWND>(HostMainWindow())));
      login.DoModal();
    }
    EXPECT_TRUE(platform::PumpUntil([&] { return done.load(); }, 60000));
    driver.join();
  }

  vtest::TempDir dir_;
  vhost::HostOptions hostOptions_;
};

TEST_F(AlfrescoSignIn, EachFailureSaysItsCauseAndTheDialogKeepsWhatWasTyped) {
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
      {"wrong password", vhost::Widen(server.bindingUrl()), L"wrong", wrongAccount},
      {"empty password", vhost::Widen(server.bindingUrl()), L"", wrongAccount},
      {"unreachable host", L"http://127.0.0.1:1/alfresco/api/-default-/public/cmis/versions/1.1/atom",
       vhost::Widen(vtest::CmisServer::kAlicePassword),
       L"Cannot connect to the server. Please check your network connection."},
      {"proposed address", L"http://<host>/alfresco/api/-default-/public/cmis/versions/1.1/atom",
       vhost::Widen(vtest::CmisServer::kAlicePassword), L"Incorrect server URL"},
      {"not a CMIS service", vhost::Widen(web.bindingUrl()), vhost::Widen(vtest::CmisServer::kAlicePassword),
       L"Incorrect server URL"},
      {"malformed service document", vhost::Widen(malformed.bindingUrl()),
       vhost::Widen(vtest::CmisServer::kAlicePassword), L"Incorrect server URL"},
      {"certificate not trusted", vhost::Widen(untrusted.bindingUrl()), vhost::Widen(vtest::CmisServer::kAlicePassword),
       L"Please check the SSL certificate path in the plugins folder. The path is inaccessible or the SSL "
       L"certificate cannot be verified against the CA certificate file"},
  };

  Run([&](vhost::Automation& automation, vhost::DialogAutomation& dialogs) {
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

}  // namespace
}  // namespace vesko
