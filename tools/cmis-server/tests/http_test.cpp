// cmis-server over plain HTTP requests: authentication, the request log, fault injection,
// content transfer, paging, HTTPS and seeding.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/fixtures/child_process.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/test_certificates.h"
#include "tools/cmis-server/options.h"
#include "tools/server-support/base64.h"

namespace {

using namespace std::chrono_literals;
using vtest::CmisServer;
using Clock = std::chrono::steady_clock;

// Talks to running servers through httplib, libcurl and the curl program, and checks the answers,
// the request log and what the server then stores. The fixture gives each of its tests a fresh
// server with /doc.pdf; client() makes a client that logs in as alice unless told not to, and
// path() builds a target in the default repository. Faults are set through server_ ahead of the
// request they are meant for, and cleared before a step that needs a normal answer. Tests about
// options, TLS, start-up or seeding start servers of their own.
class HttpAgainstServer : public ::testing::Test {
 protected:
  void SetUp() override { docId_ = server_.addDocument("/doc.pdf", "%PDF-1.4 content"); }

  // Each call makes a new client and so a new connection; a test about a kept connection must hold
  // on to one object. The time-outs keep a server that hangs from blocking the test for good.
  httplib::Client client(bool withCredentials = true) {
    httplib::Client c("127.0.0.1", server_.port());
    c.set_connection_timeout(5s);
    c.set_read_timeout(10s);
    if (withCredentials) c.set_basic_auth(CmisServer::kAlice, CmisServer::kAlicePassword);
    return c;
  }
  // `resource` brings its own query and must already be percent-encoded, as in path?path=%2FF for
  // the folder /F.
  std::string path(const std::string& resource) const {
    return std::string(CmisServer::kDefaultBindingPath) + "/-default-/" + resource;
  }

  CmisServer server_;
  std::string docId_;
};

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  // Moves on by one character, so overlapping matches count as well: aa is found twice in aaa.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(HttpAgainstServer, AsksForBasicCredentialsAndRefusesWrongOnes) {
  auto anonymous = client(false).Get(CmisServer::kDefaultBindingPath);
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);
  // rfind from position 0 can match at the start alone, so this asks whether the header begins
  // with the text.
  EXPECT_EQ(anonymous->get_header_value("WWW-Authenticate").rfind("Basic realm=", 0), 0u);

  auto c = client(false);
  c.set_basic_auth(CmisServer::kAlice, "wrong");
  EXPECT_EQ(c.Get(CmisServer::kDefaultBindingPath)->status, 401);
  c.set_basic_auth("mallory", CmisServer::kAlicePassword);
  EXPECT_EQ(c.Get(CmisServer::kDefaultBindingPath)->status, 401);

  auto service = client().Get(CmisServer::kDefaultBindingPath);
  EXPECT_EQ(service->status, 200);
  EXPECT_EQ(service->get_header_value("Content-Type"), "application/atomsvc+xml");
}

TEST_F(HttpAgainstServer, RefusedRequestsWithABodyLeaveTheConnectionUsable) {
  const std::string folder =
      "<atom:entry xmlns:atom=\"http://www.w3.org/2005/Atom\" "
      "xmlns:cmis=\"http://docs.oasis-open.org/ns/cmis/core/200908/\">"
      "<cmis:properties><cmis:propertyId "
      "propertyDefinitionId=\"cmis:objectTypeId\"><cmis:value>cmis:folder</cmis:value>"
      "</cmis:propertyId><cmis:propertyString propertyDefinitionId=\"cmis:name\"><cmis:value>F</cmis:value>"
      "</cmis:propertyString></cmis:properties></atom:entry>";
  auto c = client(false);
  // One client for the whole sequence: body bytes that a refusal left unread on a kept connection
  // would be taken for the start of the next request.
  c.set_keep_alive(true);
  EXPECT_EQ(c.Post(path("children?id=root"), folder, "application/atom+xml;type=entry")->status, 401);
  c.set_basic_auth(CmisServer::kAlice, CmisServer::kAlicePassword);
  // Port 1 is not contacted: httplib follows no redirect unless told to, so the test sees the 307
  // itself.
  server_.redirect("POST", "/children", "http://127.0.0.1:1");
  EXPECT_EQ(c.Post(path("children?id=root"), folder, "application/atom+xml;type=entry")->status, 307);
  server_.clearFaults();
  server_.failOnce("POST", "/children", 503);
  EXPECT_EQ(c.Post(path("children?id=root"), folder, "application/atom+xml;type=entry")->status, 503);
  EXPECT_EQ(c.Post(path("children?id=root"), folder, "application/atom+xml;type=entry")->status, 201);
  EXPECT_EQ(c.Get(path("path?path=%2FF"))->status, 200);
  std::vector<int> statuses;
  for (const auto& r : server_.log()) statuses.push_back(r.status);
  // The log holds these five and nothing else, so the calls by which the test adds the document
  // and sets faults do not show up in it.
  EXPECT_EQ(statuses, (std::vector<int>{401, 307, 503, 201, 200}));
}

TEST_F(HttpAgainstServer, LogsEveryRequestWithUserAndStatusButNoPassword) {
  vtest::TempDir dir;
  vtest::CmisServerOptions options;
  options.extraArguments = {"--log", dir.file("requests.log")};
  CmisServer server(options);
  httplib::Client c("127.0.0.1", server.port());
  c.Get(CmisServer::kDefaultBindingPath);
  c.set_basic_auth(CmisServer::kBob, CmisServer::kBobPassword);
  c.Get(CmisServer::kDefaultBindingPath);
  c.Get(std::string(CmisServer::kDefaultBindingPath) + "/-default-/entry?id=no%20such");
  c.Get("/elsewhere");

  auto log = server.log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].target, CmisServer::kDefaultBindingPath);
  EXPECT_EQ(log[0].user, "");
  EXPECT_EQ(log[0].status, 401);
  EXPECT_EQ(log[1].user, CmisServer::kBob);
  EXPECT_EQ(log[1].status, 200);
  EXPECT_EQ(log[2].path(), std::string(CmisServer::kDefaultBindingPath) + "/-default-/entry");
  EXPECT_EQ(log[2].query(), "id=no%20such");
  EXPECT_EQ(log[2].status, 404);
  EXPECT_EQ(log[3].status, 404);
  // Patterns are regular expressions, so the question mark needs its backslash.
  EXPECT_EQ(server.countRequests("GET", "entry\\?id="), 1u);

  std::string file = vtest::readFile(dir.file("requests.log"));
  EXPECT_EQ(countOf(file, "\n"), 4);
  EXPECT_NE(file.find("GET " + std::string(CmisServer::kDefaultBindingPath) + " bob 200\n"), std::string::npos);
  EXPECT_EQ(file.find(CmisServer::kBobPassword), std::string::npos);

  // Emptied first, or the requests above would satisfy the wait below at once.
  server.clearLog();
  EXPECT_TRUE(server.log().empty());

  std::thread later([&] {
    std::this_thread::sleep_for(100ms);
    c.Get(CmisServer::kDefaultBindingPath);
  });
  // An EXPECT, not an ASSERT: leaving the test here without join() would destroy a joinable
  // thread, which ends the program.
  EXPECT_TRUE(server.waitForRequests("GET", "/atom$", 5s));
  later.join();
  // One matching request has come since the log was cleared and two are asked for, so this must
  // give up after 100 ms.
  EXPECT_FALSE(server.waitForRequests("GET", "/atom$", 100ms, 2)) << "bounded";
}

TEST_F(HttpAgainstServer, StatusFaultsApplyOnceOrAlwaysToMatchingRequests) {
  server_.failOnce("GET", "/children\\?", 503);
  auto c = client();
  EXPECT_EQ(c.Get(path("children?id=root"))->status, 503);
  EXPECT_EQ(c.Get(path("children?id=root"))->status, 200);

  server_.failAlways("POST", "/checkedout", 500);
  EXPECT_EQ(c.Get(path("checkedout"))->status, 200) << "another method";
  // None of these may have checked the document out: the 201 below would be a 409 if one had.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.Post(path("checkedout?objectId=" + docId_), "", "text/plain")->status, 500);
  server_.clearFaults();
  EXPECT_EQ(c.Post(path("checkedout?objectId=" + docId_), "", "text/plain")->status, 201);

  vtest::Fault fault;
  fault.pattern = "/entry";
  fault.status = 418;
  fault.body = "teapot";
  // Two answers of 418, then the third request passes through.
  fault.times = 2;
  server_.addFault(fault);
  auto first = c.Get(path("entry?id=" + docId_));
  EXPECT_EQ(first->status, 418);
  EXPECT_EQ(first->body, "teapot");
  EXPECT_EQ(c.Get(path("entry?id=" + docId_))->status, 418);
  EXPECT_EQ(c.Get(path("entry?id=" + docId_))->status, 200);
}

// curl -X POST sends a POST with neither a length nor chunks: the control channel takes it as
// one without a body.
TEST_F(HttpAgainstServer, TheControlChannelTakesABarePost) {
  const std::string url = server_.controlUrl() + "/faults?pattern=/children&status=503";
  // No shell is involved, so the & in the address needs no quoting. With the body sent to
  // /dev/null, standard output holds the status alone.
  vtest::ProcessResult bare =
      vtest::runProcess("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-X", "POST", url}, 10s);
  EXPECT_EQ(bare.standardOutput, "200");
  EXPECT_EQ(client().Get(path("children?id=root"))->status, 503) << "the fault is set";
}

TEST_F(HttpAgainstServer, DroppedConnectionsGetNoAnswer) {
  server_.dropOnce("", "/content");
  auto c = client();
  auto dropped = c.Get(path("content?id=" + docId_));
  EXPECT_FALSE(dropped);
  auto next = client().Get(path("content?id=" + docId_));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->body, "%PDF-1.4 content");
  auto records = server_.requests("GET", "/content");
  ASSERT_EQ(records.size(), 2u);
  // The request is logged although it got no answer; status 0 marks that.
  EXPECT_EQ(records[0].status, 0);
  EXPECT_EQ(records[1].status, 200);
}

TEST_F(HttpAgainstServer, TruncatedAnswersStopInTheMiddleOfTheBody) {
  std::string big(3u << 20, 'b');
  std::string bigId = server_.addDocument("/big.pdf", big);
  for (const std::string& resource : {"content?id=" + bigId, std::string("entry?id=") + docId_}) {
    // The part before the question mark, content or entry, serves as the pattern; the question
    // mark would have a meaning of its own in a regular expression.
    server_.truncateOnce("GET", resource.substr(0, resource.find('?')), 1000);
    std::string received;
    // The receiver keeps what came before the break; a failed Get returns no response to read a
    // body from.
    auto cut = client().Get(path(resource), [&](const char* data, size_t length) {
      received.append(data, length);
      return true;
    });
    EXPECT_FALSE(cut) << resource;
    EXPECT_EQ(received.size(), 1000u) << resource;
    auto whole = client().Get(path(resource));
    ASSERT_TRUE(whole) << resource;
    EXPECT_GT(whole->body.size(), 1000u) << resource;
  }
  // The cuts above are used up, so this download is whole and exits with 0; the same command then
  // shows what a new cut does to it.
  auto result = vtest::runProcess(
      "curl", {"-sS", "-o", "/dev/null", "-u", std::string(CmisServer::kAlice) + ":" + CmisServer::kAlicePassword,
               server_.bindingUrl() + "/-default-/content?id=" + bigId});
  EXPECT_EQ(result.exitStatus, 0) << "only once";
  server_.truncateOnce("GET", "/content", 10);
  result = vtest::runProcess(
      "curl", {"-sS", "-o", "/dev/null", "-u", std::string(CmisServer::kAlice) + ":" + CmisServer::kAlicePassword,
               server_.bindingUrl() + "/-default-/content?id=" + bigId});
  EXPECT_EQ(result.exitStatus, 18) << "curl: partial file; " << result.standardError;
}

// Unlike a cut answer, a shortened one announces the length it has, so the client cannot tell from
// HTTP that anything is absent. Of the 16 bytes of /doc.pdf the first 9 remain, %PDF-1.4 with the
// space after it.
TEST_F(HttpAgainstServer, ShortenedAndEndlessAnswersAreWholeAnswersOfTheWrongLength) {
  std::string bigId = server_.addDocument("/big.pdf", std::string(1u << 20, 'b'));
  for (const std::string& id : {docId_, bigId}) {
    server_.shortenOnce("GET", "/content", 9);
    // One client for each document, used for both requests: bytes sent beyond the announced 9
    // would spoil the second answer.
    auto c = client();
    auto shortened = c.Get(path("content?id=" + id));
    ASSERT_TRUE(shortened) << id;
    EXPECT_EQ(shortened->status, 200);
    EXPECT_EQ(shortened->get_header_value("Content-Length"), "9");
    EXPECT_EQ(shortened->body, id == docId_ ? "%PDF-1.4 " : std::string(9, 'b'));
    auto next = c.Get(path("content?id=" + id));  // on the same connection
    ASSERT_TRUE(next) << id;
    EXPECT_GT(next->body.size(), 9u);
  }

  server_.endless("GET", "/content");
  std::size_t received = 0;
  auto endless = client().Get(path("content?id=" + docId_), [&](const char*, size_t length) {
    received += length;
    return received < (8u << 20);  // the client gives up; the server would go on
  });
  // The document has 16 bytes, so 8 MiB can come from the fault alone. A receiver that returns
  // false makes httplib report a failed request.
  EXPECT_FALSE(endless);
  EXPECT_GE(received, 8u << 20);
  server_.clearFaults();
  auto after = client().Get(path("content?id=" + docId_));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "%PDF-1.4 content");
}

TEST_F(HttpAgainstServer, OnlyOneOfManySimultaneousCheckOutsWins) {
  constexpr int kClients = 8;
  // One slot for each thread, made before they start, so they write without a lock. A slot stays 0
  // if no answer came, and then the counts below do not add up to 8.
  std::vector<int> statuses(kClients, 0);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    // `i` is captured by value because the loop goes on changing it while the threads run. Odd
    // ones log in as bob, so the winner has rivals of the same and of another user.
    clients.emplace_back([&, i] {
      auto c = client();
      if (i % 2) c.set_basic_auth(CmisServer::kBob, CmisServer::kBobPassword);
      if (auto res = c.Post(path("checkedout?objectId=" + docId_), "", "text/plain")) statuses[i] = res->status;
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), kClients - 1);
  EXPECT_EQ(server_.properties("/doc.pdf")->at("cmis:isVersionSeriesCheckedOut"), "true");
}

TEST_F(HttpAgainstServer, StalledRequestsAreAnsweredLate) {
  server_.stall("GET", "/entry", 400ms);
  auto started = Clock::now();
  auto slow = client().Get(path("entry?id=" + docId_));
  // Measured from before the request, so connecting counts too. Just the lower bound is checked,
  // as a busy machine may take longer.
  EXPECT_GE(Clock::now() - started, 400ms);
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->status, 200);

  server_.stall("GET", "/entry", 5000ms);
  auto c = client();
  // 300 ms against a stall of 5 s: the time-out has to strike first by a wide margin.
  c.set_read_timeout(300ms);
  EXPECT_FALSE(c.Get(path("entry?id=" + docId_))) << "a client with a shorter time-out gives up";
}

TEST_F(HttpAgainstServer, RefusedConnectionsUntilAcceptedAgain) {
  server_.refuseConnections();
  auto refused = client().Get(CmisServer::kDefaultBindingPath);
  ASSERT_FALSE(refused);
  // Connection, not a read error: the port must be closed, not merely silent.
  EXPECT_EQ(refused.error(), httplib::Error::Connection);
  server_.acceptConnections();
  EXPECT_EQ(client().Get(CmisServer::kDefaultBindingPath)->status, 200);

  // This refusal ends by itself, so the next request has to be made within its 300 ms.
  server_.refuseConnections(300ms);
  EXPECT_FALSE(client().Get(CmisServer::kDefaultBindingPath));
  // Polls with a new client and 50 ms between tries for about 5 s, instead of one sleep that would
  // have to guess how soon the port is open. `status` stays 0 if no answer comes.
  auto deadline = Clock::now() + 5s;
  int status = 0;
  while (Clock::now() < deadline) {
    if (auto again = client().Get(CmisServer::kDefaultBindingPath)) {
      status = again->status;
      break;
    }
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(status, 200) << "listening again after the refusal";
  // One request was answered between the refusals and one after them, so the log has to outlive
  // the closing of the port. The empty method and the dot set no limit on what is counted.
  EXPECT_TRUE(server_.requests("", ".").size() >= 2u);
}

// httplib's workers would wait out their keep-alive time-out (5 s) on an idle connection
// before a refusal or a stop could finish.
TEST_F(HttpAgainstServer, IdleKeptAliveConnectionsHoldUpNeitherARefusalNorTheStop) {
  httplib::Client kept = client();
  kept.set_keep_alive(true);
  ASSERT_EQ(kept.Get(CmisServer::kDefaultBindingPath)->status, 200);
  auto started = Clock::now();
  server_.refuseConnections();
  EXPECT_LT(Clock::now() - started, 1s) << "refused at once";
  server_.acceptConnections();
  // The same client has to get through again, which also leaves an idle connection for the stop
  // below.
  ASSERT_EQ(kept.Get(CmisServer::kDefaultBindingPath)->status, 200);

  started = Clock::now();
  EXPECT_EQ(server_.process().stop(), 0) << "a clean exit on SIGTERM";
  EXPECT_LT(Clock::now() - started, 1s);
}

TEST_F(HttpAgainstServer, TheControlChannelIsNotPartOfTheService) {
  EXPECT_EQ(client().Get("/log")->status, 404);
  EXPECT_NE(server_.controlUrl(), server_.origin());
  EXPECT_EQ(server_.controlUrl().rfind("http://127.0.0.1:", 0), 0u);
}

TEST_F(HttpAgainstServer, ServesAndReplacesContent) {
  auto c = client();
  auto content = c.Get(path("content?id=" + docId_ + "&redirectFollow=1"));
  ASSERT_TRUE(content);
  EXPECT_EQ(content->status, 200);
  EXPECT_EQ(content->body, "%PDF-1.4 content");
  EXPECT_EQ(content->get_header_value("Content-Type"), "application/pdf");
  EXPECT_EQ(content->get_header_value("Content-Disposition"), "attachment; filename=\"doc.pdf\"");

  httplib::Headers base64{{"Content-Transfer-Encoding", "base64"}};
  // The length is given because the bytes begin with NUL, at which a string made from the literal
  // alone would end. The eight are NUL, 0x01, a space, raw, a space and 0xff.
  const std::string bytes("\0\x01 raw \xff", 8);
  EXPECT_EQ(c.Put(path("content?id=" + docId_ + "&overwriteFlag=true"), base64, vtools::base64Encode(bytes),
                  "application/pdf")
                ->status,
            204);
  EXPECT_EQ(server_.content(docId_), bytes);
  // Content of an entry's type is content, kept whole.
  const std::string entry = "<atom:entry xmlns:atom=\"http://www.w3.org/2005/Atom\"><atom:title>" +
                            std::string(10000, 't') + "</atom:title></atom:entry>";
  // Without overwriteFlag the content is replaced as well; with false, further down, the request
  // is a conflict because the document has content.
  EXPECT_EQ(c.Put(path("content?id=" + docId_), entry, "application/atom+xml;type=entry")->status, 204);
  EXPECT_EQ(server_.content(docId_), entry);
  // Puts the eight bytes back, so that the check after the three refused requests shows that none
  // of them changed anything.
  EXPECT_EQ(c.Put(path("content?id=" + docId_), base64, vtools::base64Encode(bytes), "application/pdf")->status, 204);
  EXPECT_EQ(c.Put(path("content?id=" + docId_), base64, "not*base64", "application/pdf")->status, 400);
  EXPECT_EQ(c.Put(path("content?id=" + docId_ + "&overwriteFlag=false"), "x", "application/pdf")->status, 409);
  EXPECT_EQ(c.Put(path("content?id=" + docId_ + "&changeToken=999"), "x", "application/pdf")->status, 409);
  EXPECT_EQ(server_.content(docId_), bytes);
  EXPECT_EQ(c.Get(path("content?id=unknown"))->status, 404);
}

TEST_F(HttpAgainstServer, HeadAnswersAsGetWithoutTheBody) {
  auto c = client();
  for (const std::string& target :
       {path("content?id=" + docId_), path("entry?id=" + docId_), std::string(CmisServer::kDefaultBindingPath)}) {
    auto get = c.Get(target);
    auto head = c.Head(target);
    ASSERT_TRUE(get && head) << target;
    EXPECT_EQ(head->status, 200) << target;
    EXPECT_EQ(head->get_header_value("Content-Type"), get->get_header_value("Content-Type")) << target;
    EXPECT_TRUE(head->body.empty()) << target;
  }
  // A HEAD states the length of the body it leaves out: %PDF-1.4 content has 16 bytes.
  EXPECT_EQ(c.Head(path("content?id=" + docId_))->get_header_value("Content-Length"), "16");
  EXPECT_EQ(c.Head(path("content?id=unknown"))->status, 404);
}

// The repository says it has no query capability, so its workspace offers no query collection.
TEST_F(HttpAgainstServer, TheServiceDocumentOffersNoQueryCollection) {
  auto service = client().Get(CmisServer::kDefaultBindingPath);
  ASSERT_EQ(service->status, 200);
  EXPECT_NE(service->body.find("<cmis:capabilityQuery>none</cmis:capabilityQuery>"), std::string::npos);
  EXPECT_EQ(service->body.find("<cmisra:collectionType>query</cmisra:collectionType>"), std::string::npos);
  // The counterpart: the root collection is found in the same markup, so the search above does not
  // miss merely because the markup is spelled differently.
  EXPECT_NE(service->body.find("<cmisra:collectionType>root</cmisra:collectionType>"), std::string::npos);
}

TEST_F(HttpAgainstServer, PagesThroughChildren) {
  // With doc.pdf from SetUp the root has 5 children.
  for (int i = 1; i <= 4; ++i) server_.addDocument("/file" + std::to_string(i) + ".pdf", "x");
  auto c = client();
  // Skips doc.pdf and holds file1.pdf and file2.pdf, so the next page starts at 1 + 2 = 3.
  auto page = c.Get(path("children?id=root&maxItems=2&skipCount=1"));
  ASSERT_EQ(page->status, 200);
  EXPECT_EQ(countOf(page->body, "<atom:entry>"), 2);
  EXPECT_NE(page->body.find("<cmisra:numItems>5</cmisra:numItems>"), std::string::npos);
  EXPECT_NE(page->body.find("<cmisra:hasMoreItems>true</cmisra:hasMoreItems>"), std::string::npos);
  // In XML the & between parameters is written as an entity, so the search text has to have it
  // that way too.
  EXPECT_NE(page->body.find("rel=\"next\" type=\"application/atom+xml;type=feed\" href=\"" + server_.bindingUrl() +
                            "/-default-/children?id=root&amp;skipCount=3&amp;maxItems=2\""),
            std::string::npos)
      << page->body;
  EXPECT_NE(page->body.find("<cmisra:pathSegment>file1.pdf</cmisra:pathSegment>"), std::string::npos);

  auto last = c.Get(path("children?id=root&maxItems=2&skipCount=4"));
  EXPECT_EQ(countOf(last->body, "<atom:entry>"), 1);
  EXPECT_EQ(last->body.find("rel=\"next\""), std::string::npos);
  EXPECT_NE(last->body.find("<cmisra:hasMoreItems>false</cmisra:hasMoreItems>"), std::string::npos);

  EXPECT_EQ(countOf(c.Get(path("children?id=root"))->body, "<atom:entry>"), 5) << "fewer than a page";
  EXPECT_EQ(c.Get(path("children?id=root&maxItems=-1"))->status, 400);
  // The digit 2 followed by a UTF-8 letter: the number must be refused as a whole, not read up to
  // the letter.
  EXPECT_EQ(c.Get(path("children?id=root&maxItems=2%C3%A9"))->status, 400);
}

// Without maxItems a folder's feed holds one page: 100 children unless --page-size says
// otherwise (0: all of them), with a "next" link to the rest.
TEST(CmisServerPaging, FeedsWithoutMaxItemsComeInPages) {
  vtest::TempDir seed("vesko-paging-seed");
  for (int i = 0; i < 250; ++i) {
    char name[32];
    // Three digits with leading zeros, so that order by name is order by number. The names have 13
    // characters and fit the 32 bytes with room to spare.
    std::snprintf(name, sizeof name, "Many/d%03d.pdf", i);
    seed.write(name, "x");
  }
  const struct {
    std::vector<std::string> arguments;
    int entries;
    std::string next;  // "" when the feed has no next link
  } cases[] = {
      {{}, 100, "skipCount=100&amp;maxItems=100"},
      {{"--page-size", "40"}, 40, "skipCount=40&amp;maxItems=40"},
      {{"--page-size", "0"}, 250, ""},
  };
  for (const auto& c : cases) {
    vtest::CmisServerOptions options;
    options.seedDirectory = seed.path();
    options.extraArguments = c.arguments;
    // A server for each case, as the page size is given at start. The folder's id is therefore
    // asked for anew below.
    CmisServer server(options);
    httplib::Client http(server.origin());
    http.set_basic_auth(CmisServer::kAlice, CmisServer::kAlicePassword);
    const std::string folder = server.property("/Many", "cmis:objectId");
    auto feed = http.Get(std::string(CmisServer::kDefaultBindingPath) + "/-default-/children?id=" + folder);
    ASSERT_TRUE(feed);
    ASSERT_EQ(feed->status, 200);
    EXPECT_EQ(countOf(feed->body, "<atom:entry>"), c.entries) << c.entries;
    EXPECT_NE(feed->body.find("<cmisra:numItems>250</cmisra:numItems>"), std::string::npos);
    if (c.next.empty()) {
      EXPECT_EQ(feed->body.find("rel=\"next\""), std::string::npos);
    } else {
      EXPECT_NE(feed->body.find("rel=\"next\" type=\"application/atom+xml;type=feed\" href=\"" + server.bindingUrl() +
                                "/-default-/children?id=" + folder + "&amp;" + c.next + "\""),
                std::string::npos)
          << c.next;
    }
  }
  EXPECT_THROW(vtools::parseOptions({"--user", "a:b", "--page-size", "-3"}), std::invalid_argument);
  EXPECT_THROW(vtools::parseOptions({"--user", "a:b", "--page-size", ""}), std::invalid_argument);
  EXPECT_EQ(vtools::parseOptions({"--user", "a:b"}).pageSize, 100u);
}

TEST_F(HttpAgainstServer, UnknownRepositoriesResourcesAndTypesAreNotFound) {
  auto c = client();
  for (const std::string& target :
       {std::string(CmisServer::kDefaultBindingPath) + "/nope/children?id=root", path("bogus"),
        path("entry?id=missing"), path("path?path=%2Fmissing"), path("type?id=cmis:policy"), std::string("/")}) {
    auto res = c.Get(target);
    ASSERT_TRUE(res) << target;
    EXPECT_EQ(res->status, 404) << target;
  }
  // A request that lacks its id is malformed, which is told apart from an id that names nothing.
  EXPECT_EQ(c.Get(path("entry"))->status, 400) << "no id";
}

TEST_F(HttpAgainstServer, RejectsEntriesWithDocumentTypeDeclarations) {
  std::string entity =
      "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<atom:entry xmlns:atom=\"http://www.w3.org/2005/Atom\"><atom:title>&x;</atom:title></atom:entry>";
  // If the entity were expanded, the title would carry the text of a local file. The refusal has
  // to come before anything is stored, so the root still has its one child.
  auto res = client().Post(path("children?id=root"), entity, "application/atom+xml;type=entry");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(server_.childNames("/"), (std::vector<std::string>{"doc.pdf"}));
}

TEST(CmisServerTls, ServesHttpsWithTheTestCertificate) {
  const auto& certs = vtest::TestCertificates::get();
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    vtest::CmisServerOptions options = vtest::CmisServerOptions::withTls();
    options.host = host;
    CmisServer server(options);
    EXPECT_EQ(server.bindingUrl().rfind("https://" + host + ":", 0), 0u) << server.bindingUrl();
    // --fail turns an HTTP error into a non-zero exit, so a 401 cannot pass for success; --cacert
    // names the test authority, by which curl checks the server's certificate.
    auto result = vtest::runProcess(
        "curl", {"-sS", "--fail", "--cacert", certs.caPath(), "-u",
                 std::string(CmisServer::kAlice) + ":" + CmisServer::kAlicePassword, server.bindingUrl()});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_NE(result.standardOutput.find("<cmis:repositoryId>-default-</cmis:repositoryId>"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("href=\"https://" + host + ":"), std::string::npos)
        << "links use the address the client asked for";
  }
}

// The module's libcurl checks names with GnuTLS, which takes no "*.localhost" for
// archive.localhost: the test certificate must name such hosts itself.
TEST(CmisServerTls, TheModulesTlsLibraryTakesTheHostNamesOfTheTests) {
  const auto& certs = vtest::TestCertificates::get();
  for (const std::string host : {"archive.localhost", "s1.localhost"}) {
    vtest::CmisServerOptions options = vtest::CmisServerOptions::withTls();
    options.host = host;
    CmisServer server(options);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    ASSERT_TRUE(curl);
    const std::string credentials = std::string(CmisServer::kAlice) + ":" + CmisServer::kAlicePassword;
    curl_easy_setopt(curl.get(), CURLOPT_URL, server.bindingUrl().c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, certs.caPath().c_str());
    // The test authority alone: the system's CA folder is not read.
    curl_easy_setopt(curl.get(), CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    curl_easy_setopt(curl.get(), CURLOPT_USERPWD, credentials.c_str());
    std::string body;
    // `body` is handed to the callback as `out` and so has to live until the transfer ends.
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    // The plus turns the lambda into a plain function pointer, since curl_easy_setopt takes
    // variable arguments and would not convert it. Returning fewer bytes than were given would
    // make libcurl abort the transfer.
    curl_easy_setopt(
        curl.get(), CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
          static_cast<std::string*>(out)->append(data, size * count);
          return size * count;
        });
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 10L);
    CURLcode result = curl_easy_perform(curl.get());
    EXPECT_EQ(result, CURLE_OK) << host << ": " << curl_easy_strerror(result);
    // curl_easy_perform reports success for HTTP errors as well, hence the check of the status.
    // libcurl writes it through a pointer to long, so the type must not change.
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    EXPECT_EQ(status, 200) << host;
    EXPECT_NE(body.find("href=\"https://" + host + ":"), std::string::npos) << host;
  }
}

TEST(CmisServerTls, RefusesAndAcceptsConnectionsAgain) {
  const auto& certs = vtest::TestCertificates::get();
  CmisServer server(vtest::CmisServerOptions::withTls());
  auto fetch = [&] {
    return vtest::runProcess("curl",
                             {"-sS", "--fail", "-o", "/dev/null", "--cacert", certs.caPath(), "-u",
                              std::string(CmisServer::kAlice) + ":" + CmisServer::kAlicePassword, server.bindingUrl()})
        .exitStatus;
  };
  // Given no duration, the refusal holds until acceptConnections(), so the start of a curl process
  // cannot outlast it.
  server.refuseConnections();
  EXPECT_EQ(fetch(), 7) << "curl: could not connect";
  server.acceptConnections();
  EXPECT_EQ(fetch(), 0);
}

TEST(CmisServerTls, ASelfSignedServerIsNotTrustedAndSeesNoRequest) {
  const auto& certs = vtest::TestCertificates::get();
  vtest::CmisServerOptions options;
  options.tlsCertificate = certs.selfSignedCertPath();
  options.tlsKey = certs.selfSignedKeyPath();
  CmisServer server(options);
  auto result = vtest::runProcess("curl", {"-sS", "--fail", "--cacert", certs.caPath(), server.bindingUrl()});
  EXPECT_EQ(result.exitStatus, 60) << result.standardError;  // peer certificate cannot be authenticated
  // curl gives up in the TLS handshake, before it sends a request, so there is nothing to log.
  EXPECT_TRUE(server.log().empty());
}

// Every test server of the project: a port another instance holds is not shared, and SIGTERM
// ends a server without clients at once.
const char* const kServers[] = {VESKO_CMIS_SERVER_EXE, VESKO_ARCHIVE_SERVICE_EXE};

std::vector<std::string> serverArguments(const std::string& listen) {
  return {"--listen", listen, "--user", "alice@example.test:secret"};
}

TEST(TestServerStart, APortAnotherInstanceHoldsIsNotShared) {
  for (const char* executable : kServers) {
    SCOPED_TRACE(executable);
    vtest::ServerProcess first(executable, serverArguments("127.0.0.1:0"));
    std::string busy = "127.0.0.1:" + std::to_string(first.port());
    // The second server has to end by itself; one that shared the port would run on until the 10 s
    // are over.
    auto second = vtest::runProcess(executable, serverArguments(busy), 10s);
    EXPECT_EQ(second.exitStatus, 1) << second.standardOutput;
    EXPECT_NE(second.standardError.find("cannot listen on " + busy + ": the port is in use by another program"),
              std::string::npos)
        << second.standardError;
    EXPECT_EQ(second.standardOutput, "") << "no address announced";
  }
}

TEST(TestServerStart, ServersWithoutClientsStopAtOnce) {
  for (const char* executable : kServers) {
    SCOPED_TRACE(executable);
    vtest::ServerProcess server(executable, serverArguments("127.0.0.1:0"));
    auto started = Clock::now();
    EXPECT_EQ(server.process().stop(), 0) << "a clean exit on SIGTERM";
    EXPECT_LT(Clock::now() - started, 1s);
  }
}

TEST(CmisServerStart, ABadCommandLineIsReportedNotWaitedFor) {
  vtest::CmisServerOptions options;
  options.users.clear();
  auto started = Clock::now();
  // The object needs its name: CmisServer(options) alone would declare a variable called options
  // instead of passing the options on.
  EXPECT_THROW(CmisServer server(options), std::runtime_error);
  EXPECT_LT(Clock::now() - started, 5s);
}

}  // namespace

namespace {

TEST(CmisServerSeed, CopiesFilesAndFoldersInNameOrderWithoutFollowingLinkedFolders) {
  vtest::TempDir seed;
  seed.write("b.pdf", "%PDF-1.4 b");
  seed.write("a.txt", "text a");
  seed.write("Sub/c.pdf", "%PDF-1.4 c");
  // The link leads from Sub up to the seed folder itself; followed, it would bring Sub back inside
  // itself without end. The check of /Sub also shows that the link leaves no entry behind.
  ASSERT_EQ(::symlink("..", seed.file("Sub/up").c_str()), 0);
  vtest::CmisServerOptions options;
  options.seedDirectory = seed.path();
  CmisServer server(options);
  // Sub comes first because capitals sort ahead of small letters by byte value; the files were
  // written in another order.
  EXPECT_EQ(server.childNames("/"), (std::vector<std::string>{"Sub", "a.txt", "b.pdf"}));
  EXPECT_EQ(server.childNames("/Sub"), (std::vector<std::string>{"c.pdf"}));
  EXPECT_EQ(server.content("/Sub/c.pdf"), "%PDF-1.4 c");
  EXPECT_EQ(server.property("/b.pdf", "cmis:contentStreamMimeType"), "application/pdf");
  EXPECT_EQ(server.property("/a.txt", "cmis:contentStreamMimeType"), "text/plain");
  EXPECT_EQ(server.property("/b.pdf", "cmis:versionLabel"), "1.0");
}

}  // namespace
