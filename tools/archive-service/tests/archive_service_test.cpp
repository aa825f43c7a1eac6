/*
 * Checks the archive service from the outside: its account endpoints, its CMIS binding, its
 * request log, its command line and HTTPS. Tests in the fixture class send plain HTTP requests and
 * compare the JSON or XML that comes back, taking the expected token from the control channel. One
 * test opens the binding with libcmis to see that a real client can use it. The start tests run
 * the executable with chosen arguments and look at its exit status, its error text or the address
 * it reports.
 */
#include <httplib.h>

#include <gtest/gtest.h>
#include <libcmis/libcmis.hxx>

#include <memory>

#include "tests/fixtures/archive_service.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/test_certificates.h"

// libcmis leaves a few of libcurl's lists behind when its session goes away.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcurl-gnutls.so\n"; }

namespace {

using vtest::ArchiveService;
using vtest::ArchiveServiceOptions;

// GoogleTest builds a new fixture object for each test, so every test has its own service member,
// and tokens must be fetched anew in each.
class ArchiveServiceTest : public ::testing::Test {
 protected:
  // Each call uses a new client, so no connection or header carries over. The result is false only
  // when no reply arrived; a 401 still counts as a reply. That is why tests assert the result
  // before they read through it.
  httplib::Result get(const std::string& target, const httplib::Headers& headers = {}) {
    httplib::Client client(service.origin());
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    return client.Get(target.c_str(), headers);
  }
  // The control channel's "/token" calls issueToken, so this creates Alice's token if she has
  // none. Later requests must then meet the same one.
  std::string tokenOfAlice() { return service.controlGet("/token", {{"email", ArchiveService::kAlice}}); }

  ArchiveService service;
};

TEST_F(ArchiveServiceTest, IssuesOneTokenPerUserAndRefusesWrongPasswords) {
  const std::string token = tokenOfAlice();
  ASSERT_FALSE(token.empty());

  // The address is sent in capitals, with %40 for "@", to show that both the password check and
  // the token lookup ignore letter case.
  auto granted = get("/rest/users/accessToken?email=ALICE%40example.test&password=alice-archive-password");
  ASSERT_TRUE(granted);
  EXPECT_EQ(granted->body, "{\"ret\":0,\"data\":\"" + token + "\"}");

  auto refused = get("/rest/users/accessToken?email=alice%40example.test&password=wrong");
  ASSERT_TRUE(refused);
  // A wrong password is reported in the body, not by the HTTP status.
  EXPECT_EQ(refused->status, 200);
  // rfind with position 0 can match only at the start, so this is a prefix test that does not fix
  // the message text.
  EXPECT_EQ(refused->body.rfind("{\"ret\":10001,", 0), 0u) << refused->body;
  EXPECT_NE(refused->body.find("\"data\":null"), std::string::npos);
}

TEST_F(ArchiveServiceTest, AnswersOrganisationsAndMembersForValidTokensOnly) {
  const std::string token = tokenOfAlice();
  auto organisations = get("/api/org?logo=no&access-token=" + token);
  ASSERT_TRUE(organisations);
  // The whole body is compared, so Alice must be a member of S1 and of no other organisation in
  // the fixture's data.
  EXPECT_EQ(organisations->body, R"({"errorCode":0,"data":[{"subscribeId":"S1","company":"Acme"}]})");

  auto refused = get("/api/org?logo=no&access-token=forged");
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->body.find("\"errorCode\":401"), std::string::npos);
  EXPECT_NE(refused->body.find("\"data\":null"), std::string::npos);

  // The "/cmis" in front exercises the free prefix that the members route accepts.
  auto member = get("/cmis/rest/orgs/S1/members?access_token=" + token + "&email=alice%40example.test");
  ASSERT_TRUE(member);
  EXPECT_EQ(member->body,
            R"({"ret":0,"data":{"orgmember":{"orgUserName":"alice.acme","email":"alice@example.test"}}})");

  // Bob is not a member of S1: the request succeeds and the member is null. The unknown S7 below
  // fails with 404 instead, so a client can tell the two apart.
  auto stranger = get("/cmis/rest/orgs/S1/members?access_token=" + token + "&email=bob%40example.test");
  ASSERT_TRUE(stranger);
  EXPECT_EQ(stranger->body, R"({"ret":0,"data":{"orgmember":null}})");

  auto unknown = get("/cmis/rest/orgs/S7/members?access_token=" + token + "&email=alice%40example.test");
  ASSERT_TRUE(unknown);
  EXPECT_NE(unknown->body.find("\"ret\":404"), std::string::npos);
}

TEST_F(ArchiveServiceTest, ServiceDocumentWantsCredentialsAndListsTheWorkspaces) {
  // This path is no account endpoint, so a request without credentials must be challenged.
  auto challenged = get("/cmis/atom");
  ASSERT_TRUE(challenged);
  EXPECT_EQ(challenged->status, 401);
  EXPECT_EQ(challenged->get_header_value("WWW-Authenticate").rfind("Basic ", 0), 0u);
  // The refusal must not give away any repository.
  EXPECT_EQ(challenged->body.find("cmis:repository"), std::string::npos);

  auto wrong = get("/cmis/atom", {httplib::make_basic_authentication_header(ArchiveService::kAlice, "wrong")});
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 401);

  // The three headers take different ways through AuthenticatedUser: the token table, the password
  // table by e-mail address, and the search through the organisations' members by user name.
  const std::pair<std::string, std::string> credentials[] = {
      {"Authorization", "Bearer " + tokenOfAlice()},
      httplib::make_basic_authentication_header(ArchiveService::kAlice, ArchiveService::kAlicePassword),
      httplib::make_basic_authentication_header(ArchiveService::kAliceOrgUserName, ArchiveService::kAlicePassword)};
  for (const auto& header : credentials) {
    // Names the header in a failure message, since the assertions are the same in each round.
    SCOPED_TRACE(header.second);
    auto document = get("/cmis/atom", {header});
    ASSERT_TRUE(document);
    EXPECT_EQ(document->status, 200);
    EXPECT_NE(document->body.find("<atom:title>S1:Contracts</atom:title>"), std::string::npos);
    // S9 is listed although Alice belongs only to S1: the binding gets one repository per
    // workspace and does not filter them by membership.
    EXPECT_NE(document->body.find("<atom:title>S9:Other</atom:title>"), std::string::npos);
    EXPECT_NE(document->body.find("<cmis:repositoryId>S1:Contracts</cmis:repositoryId>"), std::string::npos);
  }
}

TEST_F(ArchiveServiceTest, TheLogHoldsNoCredential) {
  // Fetched through the control channel, which leaves no line in the log compared below.
  const std::string token = tokenOfAlice();
  get("/rest/users/accessToken?email=alice%40example.test&password=alice-archive-password");
  get("/api/org?logo=no&access-token=" + token);
  get("/cmis/rest/orgs/S1/members?access_token=" + token + "&email=alice%40example.test");
  get("/cmis/atom?token=" + token);
  get("/rest/users/accessToken?email=alice%40example.test&Password=one&PASSWORD=two&%70assword=three&Token=four");

  std::string log;
  for (const auto& record : service.log()) log += record.target + "\n";
  // Comparing the whole text also fixes the number and order of the records. In the last request
  // %70 decodes to "p", so that key counts as a password too, yet it is logged as it was sent. The
  // e-mail address is not a secret key and stays readable.
  EXPECT_EQ(log,
            "/rest/users/accessToken?email=alice%40example.test&password=***\n"
            "/api/org?logo=no&access-token=***\n"
            "/cmis/rest/orgs/S1/members?access_token=***&email=alice%40example.test\n"
            "/cmis/atom?token=***\n"
            "/rest/users/accessToken?email=alice%40example.test&Password=***&PASSWORD=***&%70assword=***&Token=***\n");
}

TEST_F(ArchiveServiceTest, TheOrganisationsRepositoryIsRealCmis) {
  service.addDocument("S1:Contracts", "/Archive/My Archives/lease.pdf", "%PDF-1.4 lease");
  // The repository id is the workspace's title, "S1:Contracts", because main passes the title as
  // both id and name. The login uses the organisation user name, so this also covers that way in
  // through libcmis.
  std::unique_ptr<libcmis::Session> session(libcmis::SessionFactory::createSession(
      service.cmisUrl(), ArchiveService::kAliceOrgUserName, ArchiveService::kAlicePassword, "S1:Contracts"));
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->getRepository()->getId(), "S1:Contracts");
  libcmis::ObjectPtr document = session->getObjectByPath("/Archive/My Archives/lease.pdf");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->getName(), "lease.pdf");
}

TEST(ArchiveServiceStart, ABadCommandLineNamesTheArgument) {
  struct Case {
    std::vector<std::string> arguments;
    const char* said;
  };
  // Each text is looked for after the "archive-service: " prefix and may be just the start of the
  // message. The user, organisation and duplicate-token cases fail only after all arguments are
  // read, so their command lines must be valid up to that point.
  const Case cases[] = {
      {{"--frobnicate", "x"}, "unknown option \"--frobnicate\""},
      {{"--user"}, "--user needs a value"},
      {{"--user", "alice@example.test"}, "--user expects EMAIL:PASSWORD, got \"alice@example.test\""},
      {{"--user", "alice@example.test:"}, "--user alice@example.test: the password is empty"},
      {{"--listen", "127.0.0.1:http"}, "--listen expects HOST:PORT, got \"127.0.0.1:http\""},
      {{"--org", "S1"}, "--org expects ID:COMPANY"},
      {{"--tls-cert", "c.pem"}, "--tls-cert and --tls-key go together"},
      {{"--user", "a@example.test:pw", "--member", "S7:a@example.test"}, "--member S7:a@example.test: no --org S7"},
      {{"--org", "S1:Acme", "--member", "S1:nobody@example.test:n"},
       "--member S1:nobody@example.test: no --user nobody@example.test"},
      {{"--token", "a@example.test:"}, "--token expects EMAIL:TOKEN"},
      {{"--token", "a@example.test:at-1"}, "--token a@example.test: no --user a@example.test"},
      {{"--user", "a@example.test:pw", "--user", "b@example.test:pw", "--token", "a@example.test:at-1", "--token",
        "b@example.test:at-1"},
       "--token b@example.test: that token is given to another user already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    auto run = vtest::runProcess(VESKO_ARCHIVE_SERVICE_EXE, c.arguments, std::chrono::seconds(10));
    // Status 2 stands for a bad command line; main returns 1 when the certificate or the log file
    // cannot be used.
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.standardError.find(std::string("archive-service: ") + c.said), std::string::npos)
        << run.standardError;
    EXPECT_NE(run.standardError.find("usage: archive-service [--listen HOST:PORT]"), std::string::npos)
        << "--listen is optional";
  }
  // The order does not matter: a member may come before her organisation and her user.
  vtest::ServerProcess service(VESKO_ARCHIVE_SERVICE_EXE, {"--member", "S1:Alice@Example.test:alice.acme", "--org",
                                                           "S1:Acme", "--user", "alice@example.test:secret"});
  // The port differs from run to run, so only the part before it is compared.
  EXPECT_EQ(service.url().rfind("http://127.0.0.1:", 0), 0u) << "on a free loopback port by default";
  // A token given on the command line is the one the user is issued.
  vtest::ServerProcess given(VESKO_ARCHIVE_SERVICE_EXE,
                             {"--user", "alice@example.test:secret", "--token", "Alice@Example.test:at-chosen"});
  EXPECT_EQ(given.controlGet("/token", {{"email", "alice@example.test"}}), "at-chosen");
}

TEST(ArchiveServiceTlsTest, ServesHttps) {
  ArchiveServiceOptions options = ArchiveServiceOptions::withTls();
  options.host = "localhost";
  ArchiveService service(options);
  ASSERT_EQ(service.origin().rfind("https://localhost:", 0), 0u) << service.origin();

  httplib::Client client(service.origin());
  // The client trusts the test authority through this file; with certificate checking on, a reply
  // shows that the handshake and the check succeeded.
  client.set_ca_cert_path(vtest::TestCertificates::get().caPath().c_str());
  client.set_connection_timeout(5);
  auto reply = client.Get("/rest/users/accessToken?email=alice%40example.test&password=alice-archive-password");
  ASSERT_TRUE(reply) << httplib::to_string(reply.error());
  EXPECT_EQ(reply->body.rfind("{\"ret\":0,", 0), 0u);
}

}  // namespace
