// The factory and the client against cmis-server on loopback: sessions, repositories, the
// two caches, and the requests they spare (read from the server's request log).
#include "repository/cmis_client_factory.h"
#include "repository/connector_session.h"
#include "repository/text.h"

#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/test_certificates.h"

#include <libcmis/exception.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace vesko {
namespace {

using vtest::CmisServer;

constexpr int kArchiveOpen = 0;
constexpr int kArchiveSaveAs = 1;
constexpr int kAlfrescoOpen = 2;
constexpr int kAlfrescoSaveAs = 3;

std::vector<std::string> Names(const CmisObjectList& list) {
  std::vector<std::string> names;
  for (const CmisObjectPtr& o : list) names.push_back(o->name);
  return names;
}

// Lets go of every client on the server, so that their sessions close their connections and
// the server stops at once instead of waiting for idle connections to time out.
void ForgetClients(const CmisServer& server) {
  auto factory = CCmisClientFactory::Instance();
  for (int kind : {kAlfrescoOpen, kAlfrescoSaveAs}) factory->removeClients(server.bindingUrl(), "", "", kind);
  for (const char* user : {CmisServer::kAlice, CmisServer::kBob})
    factory->removeClients(server.bindingUrl(), user, server.repositoryId(), kArchiveOpen);
}

class SessionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ForgetClients(server);
    ConnectorSession::Destroy();
  }

  boost::shared_ptr<CCmisClient> Client(const std::string& user = CmisServer::kAlice,
                                        const std::string& password = CmisServer::kAlicePassword,
                                        int kind = kAlfrescoOpen) {
    return CCmisClientFactory::Instance()->getClient(server.bindingUrl(), user, password, server.repositoryId(), kind);
  }
  size_t Listings() const { return server.countRequests("GET", "children"); }

  CmisServer server;
};

TEST_F(SessionTest, OpenAndSaveAsShareOneClientThatKeepsItsFirstKindAndPassword) {
  auto factory = CCmisClientFactory::Instance();
  auto open =
      factory->getClient(server.bindingUrl(), "alice", CmisServer::kAlicePassword, server.repositoryId(), kArchiveOpen);
  auto saveAs =
      factory->getClient(server.bindingUrl(), "alice", "another password", server.repositoryId(), kArchiveSaveAs);
  EXPECT_EQ(open, saveAs);
  EXPECT_EQ(saveAs->serverKind, kArchiveOpen);
  EXPECT_EQ(saveAs->password, CmisServer::kAlicePassword);
  EXPECT_TRUE(saveAs->session);
  EXPECT_NE(Client("alice", CmisServer::kAlicePassword, kAlfrescoOpen), open);
  EXPECT_EQ(factory->clientCount(), 2u);
}

TEST_F(SessionTest, RepositoriesAreListedAsIdAndName) {
  vtest::CmisServerOptions options;
  options.repositories = {{"r1", "First"}, {"r2", "Second"}};
  CmisServer two(options);
  auto factory = CCmisClientFactory::Instance();
  EXPECT_EQ(factory->getRepositories(two.bindingUrl(), "alice", CmisServer::kAlicePassword),
            (std::vector<std::string>{"r1:First", "r2:Second"}));
  // Wrong password, empty credentials (nobody is asked) and a dead server: no repositories.
  EXPECT_TRUE(factory->getRepositories(two.bindingUrl(), "alice", "wrong").empty());
  EXPECT_TRUE(factory->getRepositories(two.bindingUrl(), "", "").empty());
  two.stop();
  EXPECT_TRUE(factory->getRepositories(two.bindingUrl(), "alice", CmisServer::kAlicePassword).empty());
}

TEST_F(SessionTest, FailedSessionKeepsNothing) {
  auto factory = CCmisClientFactory::Instance();
  EXPECT_THROW(factory->getClient(server.bindingUrl(), "alice", "wrong", server.repositoryId(), kAlfrescoOpen),
               libcmis::Exception);
  EXPECT_EQ(factory->clientCount(), 0u);
  EXPECT_TRUE(Client()->session);  // the right password opens a session under the same key
}

TEST_F(SessionTest, UrlWithoutABindingGivesAClientWithoutSessionThatIsKept) {
  // The control channel answers 200 with plain text: no binding the library recognises.
  const std::string url = server.controlUrl() + "/log";
  auto factory = CCmisClientFactory::Instance();
  EXPECT_TRUE(factory->getRepositories(url, "alice", CmisServer::kAlicePassword).empty());
  auto client = factory->getClient(url, "alice", CmisServer::kAlicePassword, "r", kAlfrescoOpen);
  ASSERT_TRUE(client);
  EXPECT_FALSE(client->session);
  EXPECT_EQ(factory->getClient(url, "alice", CmisServer::kAlicePassword, "r", kAlfrescoOpen), client);
  try {
    client->getChildren("/");
    FAIL() << "no exception";
  } catch (const libcmis::Exception& e) {
    EXPECT_STREQ(e.what(), "Invaild Session");
  }
  factory->removeClients(url, "", "", kAlfrescoOpen);
}

TEST_F(SessionTest, RemoveClientsForgetsTheRightAccounts) {
  auto factory = CCmisClientFactory::Instance();
  const std::string url = server.bindingUrl();
  const std::string repo = server.repositoryId();
  auto aliceOpen = factory->getClient(url, "alice", CmisServer::kAlicePassword, repo, kAlfrescoOpen);
  auto bobOpen = factory->getClient(url, "bob", CmisServer::kBobPassword, repo, kAlfrescoOpen);
  auto archive = factory->getClient(url, "alice", CmisServer::kAlicePassword, repo, kArchiveSaveAs);
  ASSERT_EQ(factory->clientCount(), 3u);

  // The save-as kind is compared exactly: the open clients stay.
  factory->removeClients(url, "alice", "", kAlfrescoSaveAs);
  EXPECT_EQ(factory->clientCount(), 3u);
  // Archive kinds remove the one key, whichever of the two kinds is given.
  factory->removeClients(url, "alice", repo, kArchiveOpen);
  EXPECT_EQ(factory->clientCount(), 2u);
  // Alfresco: every user (empty prefix) of the URL, given in other letter case.
  std::string upper = url;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  factory->removeClients(upper, "", "", kAlfrescoOpen);
  EXPECT_EQ(factory->clientCount(), 0u);
  // A holder keeps its client alive after the factory let go.
  EXPECT_TRUE(aliceOpen->session && bobOpen->session && archive->session);
  EXPECT_NE(Client(), aliceOpen);
}

TEST_F(SessionTest, ThreadsAskingForOneAccountAtOnceShareOneClient) {
  ConnectorSession::Instance();  // the HTTP and XML libraries' set-up, as the module's start does
  auto factory = CCmisClientFactory::Instance();
  std::vector<boost::shared_ptr<CCmisClient>> seen(6);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      seen[i] = Client();
      factory->markOtherUsersStale(i % 2 ? "bob" : "alice");
    });
  for (std::thread& t : threads) t.join();
  for (const auto& client : seen) EXPECT_EQ(client, seen.front());
  EXPECT_EQ(factory->clientCount(), 1u);
}

TEST_F(SessionTest, ClientListsAFolderOnceUntilAnotherUserChangedSomething) {
  server.addDocument("/A/one.pdf", "%PDF-1");
  server.addDocument("/B/two.pdf", "%PDF-2");
  auto alice = Client();
  server.clearLog();
  EXPECT_EQ(Names(alice->getChildren("/A")), std::vector<std::string>{"one.pdf"});
  const size_t first = Listings();
  EXPECT_GE(first, 1u);
  // A listed document's path comes from the listing, not from one more request per child.
  EXPECT_EQ(alice->getCachedChildren("/A").front()->path, "/A/one.pdf");
  EXPECT_EQ(server.countRequests("GET", "parents"), 0u);
  EXPECT_EQ(Names(alice->getChildren("/A")), std::vector<std::string>{"one.pdf"});
  alice->getChildren("/B");
  EXPECT_EQ(alice->getChildren("/A").front(), alice->getCachedChildren("/A").front());
  const size_t cached = Listings();
  EXPECT_EQ(cached, 2 * first);  // /A and /B once each

  // Every other user's client is marked stale; letter case counts as a difference.
  auto bob = Client(CmisServer::kBob, CmisServer::kBobPassword);
  CCmisClientFactory::Instance()->markOtherUsersStale("alice");
  EXPECT_EQ(alice->listingsStale, 0);
  EXPECT_EQ(bob->listingsStale, 1);
  CCmisClientFactory::Instance()->markOtherUsersStale("ALICE");
  ASSERT_EQ(alice->listingsStale, 1);

  server.addDocument("/A/three.pdf", "%PDF-3");
  EXPECT_EQ(Names(alice->getChildren("/A")), (std::vector<std::string>{"one.pdf", "three.pdf"}));
  EXPECT_EQ(alice->listingsStale, 0);
  EXPECT_EQ(alice->listingCache.count("/B"), 0u);  // every listing went, not only /A
}

TEST_F(SessionTest, ListingOfADocumentOrAnUnknownPath) {
  server.addDocument("/A/one.pdf", "%PDF-1");
  auto alice = Client();
  alice->getChildren("/A");
  alice->getChildren("/");
  alice->listingsStale = 1;
  EXPECT_TRUE(alice->getChildren("/A/one.pdf").empty());
  EXPECT_EQ(alice->listingsStale, 0);
  EXPECT_TRUE(alice->listingCache.empty());  // stale: dropped; a document: nothing cached

  alice->getChildren("/");
  ASSERT_EQ(alice->getCachedChildren("/").size(), 1u);
  alice->objectCache["/A"] = {alice->getCachedChildren("/").front()};
  server.remove("/A");
  try {
    alice->getChildren("/A");
    FAIL() << "no exception";
  } catch (const libcmis::Exception& e) {
    EXPECT_EQ(e.getType(), "objectNotFound");
  }
  EXPECT_EQ(alice->listingCache.count("/A"), 0u);
  EXPECT_EQ(alice->objectCache.count("/A"), 0u);
  EXPECT_TRUE(alice->getCachedChildren("/").empty());  // its entry in the root listing went
}

TEST_F(SessionTest, ListingIsKeptUnderTheServersOwnPath) {
  server.addDocument("/A/one.pdf", "%PDF-1");
  auto alice = Client();
  server.addDocument("/top.pdf", "%PDF-0");
  alice->getChildren("/");
  EXPECT_EQ(alice->findCached("/top.pdf")->path, "/top.pdf");
  alice->getChildren("/A/");
  EXPECT_EQ(alice->listingCache.count("/A"), 1u);
  server.clearLog();
  alice->getChildren("/A");
  EXPECT_EQ(Listings(), 0u);
  alice->getChildren("/A/");
  EXPECT_GE(Listings(), 1u);
}

TEST_F(SessionTest, ObjectByPathComesFromTheCacheAndIsReReadInPlace) {
  server.addDocument("/A/one.pdf", "%PDF-1");
  auto alice = Client();
  CmisObjectPtr listed = alice->getChildren("/A").front();
  server.clearLog();
  EXPECT_EQ(alice->getObjectByPath("/A/one.pdf", false), listed);
  EXPECT_TRUE(server.log().empty());

  server.checkOutAs("/A/one.pdf", "bob");
  EXPECT_EQ(alice->getObjectByPath("/A/one.pdf", true), listed);
  EXPECT_TRUE(listed->isVersionSeriesCheckedOut);
  EXPECT_EQ(listed->checkedOutBy, "bob");

  // Fetched one at a time: kept in the object cache, found again without a request.
  server.addDocument("/C/two.pdf", "%PDF-2");
  CmisObjectPtr single = alice->getObjectByPath("/C/two.pdf", false);
  EXPECT_EQ(alice->objectCache["/C"], CmisObjectList{single});
  server.clearLog();
  EXPECT_EQ(alice->getObjectByPath("/C/two.pdf", false), single);
  EXPECT_TRUE(server.log().empty());
  // Listing the folder takes over what was fetched one at a time.
  alice->getChildren("/C");
  EXPECT_EQ(alice->objectCache.count("/C"), 0u);

  EXPECT_THROW(alice->getObjectByPath("/C/missing.pdf", false), libcmis::Exception);
}

TEST_F(SessionTest, CreatedDocumentsAndFoldersJoinTheCacheAndCarryTheLocalFilesType) {
  server.addFolder("/A");
  server.addFolder("/B");
  vtest::TempDir dir;
  const std::wstring pdf = Utf8ToWide(dir.write("SCAN.PDF", "%PDF-1.4 scan"));
  const std::wstring tif = Utf8ToWide(dir.write("scan.tif", "II*"));
  auto alice = Client();
  alice->getChildren("/A");

  CmisObjectPtr listed = alice->createDocument(pdf, "Scan.txt", "/A", "cmis:document");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->path, "/A/Scan.txt");
  EXPECT_EQ(alice->getCachedChildren("/A").back(), listed);
  EXPECT_EQ(server.property("/A/Scan.txt", "cmis:contentStreamMimeType"), "application/pdf");
  EXPECT_EQ(server.content("/A/Scan.txt"), std::optional<std::string>("%PDF-1.4 scan"));

  CmisObjectPtr single = alice->createDocument(tif, "Scan.pdf", "/B", "cmis:document");
  ASSERT_TRUE(single);
  EXPECT_EQ(alice->objectCache["/B"], CmisObjectList{single});
  EXPECT_EQ(server.property("/B/Scan.pdf", "cmis:contentStreamMimeType"), "application/octet-stream");

  CmisObjectPtr folder = alice->createFolder("/A", "Sub");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->kind, CmisKindFolder);
  EXPECT_EQ(alice->getCachedChildren("/A").back(), folder);
  EXPECT_TRUE(server.exists("/A/Sub"));
}

TEST_F(SessionTest, CreatingBelowSomethingThatIsNoFolderFailsBeforeSending) {
  server.addDocument("/A/one.pdf", "%PDF-1");
  vtest::TempDir dir;
  const std::wstring pdf = Utf8ToWide(dir.write("x.pdf", "%PDF"));
  auto alice = Client();
  server.clearLog();
  EXPECT_THROW(alice->createFolder("/A/one.pdf", "Sub"), libcmis::Exception);
  EXPECT_THROW(alice->createDocument(pdf, "x.pdf", "/A/one.pdf", "cmis:document"), libcmis::Exception);
  EXPECT_EQ(server.countRequests("POST", ""), 0u);

  const struct {
    std::wstring file;
    const char* folder;
    const char* type;
    const char* message;
  } failures[] = {
      {pdf, "/missing", "cmis:document", ""},
      {pdf, "/A", "cmis:folder", "Not a Valid document type: cmis:folder"},
      {Utf8ToWide(dir.file("gone.pdf")), "/A", "cmis:document", "Unable to open file: "},
  };
  for (const auto& f : failures) {
    try {
      alice->createDocument(f.file, "x.pdf", f.folder, f.type);
      ADD_FAILURE() << f.folder;
    } catch (const libcmis::Exception& e) {
      EXPECT_EQ(std::string(e.what()).find(f.message), 0u) << e.what();
    }
  }
  EXPECT_EQ(server.countRequests("POST", ""), 0u);
  EXPECT_TRUE(alice->objectCache.empty() && alice->listingCache.empty());
}

TEST(TrustTest, RepositoriesOfAnHttpsServerAreReachedOnlyThroughTheBundle) {
  const vtest::TestCertificates& certs = vtest::TestCertificates::get();
  CmisServer trusted(vtest::CmisServerOptions::withTls());
  auto factory = CCmisClientFactory::Instance();
  vtest::ScopedValue<std::string> bundle(CaCertPath);

  CaCertPath.clear();  // the default trust store does not know the test CA
  EXPECT_TRUE(factory->getRepositories(trusted.bindingUrl(), "alice", CmisServer::kAlicePassword).empty());
  EXPECT_TRUE(trusted.log().empty());

  CaCertPath = certs.caPath();
  EXPECT_EQ(factory->getRepositories(trusted.bindingUrl(), "alice", CmisServer::kAlicePassword).size(), 1u);
  // A new session starts with no remembered certificate decisions.
  EXPECT_EQ(factory->certificateHandler()->decisionCount(), 0u);
}

}  // namespace
}  // namespace vesko
