#include "browsing/service_endpoints.h"

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include <cstdio>
#include <optional>

#include "browsing/tests/saved_service_hosts.h"
#include "hostaccess/tests/host_connection.h"
#include "platform/host/host.h"
#include "platform/win/shell.h"
#include "repository/account_client.h"
#include "repository/cmis_client.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "tests/fixtures/archive_service.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/test_certificates.h"

namespace vesko {
namespace {

const wchar_t kAgentKey[] = L"SOFTWARE\\Vesko Software\\Vesko PDF Editor Agent Information";

// Loopback hosts for the four roles; the test hosts put the environment name in front.
ServiceHosts LoopbackHosts() {
  ServiceHosts hosts;
  hosts.archiveWeb = "archive.localhost:8443";
  hosts.accountPlatform = "accounts.localhost:8444";
  hosts.cloudPortal = "portal.localhost";
  hosts.cloudWebService = "cws.localhost";
  hosts.testArchiveWeb = "${env}.archive.localhost:9443";
  hosts.testAccountPlatform = "${env}.accounts.localhost";
  hosts.testCloudPortal = "${env}.portal.localhost";
  hosts.testCloudWebService = "${env}.cws.localhost";
  return hosts;
}

struct HostSetup {
  std::string appName = "PDF Editor";
  std::string version = "12.1.0";
  std::optional<std::wstring> agentId;
  std::optional<std::string> config;  // content of rqdsdk.config; none: no file
  std::string reportedFolder = "/";   // what the host reports, after the temporary folder
};

class ServiceEndpointsTest : public ::testing::Test {
 protected:
  ~ServiceEndpointsTest() override {
    ServiceEndpoints::Destroy();
    ConnectorSession::Destroy();
  }

  // A fresh editor whose folder holds the configuration file, and the endpoints it gives.
  ServiceEndpoints* Start(const HostSetup& setup) {
    ServiceEndpoints::Destroy();
    host_.reset();
    vhost::HostOptions options;
    options.appName = setup.appName;
    options.version = setup.version;
    options.hostDirectory = Utf8ToWide(folder_.path() + setup.reportedFolder);
    options.configDirectory = folder_.file("config");
    host_ = std::make_unique<vhost::Host>(options);
    vtest::ConnectModuleToEditor();

    std::remove(folder_.file("registry.txt").c_str());
    platform::SetRegistryFile(Utf8ToWide(folder_.file("registry.txt")));
    if (setup.agentId) platform::SetRegistryValue(HKEY_LOCAL_MACHINE, kAgentKey, L"AgentID", *setup.agentId);
    std::remove(folder_.file("rqdsdk.config").c_str());
    if (setup.config) folder_.write("rqdsdk.config", *setup.config);

    SetServiceHosts(LoopbackHosts());
    return ServiceEndpoints::Instance();
  }

  vtest::SavedServiceHosts savedHosts_;
  vtest::TempDir folder_{"vesko-endpoints"};
  std::unique_ptr<vhost::Host> host_;
};

TEST_F(ServiceEndpointsTest, TheConfigurationFileChoosesTheEnvironment) {
  struct Case {
    const char* name;
    std::optional<std::string> config;
    std::string environment;
    int logFlag;
  };
  const Case cases[] = {
      {"no file", std::nullopt, "", 0},
      {"empty file", "", "", 0},
      {"not JSON", "env=abc-qa.xyz", "", 0},
      {"organisation and environment", R"({"env":"abc-qa.xyz"})", "qa", 0},
      {"only the first dash counts", R"({"env":"abc-qa-2.xyz.zz"})", "qa-2", 0},
      {"no full stop", R"({"env":"qa"})", "", 0},
      {"no dash before the full stop", R"({"env":"test.xyz"})", "", 0},
      {"nothing after the dash", R"({"env":"abc-.xyz"})", "", 0},
      {"only the log flag", R"({"logfile":"on"})", "", 1},
      {"log flag off", R"({"env":"abc-qa.xyz","logfile":"off"})", "qa", 0},
      // The name goes into host names: only a DNS label is taken.
      {"not a host label", R"({"env":"abc-evil@host/x.y"})", "", 0},
      {"a label with a colon", R"({"env":"abc-qa:1.y"})", "", 0},
      {"a label too long", R"({"env":"a-)" + std::string(64, 'q') + R"(.y"})", "", 0},
      {"a label of 63", R"({"env":"a-)" + std::string(63, 'q') + R"(.y"})", std::string(63, 'q'), 0},
      {"a label that begins with a hyphen", R"({"env":"abc--qa.y"})", "", 0},
      {"a label that ends with a hyphen", R"({"env":"abc-qa-.y"})", "", 0},
      {"a hyphen alone", R"({"env":"abc--.y"})", "", 0},
      {"a letter outside ASCII", "{\"env\":\"abc-q\u00e9.y\"}", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceEndpoints* endpoints = Start(HostSetup{"PDF Editor", "12.1.0", std::nullopt, c.config});
    EXPECT_EQ(endpoints->environment, c.environment);
    EXPECT_EQ(endpoints->logFlag, c.logFlag);
    EXPECT_EQ(ConnectorSession::Instance()->tokenUrl, WideToUtf8(endpoints->accessTokenUrl));
  }
}

// The file is looked for before the last separator of the folder the host reports.
TEST_F(ServiceEndpointsTest, TheConfigurationFileSitsBeforeTheLastSeparatorOfTheHostFolder) {
  HostSetup setup;
  setup.config = R"({"env":"abc-qa.xyz"})";
  for (const char* reported : {"/", "/bin", "/bin/"}) {
    SCOPED_TRACE(reported);
    setup.reportedFolder = reported;
    const bool besideTheFile = std::string(reported) != "/bin/";
    EXPECT_EQ(Start(setup)->environment, besideTheFile ? "qa" : "");
  }
}

TEST_F(ServiceEndpointsTest, ProductionAddressesUseHttpsOnTheProductionHosts) {
  ServiceEndpoints* endpoints = Start(HostSetup{});
  const std::wstring attend = L"veskoarchive_client_attend=VeskoArchiveConnector-PDF Editor-12.1.0";
  EXPECT_EQ(endpoints->archiveCmisUrl, L"https://archive.localhost:8443/cmis/atom");
  EXPECT_EQ(endpoints->accessTokenUrl, L"https://accounts.localhost:8444/rest/users/accessToken?email=");
  EXPECT_EQ(endpoints->signUpUrl, L"https://portal.localhost/site/sign-up?" + attend +
                                      L"&return=https://portal.localhost/appstore/app-detail?app_code=veskoarchive");
  EXPECT_EQ(endpoints->forgotPasswordUrl, L"https://cws.localhost/site/forgetpassword?" + attend);
  EXPECT_EQ(endpoints->siteLoginUrl, L"https://archive.localhost:8443/site/login?access_token=");

  ConnectorSession::Instance()->accessToken = "tok-1";
  EXPECT_EQ(endpoints->GetOrgInfoUrl(), "https://archive.localhost:8443/api/org?logo=no&access-token=tok-1");
  EXPECT_EQ(endpoints->GetAppStoreUrl(),
            L"https://portal.localhost/appstore/app-detail?app_code=veskoarchive&fromClient=no&access_token=tok-1");
}

TEST_F(ServiceEndpointsTest, TheTestEnvironmentUsesPlainHttpOnlyForTheBindingAndTheToken) {
  ServiceEndpoints* endpoints = Start(HostSetup{"PDF Editor", "12.1.0", std::nullopt, R"({"env":"acme-qa.x"})"});
  EXPECT_EQ(endpoints->archiveCmisUrl, L"http://qa.archive.localhost:8180/cmis/atom");
  EXPECT_EQ(endpoints->accessTokenUrl, L"http://qa.accounts.localhost:8003/rest/users/accessToken?email=");
  EXPECT_EQ(endpoints->signUpUrl.rfind(L"https://qa.portal.localhost/site/sign-up?", 0), 0u);
  EXPECT_NE(endpoints->signUpUrl.find(L"&return=https://qa.portal.localhost/appstore/"), std::wstring::npos);
  EXPECT_EQ(endpoints->forgotPasswordUrl.rfind(L"https://qa.cws.localhost/site/forgetpassword?", 0), 0u);
  EXPECT_EQ(endpoints->siteLoginUrl, L"https://qa.archive.localhost:9443/site/login?access_token=");

  ConnectorSession::Instance()->accessToken = "tok-2";
  EXPECT_EQ(endpoints->GetOrgInfoUrl(), "https://qa.archive.localhost:9443/api/org?logo=no&access-token=tok-2");
  EXPECT_EQ(endpoints->GetAppStoreUrl().rfind(L"https://qa.portal.localhost/appstore/app-detail?", 0), 0u);

  // Tests move the two plain-HTTP ports off the fixed ones.
  ServiceHosts hosts = LoopbackHosts();
  hosts.testCmisPort = 41001;
  hosts.testAccessTokenPort = 41002;
  SetServiceHosts(hosts);
  endpoints->BuildEndpointUrls();
  EXPECT_EQ(endpoints->archiveCmisUrl, L"http://qa.archive.localhost:41001/cmis/atom");
  EXPECT_EQ(endpoints->accessTokenUrl, L"http://qa.accounts.localhost:41002/rest/users/accessToken?email=");
}

TEST_F(ServiceEndpointsTest, TheClientIdentificationCarriesTheAgentIdExceptOnReaders) {
  struct Case {
    const char* appName;
    std::optional<std::wstring> agentId;
    const wchar_t* ending;
  };
  const Case cases[] = {
      {"PDF Editor", L"A7", L"VeskoArchiveConnector-PDF Editor-12.1.0-A7"},
      {"PDF Editor", std::nullopt, L"VeskoArchiveConnector-PDF Editor-12.1.0"},
      {"PDF Editor", L"", L"VeskoArchiveConnector-PDF Editor-12.1.0"},
      {"PDF reader", L"A7", L"VeskoArchiveConnector-PDF reader-12.1.0"},
      {"PDF Reader", L"A7", L"VeskoArchiveConnector-PDF Reader-12.1.0-A7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appName);
    ServiceEndpoints* endpoints = Start(HostSetup{c.appName, "12.1.0", c.agentId, std::nullopt});
    const std::wstring& url = endpoints->forgotPasswordUrl;
    const std::wstring ending = c.ending;
    ASSERT_GE(url.size(), ending.size());
    EXPECT_EQ(url.substr(url.size() - ending.size()), ending) << WideToUtf8(url);
    EXPECT_NE(endpoints->signUpUrl.find(ending + L"&return="), std::wstring::npos);
    ServiceEndpoints::Destroy();
  }
}

TEST_F(ServiceEndpointsTest, HostNameAndVersionAreAskedOnce) {
  ServiceEndpoints* endpoints = Start(HostSetup{});
  EXPECT_EQ(GetHostAppName(), L"PDF Editor");
  EXPECT_EQ(GetClientVersionString(), L"12.1.0");
  endpoints->BuildEndpointUrls();
  EXPECT_EQ(host_->registry().CallsTo(hostfn::AppGetName).size(), 1u);
  EXPECT_EQ(host_->registry().CallsTo(hostfn::AppGetVersion).size(), 1u);
}

TEST_F(ServiceEndpointsTest, AnEmptyAnswerOfTheHostIsAskedForAgain) {
  HostSetup setup;
  setup.appName = "";
  setup.version = "";
  Start(setup);
  const size_t nameCalls = host_->registry().CallsTo(hostfn::AppGetName).size();
  const size_t versionCalls = host_->registry().CallsTo(hostfn::AppGetVersion).size();
  EXPECT_EQ(GetHostAppName(), L"");
  EXPECT_EQ(GetClientVersionString(), L"");
  EXPECT_GT(host_->registry().CallsTo(hostfn::AppGetName).size(), nameCalls);
  EXPECT_EQ(host_->registry().CallsTo(hostfn::AppGetVersion).size(), versionCalls + 1);
}

TEST_F(ServiceEndpointsTest, SiteLoginNamesTheOrganisationOfTheBrowsedRepository) {
  ServiceEndpoints* endpoints = Start(HostSetup{});
  ConnectorSession* session = ConnectorSession::Instance();
  session->accessToken = "tok-3";
  for (const char* repositoryId : {"5821:Legal", "5821"}) {
    session->client =
        boost::make_shared<CCmisClient>("https://archive.localhost/cmis/atom", "alice", "", repositoryId, 0);
    EXPECT_EQ(endpoints->GetSiteLoginUrl(), L"https://archive.localhost:8443/site/login?access_token=tok-3&orgId=5821");
  }
}

// The addresses built here are the ones the account client and the archive service agree on.
TEST_F(ServiceEndpointsTest, SignsInAndListsTheArchiveThroughTheBuiltAddresses) {
  vtest::ArchiveServiceOptions options = vtest::ArchiveServiceOptions::withTls();
  options.host = "localhost";
  vtest::ArchiveService service(options);
  const std::string archive = "localhost:" + std::to_string(service.port());
  ServiceHosts hosts = LoopbackHosts();
  hosts.archiveWeb = archive;
  hosts.accountPlatform = archive;

  Start(HostSetup{});
  SetServiceHosts(hosts);
  ServiceEndpoints::Destroy();
  ServiceEndpoints* endpoints = ServiceEndpoints::Instance();

  ConnectorSession* session = ConnectorSession::Instance();
  CaCertPath = vtest::TestCertificates::get().caPath();
  session->serverUrl = WideToUtf8(endpoints->archiveCmisUrl);
  session->userName = vtest::ArchiveService::kAlice;
  session->password = vtest::ArchiveService::kAlicePassword;
  ASSERT_EQ(TestServerConnection(session->serverUrl), ProbeOk);

  session->SetSubscriptionUrl(endpoints->GetOrgInfoUrl());
  EXPECT_EQ(ListArchiveRepositories(session->serverUrl, session->userName, session->password, session->accessToken),
            std::vector<std::string>{"S1:Contracts:Acme"});
  EXPECT_EQ(FetchOrgMemberName("S1", session->serverUrl, session->userName, session->password, session->accessToken),
            vtest::ArchiveService::kAliceOrgUserName);
  CaCertPath.clear();
}

}  // namespace
}  // namespace vesko
