/*
 * Checks the process-wide connector session through its static calls: the first Instance() creates
 * it and looks for a certificate bundle in the host's plugins folder, later calls return the same
 * object, and Destroy() clears it. The fixture sets the host path before each test body and
 * destroys the session after it, so no test inherits another's session or flags. The last test
 * uses a loopback server to check what malformed replies leave on stderr.
 */
#include "repository/connector_session.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/win/files.h"
#include "repository/cmis_client_factory.h"
#include "repository/text.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

class ConnectorSessionTest : public ::testing::Test {
 protected:
  // The path has to be in place before the first Instance(), which derives the bundle's location
  // from it: for "<host>/Vesko PDF Editor" that is "<host>/plugins/cacert.pem".
  void SetUp() override { platform::SetHostExecutablePath(Utf8ToWide(host_.file("Vesko PDF Editor"))); }
  void TearDown() override {
    ConnectorSession::Destroy();
    platform::SetHostExecutablePath(L"");
  }

  vtest::TempDir host_{"host install"};
  vtest::ScopedValue<std::string> bundle_{CaCertPath, ""};  // as the module is loaded
};

TEST_F(ConnectorSessionTest, BundleBesideTheHostBecomesCaCertPath) {
  const std::string bundle = host_.write("plugins/cacert.pem", "-----BEGIN CERTIFICATE-----\n");
  ConnectorSession::Instance();
  EXPECT_EQ(CaCertPath, bundle);
}

TEST_F(ConnectorSessionTest, WithoutBundleCaCertPathStaysEmpty) {
  host_.write("cacert.pem", "not in the plugins folder");
  ASSERT_NE(ConnectorSession::Instance(), nullptr);
  EXPECT_EQ(CaCertPath, "");
}

TEST_F(ConnectorSessionTest, OneSessionUntilDestroyed) {
  // Holds only because no earlier test leaves a session behind; reading the pointer does not
  // create one, Instance() does.
  EXPECT_EQ(SessionInstance, nullptr);
  ConnectorSession* first = ConnectorSession::Instance();
  EXPECT_EQ(SessionInstance, first);
  EXPECT_EQ(ConnectorSession::Instance(), first);
  EXPECT_TRUE(first->serverUrl.empty());
  EXPECT_FALSE(first->client);
  EXPECT_TRUE(first->currentListing.empty());

  ConnectorSession::Destroy();
  EXPECT_EQ(SessionInstance, nullptr);
  ConnectorSession::Destroy();  // nothing left to do
  EXPECT_EQ(SessionInstance, nullptr);
}

TEST_F(ConnectorSessionTest, CancelFlagHoldsForTheSessionOnly) {
  ConnectorSession* session = ConnectorSession::Instance();
  EXPECT_FALSE(session->stopRequested);
  session->stopRequested = true;
  EXPECT_TRUE(ConnectorSession::Instance()->stopRequested);

  ConnectorSession::Destroy();
  // Asks Instance() again rather than reading the old pointer, since the flag belongs to the
  // session just destroyed.
  EXPECT_FALSE(ConnectorSession::Instance()->stopRequested);
}

TEST_F(ConnectorSessionTest, ServerBytesNeverReachTheTerminalThroughTheXmlParser) {
  ConnectorSession::Instance();
  vtest::CmisServer server;
  // Replies that are no XML, with a sequence that would retitle the terminal.
  vtest::Fault garbage;
  garbage.method = "GET";
  garbage.status = 200;
  garbage.body = "<service>\x1b]0;from-the-server\x07<<";
  garbage.times = 0;
  server.addFault(garbage);

  // Capture spans both calls and ends after the join, so output from the worker is included.
  testing::internal::CaptureStderr();
  auto list = [&] {
    return CCmisClientFactory::Instance()->getRepositories(server.bindingUrl(), vtest::CmisServer::kAlice,
                                                           vtest::CmisServer::kAlicePassword);
  };
  EXPECT_TRUE(list().empty());
  // libxml2 keeps its error handlers per thread, so silence on the main thread would not prove
  // silence here.
  std::thread worker([&] { EXPECT_TRUE(list().empty()); });  // a worker, as the sign-in's
  worker.join();
  const std::string said = testing::internal::GetCapturedStderr();
  // Without this, empty lists and a quiet stderr could also mean that no request reached the
  // server.
  EXPECT_GE(server.countRequests("GET", ""), 2u);
  EXPECT_EQ(said.find("from-the-server"), std::string::npos) << said;
}

}  // namespace
}  // namespace vesko
