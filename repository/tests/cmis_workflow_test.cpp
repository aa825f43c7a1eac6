// The document workflow of CmisObject against cmis-server on loopback: check-out, discard,
// check-in, content upload and download, property updates.
#include "repository/cmis_client_factory.h"
#include "repository/text.h"

#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/weak_ptr.hpp>

#include <functional>

namespace vesko {
namespace {

using vtest::CmisServer;

class WorkflowServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first");
    client = CCmisClientFactory::Instance()->getClient(server.bindingUrl(), CmisServer::kAlice,
                                                       CmisServer::kAlicePassword, server.repositoryId(), 2);
    document = client->getObjectByPath("/Reports/q1.pdf", false);
  }

  // The server stops at once when no session keeps a connection to it open.
  void TearDown() override { CCmisClientFactory::Instance()->removeClients(server.bindingUrl(), "", "", 2); }

  std::string Server(const std::string& property) { return server.property("/Reports/q1.pdf", property); }

  CmisServer server;
  vtest::TempDir dir;
  boost::shared_ptr<CCmisClient> client;
  CmisObjectPtr document;
};

TEST_F(WorkflowServerTest, CheckOutHandsOverTheWorkingCopyAndCancelRestoresTheDocument) {
  EXPECT_TRUE(document->canCheckOut);
  CmisObjectPtr pwc;
  ASSERT_TRUE(document->checkOut(pwc));
  ASSERT_TRUE(pwc);
  EXPECT_EQ(Server("cmis:isVersionSeriesCheckedOut"), "true");
  EXPECT_TRUE(document->isVersionSeriesCheckedOut);
  EXPECT_EQ(document->checkedOutBy, "alice");
  EXPECT_EQ(pwc->versionLabel, "pwc");
  EXPECT_TRUE(pwc->isVersionSeriesCheckedOut);
  EXPECT_EQ(pwc->checkedOutBy, "alice");
  EXPECT_NE(pwc->id, document->id);
  // The copy joins no cache: the server lists only the document in its folder.
  EXPECT_EQ(client->findCached(pwc->path), document);
  EXPECT_EQ(client->objectCache[ParentPath(pwc->path)], CmisObjectList{document});

  ASSERT_TRUE(pwc->cancelCheckOut());
  EXPECT_EQ(Server("cmis:isVersionSeriesCheckedOut"), "false");
  EXPECT_EQ(pwc->id, document->id);  // re-read as the latest version
  EXPECT_EQ(pwc->versionLabel, "1.0");
  EXPECT_FALSE(pwc->isVersionSeriesCheckedOut);
  EXPECT_EQ(server.versionLabels("/Reports/q1.pdf"), std::vector<std::string>{"1.0"});
}

TEST_F(WorkflowServerTest, CancelOnTheCheckedOutDocumentCancelsItsWorkingCopyOnly) {
  CmisObjectPtr pwc;
  ASSERT_TRUE(document->checkOut(pwc));
  ASSERT_TRUE(pwc);
  const std::string documentId = document->id;
  server.clearLog();

  ASSERT_TRUE(document->cancelCheckOut());
  EXPECT_TRUE(server.exists("/Reports/q1.pdf"));
  EXPECT_EQ(server.content("/Reports/q1.pdf"), std::optional<std::string>("%PDF-1.4 first"));
  EXPECT_EQ(Server("cmis:isVersionSeriesCheckedOut"), "false");
  EXPECT_FALSE(server.exists(pwc->id));
  for (const vtest::LogRecord& r : server.requests("DELETE", ""))
    EXPECT_EQ(r.target.find(UrlEncode(documentId)), std::string::npos) << r.target;
  EXPECT_FALSE(document->isVersionSeriesCheckedOut);

  // Nothing checked out: nothing to cancel, and nothing is deleted.
  server.clearLog();
  EXPECT_FALSE(document->cancelCheckOut());
  EXPECT_EQ(server.countRequests("DELETE", ""), 0u);
  EXPECT_TRUE(server.exists("/Reports/q1.pdf"));
}

TEST_F(WorkflowServerTest, CheckInSendsTheLocalCopyAsMajorOrMinorVersion) {
  const struct {
    bool major;
    const char* label;
    const char* content;
  } rounds[] = {{false, "1.1", "%PDF minor"}, {true, "2.0", "%PDF major"}};
  for (const auto& round : rounds) {
    CmisObjectPtr pwc;
    ASSERT_TRUE(document->checkOut(pwc));
    ASSERT_TRUE(pwc);
    pwc->setLocalFilePath(Utf8ToWide(dir.write("q1.pdf", round.content)));
    ASSERT_TRUE(pwc->checkIn("", round.major)) << round.label;
    EXPECT_EQ(pwc->versionLabel, round.label);
    EXPECT_FALSE(pwc->isVersionSeriesCheckedOut);
    EXPECT_EQ(Server("cmis:versionLabel"), round.label);
    EXPECT_EQ(Server("cmis:contentStreamFileName"), "q1.pdf");  // the object's own name
    EXPECT_EQ(server.content("/Reports/q1.pdf"), std::optional<std::string>(round.content));
    document->refresh();
  }
  EXPECT_EQ(server.versionLabels("/Reports/q1.pdf"), (std::vector<std::string>{"1.0", "1.1", "2.0"}));

  // A missing local copy sends nothing.
  CmisObjectPtr pwc;
  ASSERT_TRUE(document->checkOut(pwc));
  pwc->setLocalFilePath(Utf8ToWide(dir.file("gone.pdf")));
  server.clearLog();
  EXPECT_FALSE(pwc->checkIn("q1.pdf", true));
  EXPECT_TRUE(server.log().empty());
}

TEST_F(WorkflowServerTest, UploadAndDownloadRoundTrip) {
  CmisObjectPtr pwc;
  ASSERT_TRUE(document->checkOut(pwc));
  const std::wstring working = Utf8ToWide(dir.file("q1.pdf"));
  server.clearLog();
  ASSERT_TRUE(pwc->downloadContent(working));
  EXPECT_GE(server.countRequests("GET", "content\\?.*redirectFollow=1"), 1u);
  EXPECT_EQ(pwc->localFilePath, working);
  EXPECT_EQ(vtest::readFile(dir.file("q1.pdf")), "%PDF-1.4 first");

  std::string edited = "%PDF-1.7 ";
  for (int i = 0; i < 40000; ++i) edited += static_cast<char>(i % 251);  // binary, several chunks
  dir.write("q1.pdf", edited);
  const std::string pwcId = pwc->id;
  ASSERT_TRUE(pwc->uploadContent());
  EXPECT_EQ(pwc->id, pwcId);  // re-read as the working copy, not as the document of its path
  EXPECT_EQ(pwc->versionLabel, "pwc");
  EXPECT_EQ(pwc->contentLength, static_cast<std::int64_t>(edited.size()));
  EXPECT_TRUE(server.content(pwc->id) == edited);

  const std::wstring again = Utf8ToWide(dir.file("again.pdf"));
  ASSERT_TRUE(pwc->downloadContent(again));
  EXPECT_TRUE(vtest::readFile(dir.file("again.pdf")) == edited);
}

TEST_F(WorkflowServerTest, FailedDownloadLeavesTheLocalCopyIntact) {
  const std::string copy = dir.write("q1.pdf", "local edits");
  document->setLocalFilePath(Utf8ToWide(copy));
  server.failAlways("GET", "content", 500);
  EXPECT_FALSE(document->downloadContent(Utf8ToWide(copy)));
  server.clearFaults();
  server.dropOnce("GET", "content");
  EXPECT_FALSE(document->downloadContent(Utf8ToWide(copy)));
  EXPECT_EQ(vtest::readFile(copy), "local edits");
  EXPECT_EQ(document->localFilePath, Utf8ToWide(copy));
}

TEST_F(WorkflowServerTest, UploadFailures) {
  CmisObjectPtr pwc;
  ASSERT_TRUE(document->checkOut(pwc));
  pwc->setLocalFilePath(Utf8ToWide(dir.write("q1.pdf", "%PDF new")));

  // Unreachable server: false at once, without re-reading.
  server.refuseConnections();
  EXPECT_FALSE(pwc->uploadContent());
  server.acceptConnections();
  // The same when only the upload cannot connect (sent on to a port that refuses), while
  // the server itself could be read again.
  {
    const int refusing = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);  // bound, not listening
    ASSERT_EQ(getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &length), 0);
    server.redirect("PUT", "content", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    server.clearLog();
    EXPECT_FALSE(pwc->uploadContent());
    EXPECT_GE(server.countRequests("PUT", "content"), 1u);
    EXPECT_EQ(server.log().size(), server.countRequests("PUT", "content"));  // and nothing after it
    server.clearFaults();
    close(refusing);
  }
  server.clearLog();

  // A refused upload re-reads the object so that it matches the server again.
  server.failAlways("PUT", "content", 409);
  EXPECT_FALSE(pwc->uploadContent());
  EXPECT_GE(server.countRequests("GET", ""), 1u);
  server.clearFaults();
  EXPECT_EQ(server.content(pwc->id), std::optional<std::string>("%PDF-1.4 first"));

  // Folder or missing local copy: nothing is sent.
  CmisObjectPtr folder = client->getObjectByPath("/Reports", false);
  server.clearLog();
  pwc->setLocalFilePath(Utf8ToWide(dir.file("gone.pdf")));
  EXPECT_FALSE(pwc->uploadContent());
  EXPECT_FALSE(folder->uploadContent());
  EXPECT_TRUE(server.log().empty());
}

TEST_F(WorkflowServerTest, DescriptionUpdateReachesTheServer) {
  // The server answers with the updated object; it shows the new description, so there is
  // nothing to read again.
  server.clearLog();
  ASSERT_TRUE(document->updateProperty("cmis:description", "Quarterly figures"));
  EXPECT_EQ(document->description, "Quarterly figures");
  EXPECT_EQ(Server("cmis:description"), "Quarterly figures");
  EXPECT_EQ(server.countRequests("GET", "path\\?"), 0u);

  ASSERT_TRUE(document->updateProperties({{"cmis:description", "Second"}, {"cmis:nothing", "x"}}));
  EXPECT_EQ(document->description, "Second");
  EXPECT_EQ(Server("cmis:description"), "Second");
  EXPECT_GE(server.countRequests("GET", "path\\?"), 1u);  // always read again

  server.clearLog();
  EXPECT_FALSE(document->updateProperties({{"cmis:nothing", "x"}}));
  EXPECT_TRUE(server.log().empty());
}

TEST_F(WorkflowServerTest, RefreshWithoutPathFindsTheObjectById) {
  document->path.clear();
  server.clearLog();
  EXPECT_TRUE(document->tryRefresh());
  EXPECT_EQ(document->path, "/Reports/q1.pdf");
  server.remove("/Reports/q1.pdf");
  EXPECT_FALSE(document->tryRefresh());
}

TEST_F(WorkflowServerTest, AnObjectKeepsItsClientAliveAfterTheFactoryLetsGo) {
  CmisObjectList listing = client->getChildren("/Reports");  // more objects of the client, cached
  const boost::weak_ptr<CCmisClient> owner = document->sessionOwner;
  ASSERT_FALSE(owner.expired());
  client.reset();
  listing.clear();
  CCmisClientFactory::Instance()->removeClients(server.bindingUrl(), "", "", 2);

  // The document's library object still reaches the server through its own session.
  EXPECT_FALSE(owner.expired());
  const std::string copy = dir.file("q1.pdf");
  ASSERT_TRUE(document->downloadContent(Utf8ToWide(copy)));
  EXPECT_EQ(vtest::readFile(copy), "%PDF-1.4 first");

  // With the document goes the client: nothing else held it, its caches neither.
  document.reset();
  EXPECT_TRUE(owner.expired());
}

// Servers that do not link a checked-out document to its working copy, or that do not say
// which object is one.
TEST(UnlinkedWorkingCopyTest, DiscardNeverDeletesTheDocumentAndTheCopyIsKnownByItsId) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool documentFindsItsCopy;  // through cmis:versionSeriesCheckedOutId
  } servers[] = {
      {"no working-copy link", {"--no-working-copy-link"}, true},
      {"nothing names or flags the working copy",
       {"--no-working-copy-link", "--omit-property", "cmis:versionSeriesCheckedOutId", "--omit-property",
        "cmis:isPrivateWorkingCopy"},
       false},
  };
  for (const auto& s : servers) {
    SCOPED_TRACE(s.name);
    vtest::CmisServerOptions options;
    options.extraArguments = s.arguments;
    CmisServer server(options);
    vtest::TempDir dir;
    server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first");
    auto checkedOut = [&] { return server.property("/Reports/q1.pdf", "cmis:isVersionSeriesCheckedOut"); };
    boost::shared_ptr<CCmisClient> client = CCmisClientFactory::Instance()->getClient(
        server.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword, server.repositoryId(), 2);
    CmisObjectPtr document = client->getObjectByPath("/Reports/q1.pdf", false);
    const std::string documentId = document->id;
    auto nothingSentToDelete = [&](const char* step) {
      for (const vtest::LogRecord& r : server.requests("DELETE", ""))
        EXPECT_EQ(r.target.find(UrlEncode(documentId)), std::string::npos) << step << ": " << r.target;
    };

    // Through the document: its working copy goes, when the server names it; the document never.
    CmisObjectPtr pwc;
    ASSERT_TRUE(document->checkOut(pwc));
    ASSERT_TRUE(pwc);
    server.clearLog();
    EXPECT_EQ(document->cancelCheckOut(), s.documentFindsItsCopy);
    nothingSentToDelete("discard through the document");
    EXPECT_EQ(server.content("/Reports/q1.pdf"), std::optional<std::string>("%PDF-1.4 first"));
    EXPECT_EQ(checkedOut(), s.documentFindsItsCopy ? "false" : "true");
    if (s.documentFindsItsCopy) {
      ASSERT_TRUE(document->checkOut(pwc));
      ASSERT_TRUE(pwc);
    }
    // The copy is found again, for a reopen, only through the id its series names.
    CmisObjectPtr found = client->fetchWorkingCopy(*document);
    EXPECT_EQ(found != nullptr, s.documentFindsItsCopy);
    if (found) {
      EXPECT_EQ(found->id, pwc->id);
      EXPECT_TRUE(found->isPrivateWorkingCopy());
      EXPECT_EQ(found->checkedOutVersionLabel, "1.0");
      EXPECT_EQ(client->findCached("/Reports/q1.pdf"), document);  // not cached in its place
    }

    // The copy that checkOut made is a working copy whatever the server says: it is read
    // again by its id (its path names the document), and discarding it cancels the check-out.
    EXPECT_TRUE(pwc->isPrivateWorkingCopy());
    ASSERT_TRUE(pwc->tryRefresh());
    EXPECT_NE(pwc->id, documentId);
    EXPECT_EQ(pwc->versionLabel, "pwc");
    server.clearLog();
    ASSERT_TRUE(pwc->cancelCheckOut());
    nothingSentToDelete("discard through the working copy");
    EXPECT_EQ(checkedOut(), "false");
    EXPECT_EQ(server.versionLabels("/Reports/q1.pdf"), std::vector<std::string>{"1.0"});
    EXPECT_EQ(pwc->id, documentId);  // read again as the document
    EXPECT_FALSE(pwc->isPrivateWorkingCopy());

    // Checked in, the copy is the new version and no working copy any more.
    document->refresh();
    ASSERT_TRUE(document->checkOut(pwc));
    ASSERT_TRUE(pwc);
    pwc->setLocalFilePath(Utf8ToWide(dir.write("q1.pdf", "%PDF second")));
    ASSERT_TRUE(pwc->checkIn("", true));
    EXPECT_EQ(server.versionLabels("/Reports/q1.pdf"), (std::vector<std::string>{"1.0", "2.0"}));
    EXPECT_FALSE(pwc->isPrivateWorkingCopy());
    EXPECT_EQ(pwc->versionLabel, "2.0");

    CCmisClientFactory::Instance()->removeClients(server.bindingUrl(), "", "", 2);
  }
}

// A server that flags no working copy (no cmis:isPrivateWorkingCopy) but names it in its
// series: a copy reached by its id, not made by a check-out of this process, is still known by
// that id. Read again, it stays the copy rather than turning into the document of its path,
// and discarding it cancels the check-out.
TEST(UnflaggedWorkingCopyTest, ACopyReachedByItsIdIsKnownAsOneAndKeepsItsIdAndLabel) {
  vtest::CmisServerOptions options;
  options.extraArguments = {"--omit-property", "cmis:isPrivateWorkingCopy"};
  CmisServer server(options);
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first");
  struct ForgetClients {
    std::string url;
    ~ForgetClients() { CCmisClientFactory::Instance()->removeClients(url, "", "", 2); }
  } forget{server.bindingUrl()};
  boost::shared_ptr<CCmisClient> client = CCmisClientFactory::Instance()->getClient(
      server.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword, server.repositoryId(), 2);
  const struct {
    const char* name;
    std::function<CmisObjectPtr(const CmisObject& document, const std::string& copyId)> reach;
  } ways[] = {
      {"the copy the document's series names",
       [&](const CmisObject& d, const std::string&) { return client->fetchWorkingCopy(d); }},
      {"the object of that id",
       [&](const CmisObject&, const std::string& copyId) {
         return client->wrapObject(client->fetchObjectById(copyId));
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    CmisObjectPtr document = client->getObjectByPath("/Reports/q1.pdf", true);
    const std::string documentId = document->id;
    const std::string copyId = server.checkOutAs("/Reports/q1.pdf", CmisServer::kAlice);
    document->refresh();
    ASSERT_TRUE(document->isCheckedOutBy(CmisServer::kAlice));
    EXPECT_FALSE(document->isPrivateWorkingCopy());

    CmisObjectPtr copy = way.reach(*document, copyId);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->id, copyId);
    EXPECT_TRUE(copy->isPrivateWorkingCopy());
    ASSERT_TRUE(copy->tryRefresh());
    EXPECT_EQ(copy->id, copyId);
    EXPECT_EQ(copy->versionLabel, "pwc");
    EXPECT_TRUE(copy->isPrivateWorkingCopy());

    server.clearLog();
    ASSERT_TRUE(copy->cancelCheckOut());
    for (const vtest::LogRecord& r : server.requests("DELETE", ""))
      EXPECT_EQ(r.target.find(UrlEncode(documentId)), std::string::npos) << r.target;
    EXPECT_EQ(server.content("/Reports/q1.pdf"), std::optional<std::string>("%PDF-1.4 first"));
    EXPECT_FALSE(server.exists(copyId));
    EXPECT_EQ(copy->id, documentId);  // read again as the document
  }
}

// A discard re-reads the object as the latest version. The version series' id names it in
// one short read; the list of all versions, which grows with every check-in, is read only
// where the entries give no series id.
TEST(DiscardTest, ReadsTheLatestVersionThroughItsVersionSeries) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    size_t versionListReads;
  } servers[] = {
      {"the entries name their version series", {}, 0},
      {"no version series id", {"--omit-property", "cmis:versionSeriesId"}, 1},
  };
  for (const auto& s : servers) {
    SCOPED_TRACE(s.name);
    vtest::CmisServerOptions options;
    options.extraArguments = s.arguments;
    CmisServer server(options);
    vtest::TempDir dir;
    server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first");
    boost::shared_ptr<CCmisClient> client = CCmisClientFactory::Instance()->getClient(
        server.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword, server.repositoryId(), 2);
    CmisObjectPtr document = client->getObjectByPath("/Reports/q1.pdf", false);
    for (const char* content : {"%PDF second", "%PDF third"}) {
      CmisObjectPtr pwc;
      ASSERT_TRUE(document->checkOut(pwc));
      ASSERT_TRUE(pwc);
      pwc->setLocalFilePath(Utf8ToWide(dir.write("q1.pdf", content)));
      ASSERT_TRUE(pwc->checkIn("", false));
      document->refresh();
    }
    const std::string latestId = server.property("/Reports/q1.pdf", "cmis:objectId");
    ASSERT_EQ(document->id, latestId);

    // Through the working copy and through the checked-out document.
    for (const bool throughCopy : {true, false}) {
      SCOPED_TRACE(throughCopy ? "through the working copy" : "through the document");
      document->refresh();
      CmisObjectPtr pwc;
      ASSERT_TRUE(document->checkOut(pwc));
      ASSERT_TRUE(pwc);
      const CmisObjectPtr discarded = throughCopy ? pwc : document;
      server.clearLog();
      ASSERT_TRUE(discarded->cancelCheckOut());
      EXPECT_EQ(server.property("/Reports/q1.pdf", "cmis:isVersionSeriesCheckedOut"), "false");
      EXPECT_EQ(discarded->id, latestId);
      EXPECT_EQ(discarded->versionLabel, "1.2");
      EXPECT_EQ(discarded->path, "/Reports/q1.pdf");
      EXPECT_FALSE(discarded->isVersionSeriesCheckedOut);
      EXPECT_FALSE(discarded->isPrivateWorkingCopy());
      EXPECT_EQ(server.countRequests("GET", "/versions\\?"), s.versionListReads);
    }
    EXPECT_EQ(server.versionLabels("/Reports/q1.pdf"), (std::vector<std::string>{"1.0", "1.1", "1.2"}));
    CCmisClientFactory::Instance()->removeClients(server.bindingUrl(), "", "", 2);
  }
}

}  // namespace
}  // namespace vesko
