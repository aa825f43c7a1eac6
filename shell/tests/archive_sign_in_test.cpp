// The archive edition's Sign In and first listing, through the module's code in the stand-in
// editor, against archive-service over HTTPS on loopback: the service hosts come from the
// development setting that init reads, the CA bundle from the editor's plugins folder. Then
// the Alfresco edition's failed sign-ins against cmis-server; the module is linked in, so that
// leak reports name what libcmis leaves behind when a session cannot be opened.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "browsing/file_browser.h"
#include "browsing/login_dialog.h"
#include "browsing/service_endpoints.h"
#include "history/location_entry.h"
#include "hostaccess/host_api.h"
#include "hostaccess/server_kind.h"
#include "locations/backstage_places.h"
#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/mfc/dialog.h"
#include "repository/cmis_client.h"
#include "repository/connector_session.h"
#include "repository/protection.h"
#include "resources/resource_ids.h"
#include "shell/plugin_entry.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/archive_service.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/test_certificates.h"

namespace vesko {
namespace {

// Drives the Sign In dialog and the file browser as a user would and checks the boxes, fields,
// listings and server requests that follow. In both dialog fixtures the dialog runs modally on the
// test's own thread while a second thread types, clicks and polls; messages are then pumped until
// that thread is done, and it is joined. Since the two threads run side by side, the helpers poll
// with a time limit rather than expect a state at once, and session data is read through
// RunOnUiThread. Environment, plugins folder and preferences have to be in place before the module
// starts.
bool Eventually(const std::function<bool()>& condition, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One more look after the deadline, so that a condition that came true during the last sleep
  // still counts. With a timeout of 0 this is the sole check.
  return condition();
}

// False both for a dialog that is absent and for one that exists but is hidden. A test that needs
// a dialog to be gone asks Dialog(...).has_value() instead.
bool Visible(const vhost::DialogAutomation& dialogs, unsigned templateId) {
  auto dialog = dialogs.Dialog(templateId);
  return dialog && dialog->visible;
}

// Returns a copy of the control as it was at the moment of the call, so a poll has to call again
// to see a change. The result is empty when the dialog or the control is missing; callers that
// dereference it directly have first waited for the dialog to be there.
std::optional<vhost::ControlView> Control(const vhost::DialogAutomation& dialogs, unsigned templateId, int id) {
  auto dialog = dialogs.Dialog(templateId);
  if (!dialog) return std::nullopt;
  for (const auto& control : dialog->controls)
    if (control.id == id) return control;
  return std::nullopt;
}

// Waits until the browser shows `folder` with these rows, ready for the next click.
bool Shows(const vhost::DialogAutomation& dialogs, const std::wstring& folder, const std::vector<std::wstring>& rows) {
  // Folder, rows and enabled state have to hold in the same poll. Rows alone could match the
  // folder shown before, and a matching path with a list still disabled would let the next click
  // come too early.
  return Eventually([&] {
    auto list = Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserFileList);
    auto path = Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserPath);
    return Visible(dialogs, res::kDlgFileBrowser) && list && list->enabled && list->items == rows && path &&
           path->text == folder;
  });
}

// Runs the archive Sign In against a service with one document in alice's archive. The service is
// held by pointer so that a test or a derived fixture can put another in its place; whoever does
// so must also renew origin_ and the service hosts variable, or the module would go on to the
// address of the service that was replaced.
class ArchiveSignIn : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"}, savedServiceHosts_{kServiceHostsVariable};

  ArchiveSignIn() {
    vtest::ArchiveServiceOptions options = vtest::ArchiveServiceOptions::withTls();
    options.host = "archive.localhost";
    // Added as a user without an entry in the members, which is what makes this account one
    // without an organisation.
    options.users.push_back({kLoner, kLonerPassword});
    service_ = std::make_unique<vtest::ArchiveService>(options);
    service_->addDocument("S1:Contracts", "/Archive/My Archives/deal.pdf", "%PDF-1.4 deal\n");
    origin_ = service_->origin();
    setenv(kServiceHostsVariable, origin_.substr(origin_.find("://") + 3).c_str(), 1);
    // A key file in the test's own folder keeps the protected passwords of a run apart from those
    // of other tests.
    setenv("VESKO_CONNECTOR_KEY_FILE", dir_.file("protection.key").c_str(), 1);
    dir_.write("editor/plugins/cacert.pem", vtest::TestCertificates::readPem(vtest::TestCertificates::get().caPath()));
    hostOptions_.configDirectory = dir_.file("config");
    // The executable's path places the editor's folder: with editor/vesko-editor the plugins
    // folder is editor/plugins, where the CA bundle was just written. Run asserts that the module
    // picked up a CA path.
    hostOptions_.executablePath = vhost::Widen(dir_.file("editor/vesko-editor"));
    // Problems left by an earlier test in the same process would otherwise be counted against this
    // one in TearDown.
    vhost::ClearProblems();
    platform::SetModalTimeout(60000);
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  // Runs the archive Sign In dialog modally on this, the UI thread, `preset` filling it before
  // it runs (as a remembered account does), while `user` acts on a thread of its own.
  void Run(const std::function<void(DlgLogin&)>& preset,
           const std::function<void(vhost::Automation&, vhost::DialogAutomation&)>& user) {
    vhost::Host host(hostOptions_);
    vtest::LinkedModule module(host);
    ASSERT_EQ(module.Start(), 1);
    ASSERT_FALSE(CaCertPath.empty());
    vhost::Automation automation(host);
    vhost::DialogAutomation dialogs;
    // Written by the driver thread and read by the UI thread while it pumps, hence atomic.
    std::atomic<bool> done{false};
    std::thread driver([&] {
      // An ASSERT that fails inside `user` returns from `user` alone, so done is still set and the
      // wait below can end.
      user(automation, dialogs);
      done = true;
    });
    {
      DlgLogin login(ArchiveOpen, CWnd::FromHandle(reinterpret_cast<HWND>(HostMainWindow())));
      // Runs after the module has started and before the dialog does, the one point where a test
      // can act between the two.
      preset(login);
      login.DoModal();
    }
    // DoModal can return while `user` is still at work, and a RunOnUiThread call from there needs
    // this thread to handle messages. Joining at once could leave both threads waiting for each
    // other, so the join comes after the pump.
    EXPECT_TRUE(platform::PumpUntil([&] { return done.load(); }, 60000));
    driver.join();
  }

  // The browser shows the organisation's listing; the connected client's address and user.
  void ExpectListingAndClose(vhost::DialogAutomation& dialogs, std::string* url, std::string* user) {
    // An ASSERT failing here leaves this method alone; the caller goes on, and its url and user
    // stay empty.
    ASSERT_TRUE(Eventually([&] {
      auto list = Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserFileList);
      return Visible(dialogs, res::kDlgFileBrowser) && list && !list->items.empty();
    })) << "no listing";
    EXPECT_EQ(Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserFileList)->items,
              (std::vector<std::wstring>{L"deal.pdf"}));
    EXPECT_EQ(Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserRepositoryCombo)->items,
              (std::vector<std::wstring>{L"Acme"}));
    // The session is read on the UI thread and while the browser is still open. Without a session
    // the two strings stay as they were, so the caller's comparison with the expected address
    // fails instead of a null pointer being followed.
    platform::RunOnUiThread([&] {
      if (SessionInstance && SessionInstance->client) {
        *url = SessionInstance->client->url;
        *user = SessionInstance->client->user;
      }
    });
    std::string error;
    EXPECT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
  }

  // Fills the dialog with alice's account, as a remembered location does: it signs in at once.
  void Remembered(DlgLogin& login) const {
    // The address is the service's common one, not the organisation's; finding the organisation's
    // host is left to the sign-in.
    login.userName = vhost::Widen(vtest::ArchiveService::kAlice).c_str();
    login.password = vhost::Widen(vtest::ArchiveService::kAlicePassword).c_str();
    login.serverUrl = vhost::Widen(origin_ + "/cmis/atom").c_str();
  }
  // The organisation's own host in place of the service's first label.
  std::string OrganisationCmisUrl() const {
    return "https://S1.localhost" + origin_.substr(origin_.rfind(':')) + "/cmis/atom";
  }

  static constexpr const char* kLoner = "loner@example.test";
  static constexpr const char* kLonerPassword = "loner-archive-password";
  // Members are destroyed in reverse order, so the service is gone before the folder is removed,
  // and the environment variables come back last.
  vtest::TempDir dir_;
  std::unique_ptr<vtest::ArchiveService> service_;
  std::string origin_;
  vhost::HostOptions hostOptions_;
};

// Two attempts in one dialog. The second types the password alone, so it succeeds only if the user
// name survived the failure. The client must then be connected with the organisation's member name
// at the organisation's host, although alice signed in with her account name at the common one.
TEST_F(ArchiveSignIn, AWrongPasswordKeepsTheFieldsAndAMemberIsConnectedUnderItsOrganisationHost) {
  std::string url, user;
  Run([](DlgLogin&) {},
      [&](vhost::Automation& automation, vhost::DialogAutomation& dialogs) {
        std::string error;
        ASSERT_TRUE(Eventually([&] { return Visible(dialogs, res::kDlgSignIn); }));
        ASSERT_TRUE(dialogs.Type(res::kIdcSignInUser, vhost::Widen(vtest::ArchiveService::kAlice), &error));
        ASSERT_TRUE(dialogs.Type(res::kIdcSignInPassword, L"wrong", &error));
        ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error)) << error;
        ASSERT_TRUE(Eventually([&] { return !automation.MessageBoxes().empty(); }));
        EXPECT_EQ(automation.MessageBoxes()[0].text, L"Your account or password is incorrect.");
        // The dialog is back, with what was typed.
        ASSERT_TRUE(Eventually([&] { return Visible(dialogs, res::kDlgSignIn); }));
        EXPECT_EQ(Control(dialogs, res::kDlgSignIn, res::kIdcSignInUser)->text,
                  vhost::Widen(vtest::ArchiveService::kAlice));
        // Type replaces the field's text, so nothing of "wrong" is left in front of the new
        // password.
        ASSERT_TRUE(dialogs.Type(res::kIdcSignInPassword, vhost::Widen(vtest::ArchiveService::kAlicePassword), &error));
        ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error)) << error;
        ExpectListingAndClose(dialogs, &url, &user);
      });
  // Read after Run has joined the driver thread that filled the strings, so no lock is needed.
  EXPECT_EQ(url, OrganisationCmisUrl());
  EXPECT_EQ(user, vtest::ArchiveService::kAliceOrgUserName);
}

// All cases go through the same dialog, so each also shows that the failure before it left the
// dialog usable. Here an empty password is met with a request to enter one, where the Alfresco
// edition reports an incorrect account.
TEST_F(ArchiveSignIn, EachFailedSignInSaysItsCauseAndKeepsWhatWasTyped) {
  const struct {
    const char* name;
    const char* password;
    bool refuseConnections;
    std::wstring box;
  } cases[] = {
      {"wrong password", "wrong", false, L"Your account or password is incorrect."},
      {"empty password", "", false, L"Enter Password"},
      {"service unreachable", vtest::ArchiveService::kAlicePassword, true, L"Login failed 7"},
  };
  Run([](DlgLogin&) {},
      [&](vhost::Automation& automation, vhost::DialogAutomation& dialogs) {
        std::string error;
        ASSERT_TRUE(Eventually([&] { return Visible(dialogs, res::kDlgSignIn); }));
        std::size_t boxes = 0;
        for (const auto& c : cases) {
          SCOPED_TRACE(c.name);
          // Refused from this case on, once the dialog is up and the earlier cases have had their
          // answers; connections are accepted again at the end of the loop body.
          if (c.refuseConnections) service_->refuseConnections();
          ASSERT_TRUE(dialogs.Type(res::kIdcSignInUser, vhost::Widen(vtest::ArchiveService::kAlice), &error));
          ASSERT_TRUE(dialogs.Type(res::kIdcSignInPassword, vhost::Widen(c.password), &error));
          ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error)) << error;
          // The list of boxes grows over the whole run, so a new box shows as a count above the
          // last one seen: more than 0 for the first case, more than 1 for the second. Testing for
          // a box at all would pass at once from the second case on.
          ASSERT_TRUE(Eventually([&] { return automation.MessageBoxes().size() > boxes; }));
          boxes = automation.MessageBoxes().size();
          EXPECT_EQ(automation.MessageBoxes().back().text, c.box);
          EXPECT_EQ(automation.MessageBoxes().back().caption, L"Vesko Archive Connector");
          // The box can be seen before the dialog is ready again, so the fields are read only
          // after the Sign In button is enabled.
          ASSERT_TRUE(Eventually([&] {
            auto signIn = Control(dialogs, res::kDlgSignIn, res::kIdcSignInButton);
            return Visible(dialogs, res::kDlgSignIn) && signIn && signIn->enabled;
          }));
          EXPECT_EQ(Control(dialogs, res::kDlgSignIn, res::kIdcSignInUser)->text,
                    vhost::Widen(vtest::ArchiveService::kAlice));
          EXPECT_EQ(Control(dialogs, res::kDlgSignIn, res::kIdcSignInPassword)->text, vhost::Widen(c.password));
          EXPECT_FALSE(dialogs.Dialog(res::kDlgFileBrowser).has_value());
          if (c.refuseConnections) service_->acceptConnections();
        }
        EXPECT_TRUE(dialogs.Close(&error, res::kDlgSignIn)) << error;
      });
}

// The driver notes in each poll whether Sign In was visible until the browser appears, so the
// check covers the whole way there and not just the end state.
TEST_F(ArchiveSignIn, RememberedCredentialsSignInWithoutShowingTheDialog) {
  std::string url, user;
  bool signInShown = false;
  Run(
      [&](DlgLogin& login) {
        login.userName = vhost::Widen(vtest::ArchiveService::kAlice).c_str();
        login.password = vhost::Widen(vtest::ArchiveService::kAlicePassword).c_str();
        login.serverUrl = vhost::Widen(origin_ + "/cmis/atom").c_str();
      },
      [&](vhost::Automation&, vhost::DialogAutomation& dialogs) {
        // The result is not used: if the browser never appears, ExpectListingAndClose waits for it
        // again and reports the missing listing.
        Eventually([&] {
          signInShown = signInShown || Visible(dialogs, res::kDlgSignIn);
          return Visible(dialogs, res::kDlgFileBrowser);
        });
        ExpectListingAndClose(dialogs, &url, &user);
      });
  EXPECT_FALSE(signInShown);
  EXPECT_EQ(url, OrganisationCmisUrl());
}

TEST_F(ArchiveSignIn, AUserWithoutAnOrganisationIsOfferedToCreateOne) {
  Run([](DlgLogin&) {},
      [&](vhost::Automation& automation, vhost::DialogAutomation& dialogs) {
        std::string error;
        ASSERT_TRUE(Eventually([&] { return Visible(dialogs, res::kDlgSignIn); }));
        ASSERT_TRUE(dialogs.Type(res::kIdcSignInUser, vhost::Widen(kLoner), &error));
        ASSERT_TRUE(dialogs.Type(res::kIdcSignInPassword, vhost::Widen(kLonerPassword), &error));
        // The answer is set before the click, as the box may be up and waiting by the time Click
        // returns. Here 2 is the Cancel button's id.
        automation.AnswerNextMessageBox(2);
        ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error)) << error;
        ASSERT_TRUE(Eventually([&] { return !automation.MessageBoxes().empty(); }));
        const auto box = automation.MessageBoxes().back();
        EXPECT_EQ(box.style, 0x2041u);
        EXPECT_NE(box.text.find(L"you do not belong to an organization"), std::wstring::npos);
        // The count is asserted before the two buttons are indexed, so a box with fewer buttons
        // ends the test instead of reading past the list.
        ASSERT_EQ(box.buttons.size(), 2u);
        EXPECT_EQ(box.buttons[0].text, L"Create an Organization");
        EXPECT_EQ(box.buttons[1].text, L"Cancel");
        // Cancel: the browser ends and opens nothing.
        EXPECT_TRUE(Eventually([&] { return !dialogs.Dialog(res::kDlgFileBrowser).has_value(); }));
      });
  // Checked after the run has ended, so a request to open a page for creating the organisation
  // would be found here even if it came late.
  EXPECT_TRUE(platform::ShellRequests().empty());
}

// The service holds the token request for 1.5 seconds. In that time the test clicks again, tries
// to close and looks at the dialog 200 ms later; the wrong password then gives one box, by which
// the end of the sign-in can be told.
TEST_F(ArchiveSignIn, WhileTheSignInRunsSignInAndTheCloseBoxDoNothing) {
  // The token request waits at the service, so the sign-in is still running below.
  service_->stall("GET", "/rest/users/accessToken", std::chrono::milliseconds(1500), 0);
  Run([](DlgLogin&) {},
      [&](vhost::Automation& automation, vhost::DialogAutomation& dialogs) {
        std::string error;
        ASSERT_TRUE(Eventually([&] { return Visible(dialogs, res::kDlgSignIn); }));
        ASSERT_TRUE(dialogs.Type(res::kIdcSignInUser, vhost::Widen(vtest::ArchiveService::kAlice), &error));
        ASSERT_TRUE(dialogs.Type(res::kIdcSignInPassword, L"wrong", &error));
        ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error)) << error;
        // A second click and the close box are refused while the first sign-in runs.
        EXPECT_FALSE(dialogs.Click(res::kIdcSignInButton, &error));
        // The result is left unchecked on purpose: what counts is whether the dialog is still
        // there after the pause.
        dialogs.Close(&error, res::kDlgSignIn);
        // Gives a close that was accepted by mistake time to take effect, yet stays well below the
        // 1500 ms for which the request is held.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(dialogs.Dialog(res::kDlgSignIn).has_value());
        // Its one result arrives, and then the dialog works again.
        ASSERT_TRUE(Eventually([&] { return !automation.MessageBoxes().empty(); }));
        EXPECT_EQ(automation.MessageBoxes().size(), 1u);
        ASSERT_TRUE(Eventually([&] {
          auto signIn = Control(dialogs, res::kDlgSignIn, res::kIdcSignInButton);
          return signIn && signIn->enabled && Visible(dialogs, res::kDlgSignIn);
        }));
        // The same close that had no effect before now has to work, which shows that the refusal
        // was tied to the running sign-in.
        EXPECT_TRUE(dialogs.Close(&error, res::kDlgSignIn)) << error;
        EXPECT_TRUE(Eventually([&] { return !dialogs.Dialog(res::kDlgSignIn).has_value(); }));
      });
  // Counts at the service rather than in the dialog: a second click that had got through would
  // show as a second token request.
  EXPECT_EQ(service_->requests("GET", "/rest/users/accessToken").size(), 1u);
}

// A token request the service holds: Cancel on the progress dialog stops it at once, and the
// dialog is back as it was, without a box.
TEST_F(ArchiveSignIn, CancelStopsAStalledTokenRequest) {
  // Held for a minute, far beyond the limits below, so the dialog can come back in time only if
  // the request is broken off and not waited for.
  service_->stall("GET", "/rest/users/accessToken", std::chrono::milliseconds(60000), 0);
  Run([](DlgLogin&) {},
      [&](vhost::Automation& automation, vhost::DialogAutomation& dialogs) {
        std::string error;
        ASSERT_TRUE(Eventually([&] { return Visible(dialogs, res::kDlgSignIn); }));
        ASSERT_TRUE(dialogs.Type(res::kIdcSignInUser, vhost::Widen(vtest::ArchiveService::kAlice), &error));
        ASSERT_TRUE(dialogs.Type(res::kIdcSignInPassword, L"some password", &error));
        ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error)) << error;
        // Waits for the progress text before cancelling, so that Cancel meets a sign-in that is
        // under way.
        ASSERT_TRUE(Eventually([&] {
          auto progress = automation.OpenProgressDialog();
          return progress && progress->text == L"Connecting to server...";
        }));
        // The clock starts before the cancel call, so the time that call itself takes counts too.
        const auto cancelled = std::chrono::steady_clock::now();
        ASSERT_TRUE(automation.CancelProgress());
        // The wait allows 10 seconds and the check below 5, so a stop that takes 7 fails with its
        // measured time and not as a dialog that never came back.
        ASSERT_TRUE(Eventually(
            [&] {
              auto signIn = Control(dialogs, res::kDlgSignIn, res::kIdcSignInButton);
              return signIn && signIn->enabled && Visible(dialogs, res::kDlgSignIn);
            },
            10000));
        EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(5));
        // A sign-in the user cancelled is not a failure to report, so an error box here would be
        // wrong.
        EXPECT_TRUE(automation.MessageBoxes().empty());
        EXPECT_EQ(Control(dialogs, res::kDlgSignIn, res::kIdcSignInUser)->text,
                  vhost::Widen(vtest::ArchiveService::kAlice));
        EXPECT_TRUE(dialogs.Close(&error, res::kDlgSignIn)) << error;
      });
}

// Once the editor has asked running work to stop, the archive's repository listing is refused
// for the rest of the run; the sign-in says that the editor is stopping its work.
TEST_F(ArchiveSignIn, AfterTheEditorsStopRequestTheListingIsRefusedAndSaysWhy) {
  Run(
      [&](DlgLogin& login) {
        // Called from the preset because the request has to come after the module has started and
        // before the sign-in begins. The sign-in still fetches its token, and the refusal comes at
        // the repository listing after it.
        OnAppCancelRequest();
        login.userName = vhost::Widen(vtest::ArchiveService::kAlice).c_str();
        login.password = vhost::Widen(vtest::ArchiveService::kAlicePassword).c_str();
        login.serverUrl = vhost::Widen(origin_ + "/cmis/atom").c_str();
      },
      [&](vhost::Automation& automation, vhost::DialogAutomation&) {
        ASSERT_TRUE(Eventually([&] { return !automation.MessageBoxes().empty(); }));
        EXPECT_EQ(automation.MessageBoxes()[0].text,
                  L"The editor has asked its running work to stop, so the server was not asked. Restart the editor "
                  L"to reach the server again.");
      });
  // The sign-in itself, started after the request, reached the service.
  EXPECT_EQ(service_->requests("GET", "/rest/users/accessToken").size(), 1u);
}

// The service of the fixture has an archive folder, so it is replaced by one whose single document
// lies at the top. The browser then has to fall back from the archive's root to "/", without a
// box, and a listing of "/" has no row for a parent.
TEST_F(ArchiveSignIn, WithoutMyArchivesTheFirstListingIsTheTopWithoutAParentRow) {
  vtest::ArchiveServiceOptions options = vtest::ArchiveServiceOptions::withTls();
  options.host = "archive.localhost";
  // The new service is built before the assignment destroys the old one, so its port need not be
  // the same. That is why origin_ and the variable are renewed below, before Run starts the
  // module.
  service_ = std::make_unique<vtest::ArchiveService>(options);
  service_->addDocument("S1:Contracts", "/loose.pdf", "%PDF-1.4 loose\n");
  origin_ = service_->origin();
  setenv(kServiceHostsVariable, origin_.substr(origin_.find("://") + 3).c_str(), 1);
  Run([&](DlgLogin& login) { Remembered(login); },
      [&](vhost::Automation& automation, vhost::DialogAutomation& dialogs) {
        EXPECT_TRUE(Shows(dialogs, L"/", {L"loose.pdf"}));
        EXPECT_TRUE(automation.MessageBoxes().empty());
        std::string error;
        EXPECT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
      });
  // The pattern is a regular expression matched against the encoded request, in which %2F stands
  // for a slash; it finds the request for the archive's root, /Archive/My Archives.
  EXPECT_FALSE(service_->requests("GET", "/path\\?path=%2FArchive%2FMy").empty());  // asked first
}

// Walks into Sub, lets the service answer 404 for paths from then on, and refreshes. The browser
// tries each fall-back in turn, but the one box names the folder the user was in and not the last
// one tried.
TEST_F(ArchiveSignIn, AFolderGoneWithEveryFallBackIsSaidOnceAndTheBrowserCloses) {
  service_->addDocument("S1:Contracts", "/Archive/My Archives/Sub/x.pdf", "%PDF-1.4 x\n");
  Run([&](DlgLogin& login) { Remembered(login); },
      [&](vhost::Automation& automation, vhost::DialogAutomation& dialogs) {
        std::string error;
        ASSERT_TRUE(Shows(dialogs, L"/Archive/My Archives", {L"Sub", L"deal.pdf"}));
        // Row 0 is Sub, as the wait above has just confirmed; without that wait the double click
        // could land on another listing.
        ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 0, &error, res::kDlgFileBrowser)) << error;
        ASSERT_TRUE(Shows(dialogs, L"/Archive/My Archives/Sub", {L"...parent folder...", L"x.pdf"}));
        // The folder, the archive's root and the top are all gone by now.
        service_->failAlways("GET", "/path\\?path=", 404);
        ASSERT_TRUE(dialogs.Click(res::kIdcBrowserRefresh, &error, res::kDlgFileBrowser)) << error;
        EXPECT_TRUE(Eventually([&] { return !dialogs.Dialog(res::kDlgFileBrowser).has_value(); }));
        // The browser is already gone, so a pause gives a second box the time to appear before the
        // boxes are counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(automation.MessageBoxes().size(), 1u);
        EXPECT_EQ(automation.MessageBoxes()[0].text, L"The folder '/Archive/My Archives/Sub' doesn't exist.");
      });
  // The folder, then the archive's root, then the top were asked for, each once.
  std::vector<std::string> asked;
  // The earlier navigation asked for some of the same paths and got them. Keeping the 404 answers
  // alone leaves the requests made after the refresh, in the order they came.
  for (const vtest::LogRecord& r : service_->requests("GET", "/path\\?"))
    if (r.status == 404) asked.push_back(r.query());
  // Compared as an exact list, so a fall-back that was skipped, repeated or tried out of order
  // fails: first Sub, then My Archives, then the top.
  EXPECT_EQ(asked, (std::vector<std::string>{"path=%2FArchive%2FMy%20Archives%2FSub", "path=%2FArchive%2FMy%20Archives",
                                             "path=%2F"}));
}

// Gives the organisation a second workspace, each with one document of its own, so the listing
// alone tells which workspace is open. With a single workspace the repository list shows just
// "Acme"; with two, the items carry the repository id as well, since the name would no longer tell
// them apart.
class TwoWorkspaces : public ArchiveSignIn {
 protected:
  // The base constructor has already started a service and set the variable to it; both are
  // replaced here, before any test body runs.
  TwoWorkspaces() {
    vtest::ArchiveServiceOptions options = vtest::ArchiveServiceOptions::withTls();
    options.host = "archive.localhost";
    options.workspaces.push_back({"S1", "Reports"});
    service_ = std::make_unique<vtest::ArchiveService>(options);
    service_->addDocument("S1:Contracts", "/Archive/My Archives/deal.pdf", "%PDF-1.4 deal\n");
    service_->addDocument("S1:Reports", "/Archive/My Archives/report.pdf", "%PDF-1.4 report\n");
    origin_ = service_->origin();
    setenv(kServiceHostsVariable, origin_.substr(origin_.find("://") + 3).c_str(), 1);
  }
  bool Lists(vhost::DialogAutomation& dialogs, const std::vector<std::wstring>& rows, int comboItem) {
    // The selection can change as soon as an item is picked, while the rows follow when the server
    // has answered. Asking for both in one poll makes sure that the list and the repository shown
    // belong together.
    return Eventually([&] {
      auto list = Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserFileList);
      auto combo = Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserRepositoryCombo);
      return Visible(dialogs, res::kDlgFileBrowser) && list && list->enabled && list->items == rows && combo &&
             combo->selection == comboItem;
    });
  }
  // The positions matter: item 0 is the workspace with deal.pdf and item 1 the one with
  // report.pdf, and the tests select and compare by these numbers.
  const std::vector<std::wstring> kItems{L"Acme (S1:Contracts)", L"Acme (S1:Reports)"};
};

// Goes from the first workspace to the second and back. The way back matters as much, as it shows
// that the first workspace can be reached again after another one has been opened.
TEST_F(TwoWorkspaces, EachWorkspaceOfOneOrganisationIsAnItemOfItsOwnAndReached) {
  Run([](DlgLogin&) {},
      [&](vhost::Automation&, vhost::DialogAutomation& dialogs) {
        std::string error;
        ASSERT_TRUE(Eventually([&] { return Visible(dialogs, res::kDlgSignIn); }));
        ASSERT_TRUE(dialogs.Type(res::kIdcSignInUser, vhost::Widen(vtest::ArchiveService::kAlice), &error));
        ASSERT_TRUE(dialogs.Type(res::kIdcSignInPassword, vhost::Widen(vtest::ArchiveService::kAlicePassword), &error));
        ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error)) << error;
        ASSERT_TRUE(Lists(dialogs, {L"deal.pdf"}, 0));
        EXPECT_EQ(Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserRepositoryCombo)->items, kItems);
        ASSERT_TRUE(dialogs.Select(res::kIdcBrowserRepositoryCombo, 1, &error, res::kDlgFileBrowser)) << error;
        EXPECT_TRUE(Lists(dialogs, {L"report.pdf"}, 1));
        ASSERT_TRUE(dialogs.Select(res::kIdcBrowserRepositoryCombo, 0, &error, res::kDlgFileBrowser)) << error;
        EXPECT_TRUE(Lists(dialogs, {L"deal.pdf"}, 0));
        EXPECT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
      });
}

// Starts in the second workspace and makes the switch to the first fail. Picking item 0 has by
// then moved the selection, so the browser has to put it back to 1, or the list would show
// report.pdf under the other workspace's name.
TEST_F(TwoWorkspaces, AFailedSwitchShowsTheItemOfTheWorkspaceStillListed) {
  Run(
      [&](DlgLogin& login) {
        login.userName = vhost::Widen(vtest::ArchiveService::kAlice).c_str();
        login.password = vhost::Widen(vtest::ArchiveService::kAlicePassword).c_str();
        login.serverUrl = vhost::Widen(origin_ + "/cmis/atom").c_str();
        login.repositoryId = L"S1:Reports";  // a remembered folder of the second workspace
      },
      [&](vhost::Automation& automation, vhost::DialogAutomation& dialogs) {
        std::string error;
        ASSERT_TRUE(Lists(dialogs, {L"report.pdf"}, 1));
        // The pattern ends at /cmis/atom, so the service document is what fails; addresses that
        // continue beyond it do not match.
        service_->failAlways("GET", "/cmis/atom$", 500);
        // Taken before the selection, so that the box raised by the failed switch is the one that
        // lifts the count.
        const std::size_t boxes = automation.MessageBoxes().size();
        ASSERT_TRUE(dialogs.Select(res::kIdcBrowserRepositoryCombo, 0, &error, res::kDlgFileBrowser)) << error;
        ASSERT_TRUE(Eventually([&] { return automation.MessageBoxes().size() > boxes; }));
        EXPECT_TRUE(Lists(dialogs, {L"report.pdf"}, 1));
        service_->clearFaults();
        EXPECT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
      });
}

// Has no server of its own: each test starts those it needs and types or presets their address.
// Unlike the archive fixture it can write a preference before the module starts, and it keeps a
// pointer to the running dialog for what the automation does not report.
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

  // Runs the Alfresco Sign In dialog modally on this, the UI thread, while `user` acts;
  // `preset` fills it before it runs, as a place page does. The editor's preferences hold
  // `preferredUrl` as the Alfresco server address, when given.
  void Run(const std::function<void(vhost::Automation&, vhost::DialogAutomation&)>& user,
           const std::function<void(DlgLogin&)>& preset = nullptr,
           const std::optional<std::wstring>& preferredUrl = std::nullopt) {
    vhost::Host host(hostOptions_);
    // An empty string is still a value and is written, while an empty optional leaves the
    // preference unset. The two cases can therefore be tested apart.
    if (preferredUrl)
      host.preferences().Set(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco", *preferredUrl);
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
      // A null function is skipped, so a test without a preset gets the dialog as it opens for a
      // new account.
      if (preset) preset(login);
      // Set and cleared on the UI thread, where UrlSelection also reads it, so the driver thread
      // does not meet a dialog that is being destroyed.
      login_ = &login;
      login.DoModal();
      login_ = nullptr;
    }
    EXPECT_TRUE(platform::PumpUntil([&] { return done.load(); }, 60000));
    driver.join();
  }

  // The address edit's selection, read on the UI thread.
  std::pair<int, int> UrlSelection() {
    std::pair<int, int> selection{-1, -1};
    platform::RunOnUiThread([&] {
      if (auto* edit = login_ ? dynamic_cast<CEdit*>(login_->GetDlgItem(res::kIdcSignInServerUrl)) : nullptr)
        edit->GetSel(selection.first, selection.second);
    });
    return selection;
  }

  vtest::TempDir dir_;
  vhost::HostOptions hostOptions_;
  DlgLogin* login_ = nullptr;  // while it runs
};

// Seven ways to fail, tried in one dialog. The web page and the workspace without a repository
// both answer with status 200, so only the content can give them away, and they end in the same
// message as an address that still holds <host>. An empty password is reported here as an
// incorrect account and not as a missing field.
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
  // The same fault serves the second server with another body; method, pattern and status stay as
  // set above.
  page.body =
      "<?xml version=\"1.0\"?><app:service xmlns:app=\"http://www.w3.org/2007/app\"><app:workspace/></app:service>";
  malformed.addFault(page);
  // Over HTTPS with a certificate that no authority signed.
  vtest::CmisServerOptions selfSigned = vtest::CmisServerOptions::withTls();
  // The plugins folder holds the test CA alone, and a self-signed certificate does not lead back
  // to it, so the handshake must fail. Were this certificate in the bundle, the case would turn
  // into an ordinary sign-in.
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
      // Moved forward to the boxes seen so far, so the next case waits for a box of its own and
      // does not read this one again.
      boxes = automation.MessageBoxes().size();
      EXPECT_EQ(box.text, c.box);
      EXPECT_EQ(box.caption, L"Alfresco");
      // The dialog is back, usable, with the fields as typed; no browser was made.
      ASSERT_TRUE(Eventually([&] {
        auto login = dialogs.Dialog(res::kDlgSignIn);
        auto signIn = Control(dialogs, res::kDlgSignIn, res::kIdcSignInButton);
        return login && login->visible && signIn && signIn->enabled;
      }));
      // The results are dereferenced without a check, which holds because the wait above has just
      // seen the dialog visible.
      EXPECT_EQ(Control(dialogs, res::kDlgSignIn, res::kIdcSignInServerUrl)->text, c.url);
      EXPECT_EQ(Control(dialogs, res::kDlgSignIn, res::kIdcSignInUser)->text, L"alice");
      EXPECT_EQ(Control(dialogs, res::kDlgSignIn, res::kIdcSignInPassword)->text, c.password);
      EXPECT_FALSE(dialogs.Dialog(res::kDlgFileBrowser).has_value());
    }
    // As many boxes as cases: each wait accepts a count that grew by more than one, so a failure
    // that raised two boxes would show up here.
    EXPECT_EQ(boxes, std::size(cases));
    // The untrusted server never heard a request; the web page's only the ones that read it.
    EXPECT_TRUE(untrusted.requests("", "").empty());
    ASSERT_TRUE(dialogs.Close(&error, res::kDlgSignIn)) << error;
  });
}

// The focus follows what the user still has to supply. With a proposed address that is the host,
// which is selected so that typing replaces it; with an address from the preferences it is the
// user name.
TEST_F(AlfrescoSignIn, TheProposedAddressHasItsHostSelectedAndAPreferredOneIsTrimmedWithTheUserFocused) {
  const std::wstring proposed = L"http://<host>/alfresco/api/-default-/public/cmis/versions/1.1/atom";
  const struct {
    const char* name;
    // nullopt leaves the preference unset and L"" stores an empty one; both have to lead to the
    // proposed address.
    std::optional<std::wstring> preference;
    std::wstring shown;
    int focused;
    std::pair<int, int> selection;  // of the address edit, when it has the focus
  } cases[] = {
      {"no preference", std::nullopt, proposed, res::kIdcSignInServerUrl, {7, 13}},
      {"an empty preference", L"", proposed, res::kIdcSignInServerUrl, {7, 13}},
      {"a preference with blanks around it",
       L" \thttp://cmis.example/atom  ",
       L"http://cmis.example/atom",
       res::kIdcSignInUser,
       {-1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a run of its own, since the preference has to be stored before the module
    // starts and the dialog opens.
    Run(
        [&](vhost::Automation&, vhost::DialogAutomation& dialogs) {
          ASSERT_TRUE(Eventually([&] { return Visible(dialogs, res::kDlgSignIn); }));
          EXPECT_EQ(Control(dialogs, res::kDlgSignIn, res::kIdcSignInServerUrl)->text, c.shown);
          // Goes through all three fields, so the test also fails when a second one claims the
          // focus.
          for (const int id : {res::kIdcSignInServerUrl, res::kIdcSignInUser, res::kIdcSignInPassword})
            EXPECT_EQ(Control(dialogs, res::kDlgSignIn, id)->focused, id == c.focused) << id;
          if (c.focused == res::kIdcSignInServerUrl) {
            EXPECT_EQ(UrlSelection(), c.selection);
            // Ties the numbers to the text: substr(7, 6) of the proposed address must be "<host>",
            // so a changed address with stale numbers is caught here.
            EXPECT_EQ(c.shown.substr(c.selection.first, c.selection.second - c.selection.first), L"<host>");
          }
          std::string error;
          ASSERT_TRUE(dialogs.Close(&error, res::kDlgSignIn)) << error;
        },
        nullptr, c.preference);
  }
}

// The address is checked before the user, so with both missing the box asks for the address. The
// password is filled in every time and cannot be the cause of a box.
TEST_F(AlfrescoSignIn, AMissingAddressOrUserIsSaidAndNothingIsSent) {
  vtest::CmisServer server;
  const struct {
    const char* name;
    std::wstring url;
    std::wstring user;
    std::wstring box;
  } cases[] = {
      {"neither address nor user", L"", L"", L"Enter ECM Server Url"},
      {"no address", L"", L"alice", L"Enter ECM Server Url"},
      {"no user", vhost::Widen(server.bindingUrl()), L"", L"Enter Login ID"},
  };
  Run([&](vhost::Automation& automation, vhost::DialogAutomation& dialogs) {
    ASSERT_TRUE(Eventually([&] { return Visible(dialogs, res::kDlgSignIn); }));
    std::string error;
    std::size_t boxes = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(dialogs.Type(res::kIdcSignInServerUrl, c.url, &error, res::kDlgSignIn)) << error;
      ASSERT_TRUE(dialogs.Type(res::kIdcSignInUser, c.user, &error, res::kDlgSignIn)) << error;
      ASSERT_TRUE(dialogs.Type(res::kIdcSignInPassword, vhost::Widen(vtest::CmisServer::kAlicePassword), &error,
                               res::kDlgSignIn))
          << error;
      ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error, res::kDlgSignIn)) << error;
      ASSERT_TRUE(Eventually([&] { return automation.MessageBoxes().size() > boxes; }));
      boxes = automation.MessageBoxes().size();
      const auto box = automation.MessageBoxes().back();
      EXPECT_EQ(box.text, c.box);
      EXPECT_EQ(box.caption, L"Alfresco");
      EXPECT_EQ(box.style, 0x40u /* information icon, OK */);
      // Still the dialog, ready for the missing field; no sign-in started.
      auto signIn = Control(dialogs, res::kDlgSignIn, res::kIdcSignInButton);
      EXPECT_TRUE(Visible(dialogs, res::kDlgSignIn) && signIn && signIn->enabled);
    }
    // Leaves time for a late box or a progress dialog, the signs of a sign-in that went ahead in
    // spite of the message.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(automation.MessageBoxes().size(), std::size(cases));
    EXPECT_FALSE(automation.OpenProgressDialog().has_value());
    ASSERT_TRUE(dialogs.Close(&error, res::kDlgSignIn)) << error;
  });
  // The last case typed this server's real address, so an empty log shows that the missing user
  // alone was enough to hold the request back.
  EXPECT_TRUE(server.log().empty());
}

// Follows one account through three places that treat its name differently: the session and the
// requests keep "Bob", while the remembered account holds "bob". The password keeps its outer
// blanks throughout, and trimming it would make the sign-in fail.
TEST_F(AlfrescoSignIn, TheUserNameIsTrimmedInItsTypedCaseAndThePasswordIsTakenAsTyped) {
  // The server tells "Bob" from "bob", and its password has blanks of its own.
  vtest::CmisServerOptions options;
  options.users = {{"Bob", " bob pass "}};
  vtest::CmisServer server(options);
  server.addDocument("/b.pdf", "%PDF-1.4 b\n", "application/pdf", "Bob");
  // Set for the whole test and not just the run, as UnprotectValue below needs the same key after
  // the module has gone.
  vtest::ScopedEnv keyFile("VESKO_CONNECTOR_KEY_FILE", dir_.file("protection.key"));
  std::string sessionUser;
  std::vector<CString> accounts;
  Run([&](vhost::Automation&, vhost::DialogAutomation& dialogs) {
    ASSERT_TRUE(Eventually([&] { return Visible(dialogs, res::kDlgSignIn); }));
    std::string error;
    ASSERT_TRUE(dialogs.Type(res::kIdcSignInServerUrl, vhost::Widen(server.bindingUrl()), &error, res::kDlgSignIn));
    ASSERT_TRUE(dialogs.Type(res::kIdcSignInUser, L" \t Bob\t ", &error, res::kDlgSignIn));
    ASSERT_TRUE(dialogs.Type(res::kIdcSignInPassword, L" bob pass ", &error, res::kDlgSignIn));
    ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error, res::kDlgSignIn)) << error;
    ASSERT_TRUE(Eventually([&] {
      auto list = Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserFileList);
      return Visible(dialogs, res::kDlgFileBrowser) && list && list->items == std::vector<std::wstring>{L"b.pdf"};
    })) << "no listing";
    // Read before the browser is closed, while the session still stands, and on the thread that
    // owns it.
    platform::RunOnUiThread([&] {
      if (SessionInstance) sessionUser = SessionInstance->userName;
      accounts = LoadLastEnterLocations(AlfrescoOpen);
    });
    ASSERT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
  });
  EXPECT_EQ(sessionUser, "Bob");
  // The remembered account names the user without the blanks (in lower case, as accounts are
  // kept), and its password as typed.
  ASSERT_EQ(accounts.size(), 1u);
  const std::wstring separator = kKeySeparator;
  std::vector<std::wstring> fields;
  std::wstring rest = accounts[0].str();
  // Cuts the key at each separator and leaves the remainder for the push after the loop, so a key
  // with three separators gives four fields, even when the last one is empty.
  for (std::size_t at; (at = rest.find(separator)) != std::wstring::npos; rest = rest.substr(at + separator.size()))
    fields.push_back(rest.substr(0, at));
  fields.push_back(rest);
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0], vhost::Widen(server.bindingUrl()));
  EXPECT_EQ(fields[1], L"bob");
  // The field holds the password in protected form, so it has to be turned back before it can be
  // compared.
  EXPECT_EQ(UnprotectValue(fields[2]), L" bob pass ");
  // A request may carry no user at all; one that does must say "Bob", so neither the blanks nor
  // the lower-case form of the remembered account may reach the server.
  for (const auto& request : server.requests("", ""))
    EXPECT_TRUE(request.user.empty() || request.user == "Bob") << request.user;
}

// The start path is cut at its last slash and the part before it is listed. So "/A/B/" opens /A/B,
// while "/A/B" opens /A with B as a row, just as a document's path opens its folder. "/Gone/"
// leads to a folder that does not exist, and the browser goes to the top without a box.
TEST_F(AlfrescoSignIn, ARememberedFolderPathListsTheFolderBeforeItsLastSlash) {
  vtest::CmisServer server;
  server.addDocument("/A/B/x.pdf", "%PDF-1.4 x\n");
  server.addDocument("/A/y.pdf", "%PDF-1.4 y\n");
  const std::wstring parent = L"...parent folder...";
  const struct {
    const wchar_t* start;
    std::wstring folder;
    std::vector<std::wstring> rows;
  } cases[] = {
      {L"/A/B/", L"/A/B", {parent, L"x.pdf"}},
      {L"/A/B", L"/A", {parent, L"B", L"y.pdf"}},
      {L"/A/y.pdf", L"/A", {parent, L"B", L"y.pdf"}},
      {L"/Gone/", L"/", {L"A"}},  // a folder gone since: the top
  };
  // The server is shared by the cases, but each opens a new dialog, as the start path is given
  // before the dialog runs.
  for (const auto& c : cases) {
    SCOPED_TRACE(vhost::Narrow(c.start));
    Run(
        [&](vhost::Automation& automation, vhost::DialogAutomation& dialogs) {
          EXPECT_TRUE(Shows(dialogs, c.folder, c.rows));
          EXPECT_TRUE(automation.MessageBoxes().empty());
          std::string error;
          EXPECT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
        },
        [&](DlgLogin& login) {
          // With address, user and password filled in, the sign-in starts by itself, so the driver
          // can wait for the browser straight away.
          login.userName = L"alice";
          login.password = vhost::Widen(vtest::CmisServer::kAlicePassword).c_str();
          login.serverUrl = vhost::Widen(server.bindingUrl()).c_str();
          login.SetStartPath(c.start);
        });
  }
}

// The accepted values are host labels joined by dots, with hyphens inside a label, and a port that
// may be left out. Refused are an empty value, a label that is empty or starts with a hyphen, a
// colon without a port, a port above 65535 such as 70000, a second colon, a blank, and a scheme or
// path around the host.
TEST(ArchiveHostsSetting, TakesOnlyAHostNameWithAnOptionalPort) {
  const struct {
    const char* value;
    bool taken;
  } cases[] = {
      {"archive.localhost", true},   {"archive.localhost:8443", true},
      {"a-1.b.c:1", true},           {"", false},
      {"archive.localhost:", false}, {"archive.localhost:70000", false},
      {"-a.localhost", false},       {"a..b", false},
      {"http://a.b", false},         {"a.b/path", false},
      {"a.b:80:81", false},          {"a b", false},
  };
  // The value itself is printed on a failure, as the cases have no names to trace.
  for (const auto& c : cases) EXPECT_EQ(IsServiceHostSetting(c.value), c.taken) << c.value;
}

}  // namespace
}  // namespace vesko
