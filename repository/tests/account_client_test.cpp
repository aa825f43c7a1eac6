/*
 * Runs the account client against a service started on the loopback interface and checks both what
 * its calls return and which requests reached that service. A test sets the address, name and
 * password in the one ConnectorSession, may plant a fault or a stall in the service, makes a call,
 * then compares the result and often the request log. The session is shared by the whole process
 * and keeps its token and stop flag, so tests destroy it before the next one begins. Listing and
 * member-name tests sign in first, because the later calls need the token the probe stored.
 */
#include "repository/account_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "repository/connector_session.h"
#include "tests/fixtures/archive_service.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/test_certificates.h"

namespace vesko {
namespace {

using std::chrono::milliseconds;
using vtest::ArchiveService;
using vtest::ArchiveServiceOptions;

// Both constants serve as patterns for the request log and for planted faults.
const char kTokenPath[] = "/rest/users/accessToken";
// The closing $ ties the pattern to the end of the address, so longer addresses below /cmis/atom
// do not match.
const char kServiceDocumentPath[] = "/cmis/atom$";

// A loopback port with nothing listening on it.
int ClosedPort() {
  // The address leaves the port at 0, so bind lets the system pick a free one and getsockname
  // reads back which it was. The socket never listens and is closed at once, so a later connection
  // to that port is refused.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// The session pointed at a service, signed in as alice.
ConnectorSession* SessionFor(const ArchiveService& service,
                             const std::string& password = ArchiveService::kAlicePassword) {
  // Sets just these three fields. A token or stop flag left in the session would stay, so tests
  // that run several cases destroy the session between them.
  ConnectorSession* session = ConnectorSession::Instance();
  session->tokenUrl = service.tokenUrl();
  session->userName = ArchiveService::kAlice;
  session->password = password;
  return session;
}

// Builds a canned answer for GET requests that match the pattern. With times at 0 one fault
// answers repeatedly: the HttpGet test below gets the same page twice from a single fault. It
// therefore stays in force until the service goes away or clearFaults is called.
vtest::Fault Reply(const std::string& pattern, int status, const std::string& body) {
  vtest::Fault fault;
  fault.method = "GET";
  fault.pattern = pattern;
  fault.status = status;
  fault.body = body;
  fault.times = 0;
  return fault;
}

// Destroying the session after each test keeps a token or a raised stop flag from reaching the
// next one. Tests written with plain TEST have no such step and call Destroy themselves.
class AccountClientTest : public ::testing::Test {
 protected:
  void TearDown() override { ConnectorSession::Destroy(); }
};

TEST_F(AccountClientTest, ProbeSignsInWithTheTokenItWasIssued) {
  ArchiveService service;
  ConnectorSession* session = SessionFor(service);

  EXPECT_EQ(TestServerConnection(service.cmisUrl()), ProbeOk);
  EXPECT_FALSE(session->accessToken.empty());
  // A JSON null turned into text would be the non-empty word "null" and pass the check above.
  EXPECT_NE(session->accessToken, "null");

  const auto tokenRequests = service.requests("GET", kTokenPath);
  ASSERT_EQ(tokenRequests.size(), 1u);
  // The log shows *** in place of the password, and the @ of the user name must arrive
  // percent-encoded as %40.
  EXPECT_NE(tokenRequests[0].target.find("email=alice%40example.test&password=***"), std::string::npos)
      << tokenRequests[0].target;
  const auto probes = service.requests("GET", kServiceDocumentPath);
  ASSERT_EQ(probes.size(), 1u);  // the bearer token is taken at once, without a challenge
  EXPECT_EQ(probes[0].status, 200);
}

TEST_F(AccountClientTest, ProbeResultCodes) {
  // The address is made by a function because the service's port is known only once the case's own
  // service runs. The expected value is a plain int since the probe answers either with its own
  // Probe codes or with a libcurl code such as CURLE_COULDNT_CONNECT.
  struct Case {
    const char* name;
    std::string password;
    std::function<void(const ArchiveService&)> prepare;
    std::function<std::string(const ArchiveService&)> url;
    int expected;
  };
  const auto cmisUrl = [](const ArchiveService& s) { return s.cmisUrl(); };
  const auto noReply = [](const ArchiveService&) {};
  // A reply that reports success but carries no token. The probe then goes on with the password,
  // so the same reply ends in ProbeOk for the right password and in ProbeCredentialsRefused for a
  // wrong one.
  const std::string nullToken = R"({"ret":0,"data":null})";
  const Case cases[] = {
      {"token data null, right password: falls back to Basic", ArchiveService::kAlicePassword,
       [&](const ArchiveService& s) { s.addFault(Reply(kTokenPath, 200, nullToken)); }, cmisUrl, ProbeOk},
      {"token data null, wrong password", "wrong",
       [&](const ArchiveService& s) { s.addFault(Reply(kTokenPath, 200, nullToken)); }, cmisUrl,
       ProbeCredentialsRefused},
      {"token refused, wrong password", "wrong", noReply, cmisUrl, ProbeCredentialsRefused},
      {"token accepted, no repository in the reply", ArchiveService::kAlicePassword,
       [](const ArchiveService& s) { s.addFault(Reply(kServiceDocumentPath, 200, "<html>maintenance</html>")); },
       cmisUrl, ProbeTokenOrAddressRefused},
      {"malformed URL", ArchiveService::kAlicePassword, noReply,
       [](const ArchiveService&) { return std::string("http://"); }, ProbeTokenOrAddressRefused},
      // An empty label: the resolver refuses the name without asking any name server.
      {"host name not resolved", ArchiveService::kAlicePassword, noReply,
       [](const ArchiveService&) { return std::string("http://no..such.host/cmis/atom"); }, ProbeHostNotResolved},
      {"nothing listening", ArchiveService::kAlicePassword, noReply,
       [](const ArchiveService&) { return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/cmis/atom"; },
       CURLE_COULDNT_CONNECT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveService service;
    SessionFor(service, c.password);
    c.prepare(service);
    EXPECT_EQ(TestServerConnection(c.url(service)), c.expected);
    // Without this the next case would start with the token this one may have stored.
    ConnectorSession::Destroy();
  }
}

// The token reply's token goes into a header and into URLs: only a plain token is taken,
// and the probe then signs in with the password instead.
TEST_F(AccountClientTest, OnlyAPlainTokenIsTaken) {
  const struct {
    const char* name;
    std::string data;  // JSON text of the reply's "data"
    bool taken;
  } cases[] = {
      {"letters, digits and the token signs", "\"aZ09-._~+/\"", true},
      {"padding at the end", "\"abc==\"", true},
      {"the longest", "\"" + std::string(kMaxAccessTokenLength, 't') + "\"", true},
      {"one too long", "\"" + std::string(kMaxAccessTokenLength + 1, 't') + "\"", false},
      {"empty", "\"\"", false},
      {"padding only", "\"==\"", false},
      {"padding inside", "\"ab=c\"", false},
      {"a header after a line break", "\"abc\\r\\nX-Injected: 1\"", false},
      {"a query key", "\"abc&email=mallory\"", false},
      {"a blank", "\"ab c\"", false},
      {"a NUL byte", "\"ab\\u0000c\"", false},
      {"a letter outside ASCII", "\"ab\\u00e9\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveService service;
    SessionFor(service);
    service.addFault(Reply(kTokenPath, 200, "{\"ret\":0,\"data\":" + c.data + "}"));
    const std::string token = RequestAccessToken(ArchiveService::kAlice, ArchiveService::kAlicePassword);
    EXPECT_EQ(!token.empty(), c.taken) << token.size();
    if (!c.taken) {
      // The fault is still planted, so the probe asks for a token and meets the same unusable
      // reply. It must still succeed through the password and leave no token in the session.
      EXPECT_EQ(TestServerConnection(service.cmisUrl()), ProbeOk);
      EXPECT_TRUE(ConnectorSession::Instance()->accessToken.empty());
    }
    ConnectorSession::Destroy();
  }
}

TEST_F(AccountClientTest, ProbeUsesTheCaBundleAndRefusesUntrustedServers) {
  const auto& certificates = vtest::TestCertificates::get();
  ArchiveServiceOptions trusted = ArchiveServiceOptions::withTls();
  trusted.host = "localhost";
  ArchiveService service(trusted);

  // This server differs from the first in its certificate, which is self-signed and so not issued
  // by the authority in the bundle.
  ArchiveServiceOptions selfSigned = ArchiveServiceOptions();
  selfSigned.host = "localhost";
  selfSigned.tlsCertificate = certificates.selfSignedCertPath();
  selfSigned.tlsKey = certificates.selfSignedKeyPath();
  ArchiveService untrusted(selfSigned);

  SessionFor(service);
  vtest::ScopedValue<std::string> bundle(CaCertPath, certificates.caPath());
  EXPECT_EQ(TestServerConnection(service.cmisUrl()), ProbeOk);

  // Moves the token address as well; otherwise the token request would still go to the trusted
  // service.
  SessionFor(untrusted);
  EXPECT_EQ(TestServerConnection(untrusted.cmisUrl()), ProbeCertificateUntrusted);
  // An empty log shows that the handshake failed before any request was sent, the token request
  // with the password included.
  EXPECT_TRUE(untrusted.log().empty()) << "a server that failed verification got a request";

  // A bundle that cannot be read has its own result code, distinct from a server whose certificate
  // is not trusted.
  CaCertPath = certificates.directory() + "/no-such-bundle.pem";
  SessionFor(service);
  // The successful probe above left requests in this service's log, which would spoil the check
  // that nothing was sent.
  service.clearLog();
  EXPECT_EQ(TestServerConnection(service.cmisUrl()), ProbeCaBundleUnreadable);
  EXPECT_TRUE(service.log().empty());
}

TEST_F(AccountClientTest, ProbeOfAStalledServerEndsWithTheTransferTimeOut) {
  ArchiveService service;
  SessionFor(service);
  // The time-out is set through a free function, not in the session that TearDown destroys, so the
  // test puts the old value back itself. The checks in between are EXPECT, not ASSERT, so a
  // failure still reaches that last line.
  const milliseconds before = TransferTimeout();
  SetTransferTimeout(milliseconds(1000));
  service.stall("GET", kServiceDocumentPath, milliseconds(8000));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(TestServerConnection(service.cmisUrl()), CURLE_OPERATION_TIMEDOUT);
  // The 5 s bound lies between the 1 s limit and the 8 s stall, so a pass means the limit ended
  // the transfer and not the server's late reply.
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
  SetTransferTimeout(before);
}

TEST_F(AccountClientTest, HttpGetReturnsErrorPagesAndEmptyTextOnFailedTransfers) {
  ArchiveService service;
  ConnectorSession::Instance();
  service.addFault(Reply("/api/org", 500, "internal error page"));
  // An HTTP error status does not count as a failed transfer: the page of the 500 reply comes back
  // as the body. Empty text stands for a transfer that got no reply, as with the closed port
  // below.
  EXPECT_EQ(HttpGet(service.orgInfoUrl() + "x", "", "", "t"), "internal error page");
  EXPECT_EQ(HttpGetCancellable(service.orgInfoUrl() + "x", "", "", "t"), "internal error page");

  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/org";
  EXPECT_EQ(HttpGet(closed, "", "", ""), "");
  EXPECT_EQ(HttpGetCancellable(closed, "", "", ""), "");
}

TEST_F(AccountClientTest, CancellationStopsATransferWithinOneWait) {
  ArchiveService service;
  ConnectorSession* session = ConnectorSession::Instance();
  service.stall("GET", "/api/org", milliseconds(10000));

  std::thread canceller([session] {
    std::this_thread::sleep_for(milliseconds(300));
    session->stopRequested = true;
  });
  const auto start = std::chrono::steady_clock::now();
  const std::string body = HttpGetCancellable(service.orgInfoUrl() + "x", "", "", "t");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Joined before any check. A std::thread destroyed while joinable ends the program, and the
  // thread writes to the session that TearDown destroys.
  canceller.join();

  EXPECT_EQ(body, "");
  // The flag is raised after 300 ms, and 1100 ms plus 500 ms are allowed for the transfer to
  // notice it, 1900 ms in all. That is far below the 10 s stall, so the flag and not the reply
  // must have ended the transfer.
  EXPECT_LT(elapsed, milliseconds(300 + 1100 + 500));
  // Once cancelled, every later cancellable transfer ends at once.
  EXPECT_EQ(HttpGetCancellable(service.cmisUrl(), ArchiveService::kAlice, ArchiveService::kAlicePassword, ""), "");
}

// An fd_set has no room for descriptors numbered FD_SETSIZE or higher, so a transfer that waited
// with select() could not watch such a socket. The test forces libcurl's socket into that range
// and expects an ordinary reply.
TEST_F(AccountClientTest, CancellableTransferWorksWithDescriptorsBeyondTheSelectLimit) {
  ArchiveService service;
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  // The 64 extra descriptors leave room above the limit for the sockets opened once the filler is
  // in place. With an FD_SETSIZE of 1024 the process needs a limit of 1088.
  const rlim_t wanted = FD_SETSIZE + 64;
  if (limit.rlim_cur < wanted) {
    if (limit.rlim_max < wanted) GTEST_SKIP() << "cannot open enough files here";
    limit.rlim_cur = wanted;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  // Fill the descriptor table up to the select() limit, so that libcurl's socket lands above it.
  std::vector<int> filler;
  // open returns the lowest free number, so once the last one reaches FD_SETSIZE all lower numbers
  // are taken. A failed open adds -1, which ends the loop and fails the assertion below.
  while (filler.empty() || (filler.back() >= 0 && filler.back() < FD_SETSIZE))
    filler.push_back(open("/dev/null", O_RDONLY));
  ASSERT_GE(filler.back(), FD_SETSIZE);

  ConnectorSession::Instance();
  service.addFault(Reply("/api/org", 200, "past the limit"));
  const std::string body = HttpGetCancellable(service.orgInfoUrl() + "x", "", "", "t");
  // Closed before the result is checked, so that later tests in this process get low descriptors
  // again.
  for (int fd : filler) close(fd);
  EXPECT_EQ(body, "past the limit");
}

// Gives each test its own service and a sign-in step. The service is a member, so it outlives
// TearDown: the session is destroyed first, then the service.
class ArchiveRepositoriesTest : public AccountClientTest {
 protected:
  // Signs alice in and points the subscription request at the service.
  std::string signIn() {
    ConnectorSession* session = SessionFor(service);
    EXPECT_EQ(TestServerConnection(service.cmisUrl()), ProbeOk);
    // The token is the last part of the subscription address, so the address can be built only
    // after the probe has stored a token.
    session->SetSubscriptionUrl(service.orgInfoUrl() + session->accessToken);
    return session->accessToken;
  }
  ArchiveService service;
};

TEST_F(ArchiveRepositoriesTest, ListsTheWorkspacesOfTheAccountsSubscriptions) {
  const std::string token = signIn();
  // The entry ends in the company name Acme, which the subscription reply gives for the id S1. The
  // listing thus joins the service document with that reply.
  const std::vector<std::string> expected = {"S1:Contracts:Acme"};
  EXPECT_EQ(ListArchiveRepositories(service.cmisUrl(), ArchiveService::kAlice, "", token), expected);
  EXPECT_EQ(service.countRequests("GET", "/api/org"), 1u);

  // Cached, also under a differently written URL and user name.
  service.clearLog();
  std::string shouted = service.cmisUrl();
  // toupper is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char first.
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ListArchiveRepositories(shouted, "ALICE@example.test", "", token), expected);
  // No request at all went out, so the list came from the cache although the address and the name
  // were written in other letter case.
  EXPECT_TRUE(service.log().empty());

  // Taking the cached list removes it.
  EXPECT_EQ(GetCachedRepositories(service.cmisUrl(), ArchiveService::kAlice), expected);
  EXPECT_TRUE(GetCachedRepositories(service.cmisUrl(), ArchiveService::kAlice).empty());
}

TEST_F(ArchiveRepositoriesTest, UnreadableRepliesGiveNoRepositoriesAndAreNotCached) {
  const std::string token = signIn();
  service.addFault(Reply(kServiceDocumentPath, 200, "not xml"));
  EXPECT_TRUE(ListArchiveRepositories(service.cmisUrl(), ArchiveService::kAlice, "", token).empty());
  EXPECT_TRUE(GetCachedRepositories(service.cmisUrl(), ArchiveService::kAlice).empty());
  // Restores the real service document, so the second half fails at the subscription reply alone.
  service.clearFaults();

  // A subscription reply that is not JSON leaves the map empty: no entry qualifies.
  service.addFault(Reply("/api/org", 200, "<html>gateway</html>"));
  EXPECT_TRUE(ListArchiveRepositories(service.cmisUrl(), ArchiveService::kAlice, "", token).empty());
}

TEST_F(ArchiveRepositoriesTest, ACancelledListingIsEmptyAndNotCached) {
  const std::string token = signIn();
  // Raised after the sign-in, which has to supply the token first. The listing then stops before
  // it asks for subscriptions, as the count of zero below confirms.
  ConnectorSession::Instance()->stopRequested = true;
  EXPECT_TRUE(ListArchiveRepositories(service.cmisUrl(), ArchiveService::kAlice, "", token).empty());
  EXPECT_TRUE(GetCachedRepositories(service.cmisUrl(), ArchiveService::kAlice).empty());
  EXPECT_EQ(service.countRequests("GET", "/api/org"), 0u);
}

TEST(FetchSubscriptionsTest, FillsTheMapFromTheOrganisationReply) {
  ArchiveServiceOptions options;
  // Adds a second organisation beside the service's own S1, with alice as its member, so that the
  // reply holds two subscriptions for her.
  options.organisations.push_back({"S2", "Beta & Co"});
  options.members.push_back({"S2", ArchiveService::kAlice, ""});
  ArchiveService service(options);
  ConnectorSession* session = SessionFor(service);
  ASSERT_EQ(TestServerConnection(service.cmisUrl()), ProbeOk);

  // The entry already present shows that FetchSubscriptions adds to the caller's map and does not
  // clear it.
  std::map<std::string, std::string> subscriptions{{"S0", "kept"}};
  session->SetSubscriptionUrl(service.orgInfoUrl() + session->accessToken);
  FetchSubscriptions(session->accessToken, subscriptions, "", "");
  EXPECT_EQ(subscriptions, (std::map<std::string, std::string>{{"S0", "kept"}, {"S1", "Acme"}, {"S2", "Beta & Co"}}));

  session->SetSubscriptionUrl(service.orgInfoUrl() + "not-a-token");
  // A fresh map, so that anything added for the token the service does not know would show.
  std::map<std::string, std::string> refused;
  FetchSubscriptions("not-a-token", refused, "", "");
  EXPECT_TRUE(refused.empty());
  ConnectorSession::Destroy();
}

TEST(FetchSubscriptionsTest, ReadsTheReplyInOrder) {
  struct Case {
    const char* name;
    const char* reply;
    std::map<std::string, std::string> expected;
  };
  // In the first case S1 is read as Old and then overwritten with New, while the entries with an
  // empty or a missing id add nothing. The other two show that data is used only when errorCode is
  // present and is "0".
  const Case cases[] = {
      {"a later id replaces the company, an empty id is left out",
       R"({"errorCode":"0","data":[{"subscribeId":"S1","company":"Old"},{"subscribeId":"","company":"None"},)"
       R"({"subscribeId":"S1","company":"New"},{"company":"NoId"}]})",
       {{"S1", "New"}}},
      {"an error code other than 0", R"({"errorCode":"1","data":[{"subscribeId":"S1","company":"Acme"}]})", {}},
      {"no error code", R"({"data":[{"subscribeId":"S1","company":"Acme"}]})", {}},
  };
  ArchiveService service;
  ConnectorSession::Instance()->SetSubscriptionUrl(service.orgInfoUrl() + "t");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A planted reply stays in force, so the previous case's reply would otherwise still match the
    // same address.
    service.clearFaults();
    service.addFault(Reply("/api/org", 200, c.reply));
    std::map<std::string, std::string> subscriptions;
    FetchSubscriptions("t", subscriptions, "", "");
    EXPECT_EQ(subscriptions, c.expected);
  }
  ConnectorSession::Destroy();
}

class OrgMemberNameTest : public ArchiveRepositoriesTest {};

TEST_F(OrgMemberNameTest, AsksOnceForANameAndAgainForAnEmptyOne) {
  const std::string token = signIn();
  const std::string server = service.cmisUrl();
  EXPECT_EQ(FetchOrgMemberName("S1", server, ArchiveService::kAlice, "", token), ArchiveService::kAliceOrgUserName);
  EXPECT_EQ(FetchOrgMemberName("S1", server, "Alice@Example.test", "", token), ArchiveService::kAliceOrgUserName);
  // The second call wrote the name with other capitals, yet one request served both, so the cache
  // ignores the letter case of the user name.
  EXPECT_EQ(service.countRequests("GET", "/rest/orgs/S1/members"), 1u);

  // Not a member: the empty name is cached, yet asked for again.
  EXPECT_EQ(FetchOrgMemberName("S1", server, "bob@example.test", "", token), "");
  EXPECT_EQ(FetchOrgMemberName("S1", server, "bob@example.test", "", token), "");
  // The pattern is a regular expression, so the question mark is escaped to mean the start of the
  // query. Two calls for bob made two requests: an empty name is no final answer, since the user
  // may be added to the organisation later.
  EXPECT_EQ(service.countRequests("GET", "members\\?.*email=bob"), 2u);
  EXPECT_EQ(TakeCachedOrgMemberName(server, "bob@example.test", "S1"), "");

  // Taking a cached name removes it; the key is case-blind.
  std::string shouted = server;
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(TakeCachedOrgMemberName(shouted, ArchiveService::kAlice, "S1"), ArchiveService::kAliceOrgUserName);
  EXPECT_EQ(TakeCachedOrgMemberName(server, ArchiveService::kAlice, "S1"), "");
}

TEST_F(OrgMemberNameTest, BuildsTheMemberAddressFromTheServerUrl) {
  const std::string token = signIn();
  struct Case {
    std::string serverUrl;
    std::string expectedPath;
  };
  // A final /atom is cut off before /rest/orgs is added, and an earlier one stays:
  // /a/atom/cmis/atom becomes /a/atom/cmis. An address without that ending, such as /cmis, is used
  // whole.
  const Case cases[] = {
      {service.origin() + "/a/atom/cmis/atom", "/a/atom/cmis/rest/orgs/S1/members"},
      {service.origin() + "/cmis", "/cmis/rest/orgs/S1/members"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serverUrl);
    // Drops the requests of the sign-in and of the previous case, so the log must then hold
    // exactly the one member request.
    service.clearLog();
    EXPECT_EQ(FetchOrgMemberName("S1", c.serverUrl, ArchiveService::kAlice, "", token),
              ArchiveService::kAliceOrgUserName);
    const auto log = service.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path(), c.expectedPath);
    EXPECT_EQ(log[0].query(), "access_token=***&email=alice%40example.test");
  }
}

TEST_F(OrgMemberNameTest, AccountsWhoseKeyPartsWouldRunTogetherAreAskedForEach) {
  const std::string token = signIn();
  const std::string server = service.cmisUrl();
  // "ann@x.co" + "m1" and "ann@x.com" + "1" joined without a separator are the same text.
  service.addFault(Reply("/rest/orgs/m1/members", 200, R"({"ret":"0","data":{"orgmember":{"orgUserName":"co"}}})"));
  service.addFault(Reply("/rest/orgs/1/members", 200, R"({"ret":"0","data":{"orgmember":{"orgUserName":"com"}}})"));
  EXPECT_EQ(FetchOrgMemberName("m1", server, "ann@x.co", "", token), "co");
  EXPECT_EQ(FetchOrgMemberName("1", server, "ann@x.com", "", token), "com");
}

TEST(OrgMemberNameTokenTest, ATokenWithPlusAndSlashReachesTheServiceAsItIs) {
  vtest::ArchiveServiceOptions options;
  // A bare + in a query string is commonly read as a blank, so the token must be percent-encoded
  // to arrive unchanged. The service is told to accept this token for alice, so no sign-in is
  // needed.
  const std::string token = "ab+cd/ef==";
  options.extraArguments = {"--token", std::string(ArchiveService::kAlice) + ":" + token};
  ArchiveService service(options);
  ConnectorSession::Instance();
  EXPECT_EQ(FetchOrgMemberName("S1", service.cmisUrl(), ArchiveService::kAlice, "", token),
            ArchiveService::kAliceOrgUserName);
  ConnectorSession::Destroy();
}

TEST_F(OrgMemberNameTest, RefusesOrganisationIdsThatAreNotPlain) {
  const std::string token = signIn();
  service.clearLog();
  // The id becomes one segment of the request path. A slash or .. would lead to another path, ?
  // and # would cut the path short, and %2F is an encoded slash. Such ids must be turned down
  // before a request is made.
  for (const char* id : {"", ".", "..", "S1/../../api/org", "S1?x=1", "S1#", "S 1", "S1%2F"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(FetchOrgMemberName(id, service.cmisUrl(), ArchiveService::kAlice, "", token), "");
  }
  EXPECT_TRUE(service.log().empty());
  // Underscore, hyphen, letters and digits are accepted. The name is empty here too, so only the
  // request counted below tells this answer from a refusal.
  EXPECT_EQ(FetchOrgMemberName("S1_a-2", service.cmisUrl(), ArchiveService::kAlice, "", token), "");
  EXPECT_EQ(service.countRequests("GET", "/rest/orgs/S1_a-2/members"), 1u);
}

TEST(WorkspaceTitleTest, TakesTheFirstTitleWithEntitiesSubstituted) {
  const std::string xml =
      "<service xmlns:atom=\"http://www.w3.org/2005/Atom\"><workspace><other>x</other>"
      "<atom:title>S1:R&amp;D</atom:title><title>second</title></workspace>"
      "<workspace><title/></workspace><workspace/></service>";
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> titles;
  // The XML has no blanks between the workspaces. Blanks would be text nodes among the children
  // and add entries of their own to the titles.
  for (xmlNodePtr node = xmlDocGetRootElement(doc)->children; node; node = node->next)
    titles.push_back(WorkspaceTitle(doc, node));
  xmlFreeDoc(doc);
  // The first workspace has two titles and gives the earlier one, with &amp; turned into &. An
  // empty title element and a missing one both give empty text.
  EXPECT_EQ(titles, (std::vector<std::string>{"S1:R&D", "", ""}));
}

}  // namespace
}  // namespace vesko
