/*
 * Checks how a URL is reduced to scheme, host and port, and that a client's session keeps its
 * credentials to the origin of its binding URL. The first test calls OriginOf directly. The second
 * runs two local CMIS servers, lets the first send the client on to the second, and then reads
 * both request logs: the first must show the user signed in, the second must show no user.
 */
#include "repository/session_origin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/connector_session.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/test_certificates.h"

namespace vesko {
namespace {

using vtest::CmisServer;
using vtest::CmisServerOptions;

TEST(OriginOfTest, SchemeHostAndPortWithTheDefaultPort) {
  const struct {
    const char* url;
    std::optional<Origin> origin;
  } cases[] = {
      {"https://Example.TEST/atom", Origin{"https", "example.test", 443}},
      {"HTTP://example.test:8180/atom?x=1", Origin{"http", "example.test", 8180}},
      {"http://127.0.0.1/", Origin{"http", "127.0.0.1", 80}},
      {"not a url", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const std::optional<Origin> origin = OriginOf(c.url);
    // Fatal on purpose: if only one side had an origin, going on would dereference an empty
    // c.origin below.
    ASSERT_EQ(origin.has_value(), c.origin.has_value());
    if (origin) {
      EXPECT_EQ(origin->scheme, c.origin->scheme);
      EXPECT_EQ(origin->host, c.origin->host);
      EXPECT_EQ(origin->port, c.origin->port);
    }
  }
}

// A session bound to one server whose replies send it to a second server, by the links in its
// entries or by redirects: the second server never sees the credentials, and a secure session
// never leaves https.
TEST(SessionOriginTest, CredentialsStayWithTheBindingsOrigin) {
  enum class Way { Links, Redirect };
  const struct {
    const char* name;
    bool bindingTls;
    bool secondTls;
    Way way;
    bool reachesSecond;
  } cases[] = {
      {"https binding, links to http", true, false, Way::Links, false},
      {"https binding, redirect to http", true, false, Way::Redirect, false},
      {"https binding, links to another https server", true, true, Way::Links, true},
      {"https binding, redirect to another https server", true, true, Way::Redirect, true},
      {"http binding, links to another http server", false, false, Way::Links, true},
      {"http binding, redirect to another http server", false, false, Way::Redirect, true},
      {"http binding, links to an https server", false, true, Way::Links, true},
  };
  // The TLS servers' certificates come from the test authority, so the client has to be given its
  // CA file; without it the https rows that expect to reach the second server would fail in the
  // handshake.
  vtest::ScopedValue<std::string> bundle(CaCertPath, vtest::TestCertificates::get().caPath());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CmisServer second(c.secondTls ? CmisServerOptions::withTls() : CmisServerOptions());
    second.addDocument("/Reports/q1.pdf", "%PDF-1.4 second");
    CmisServerOptions options = c.bindingTls ? CmisServerOptions::withTls() : CmisServerOptions();
    // The link origin is a start argument of the first server, so the second one has to be up
    // already for its origin to be known.
    if (c.way == Way::Links) options.extraArguments = {"--link-origin", second.origin()};
    CmisServer first(options);
    first.addDocument("/Reports/q1.pdf", "%PDF-1.4 first");
    // Only lookups by path are redirected. The service document still comes from the first server,
    // so the session opens and signs in there before it is sent away.
    if (c.way == Way::Redirect) first.redirect("GET", "/path\\?", second.origin());

    auto factory = CCmisClientFactory::Instance();
    try {
      auto client = factory->getClient(first.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword,
                                       first.repositoryId(), 2);
      if (client) client->getObjectByPath("/Reports/q1.pdf", false);
    } catch (const std::exception&) {
      // Refused, or the second server wants credentials it did not get.
    }
    factory->removeClients(first.bindingUrl(), "", "", 2);

    // Had the first server seen no credentials either, their absence at the second would prove
    // nothing.
    bool signedIn = false;
    for (const vtest::LogRecord& r : first.log()) signedIn = signedIn || r.user == CmisServer::kAlice;
    EXPECT_TRUE(signedIn);
    const std::vector<vtest::LogRecord> reached = second.log();
    EXPECT_EQ(!reached.empty(), c.reachesSecond);
    // In the rows that must not reach the second server this loop has nothing to check, and the
    // expectation above carries the result.
    for (const vtest::LogRecord& r : reached) EXPECT_EQ(r.user, "") << r.method << " " << r.target;
  }
}

}  // namespace
}  // namespace vesko
