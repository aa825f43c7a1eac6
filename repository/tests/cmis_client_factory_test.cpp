/*
 * Checks what the client factory decides without a server: which sign-ins share a client key, how
 * the library's credential and certificate callbacks answer, and which code a failed sign-in
 * gives. The key and the failure code are computed from their arguments alone, and the callback
 * tests use objects of their own. Only the factory test touches shared state, the single factory
 * and the callbacks registered with the library's SessionFactory.
 */
#include "repository/cmis_client_factory.h"

#include <libcmis/session-factory.hxx>

#include <gtest/gtest.h>

#include <set>

namespace vesko {
namespace {

// Kinds 0 and 1 give one key and kinds 2 and 3 another, while 0 and 2 stay apart for the same
// account.
TEST(ClientKeyTest, OpenAndSaveAsShareAKeyAndNoTwoAccountsDo) {
  EXPECT_EQ(CCmisClientFactory::ClientKey("u", "ann", "r", 0), CCmisClientFactory::ClientKey("u", "ann", "r", 1));
  EXPECT_EQ(CCmisClientFactory::ClientKey("u", "ann", "r", 2), CCmisClientFactory::ClientKey("u", "ann", "r", 3));

  // Accounts whose parts would run together when simply concatenated.
  const struct {
    const char* url;
    const char* user;
    const char* repository;
    int kind;
  } accounts[] = {
      {"http://h/atom", "ann", "repo", 2},  {"http://h/atoma", "nn", "repo", 2}, {"http://h/atom", "annr", "epo", 2},
      {"http://h/atom", "ann", "repo2", 0}, {"http://h/atom", "ann", "repo", 0}, {"http://h/atom", "Ann", "repo", 2},
      {"http://h/atom", "", "annrepo", 2},
  };
  // insert reports false in `second` for a key already present, so a clash is caught at the
  // account that causes it.
  std::set<std::string> keys;
  for (const auto& a : accounts)
    EXPECT_TRUE(keys.insert(CCmisClientFactory::ClientKey(a.url, a.user, a.repository, a.kind)).second)
        << a.url << " " << a.user << " " << a.repository << " " << a.kind;
}

TEST(CallbacksTest, CredentialCallbackNeverSuppliesAnything) {
  CinAuthProvider provider;
  for (std::string user : {"", "ann"}) {
    std::string password;
    // The callback takes the user by reference and could change it, so the value is kept for
    // comparison.
    const std::string before = user;
    EXPECT_FALSE(provider.authenticationQuery(user, password));
    EXPECT_EQ(user, before);
    EXPECT_TRUE(password.empty());
  }
}

// Decisions go by the first certificate of the chain: CERT-A with and without its issuer counts
// once, and CERT-B followed by CERT-A is a second one. An empty chain is refused but not
// remembered.
TEST(CallbacksTest, CertificateCallbackRefusesAndRemembersOneDecisionPerCertificate) {
  CinCertValidationHandler handler;
  EXPECT_FALSE(handler.validateCertificate({}));
  EXPECT_EQ(handler.decisionCount(), 0u);
  EXPECT_FALSE(handler.validateCertificate({"CERT-A", "ISSUER"}));
  EXPECT_FALSE(handler.validateCertificate({"CERT-A"}));
  EXPECT_EQ(handler.decisionCount(), 1u);
  EXPECT_FALSE(handler.validateCertificate({"CERT-B", "CERT-A"}));
  EXPECT_EQ(handler.decisionCount(), 2u);
  handler.clearDecisions();
  EXPECT_EQ(handler.decisionCount(), 0u);
}

TEST(FactoryTest, OneFactoryInstallsTheCallbacksOnce) {
  // Must come before the library is asked, as it is the factory that installs the callbacks.
  boost::shared_ptr<CCmisClientFactory> factory = CCmisClientFactory::Instance();
  EXPECT_EQ(CCmisClientFactory::Instance(), factory);
  EXPECT_TRUE(boost::dynamic_pointer_cast<CinAuthProvider>(libcmis::SessionFactory::getAuthenticationProvider()));
  EXPECT_EQ(libcmis::SessionFactory::getCertificateValidationHandler(), factory->certificateHandler());
}

// A status of 404 outweighs the error type, while with no failed transfer the type decides between
// 111 and -3. Certificate failures give curl's code negated (-60, -77), and other transfer
// failures give it as it is (22, 28, 35).
TEST(SignInFailureCodeTest, NamesTheCauseOfTheFirstFailedTransfer) {
  const struct {
    const char* name;
    bool failed;
    CURLcode code;
    long status;
    const char* errorType;
    int expected;
  } cases[] = {
      {"wrong password", true, CURLE_HTTP_RETURNED_ERROR, 401, "permissionDenied", 111},
      {"forbidden", true, CURLE_OK, 403, "permissionDenied", 111},
      {"no password, nothing sent", false, CURLE_OK, 0, "permissionDenied", 111},
      {"no such page", true, CURLE_HTTP_RETURNED_ERROR, 404, "permissionDenied", -3},
      {"a page that is no service", false, CURLE_OK, 0, "", -3},
      {"unreadable service document", true, CURLE_WEIRD_SERVER_REPLY, 200, "runtime", -3},
      {"malformed address", true, CURLE_URL_MALFORMAT, 0, "runtime", -3},
      {"unknown host", true, CURLE_COULDNT_RESOLVE_HOST, 0, "runtime", -2},
      {"refused connection", true, CURLE_COULDNT_CONNECT, 0, "runtime", -2},
      {"untrusted certificate", true, CURLE_PEER_FAILED_VERIFICATION, 0, "runtime", -60},
      {"unreadable CA bundle", true, CURLE_SSL_CACERT_BADFILE, 0, "runtime", -77},
      {"server error", true, CURLE_HTTP_RETURNED_ERROR, 503, "runtime", 22},
      {"time-out", true, CURLE_OPERATION_TIMEDOUT, 0, "runtime", 28},
      {"TLS to a plain server", true, CURLE_SSL_CONNECT_ERROR, 0, "runtime", 35},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CCmisClientFactory::SignInFailureCode(c.failed, c.code, c.status, c.errorType), c.expected) << c.name;
}

}  // namespace
}  // namespace vesko
