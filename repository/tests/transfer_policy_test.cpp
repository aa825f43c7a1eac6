/*
 * Checks the rules laid on HTTP transfers, both those libcmis makes and the account client's
 * HttpGet and HttpGetCancellable: TLS version, source of trust, URL scheme, reply size, stall time
 * and stop requests. The tests run real transfers against local servers, some told to flood, stall
 * or trickle. Limits, CA path and the stop for all transfers are shared state that has to be reset
 * between tests or rounds, while ContentDownloadScope and ThreadStopRequest are objects held
 * around the transfer they apply to.
 */
#include "repository/transfer_policy.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <libcmis/document.hxx>
#include <libcmis/session-factory.hxx>
#include <libcmis/session.hxx>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "repository/account_client.h"
#include "repository/connector_session.h"
#include "repository/reply_check.h"
#include "repository/transport.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/test_certificates.h"

namespace vesko {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using vtest::CmisServer;
using vtest::CmisServerOptions;
using vtest::TestCertificates;

// The factory hands out a raw pointer that the caller owns, so it is wrapped at once.
std::unique_ptr<libcmis::Session> OpenSession(const CmisServer& server) {
  return std::unique_ptr<libcmis::Session>(libcmis::SessionFactory::createSession(
      server.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword, server.repositoryId()));
}

// For an object that is no document, such as a folder, the cast gives a null pointer and no
// exception.
libcmis::DocumentPtr GetDocument(libcmis::Session& session, const std::string& path) {
  return boost::dynamic_pointer_cast<libcmis::Document>(session.getObjectByPath(path));
}

std::string ReadAll(std::istream& in) {
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Reporting the full size tells libcurl that the data was taken; any other number would end the
// transfer with a write error.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// One GET on a plain easy handle, as libcmis makes its requests: the layer under libcurl adds
// the policy. `prepare` sets further options first.
template <typename Prepare>
CURLcode PlainGet(const std::string& url, Prepare prepare) {
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Discard);
  prepare(handle);
  const CURLcode result = curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  return result;
}

// openssl's test server, limited to one TLS version (its flag, e.g. "-tls1_1"), answering
// every GET with a status page. Older versions need the lowest security level on its side.
class SingleVersionTlsServer {
 public:
  // Port 0 lets the system pick a free port, so the address is known only from what the server
  // prints once it listens.
  explicit SingleVersionTlsServer(const std::string& versionFlag)
      : process_("openssl",
                 {"s_server", "-accept", "127.0.0.1:0", "-cert", TestCertificates::get().serverCertPath(), "-key",
                  TestCertificates::get().serverKeyPath(), versionFlag, "-cipher", "DEFAULT:@SECLEVEL=0", "-www"}) {
    while (auto line = process_.readLine(milliseconds(10000))) {
      if (line->rfind("ACCEPT ", 0) == 0) {
        url_ = "https://" + line->substr(7) + "/";
        return;
      }
    }
    // process_ is fully built by now, so its destructor still runs when the constructor throws.
    throw std::runtime_error("openssl s_server did not start");
  }
  const std::string& url() const { return url_; }

 private:
  vtest::ChildProcess process_;
  std::string url_;
};

class TransferPolicyTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a limit lowered by one test, or its connector session,
  // does not carry over into the next.
  void TearDown() override {
    SetStallLimit(seconds(60));
    SetReplySizeCap(std::size_t(64) << 20);
    ConnectorSession::Destroy();
  }
  vtest::ScopedValue<std::string> bundle_{CaCertPath};
};

TEST_F(TransferPolicyTest, OnlyTls12OrLaterIsSpoken) {
  // With the test authority trusted, the certificate is no reason to fail and the rows differ in
  // the TLS version alone.
  CaCertPath = TestCertificates::get().caPath();
  const struct {
    const char* version;
    bool reached;
  } cases[] = {{"-tls1", false}, {"-tls1_1", false}, {"-tls1_2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    SingleVersionTlsServer server(c.version);
    // libcmis's way (its status page is no CMIS reply, which is not what is looked at here),
    // and both ways of the account client.
    EXPECT_EQ(PlainGet(server.url(), [](CURL* handle) { reply_check::LeaveUnchecked(handle); }) == CURLE_OK, c.reached);
    // The account client reports a failure as an empty body, so any text at all means that the
    // server was reached.
    EXPECT_EQ(!HttpGet(server.url(), "", "", "").empty(), c.reached);
    EXPECT_EQ(!HttpGetCancellable(server.url(), "", "", "").empty(), c.reached);
  }
}

// Debian's libcurl also reads its built-in CA folder; a folder given to the handle stands in
// for it here, as the option the layer must clear is the same.
TEST_F(TransferPolicyTest, WithABundleTheCaFolderIsNoTrust) {
  vtest::TempDir folder("ca folder");
  folder.write("test-ca.pem", vtest::readFile(TestCertificates::get().caPath()));
  // OpenSSL looks up authorities in a folder by names made from a hash of their subject. Without
  // this step the file would not be found and the first row would fail.
  vtest::ChildProcess rehash("openssl", {"rehash", folder.path()});
  ASSERT_EQ(rehash.wait(milliseconds(10000)), std::optional<int>(0));
  CmisServer server(CmisServerOptions::withTls());

  // The first row proves that the folder alone is enough for trust; only then does the failure in
  // the second show that setting a bundle shuts the folder out.
  const struct {
    const char* name;
    std::string bundle;
    CURLcode expected;
  } cases[] = {
      {"without a bundle the folder counts", "", CURLE_OK},
      {"a bundle without the test authority", TestCertificates::get().selfSignedCertPath(),
       CURLE_PEER_FAILED_VERIFICATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaCertPath = c.bundle;
    // The first round leaves a request in the log, which would break the check for an empty log in
    // the second.
    server.clearLog();
    EXPECT_EQ(PlainGet(server.bindingUrl(),
                       [&](CURL* handle) {
                         curl_easy_setopt(handle, CURLOPT_CAPATH, folder.path().c_str());
                         curl_easy_setopt(handle, CURLOPT_USERPWD, "alice:alice-test-password");
                       }),
              c.expected);
    // The handshake has to fail before any request goes out, so the user name and password set on
    // the handle are not sent either.
    if (c.expected != CURLE_OK) {
      EXPECT_TRUE(server.log().empty());
    }
  }
}

TEST_F(TransferPolicyTest, AccountClientSpeaksOnlyHttpAndHttps) {
  vtest::TempDir folder("local file");
  // The file exists and has content, so an empty result comes from the refused scheme and not from
  // a missing file.
  const std::string path = folder.write("secret.txt", "not for any server");
  const std::string url = "file://" + path;
  EXPECT_EQ(HttpGet(url, "", "", ""), "");
  EXPECT_EQ(HttpGetCancellable(url, "", "", ""), "");
}

TEST_F(TransferPolicyTest, OversizedRepliesFailButContentIsNotCapped) {
  CmisServer server;
  const std::string content(std::size_t(1) << 20, 'p');
  server.addDocument("/Reports/big.pdf", content);
  auto session = OpenSession(server);
  ASSERT_TRUE(session);
  libcmis::DocumentPtr document = GetDocument(*session, "/Reports/big.pdf");
  ASSERT_TRUE(document);

  // Lowered only now, after the session and the document were read under the usual cap. The cap is
  // 256 KiB, the flooded reply 4 MiB and the document 1 MiB, so both are well above it.
  SetReplySizeCap(256 << 10);
  server.flood("GET", "/path\\?", std::size_t(4) << 20);
  try {
    session->getObjectByPath("/Reports");
    FAIL() << "an oversized entry was read";
  } catch (const libcmis::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
  }
  // The made-up path contains "/path?" so that it meets the same flood as the libcmis lookup.
  EXPECT_EQ(HttpGet(server.origin() + "/any/path?path=/", "", "", ""), "");
  EXPECT_EQ(HttpGetCancellable(server.origin() + "/any/path?path=/", "", "", ""), "");

  boost::shared_ptr<std::istream> stream;
  {
    // The scope is what marks the transfer as content; the same call without it would fall under
    // the cap.
    ContentDownloadScope download;
    stream = document->getContentStream();
  }
  ASSERT_TRUE(stream);
  // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of text.
  EXPECT_TRUE(ReadAll(*stream) == content);
}

TEST_F(TransferPolicyTest, ALongStallFailsTheTransfer) {
  SetStallLimit(seconds(2));
  CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1");
  auto session = OpenSession(server);
  ASSERT_TRUE(session);
  libcmis::DocumentPtr document = GetDocument(*session, "/Reports/q1.pdf");
  ASSERT_TRUE(document);
  // Set after the document was looked up; both transfers below ask for "/content" and meet the
  // stall.
  server.stall("GET", "/content", milliseconds(30000), 0);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(
      {
        ContentDownloadScope download;
        document->getContentStream();
      },
      libcmis::Exception);
  EXPECT_EQ(HttpGetCancellable(server.origin() + "/content?id=1", "", "", ""), "");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Two transfers run one after the other, each given up after about 2 seconds. The lower bound
  // shows that they did wait, the upper one that neither sat out the server's 30 seconds.
  EXPECT_GE(elapsed, seconds(3));
  EXPECT_LT(elapsed, seconds(15));
}

// Each transfer on its own thread, with its own session and stop request, as workers do: what
// ends them is their own stop request or the module's unload; the session's stop request ends
// only the account client's cancellable request.
TEST_F(TransferPolicyTest, StopRequestsEndStalledTransfersAtOnce) {
  ConnectorSession* connector = ConnectorSession::Instance();
  CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1");
  server.addDocument("/Reports/q2.pdf", "%PDF-1.4 q2");
  server.stall("GET", "/content", milliseconds(20000), 0);
  server.stall("PUT", "checkin=true", milliseconds(20000), 0);
  const std::string stalledUrl = server.origin() + "/content?id=1";

  enum class Stop { ThisWorker, AllTransfers, Session };
  const struct {
    const char* name;
    Stop stop;
    // The order must match the order in which the transfers are pushed below, as the index i pairs
    // them.
    std::vector<bool> ends;  // download, check-in, blocking GET, cancellable GET
  } cases[] = {
      {"the worker's own request", Stop::ThisWorker, {true, true, true, true}},
      {"the module going", Stop::AllTransfers, {true, true, true, true}},
      {"the session's request", Stop::Session, {false, false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto downloadSession = OpenSession(server);
    auto checkInSession = OpenSession(server);
    ASSERT_TRUE(downloadSession && checkInSession);
    libcmis::DocumentPtr document = GetDocument(*downloadSession, "/Reports/q1.pdf");
    libcmis::DocumentPtr other = GetDocument(*checkInSession, "/Reports/q2.pdf");
    ASSERT_TRUE(document && other);
    // Checked out here, before the workers start, so that the check-in is the only request its
    // worker makes.
    libcmis::DocumentPtr workingCopy = other->checkOut();
    ASSERT_TRUE(workingCopy);

    // The flags are held by pointer because an atomic cannot be moved, and because workers already
    // running keep the address of theirs while the vector grows.
    std::vector<std::unique_ptr<std::atomic<bool>>> flags;
    // Ends once the transfer has: whether it failed.
    auto failed = [&](std::function<void()> transfer) {
      flags.push_back(std::make_unique<std::atomic<bool>>(false));
      std::atomic<bool>* flag = flags.back().get();
      // The lambda copies the transfer and the flag's address, since the locals of `failed` are
      // gone while the thread still runs. The stop request is made inside, on the thread that it
      // is to stop.
      return std::async(std::launch::async, [transfer, flag] {
        ThreadStopRequest stop(*flag);
        try {
          transfer();
          return false;
        } catch (const libcmis::Exception&) {
          return true;
        }
      });
    };
    std::vector<std::future<bool>> transfers;
    transfers.push_back(failed([&] {
      ContentDownloadScope download;
      document->getContentStream();
    }));
    transfers.push_back(failed([&] {
      auto stream = boost::make_shared<std::stringstream>("%PDF-1.4 q2 changed");
      workingCopy->checkIn(true, "", libcmis::PropertyPtrMap(), stream, "application/pdf", "q2.pdf");
    }));
    transfers.push_back(failed([&] {
      // An empty body is turned into an exception so that `failed` sees the account client's
      // failures as it sees those of libcmis.
      if (HttpGet(stalledUrl, "", "", "").empty()) throw libcmis::Exception("empty", "runtime");
    }));
    transfers.push_back(failed([&] {
      if (HttpGetCancellable(stalledUrl, "", "", "").empty()) throw libcmis::Exception("empty", "runtime");
    }));
    // Gives the four transfers time to reach the server and hang there, so that the stop meets
    // them in the middle of their wait.
    std::this_thread::sleep_for(milliseconds(500));

    if (c.stop == Stop::ThisWorker)
      for (auto& flag : flags) *flag = true;
    if (c.stop == Stop::AllTransfers) SetAllTransfersStopping(true);
    if (c.stop == Stop::Session) connector->stopRequested = true;
    // One deadline for all four: a round waits 3 seconds at most here, even when three transfers
    // go on, and stays far below the 20-second stall.
    const auto deadline = std::chrono::steady_clock::now() + seconds(3);
    for (std::size_t i = 0; i < transfers.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(transfers[i].wait_until(deadline) == std::future_status::ready, c.ends[i]);
    }
    // The others go on until their own work is stopped.
    for (auto& flag : flags) *flag = true;
    // The workers use this round's documents by reference, so each must be over before the round
    // ends. All report failure, as none may finish its stalled request.
    for (auto& transfer : transfers) {
      ASSERT_EQ(transfer.wait_for(seconds(3)), std::future_status::ready);
      EXPECT_TRUE(transfer.get());
    }
    // Both stops outlast the round; left set, they would cut into the transfers of the next one.
    SetAllTransfersStopping(false);
    connector->stopRequested = false;
    try {
      // Gives up the working copy so that the next round can check the same document out again.
      workingCopy->cancelCheckout();
    } catch (const libcmis::Exception&) {
      // Checked in after all: the next round checks the new version out.
    }
  }
}

// The wait for the answer to a body the server has taken is no stall: the server is at work.
// A reply that trickles in never stalls either, and only its work's stop request ends it.
TEST_F(TransferPolicyTest, TheStallLimitSparesAServerAtWorkAndATrickleEndsOnlyOnItsStopRequest) {
  SetStallLimit(seconds(1));
  CmisServer server;
  server.addDocument("/Reports/q2.pdf", "%PDF-1.4 q2");
  auto session = OpenSession(server);
  ASSERT_TRUE(session);
  libcmis::DocumentPtr workingCopy = GetDocument(*session, "/Reports/q2.pdf")->checkOut();
  ASSERT_TRUE(workingCopy);
  // The answer comes after 2.5 seconds, well past the stall limit of 1 second, yet the check-in
  // must succeed.
  server.stall("PUT", "checkin=true", milliseconds(2500));
  auto stream = boost::make_shared<std::stringstream>("%PDF-1.4 q2 changed");
  EXPECT_NO_THROW(workingCopy->checkIn(true, "", libcmis::PropertyPtrMap(), stream, "application/pdf", "q2.pdf"));
  // The server's own record shows that the check-in arrived and made a major version.
  EXPECT_EQ(server.property("/Reports/q2.pdf", "cmis:versionLabel"), "2.0");

  vtest::Fault trickle;
  trickle.method = "GET";
  trickle.pattern = "/content";
  trickle.action = vtest::Fault::Action::Trickle;
  // The pause stays below the 1-second limit, so the stall clock does not run out between two
  // pieces.
  trickle.milliseconds = 300;
  trickle.times = 0;
  server.addFault(trickle);
  libcmis::DocumentPtr document = GetDocument(*session, "/Reports/q2.pdf");
  std::atomic<bool> stop{false};
  // The thread uses `stop` and `document` by reference. Both are declared before the future, whose
  // destructor waits for the thread, so they outlive it even if an assertion leaves the test
  // early.
  auto download = std::async(std::launch::async, [&] {
    ThreadStopRequest request(stop);
    ContentDownloadScope scope;
    document->getContentStream();
  });
  // Three seconds is three times the stall limit, so a transfer still running has outlived it.
  EXPECT_EQ(download.wait_for(seconds(3)), std::future_status::timeout) << "a trickle was taken for a stall";
  stop = true;
  ASSERT_EQ(download.wait_for(seconds(3)), std::future_status::ready);
  // The worker catches nothing itself; the future carries its exception over and get() throws it
  // here.
  EXPECT_THROW(download.get(), libcmis::Exception);
}

}  // namespace
}  // namespace vesko
