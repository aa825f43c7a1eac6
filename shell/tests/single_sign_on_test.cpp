// Single sign-on from the editor's own account: the module linked into the test, started by
// the stand-in editor, with the archive's addresses on archive-service over HTTPS.
#include "browsing/single_sign_on.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "browsing/service_endpoints.h"
#include "browsing/tests/saved_service_hosts.h"
#include "history/location_entry.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "locations/backstage_places.h"
#include "platform/host/automation.h"
#include "platform/mfc/mfc.h"
#include "repository/account_client.h"
#include "repository/connector_session.h"
#include "repository/json.h"
#include "repository/protection.h"
#include "repository/text.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/archive_service.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/test_certificates.h"

namespace vesko {
namespace {

using std::chrono::milliseconds;
using vtest::ArchiveService;

vtest::ArchiveServiceOptions ServiceOptions() {
  vtest::ArchiveServiceOptions options = vtest::ArchiveServiceOptions::withTls();
  options.host = "localhost";
  return options;
}

// The archive's web host and account platform are the service; set before the module starts.
bool PointArchiveAt(const ArchiveService& service) {
  ServiceHosts hosts = DefaultServiceHosts();
  hosts.archiveWeb = "localhost:" + std::to_string(service.port());
  hosts.accountPlatform = hosts.archiveWeb;
  SetServiceHosts(hosts);
  return true;
}

class SingleSignOnTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"};
  vtest::SavedServiceHosts savedHosts_;

  SingleSignOnTest() : pointed_(PointArchiveAt(service_)) {
    setenv("VESKO_CONNECTOR_KEY_FILE", keys_.file("protection.key").c_str(), 1);
  }
  void SetUp() override {
    vhost::ClearProblems();
    ASSERT_TRUE(module_.accepted());
    ASSERT_EQ(module_.Start(), 1);
    CaCertPath = vtest::TestCertificates::get().caPath();
    // The editor's account holds a token the service issued.
    token_ = RequestAccessToken(ArchiveService::kAlice, ArchiveService::kAlicePassword);
    ASSERT_FALSE(token_.empty());
    service_.clearLog();
  }
  void TearDown() override {
    if (!module_.unloaded()) module_.Unload();
    CaCertPath.clear();
    EXPECT_EQ(platform::LiveWorkerCount(), 0);
    EXPECT_EQ(vhost::Problems(), std::vector<std::string>{});
  }

  void LogIn(const std::wstring& email, const std::string& token) {
    automation_.LogIn(email, Utf8ToWide(ArchiveService::kAlicePassword), Utf8ToWide(token));
  }
  // Pumps the UI thread until the worker has ended and what it posted is handled (bounded).
  bool WorkerEnded() {
    const bool ended = platform::PumpUntil(
        [] {
          CWinThread* worker = theApp.AutoConnectThread;
          return worker == nullptr || WaitForSingleObject(worker->m_hThread, 0) == WAIT_OBJECT_0;
        },
        20000);
    platform::PumpMessages();
    return ended;
  }
  // Whether any archive account was remembered or given a place.
  bool AccountStored() const { return !LoadLastEnterLocations(ArchiveOpen).empty() || !OpenPagePlaces.empty(); }
  std::vector<std::string> OpenPagePlaceNames() {
    std::vector<std::string> names;
    auto page = host_.backstagePages.Get(
        host_.FindBackstagePage(host_.frames.Get(host_.frameOrder.at(0))->ribbonBar, "File_Main_FilePageOpen"));
    for (const auto& place : page->places) names.push_back(place.name);
    return names;
  }
  CString AliceKey() const {
    const CString s(kKeySeparator);
    return CString(ArchiveCmisUrl()) + s + CString(L"alice@example.test") + s +
           CString(ProtectValue(Utf8ToWide(ArchiveService::kAlicePassword))) + s + CString(L"0");
  }
  std::wstring ArchiveCmisUrl() const { return ServiceEndpointsInstance->archiveCmisUrl; }

  vtest::TempDir keys_;
  ArchiveService service_{ServiceOptions()};
  bool pointed_;
  vhost::Host host_;
  vtest::LinkedModule module_{host_};
  vhost::Automation automation_{host_};
  std::string token_;
};

TEST_F(SingleSignOnTest, AccountInCapitalsGetsItsArchivePlaceWithoutADialog) {
  // The worker lists with the account's own token, whatever the session holds.
  SessionInstance->accessToken = "a-token-of-another-sign-in";
  LogIn(L"ALICE@Example.TEST", token_);

  EXPECT_EQ(theApp.AccountEmail, L"alice@example.test");
  const SignInKeyParts key = SplitSignInKey(theApp.SingleSignOnKey);
  EXPECT_EQ(key.serverUrl, CString(ArchiveCmisUrl()));
  EXPECT_EQ(key.user, L"alice@example.test");
  EXPECT_EQ(key.password, CString(Utf8ToWide(ArchiveService::kAlicePassword)));
  EXPECT_EQ(key.kindText, L"0");
  ASSERT_NE(theApp.AutoConnectThread, nullptr);

  ASSERT_TRUE(WorkerEnded());
  EXPECT_EQ(LoadLastEnterLocations(ArchiveOpen), std::vector<CString>{AliceKey()});
  const auto repositories =
      Json::parse(WideToUtf8(ReadLastEnterLocationValue(AliceKey(), ArchiveOpen).str())).getObjects();
  ASSERT_EQ(repositories.size(), 1u);
  EXPECT_EQ(repositories.begin()->first, "S1:Contracts");
  EXPECT_EQ(repositories.begin()->second.toString(), "Acme");
  EXPECT_EQ(OpenPagePlaces.count(CString(ArchiveCmisUrl() + L"alice@example.test0")), 1u);
  ASSERT_EQ(OpenPagePlaceNames().size(), 1u);
  EXPECT_EQ(OpenPagePlaceNames()[0].rfind("VARuzevez_alice@example.test_", 0), 0u);
  // No shared session field was written on the way, and nothing asked the user anything.
  EXPECT_EQ(SessionInstance->subscriptionUrl, "");
  EXPECT_EQ(SessionInstance->accessToken, "a-token-of-another-sign-in");
  EXPECT_TRUE(host_.messageBoxes().empty());
  EXPECT_TRUE(host_.translatedDialogs.empty());
  EXPECT_TRUE(host_.progressHistory.empty());
}

TEST_F(SingleSignOnTest, NoWorkerForAnAccountWithAPlaceOrWithoutAToken) {
  struct Case {
    const char* what;
    std::string token;
    bool hasPlace;
  } cases[] = {
      {"empty token", "", false},
      {"already has its place", token_, true},
  };
  for (const Case& c : cases) {
    if (c.hasPlace) {
      // Remembered from an earlier run, its place restored.
      host_.preferences().Set(L"VeskoArchive\\LastEnterLocation", AliceKey().str(), L"");
      RestoreSavedPlaces();
      ASSERT_EQ(OpenPagePlaces.count(CString(ArchiveCmisUrl() + L"alice@example.test0")), 1u);
    }
    LogIn(L"Alice@example.test", c.token);
    // The key is built all the same.
    EXPECT_EQ(theApp.SingleSignOnKey, AliceKey()) << c.what;
    EXPECT_EQ(theApp.AutoConnectThread, nullptr) << c.what;
  }
  platform::PumpMessages();
  EXPECT_EQ(service_.log().size(), 0u);
}

TEST_F(SingleSignOnTest, LogoutWhileTheWorkerRunsStoresNothing) {
  service_.stall("GET", "^/api/org", milliseconds(1500));
  LogIn(L"alice@example.test", token_);
  ASSERT_TRUE(service_.waitForRequests("GET", "^/cmis/atom$", milliseconds(10000)));
  automation_.LogOut();
  EXPECT_TRUE(theApp.SingleSignOnKey.IsEmpty());

  ASSERT_TRUE(WorkerEnded());
  // The worker did finish its listing, and its result was dropped.
  EXPECT_EQ(service_.countRequests("GET", "^/api/org"), 1u);
  EXPECT_FALSE(AccountStored());
  EXPECT_TRUE(theApp.SingleSignOnRepositories.IsEmpty());
}

TEST_F(SingleSignOnTest, UnloadWhileTheServiceStallsEndsTheWorkerWithoutItsAnswer) {
  service_.stall("GET", "^/api/org", milliseconds(60000));
  LogIn(L"alice@example.test", token_);
  ASSERT_TRUE(service_.waitForRequests("GET", "^/cmis/atom$", milliseconds(10000)));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(module_.Unload(), 1);
  // Far within the stall: the worker saw the stop in its transfer's wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(theApp.AutoConnectThread, nullptr);
  EXPECT_EQ(platform::LiveWorkerCount(), 0);
  platform::PumpMessages();
  EXPECT_FALSE(AccountStored());
}

}  // namespace
}  // namespace vesko
