// Forgetting an archive account, with the module linked into the test and the archive on
// archive-service over HTTPS: the clients of each of the account's organisations go, whichever
// kind made them, and the cached listing and member names with them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "browsing/file_browser.h"
#include "browsing/service_endpoints.h"
#include "browsing/tests/saved_service_hosts.h"
#include "history/location_entry.h"
#include "hostaccess/server_kind.h"
#include "locations/backstage_places.h"
#include "platform/host/automation.h"
#include "repository/account_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/connector_session.h"
#include "repository/protection.h"
#include "repository/text.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/archive_service.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/test_certificates.h"

namespace vesko {
namespace {

using vtest::ArchiveService;

// Signs alice in to an archive service where she belongs to two organisations, S1 and the added
// S2, and checks that removing her place undoes everything the account left behind. The setup runs
// in a fixed order: service hosts, module start, CA path, token, repository listing, member names,
// clients, because the later steps use what the earlier ones set or return. The client factory,
// the caches and the CA path outlive any one object of the test, so the clients are counted as a
// difference and the path is cleared at the end.
vtest::ArchiveServiceOptions TwoOrganisations() {
  vtest::ArchiveServiceOptions options = vtest::ArchiveServiceOptions::withTls();
  options.host = "archive.localhost";
  options.organisations.push_back({"S2", "Lawyers"});
  options.members.push_back({"S2", ArchiveService::kAlice, "alice.law"});
  options.workspaces.push_back({"S2", "Legal"});
  return options;
}

TEST(ArchiveAccountUpkeep, RemovingThePlaceDropsTheClientsOfEachOrganisation) {
  vtest::TempDir dir;
  vtest::ScopedEnv keyFile("VESKO_CONNECTOR_KEY_FILE", dir.file("protection.key"));
  vhost::ClearProblems();
  ArchiveService service(TwoOrganisations());
  vtest::SavedServiceHosts savedHosts;
  ServiceHosts hosts = DefaultServiceHosts();
  // The port is read from the running service, so the hosts can be composed only after it is up;
  // on port 40001 both entries become archive.localhost:40001.
  hosts.archiveWeb = "archive.localhost:" + std::to_string(service.port());
  hosts.accountPlatform = hosts.archiveWeb;
  SetServiceHosts(hosts);
  vhost::Host host;
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  vhost::Automation automation(host);
  // Must be set before the token request below, the first call that has to verify the service's
  // certificate.
  CaCertPath = vtest::TestCertificates::get().caPath();

  // What the browser leaves behind after the account listed both organisations and connected
  // to each: the cached listing and member names, and one client per organisation, made by
  // an Open and by a Save As.
  const std::string cmisUrl = WideToUtf8(ServiceEndpointsInstance->archiveCmisUrl);
  const std::string password = ArchiveService::kAlicePassword;
  const std::string token = RequestAccessToken(ArchiveService::kAlice, password);
  ASSERT_FALSE(token.empty());
  ASSERT_EQ(ListArchiveRepositories(cmisUrl, ArchiveService::kAlice, password, token,
                                    ServiceEndpointsInstance->GetOrgInfoUrl(token)),
            (std::vector<std::string>{"S1:Contracts:Acme", "S2:Legal:Lawyers"}));
  auto factory = CCmisClientFactory::Instance();
  const struct {
    const char* organisation;
    const char* repository;
    int kind;
  } connections[] = {{"S1", "S1:Contracts", ArchiveOpen}, {"S2", "S2:Legal", ArchiveSaveAs}};
  for (const auto& c : connections) {
    // The client is opened with this member name at the organisation's own address, not with
    // alice's account name at the common one. Neither appears in the key built below, so removal
    // has to work them out from the account.
    const std::string member = FetchOrgMemberName(c.organisation, cmisUrl, ArchiveService::kAlice, password, token);
    ASSERT_FALSE(member.empty()) << c.organisation;
    ASSERT_TRUE(
        factory->getClient(OrganisationServerUrl(cmisUrl, c.organisation), member, password, c.repository, c.kind))
        << c.organisation;
  }
  // Counted once both clients exist, as the base for the difference checked after the removal.
  const std::size_t clients = factory->clientCount();

  const CString s(kKeySeparator);
  const CString key = CString(Utf8ToWide(cmisUrl)) + s + CString(Utf8ToWide(ArchiveService::kAlice)) + s +
                      CString(ProtectValue(Utf8ToWide(password))) + s + CString(L"0");
  SaveLastEnterLocation(key, ArchiveOpen, L"");
  AddBackstagePlace(ArchiveOpen, key);
  std::string name;
  // The place is found by its sign-in key, as the automation below takes the place's id and the
  // test holds only the key.
  for (const auto& [placeId, placeKey] : PlaceSignInKeys)
    if (placeKey == key) name = WideToUtf8(placeId.str());
  ASSERT_FALSE(name.empty());
  // Queued before the action, so that the question the removal asks finds its answer waiting.
  host.QueueMessageBoxAnswer(IDYES);
  automation.ActOnPlace(name);

  // One client was made by an Open and the other by a Save As, so a removal that looked at a
  // single kind would leave the count at clients - 1.
  EXPECT_EQ(factory->clientCount(), clients - 2);
  EXPECT_TRUE(GetCachedRepositories(cmisUrl, ArchiveService::kAlice).empty());
  EXPECT_TRUE(TakeCachedOrgMemberName(cmisUrl, ArchiveService::kAlice, "S1").empty());
  EXPECT_TRUE(LoadLastEnterLocations(ArchiveOpen).empty());
  // Unloaded before the check, so that a problem reported during unloading fails the test too.
  module.Unload();
  CaCertPath.clear();
  EXPECT_EQ(vhost::Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vesko
