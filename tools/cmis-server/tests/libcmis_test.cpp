// cmis-server driven by libcmis's AtomPub binding, the client the module uses.
#include <gtest/gtest.h>
#include <libcmis/libcmis.hxx>

#include <boost/make_shared.hpp>

#include <memory>
#include <sstream>

#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"
#include "tools/server-support/base64.h"

// libcmis 0.5 leaves the libcurl header lists of some of its requests allocated; that is the
// library's leak, not the server's, and the frames above libcurl cannot be unwound to tell it
// apart more narrowly.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcurl-gnutls.so\n"; }

namespace {

using vtest::CmisServer;

// The session owns nothing on the server, only the client side; the caller owns the returned
// object. A refused login surfaces here as a libcmis::Exception, because createSession already
// talks to the server, so tests of bad credentials need no further call.
std::unique_ptr<libcmis::Session> openSession(const CmisServer& server, const std::string& user,
                                              const std::string& password,
                                              const std::string& repository = CmisServer::kDefaultRepositoryId) {
  return std::unique_ptr<libcmis::Session>(
      libcmis::SessionFactory::createSession(server.bindingUrl(), user, password, repository));
}

// Documents added through the fixture count as created by Alice, so her session is the one that
// sees its own content. Tests that need a second user call openSession directly.
std::unique_ptr<libcmis::Session> aliceSession(const CmisServer& server) {
  return openSession(server, CmisServer::kAlice, CmisServer::kAlicePassword);
}

// Callers may use the result without a null check. An unknown path throws out of getObjectByPath,
// and a path that leads to a folder fails the cast and throws here, so a wrong path ends the test
// with its name in the message.
libcmis::DocumentPtr documentAt(libcmis::Session& session, const std::string& path) {
  auto document = boost::dynamic_pointer_cast<libcmis::Document>(session.getObjectByPath(path));
  if (!document) throw std::runtime_error("no document at " + path);
  return document;
}

// Copies the whole buffer, NUL bytes included, and uses up the stream: a second call on the same
// stream finds nothing left. An empty stream makes the insertion set failbit on out, but str()
// still returns an empty string.
std::string readAll(const boost::shared_ptr<std::istream>& stream) {
  std::ostringstream out;
  out << stream->rdbuf();
  return out.str();
}

// libcmis takes upload bodies as an ostream yet has to read the bytes back from its buffer, so the
// object behind the pointer must be a stringstream, open for both directions. write() with an
// explicit size keeps embedded NUL bytes.
boost::shared_ptr<std::ostream> streamOf(const std::string& bytes) {
  auto stream = boost::make_shared<std::stringstream>();
  stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream->seekg(0);
  return stream;
}

std::string stringProperty(const libcmis::ObjectPtr& object, const std::string& id) {
  return object->getStringProperty(id);
}

// A property that is missing or has no value reads as false. EXPECT_TRUE therefore also proves the
// property is there, while EXPECT_FALSE holds for an absent property as well as for a false one.
bool boolProperty(const libcmis::ObjectPtr& object, const std::string& id) {
  auto it = object->getProperties().find(id);
  return it != object->getProperties().end() && !it->second->getBools().empty() && it->second->getBools().front();
}

// Properties for a new object, built from the type's own definitions as clients do.
std::map<std::string, libcmis::PropertyPtr> newObjectProperties(libcmis::Session& session, const std::string& type,
                                                                const std::string& name) {
  // The type is looked up through the session on each call, so the definitions match what the
  // server declares. at() throws std::out_of_range if the type lacks one of the two properties
  // used below.
  libcmis::ObjectTypePtr objectType = session.getType(type);
  auto definitions = objectType->getPropertiesTypes();
  std::map<std::string, libcmis::PropertyPtr> properties;
  properties["cmis:name"] =
      boost::make_shared<libcmis::Property>(definitions.at("cmis:name"), std::vector<std::string>{name});
  properties["cmis:objectTypeId"] =
      boost::make_shared<libcmis::Property>(definitions.at("cmis:objectTypeId"), std::vector<std::string>{type});
  return properties;
}

// GoogleTest builds a new fixture object for each test, so each one starts its own server with the
// same four entries. Tests may change versions and content freely without affecting one another.
class LibcmisAgainstServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // No call adds /Reports itself; it comes into being with its first document. The order of
    // these calls matters too, since the root listing is expected as Reports, Archive, readme.txt.
    server_.addDocument("/Reports/q1.pdf", "%PDF-1.4 first quarter");
    server_.addDocument("/Reports/q2.pdf", "%PDF-1.4 second quarter");
    server_.addFolder("/Archive");
    // The third argument sets the media type. The two calls without it yield application/pdf,
    // which the reading test relies on.
    server_.addDocument("/readme.txt", "plain text", "text/plain");
  }
  CmisServer server_;
};

TEST_F(LibcmisAgainstServer, ReadsRepositoriesFoldersAndDocuments) {
  auto session = aliceSession(server_);
  ASSERT_TRUE(session);
  auto repositories = session->getRepositories();
  ASSERT_EQ(repositories.size(), 1u);
  EXPECT_EQ(repositories[0]->getId(), "-default-");
  EXPECT_EQ(repositories[0]->getName(), "Main Repository");

  libcmis::FolderPtr root = session->getRootFolder();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->getPath(), "/");
  std::vector<std::string> names;
  // The names are compared in the order received, so the check covers the server's ordering as
  // well as the set of children.
  for (const auto& child : root->getChildren()) names.push_back(child->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"Reports", "Archive", "readme.txt"}));

  auto reports = boost::dynamic_pointer_cast<libcmis::Folder>(session->getObjectByPath("/Reports"));
  ASSERT_TRUE(reports);
  EXPECT_EQ(reports->getPath(), "/Reports");
  EXPECT_EQ(reports->getBaseType(), "cmis:folder");
  EXPECT_EQ(reports->getChildren().size(), 2u);
  EXPECT_TRUE(reports->getAllowableActions()->isAllowed(libcmis::ObjectAction::CreateDocument));

  auto q1 = documentAt(*session, "/Reports/q1.pdf");
  EXPECT_EQ(q1->getPaths(), (std::vector<std::string>{"/Reports/q1.pdf"}));
  EXPECT_EQ(q1->getContentType(), "application/pdf");
  // The length counts the bytes of the fixture's text: "%PDF-1.4" is 8, then a space, "first", a
  // space and "quarter" add 14, giving 22.
  EXPECT_EQ(q1->getContentLength(), 22);
  EXPECT_EQ(q1->getContentFilename(), "q1.pdf");
  EXPECT_EQ(q1->getCreatedBy(), CmisServer::kAlice);
  EXPECT_FALSE(q1->getLastModificationDate().is_not_a_date_time());
  EXPECT_EQ(stringProperty(q1, "cmis:versionLabel"), "1.0");
  EXPECT_TRUE(boolProperty(q1, "cmis:isLatestVersion"));
  EXPECT_FALSE(boolProperty(q1, "cmis:isVersionSeriesCheckedOut"));
  EXPECT_EQ(readAll(q1->getContentStream()), "%PDF-1.4 first quarter");

  auto byId = session->getObject(q1->getId());
  EXPECT_EQ(byId->getName(), "q1.pdf");
}

// The library follows the feed's "next" links: a folder larger than a page is listed whole,
// in the server's order, one feed request per page.
TEST(LibcmisPaging, ListsAFolderAcrossPages) {
  vtest::CmisServerOptions options;
  // Twenty documents at 7 to a page need three pages of 7, 7 and 6, so the last one is only partly
  // filled.
  options.extraArguments = {"--page-size", "7"};
  CmisServer server(options);
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) {
    // Starting at 100 keeps the numbers three digits wide, d100 to d119, so order of insertion and
    // order by name are the same and the expected list fits either.
    const std::string name = "d" + std::to_string(100 + i) + ".pdf";
    server.addDocument("/Many/" + name, "x");
    expected.push_back(name);
  }
  auto session = aliceSession(server);
  ASSERT_TRUE(session);
  auto folder = boost::dynamic_pointer_cast<libcmis::Folder>(session->getObjectByPath("/Many"));
  ASSERT_TRUE(folder);
  // Clearing comes after the session and the folder are loaded, so the log holds only what
  // getChildren() sends.
  server.clearLog();
  std::vector<std::string> names;
  for (const auto& child : folder->getChildren()) names.push_back(child->getName());
  EXPECT_EQ(names, expected);
  size_t pages = 0;
  // Only requests answered with 200 count as pages; one turned away, for instance by an
  // authentication challenge, would otherwise raise the number.
  for (const auto& request : server.requests("GET", "/children\\?"))
    if (request.status == 200) ++pages;
  EXPECT_EQ(pages, 3u);
}

TEST_F(LibcmisAgainstServer, UnknownPathsAndIdsAreNotFound) {
  auto session = aliceSession(server_);
  EXPECT_THROW(session->getObjectByPath("/Reports/missing.pdf"), libcmis::Exception);
  EXPECT_THROW(session->getObject("no-such-id"), libcmis::Exception);
  // libcmis::Exception alone does not say why a call failed, so the server's log supplies the
  // status. The path appears there percent-encoded, with %2F for each slash, and back() picks the
  // last matching request, the one that decided the outcome.
  EXPECT_EQ(server_.requests("GET", "path=%2FReports%2Fmissing.pdf").back().status, 404);
  EXPECT_EQ(server_.requests("GET", "id=no-such-id").back().status, 404);
}

TEST_F(LibcmisAgainstServer, CreatesFoldersAndDocuments) {
  auto session = aliceSession(server_);
  auto archive = boost::dynamic_pointer_cast<libcmis::Folder>(session->getObjectByPath("/Archive"));
  ASSERT_TRUE(archive);

  auto folder = archive->createFolder(newObjectProperties(*session, "cmis:folder", "2026"));
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->getPath(), "/Archive/2026");
  EXPECT_TRUE(server_.exists("/Archive/2026"));

  // The explicit length is needed because of the NUL after "1.4": without it the string would end
  // there and the test would upload 8 bytes of plain ASCII. The bytes ff and fe are not valid
  // UTF-8, so any text conversion on the way would show.
  const std::string bytes("%PDF-1.4\0binary\xff\xfe end", 22);
  auto document = folder->createDocument(newObjectProperties(*session, "cmis:document", "report.pdf"), streamOf(bytes),
                                         "application/pdf", "report.pdf");
  ASSERT_TRUE(document);
  EXPECT_EQ(document->getName(), "report.pdf");
  EXPECT_EQ(server_.content("/Archive/2026/report.pdf"), bytes);
  EXPECT_EQ(server_.property("/Archive/2026/report.pdf", "cmis:versionLabel"), "1.0");
  EXPECT_EQ(server_.property("/Archive/2026/report.pdf", "cmis:createdBy"), CmisServer::kAlice);
  EXPECT_EQ(server_.property("/Archive/2026/report.pdf", "cmis:contentStreamMimeType"), "application/pdf");

  // One name per folder.
  EXPECT_THROW(folder->createDocument(newObjectProperties(*session, "cmis:document", "report.pdf"), streamOf("again"),
                                      "application/pdf", "report.pdf"),
               libcmis::Exception);
  EXPECT_EQ(server_.requests("POST", "/children\\?id=").back().status, 409);
  // The refused second upload must not have replaced the first one's content.
  EXPECT_EQ(server_.content("/Archive/2026/report.pdf"), bytes);
}

// Follows one document from 1.0 through a minor check-in to 1.1 and a major one to 2.0. After each
// step the state is read from the client's objects, and at the end also from the server, so a
// stale client copy cannot hide a difference.
TEST_F(LibcmisAgainstServer, ChecksOutAndInWithMajorAndMinorVersions) {
  auto session = aliceSession(server_);
  auto document = documentAt(*session, "/Reports/q1.pdf");
  ASSERT_TRUE(document->getAllowableActions()->isAllowed(libcmis::ObjectAction::CheckOut));

  libcmis::DocumentPtr pwc = document->checkOut();
  ASSERT_TRUE(pwc);
  EXPECT_TRUE(boolProperty(pwc, "cmis:isPrivateWorkingCopy"));
  EXPECT_EQ(stringProperty(pwc, "cmis:versionLabel"), "pwc");
  EXPECT_EQ(pwc->getPaths(), (std::vector<std::string>{"/Reports/q1.pdf"}));
  EXPECT_TRUE(pwc->getAllowableActions()->isAllowed(libcmis::ObjectAction::CheckIn));
  EXPECT_TRUE(pwc->getAllowableActions()->isAllowed(libcmis::ObjectAction::CancelCheckOut));
  EXPECT_FALSE(pwc->getAllowableActions()->isAllowed(libcmis::ObjectAction::CheckOut));

  // The object was loaded before the check-out and still carries the old properties and allowed
  // actions; without the refresh the next checks would look at that earlier state.
  document->refresh();
  EXPECT_TRUE(boolProperty(document, "cmis:isVersionSeriesCheckedOut"));
  EXPECT_EQ(stringProperty(document, "cmis:versionSeriesCheckedOutBy"), CmisServer::kAlice);
  EXPECT_EQ(stringProperty(document, "cmis:versionSeriesCheckedOutId"), pwc->getId());
  EXPECT_FALSE(document->getAllowableActions()->isAllowed(libcmis::ObjectAction::CheckOut));
  EXPECT_THROW(document->checkOut(), libcmis::Exception);

  // An empty map checks in content without sending property changes.
  std::map<std::string, libcmis::PropertyPtr> none;
  auto minor = pwc->checkIn(false, "minor edit", none, streamOf("%PDF-1.4 v1.1"), "application/pdf", "q1.pdf");
  ASSERT_TRUE(minor);
  EXPECT_EQ(stringProperty(minor, "cmis:versionLabel"), "1.1");
  EXPECT_EQ(stringProperty(minor, "cmis:checkinComment"), "minor edit");
  EXPECT_FALSE(boolProperty(minor, "cmis:isMajorVersion"));
  EXPECT_EQ(readAll(minor->getContentStream()), "%PDF-1.4 v1.1");

  // The path is looked up again because the variable document was loaded as version 1.0, while the
  // check-out is to start from the current version, 1.1.
  auto secondPwc = documentAt(*session, "/Reports/q1.pdf")->checkOut();
  auto major = secondPwc->checkIn(true, "", none, streamOf("%PDF-1.4 v2.0"), "application/pdf", "q1.pdf");
  EXPECT_EQ(stringProperty(major, "cmis:versionLabel"), "2.0");

  std::vector<std::string> labels;
  for (const auto& version : major->getAllVersions()) {
    labels.push_back(stringProperty(version, "cmis:versionLabel"));
    // The label is pushed first, so size() is 1 only for the first version in the list. That one,
    // 2.0, must be the latest, and 1.1 and 1.0 must not be.
    EXPECT_EQ(boolProperty(version, "cmis:isLatestVersion"), labels.size() == 1) << labels.back();
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"2.0", "1.1", "1.0"}));
  // libcmis lists the newest version first, the fixture's helper the oldest first, hence the two
  // opposite orders.
  EXPECT_EQ(server_.versionLabels("/Reports/q1.pdf"), (std::vector<std::string>{"1.0", "1.1", "2.0"}));
  EXPECT_EQ(server_.content("/Reports/q1.pdf"), "%PDF-1.4 v2.0");
  EXPECT_EQ(server_.property("/Reports/q1.pdf", "cmis:isVersionSeriesCheckedOut"), "false");
}

TEST_F(LibcmisAgainstServer, CancelledCheckOutLeavesTheLatestVersion) {
  auto session = aliceSession(server_);
  auto pwc = documentAt(*session, "/Reports/q2.pdf")->checkOut();
  ASSERT_TRUE(pwc);
  pwc->setContentStream(streamOf("%PDF-1.4 draft"), "application/pdf", "", true);
  // The draft is looked up by the working copy's id, since the path keeps leading to the
  // checked-in version; content() and exists() accept either.
  EXPECT_EQ(server_.content(pwc->getId()), "%PDF-1.4 draft");

  pwc->cancelCheckout();
  // After the cancel, pwc is only a client-side object for something the server has dropped. Its
  // id is still known locally and can be used to ask for it.
  EXPECT_FALSE(server_.exists(pwc->getId()));
  // The working copy's version history still leads to the series.
  auto versions = pwc->getAllVersions();
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_TRUE(boolProperty(versions[0], "cmis:isLatestVersion"));
  EXPECT_EQ(server_.content("/Reports/q2.pdf"), "%PDF-1.4 second quarter");
  EXPECT_EQ(server_.property("/Reports/q2.pdf", "cmis:isVersionSeriesCheckedOut"), "false");
  EXPECT_EQ(server_.versionLabels("/Reports/q2.pdf"), (std::vector<std::string>{"1.0"}));
}

TEST_F(LibcmisAgainstServer, AnotherUsersCheckOutForbidsCheckOutAndCheckIn) {
  // The check-out is made through the fixture, before Alice's session opens, so what she reads
  // already shows Bob as the holder.
  std::string pwcId = server_.checkOutAs("/Reports/q1.pdf", CmisServer::kBob);

  auto alice = aliceSession(server_);
  auto seenByAlice = documentAt(*alice, "/Reports/q1.pdf");
  EXPECT_EQ(stringProperty(seenByAlice, "cmis:versionSeriesCheckedOutBy"), CmisServer::kBob);
  auto actions = seenByAlice->getAllowableActions();
  EXPECT_FALSE(actions->isAllowed(libcmis::ObjectAction::CheckOut));
  EXPECT_FALSE(actions->isAllowed(libcmis::ObjectAction::CheckIn));
  EXPECT_FALSE(actions->isAllowed(libcmis::ObjectAction::CancelCheckOut));
  // Alice may load Bob's working copy by id; what she is denied is the right to check it in.
  auto bobsPwc = boost::dynamic_pointer_cast<libcmis::Document>(alice->getObject(pwcId));
  ASSERT_TRUE(bobsPwc);
  EXPECT_FALSE(bobsPwc->getAllowableActions()->isAllowed(libcmis::ObjectAction::CheckIn));

  // Bob checks in through the document itself: its working-copy link leads to his copy.
  auto bob = openSession(server_, CmisServer::kBob, CmisServer::kBobPassword);
  auto seenByBob = documentAt(*bob, "/Reports/q1.pdf");
  EXPECT_TRUE(seenByBob->getAllowableActions()->isAllowed(libcmis::ObjectAction::CheckIn));
  std::map<std::string, libcmis::PropertyPtr> none;
  // A major check-in on top of 1.0 gives 2.0, with no 1.x in between.
  auto version = seenByBob->checkIn(true, "by bob", none, streamOf("%PDF-1.4 bob"), "application/pdf", "q1.pdf");
  EXPECT_EQ(stringProperty(version, "cmis:versionLabel"), "2.0");
  EXPECT_EQ(server_.property("/Reports/q1.pdf", "cmis:lastModifiedBy"), CmisServer::kBob);
}

TEST_F(LibcmisAgainstServer, UpdatesTheDescriptionAndReplacesContent) {
  auto session = aliceSession(server_);
  auto document = documentAt(*session, "/readme.txt");
  auto description = document->getProperties().at("cmis:description");
  // The pointer is shared with the document's own property map, so this changes the local object
  // at once; the server learns of it only through updateProperties. Reusing the loaded property
  // also keeps its type definition.
  description->setValues({"Read me first"});
  std::map<std::string, libcmis::PropertyPtr> changed = {{"cmis:description", description}};
  auto updated = document->updateProperties(changed);
  ASSERT_TRUE(updated);
  EXPECT_EQ(stringProperty(updated, "cmis:description"), "Read me first");
  EXPECT_EQ(server_.property("/readme.txt", "cmis:description"), "Read me first");

  // The property update may have given the document a new change token. The refresh fetches the
  // current one, which the upload must then send and which is compared with the logged query
  // below.
  document->refresh();
  std::string token = document->getChangeToken();
  document->setContentStream(streamOf("new text"), "text/plain", "readme.txt", true);
  EXPECT_EQ(server_.content("/readme.txt"), "new text");
  EXPECT_NE(document->getChangeToken(), token) << "the upload refreshes the document";
  auto put = server_.requests("PUT", "/content\\?id=");
  ASSERT_FALSE(put.empty());
  EXPECT_NE(put.back().query().find("overwriteFlag=true"), std::string::npos);
  EXPECT_NE(put.back().query().find("changeToken=" + token), std::string::npos);
}

// Both sessions load the same version, then the second one uploads. The first still holds the
// token from before that upload, so its own write is refused with 409 and the other session's text
// stays in place.
TEST_F(LibcmisAgainstServer, AStaleChangeTokenIsAConflict) {
  auto session = aliceSession(server_);
  auto document = documentAt(*session, "/readme.txt");
  auto other = aliceSession(server_);
  documentAt(*other, "/readme.txt")->setContentStream(streamOf("changed elsewhere"), "text/plain", "", true);

  EXPECT_THROW(document->setContentStream(streamOf("mine"), "text/plain", "", true), libcmis::Exception);
  EXPECT_EQ(server_.requests("PUT", "/content\\?id=").back().status, 409);
  EXPECT_EQ(server_.content("/readme.txt"), "changed elsewhere");
}

TEST_F(LibcmisAgainstServer, AnUploadRefusedWith400IsSentAgainInBase64) {
  auto session = aliceSession(server_);
  auto document = documentAt(*session, "/readme.txt");
  const std::string bytes("\x00\x01\x02 binary \xff", 12);
  // Only one matching PUT is made to fail, so the library's second attempt reaches the normal
  // handling.
  server_.failOnce("PUT", "/content\\?id=", 400);
  document->setContentStream(streamOf(bytes), "application/octet-stream", "", true);

  std::vector<int> statuses;
  for (const auto& put : server_.requests("PUT", "/content\\?id=")) statuses.push_back(put.status);
  ASSERT_FALSE(statuses.empty());
  // Integer division leaves the hundreds, so 200, 201 and 204 all pass: the final attempt has to
  // succeed, whichever success code it gets. The next check makes sure the 400 really occurred
  // before it.
  EXPECT_EQ(statuses.back() / 100, 2);
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), 400), statuses.end());
  // The retry does not say that its body is encoded, so the server keeps it as it came.
  EXPECT_EQ(server_.content("/readme.txt"), vtools::base64Encode(bytes));
}

TEST_F(LibcmisAgainstServer, ServesLargeDocuments) {
  std::string big(50u << 20, '\0');
  // The 50 MiB are zeros with a letter at every 4096th byte, running from A to Z and round again.
  // A block that is lost or out of place shifts the letters, which plain zeros would not reveal.
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('A' + (i / 4096) % 26);
  server_.addDocument("/big.pdf", big);
  auto session = aliceSession(server_);
  auto document = documentAt(*session, "/big.pdf");
  EXPECT_EQ(document->getContentLength(), static_cast<long>(big.size()));
  // Comparing inside EXPECT_TRUE keeps a failure from printing both 50 MiB strings, as EXPECT_EQ
  // would try to do.
  EXPECT_TRUE(readAll(document->getContentStream()) == big);
}

TEST_F(LibcmisAgainstServer, TakesLargeDocumentsInsideTheirEntry) {
  // More than libxml2's default limit for one text node once base64-encoded.
  std::string large(12u << 20, 'x');
  // Every 997th byte gets a value from 0 to 250, for example 0, 244 and 237 for the first three,
  // so the body holds NUL and non-ASCII bytes among the x's. Base64 turns the 12,582,912 bytes
  // into 16,777,216 characters.
  for (size_t i = 0; i < large.size(); i += 997) large[i] = static_cast<char>(i % 251);
  auto session = aliceSession(server_);
  auto root = session->getRootFolder();
  auto document = root->createDocument(newObjectProperties(*session, "cmis:document", "large.pdf"), streamOf(large),
                                       "application/pdf", "large.pdf");
  ASSERT_TRUE(document);
  EXPECT_EQ(document->getContentLength(), static_cast<long>(large.size()));
  EXPECT_TRUE(server_.content("/large.pdf") == large);
}

TEST_F(LibcmisAgainstServer, AWrongPasswordIsRefusedWithAChallenge) {
  EXPECT_THROW(openSession(server_, CmisServer::kAlice, "not-the-password"), libcmis::Exception);
  auto log = server_.log();
  ASSERT_FALSE(log.empty());
  bool triedAlice = false;
  // No request may get through, including any sent before credentials were offered. As those alone
  // would also give 401, triedAlice shows that the client did present the user name and was still
  // refused.
  for (const auto& record : log) {
    EXPECT_EQ(record.status, 401) << record.target;
    triedAlice = triedAlice || record.user == CmisServer::kAlice;
  }
  EXPECT_TRUE(triedAlice);
}

// Uses a local server because the repositories, seed directory and binding path are passed at
// construction; the fixture's server_ plays no part. Both repositories start from the same seed
// file, so a write to one that leaked into the other would be visible.
TEST_F(LibcmisAgainstServer, EveryRepositoryHasItsOwnContent) {
  vtest::TempDir seed;
  seed.write("Shared/contract.pdf", "%PDF-1.4 contract");
  vtest::CmisServerOptions options;
  options.repositories = {{"sales", "Sales"}, {"legal", "Legal"}};
  options.seedDirectory = seed.path();
  options.bindingPath = "/cmis/atom11";
  CmisServer server(options);
  EXPECT_EQ(server.bindingUrl(), server.origin() + "/cmis/atom11");

  auto sales = openSession(server, CmisServer::kAlice, CmisServer::kAlicePassword, "sales");
  auto legal = openSession(server, CmisServer::kAlice, CmisServer::kAlicePassword, "legal");
  std::vector<std::string> ids;
  for (const auto& r : sales->getRepositories()) ids.push_back(r->getId() + ":" + r->getName());
  EXPECT_EQ(ids, (std::vector<std::string>{"sales:Sales", "legal:Legal"}));
  EXPECT_EQ(legal->getRepository()->getId(), "legal");

  // Only the sales copy is overwritten. Legal is then read through its own session and must still
  // return the seeded bytes.
  documentAt(*sales, "/Shared/contract.pdf")->setContentStream(streamOf("sales copy"), "application/pdf", "", true);
  EXPECT_EQ(readAll(documentAt(*legal, "/Shared/contract.pdf")->getContentStream()), "%PDF-1.4 contract");
  EXPECT_EQ(server.content("/Shared/contract.pdf", "sales"), "sales copy");
}

}  // namespace

namespace {

TEST(LibcmisNames, PathsWithSpacesSignsAndNonAsciiLetters) {
  vtest::CmisServer server;
  // Each special character would go wrong in a query string if left unescaped: "+" can be read as
  // a space, "%" starts an escape and "&" ends the parameter. The letters outside ASCII take
  // several bytes in UTF-8, each of which needs its own escape.
  const std::string path = "/Verträge 2026/Ärger +100% & mehr.pdf";
  server.addDocument(path, "%PDF-1.4 names");
  auto session = aliceSession(server);
  auto document = documentAt(*session, path);
  EXPECT_EQ(document->getName(), "Ärger +100% & mehr.pdf");
  EXPECT_EQ(document->getPaths(), (std::vector<std::string>{path}));
  EXPECT_EQ(readAll(document->getContentStream()), "%PDF-1.4 names");
  auto folder = boost::dynamic_pointer_cast<libcmis::Folder>(session->getObjectByPath("/Verträge 2026"));
  ASSERT_TRUE(folder);
  // The size is asserted, not merely expected, because the next line indexes the first child.
  ASSERT_EQ(folder->getChildren().size(), 1u);
  EXPECT_EQ(folder->getChildren()[0]->getName(), "Ärger +100% & mehr.pdf");
}

}  // namespace
