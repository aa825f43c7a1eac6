#include "repository/transport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <libcmis/document.hxx>
#include <libcmis/session-factory.hxx>
#include <libcmis/session.hxx>

#include <boost/make_shared.hpp>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "repository/connector_session.h"
#include "repository/text.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/test_certificates.h"

namespace vesko {
namespace {

using vtest::CmisServer;
using vtest::CmisServerOptions;
using vtest::TestCertificates;

std::unique_ptr<libcmis::Session> OpenSession(const CmisServer& server, bool noSslCheck = false) {
  return std::unique_ptr<libcmis::Session>(libcmis::SessionFactory::createSession(
      server.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword, server.repositoryId(), noSslCheck));
}

libcmis::DocumentPtr GetDocument(libcmis::Session& session, const std::string& path) {
  return boost::dynamic_pointer_cast<libcmis::Document>(session.getObjectByPath(path));
}

boost::shared_ptr<std::ostream> StreamOf(const std::string& content) {
  auto stream = boost::make_shared<std::stringstream>();
  *stream << content;
  return stream;
}

std::string ReadAll(std::istream& in) {
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Content PUTs the server answered with a status from `first` to `last` (a request may first
// go out without credentials and be challenged; those answers are not counted here).
size_t ContentPuts(const CmisServer& server, int first, int last) {
  size_t count = 0;
  for (const auto& request : server.requests("PUT", "/content"))
    if (request.status >= first && request.status <= last) ++count;
  return count;
}
size_t StoredContentPuts(const CmisServer& server) { return ContentPuts(server, 200, 299); }
size_t RejectedContentPuts(const CmisServer& server) { return ContentPuts(server, 400, 400); }

std::string WithoutLineBreaks(std::string text) {
  std::string kept;
  for (char c : text)
    if (c != '\r' && c != '\n') kept += c;
  return kept;
}

// Refuses every certificate, as the connector's handler does, and keeps what it was shown.
class RecordingCertificateHandler : public libcmis::CertValidationHandler {
 public:
  bool validateCertificate(std::vector<std::string> chain) override {
    shown.push_back(chain.empty() ? std::string() : chain.front());
    return false;
  }
  std::vector<std::string> shown;
};

TEST(TransportTest, RedirectFollowParameter) {
  const struct {
    std::string url, expected;
  } cases[] = {
      {"http://h/atom/r/content", "http://h/atom/r/content?redirectFollow=1"},
      {"http://h/atom/r/content?id=7", "http://h/atom/r/content?id=7&redirectFollow=1"},
      {"http://h/c?id=7&redirectFollow=1", "http://h/c?id=7&redirectFollow=1&redirectFollow=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithRedirectFollow(c.url), c.expected);
}

TEST(TransportTest, ContentDownloadCarriesRedirectFollow) {
  CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1");
  auto session = OpenSession(server);
  ASSERT_TRUE(session);
  libcmis::DocumentPtr document = GetDocument(*session, "/Reports/q1.pdf");
  ASSERT_TRUE(document);

  server.clearLog();
  boost::shared_ptr<std::istream> content;
  {
    ContentDownloadScope download;
    content = document->getContentStream();
  }
  ASSERT_TRUE(content);
  EXPECT_EQ(ReadAll(*content), "%PDF-1.4 q1");
  // One content GET (sent again with credentials after the server's challenge).
  const auto requests = server.log();
  ASSERT_FALSE(requests.empty());
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path(), requests[0].path());
    EXPECT_EQ(Occurrences(request.query(), "redirectFollow=1"), 1u) << request.target;
  }
  EXPECT_EQ(requests.back().status, 200);

  // Outside the scope the library's own URL is used, and the scope touched nothing else.
  server.clearLog();
  EXPECT_EQ(ReadAll(*document->getContentStream()), "%PDF-1.4 q1");
  session->getObjectByPath("/Reports");
  for (const auto& request : server.log())
    EXPECT_EQ(request.target.find("redirectFollow"), std::string::npos) << request.target;
}

TEST(TransportTest, DownloadScopeBelongsToItsThread) {
  CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1");
  auto session = OpenSession(server);
  ASSERT_TRUE(session);
  server.clearLog();

  ContentDownloadScope download;
  std::thread other([&] { session->getObjectByPath("/Reports"); });
  other.join();
  const auto requests = server.log();
  ASSERT_FALSE(requests.empty());
  for (const auto& request : requests)
    EXPECT_EQ(request.target.find("redirectFollow"), std::string::npos) << request.target;
}

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.addDocument("/Reports/q1.pdf", "%PDF-1.4 first");
    session_ = OpenSession(server_);
    ASSERT_TRUE(session_);
    libcmis::DocumentPtr document = GetDocument(*session_, "/Reports/q1.pdf");
    ASSERT_TRUE(document);
    workingCopy_ = document->checkOut();
    ASSERT_TRUE(workingCopy_);
    server_.clearLog();
  }

  void Upload(const std::string& content) {
    UploadContentStream(*workingCopy_, StreamOf(content), "application/pdf", "", true);
  }

  CmisServer server_;
  std::unique_ptr<libcmis::Session> session_;
  libcmis::DocumentPtr workingCopy_;
};

TEST_F(UploadTest, StoresTheContentExactly) {
  std::string content = "%PDF-1.7 ";
  for (int i = 0; i < 40000; ++i) content += static_cast<char>(i % 251);  // binary, many reads
  Upload(content);
  EXPECT_EQ(StoredContentPuts(server_), 1u);
  EXPECT_TRUE(server_.content(workingCopy_->getId()) == content);
}

TEST_F(UploadTest, RefusedConnectionIsCouldNotConnect) {
  server_.stop();
  try {
    Upload("%PDF-1.4 lost");
    FAIL() << "the upload succeeded";
  } catch (const libcmis::Exception& e) {
    EXPECT_EQ(e.getType(), "CURLE_COULDNT_CONNECT");
    const std::string message = e.what();
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find("http://"), std::string::npos) << message;
  }

  // Every other operation keeps the library's conversion.
  try {
    ContentDownloadScope download;
    workingCopy_->getContentStream();
    FAIL() << "the download succeeded";
  } catch (const libcmis::Exception& e) {
    EXPECT_NE(e.getType(), "CURLE_COULDNT_CONNECT");
  }
}

TEST_F(UploadTest, OtherTransferFailuresKeepTheLibraryConversion) {
  server_.dropAlways("PUT", "/content");  // the connection closes without an answer
  try {
    Upload("%PDF-1.4 dropped");
    FAIL() << "the upload succeeded";
  } catch (const libcmis::Exception& e) {
    EXPECT_EQ(e.getType(), "runtime");
    // Whether libcurl notices the closed connection while it sends the body or while it waits
    // for the answer depends on timing; either way it is not a failure to connect.
    const std::string message = e.what();
    bool droppedConnection = false;
    for (CURLcode code : {CURLE_GOT_NOTHING, CURLE_SEND_ERROR, CURLE_RECV_ERROR})
      droppedConnection |= message.rfind("CURL error - " + std::to_string(int(code)) + ": ", 0) == 0;
    EXPECT_TRUE(droppedConnection) << message;
  }
}

TEST_F(UploadTest, FirstRejectionIsRetriedOnceInBase64) {
  server_.failOnce("PUT", "/content", 400);
  Upload("%PDF-1.4 second");
  EXPECT_EQ(RejectedContentPuts(server_), 1u);
  EXPECT_EQ(StoredContentPuts(server_), 1u);
  // The library names no transfer encoding, so the server keeps the base64 text as it came.
  EXPECT_EQ(server_.content(workingCopy_->getId()), std::optional<std::string>(Base64Encode("%PDF-1.4 second")));
}

TEST_F(UploadTest, SecondRejectionFailsAsTheLibraryConvertsA400) {
  server_.failAlways("PUT", "/content", 400);
  std::string uploadMessage;
  try {
    Upload("%PDF-1.4 second");
    FAIL() << "the upload succeeded";
  } catch (const libcmis::Exception& e) {
    EXPECT_EQ(e.getType(), "invalidArgument");
    uploadMessage = e.what();
  }
  EXPECT_EQ(RejectedContentPuts(server_), 2u);
  auto puts = server_.requests("PUT", "/content");
  ASSERT_FALSE(puts.empty());
  EXPECT_EQ(uploadMessage.substr(uploadMessage.size() - puts[0].target.size()), puts[0].target);

  // The same conversion the library gives any other request answered with 400.
  server_.failOnce("GET", "id=" + workingCopy_->getId(), 400);
  try {
    session_->getObject(workingCopy_->getId());
    FAIL() << "the read succeeded";
  } catch (const libcmis::Exception& e) {
    const std::string message = e.what();
    EXPECT_EQ(e.getType(), "invalidArgument");
    EXPECT_EQ(uploadMessage.substr(0, uploadMessage.find(": http")), message.substr(0, message.find(": http")));
  }
}

TEST(TransportTrustTest, BundleDecidesWhichServerIsTrusted) {
  CmisServer server(CmisServerOptions::withTls());
  vtest::ScopedValue<std::string> bundle(CaCertPath, TestCertificates::get().caPath());
  auto session = OpenSession(server);
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->getRepositories().empty());
  EXPECT_GT(server.log().size(), 0u);

  // The bundle is read again for each request: without it the default trust store decides,
  // which does not know the test authority, and the server hears nothing more.
  server.clearLog();
  CaCertPath.clear();
  EXPECT_THROW(session->getObjectByPath("/"), libcmis::Exception);
  EXPECT_TRUE(server.log().empty());
}

TEST(TransportTrustTest, UntrustedServersReceiveNoRequest) {
  const TestCertificates& certificates = TestCertificates::get();
  const struct {
    const char* name;
    std::string certificate, key, bundle;
  } cases[] = {
      {"test CA unknown to the default store", certificates.serverCertPath(), certificates.serverKeyPath(), ""},
      {"self-signed", certificates.selfSignedCertPath(), certificates.selfSignedKeyPath(), certificates.caPath()},
      {"wrong host name", certificates.wrongHostCertPath(), certificates.wrongHostKeyPath(), certificates.caPath()},
  };
  vtest::ScopedValue<std::string> bundle(CaCertPath);
  const auto factoryHandler = libcmis::SessionFactory::getCertificateValidationHandler();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CmisServerOptions options;
    options.tlsCertificate = c.certificate;
    options.tlsKey = c.key;
    CmisServer server(options);
    CaCertPath = c.bundle;
    auto handler = boost::make_shared<RecordingCertificateHandler>();
    libcmis::SessionFactory::setCertificateValidationHandler(handler);

    std::unique_ptr<libcmis::Session> session;
    try {
      session = OpenSession(server);
    } catch (const libcmis::Exception&) {}
    EXPECT_FALSE(session);
    const auto requests = server.log();
    EXPECT_TRUE(requests.empty()) << requests.size() << " requests, the first "
                                  << (requests.empty() ? "" : requests.front().target);
    // The handler was shown the server's certificate, read by a handshake alone.
    ASSERT_FALSE(handler->shown.empty());
    EXPECT_EQ(WithoutLineBreaks(handler->shown.front()), WithoutLineBreaks(TestCertificates::readPem(c.certificate)));
    libcmis::SessionFactory::setCertificateValidationHandler(factoryHandler);
  }
}

TEST(TransportTrustTest, SessionWithoutCertificateCheckIsLeftAlone) {
  CmisServerOptions options;
  options.tlsCertificate = TestCertificates::get().selfSignedCertPath();
  options.tlsKey = TestCertificates::get().selfSignedKeyPath();
  CmisServer server(options);
  auto session = OpenSession(server, /*noSslCheck=*/true);
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->getRepositories().empty());
}

// The layer sits under every libcurl user of the process, not only libcmis.
TEST(TransportTrustTest, RerunAfterFailedVerificationOnlyShakesHands) {
  CmisServerOptions options;
  options.tlsCertificate = TestCertificates::get().selfSignedCertPath();
  options.tlsKey = TestCertificates::get().selfSignedKeyPath();
  CmisServer server(options);

  CURL* handle = curl_easy_init();
  ASSERT_NE(handle, nullptr);
  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(handle, CURLOPT_URL, server.bindingUrl().c_str());
  curl_easy_setopt(handle, CURLOPT_USERPWD, "alice:alice-test-password");
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(handle, CURLOPT_CERTINFO, 1L);
  EXPECT_EQ(curl_easy_perform(handle), CURLE_PEER_FAILED_VERIFICATION);
  const std::string firstError = error;

  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
  EXPECT_EQ(curl_easy_perform(handle), CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_EQ(std::string(error), firstError);
  curl_certinfo* certificates = nullptr;
  ASSERT_EQ(curl_easy_getinfo(handle, CURLINFO_CERTINFO, &certificates), CURLE_OK);
  ASSERT_NE(certificates, nullptr);
  EXPECT_GT(certificates->num_of_certs, 0);
  EXPECT_TRUE(server.log().empty());

  // After a reset the handle is an ordinary one again.
  curl_easy_reset(handle);
  curl_easy_setopt(handle, CURLOPT_URL, server.bindingUrl().c_str());
  curl_easy_setopt(handle, CURLOPT_USERPWD, "alice:alice-test-password");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(
      handle, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
  EXPECT_EQ(curl_easy_perform(handle), CURLE_OK);
  EXPECT_EQ(server.log().size(), 1u);
  curl_easy_cleanup(handle);
}

// Under the address sanitizer this also shows that no reset loses a list of cookie files.
TEST(TransportHandleTest, CookieEngineKeepsItsCookiesAcrossResets) {
  CURL* handle = curl_easy_init();
  ASSERT_NE(handle, nullptr);
  auto cookies = [handle] {
    curl_slist* list = nullptr;
    curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list);
    size_t count = 0;
    for (curl_slist* item = list; item != nullptr; item = item->next) ++count;
    curl_slist_free_all(list);
    return count;
  };
  for (int request = 0; request < 3; ++request) {
    curl_easy_reset(handle);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_COOKIEFILE, ""), CURLE_OK);
    if (request == 0) curl_easy_setopt(handle, CURLOPT_COOKIELIST, "Set-Cookie: s=1; domain=127.0.0.1; path=/");
    EXPECT_EQ(cookies(), 1u) << request;
  }
  curl_easy_cleanup(handle);
}

}  // namespace
}  // namespace vesko
