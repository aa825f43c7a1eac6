#include "repository/basic_auth.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <libcmis/folder.hxx>
#include <libcmis/session-factory.hxx>
#include <libcmis/session.hxx>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/cmis_server.h"

namespace vesko {
namespace {

using vtest::CmisServer;

TEST(BasicAuthTest, OriginOfAUrl) {
  const struct {
    const char* url;
    std::string origin;
  } cases[] = {
      {"http://127.0.0.1:8080/atom?x=1", "http://127.0.0.1:8080"},
      {"HTTPS://Example.ORG/a/b", "https://example.org:443"},
      {"http://example.org/", "http://example.org:80"},
      {"not a url", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(basic_auth::OriginOf(c.url), c.origin) << c.url;
}

// A listing through libcmis: after the session's first challenge every request carries the
// credentials at once, so the server answers each request once.
TEST(BasicAuthTest, ListingShowsOneExchangeARequest) {
  CmisServer server;
  for (int i = 0; i < 5; ++i) server.addDocument("/Reports/r" + std::to_string(i) + ".pdf", "%PDF-1.4");
  std::unique_ptr<libcmis::Session> session(libcmis::SessionFactory::createSession(
      server.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword, server.repositoryId()));
  ASSERT_TRUE(session);
  // The session's first request meets the server's challenge.
  session->getRootFolder();
  server.clearLog();
  auto folder = boost::dynamic_pointer_cast<libcmis::Folder>(session->getObjectByPath("/Reports"));
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->getChildren().size(), 5u);
  const auto requests = server.log();
  ASSERT_FALSE(requests.empty());
  for (const auto& request : requests) {
    EXPECT_EQ(request.user, CmisServer::kAlice) << request.method << " " << request.target;
    EXPECT_EQ(request.status, 200) << request.method << " " << request.target;
  }
}

// A loopback server whose challenge the test chooses; it keeps the Authorization header of
// every request ("" when none came) and lets through any request that has one.
class ChallengingServer {
 public:
  explicit ChallengingServer(std::vector<std::string> challenges) : challenges_(std::move(challenges)) {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string authorization = req.get_header_value("Authorization");
      std::vector<std::string> challenges;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(authorization);
        challenges = challenges_;
      }
      const bool accepted = !authorization.empty() && (authorization.rfind("Basic ", 0) != 0 || acceptsBasic());
      if (accepted) {
        res.set_content("ok", "text/plain");
        return;
      }
      res.status = 401;
      for (const std::string& challenge : challenges) res.headers.emplace("WWW-Authenticate", challenge);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound and listening already: connections wait for the accepting thread.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ChallengingServer() {
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<std::string> seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  void challengeWith(std::vector<std::string> challenges) {
    std::lock_guard<std::mutex> lock(mutex_);
    challenges_ = std::move(challenges);
  }
  // While false, Basic credentials are refused as well.
  std::atomic<bool> basicAccepted{true};

 private:
  bool acceptsBasic() const { return basicAccepted; }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> challenges_;
  std::vector<std::string> seen_;
};

// One GET as libcmis sends it: a reset handle, any scheme, the user's credentials.
long Get(CURL* handle, const std::string& url) {
  curl_easy_reset(handle);
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
  curl_easy_setopt(handle, CURLOPT_USERNAME, "alice");
  curl_easy_setopt(handle, CURLOPT_PASSWORD, "secret");
  curl_easy_setopt(
      handle, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
  if (curl_easy_perform(handle) != CURLE_OK) return -1;
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

size_t WithoutCredentials(const std::vector<std::string>& seen) {
  size_t count = 0;
  for (const std::string& authorization : seen) count += authorization.empty() ? 1 : 0;
  return count;
}

TEST(BasicAuthTest, ABasicChallengeSendsLaterCredentialsAtOnceToThatOriginOnly) {
  ChallengingServer server({"Basic realm=\"r\""});
  ChallengingServer other({"Basic realm=\"r\""});
  CURL* handle = curl_easy_init();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Get(handle, server.url("/one")), 200);
  EXPECT_EQ(WithoutCredentials(server.seen()), 1u);  // the first challenge
  EXPECT_EQ(Get(handle, server.url("/two")), 200);
  EXPECT_EQ(Get(handle, server.url("/three?x=1")), 200);
  EXPECT_EQ(server.seen().size(), 4u);
  EXPECT_EQ(WithoutCredentials(server.seen()), 1u);

  // Another origin gets no credentials at all from this handle: not at once, not after its
  // challenge (a session's credentials go to its binding's origin only).
  EXPECT_EQ(Get(handle, other.url("/one")), 401);
  ASSERT_FALSE(other.seen().empty());
  EXPECT_EQ(WithoutCredentials(other.seen()), other.seen().size());

  // Another handle (another session) negotiates for itself.
  CURL* second = curl_easy_init();
  EXPECT_EQ(Get(second, server.url("/four")), 200);
  EXPECT_EQ(WithoutCredentials(server.seen()), 2u);
  curl_easy_cleanup(second);
  curl_easy_cleanup(handle);
}

TEST(BasicAuthTest, AServerOfferingAnotherSchemeKeepsTheNegotiation) {
  ChallengingServer server({"Digest realm=\"r\", nonce=\"abc\", qop=\"auth\"", "Basic realm=\"r\""});
  CURL* handle = curl_easy_init();
  ASSERT_NE(handle, nullptr);
  for (int request = 0; request < 3; ++request) EXPECT_EQ(Get(handle, server.url()), 200);
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(WithoutCredentials(seen), 3u);
  for (const std::string& authorization : seen) {
    if (!authorization.empty()) {
      EXPECT_EQ(authorization.rfind("Digest ", 0), 0u) << authorization;
    }
  }
  curl_easy_cleanup(handle);
}

TEST(BasicAuthTest, AServerThatTurnsToAnotherSchemeIsNegotiatedWithAgain) {
  ChallengingServer server({"Basic realm=\"r\""});
  CURL* handle = curl_easy_init();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Get(handle, server.url()), 200);
  server.challengeWith({"Digest realm=\"r\", nonce=\"abc\", qop=\"auth\""});
  server.basicAccepted = false;
  // Basic sent at once and turned away: that request fails with the server's answer.
  EXPECT_EQ(Get(handle, server.url()), 401);
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].rfind("Basic ", 0), 0u);
  // From here on the handle negotiates again.
  EXPECT_EQ(Get(handle, server.url()), 200);
  seen = server.seen();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_TRUE(seen[3].empty());
  EXPECT_EQ(seen[4].rfind("Digest ", 0), 0u) << seen[4];
  curl_easy_cleanup(handle);
}

}  // namespace
}  // namespace vesko
