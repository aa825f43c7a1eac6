#include "repository/connector_session.h"

#include <gtest/gtest.h>

#include "platform/win/files.h"
#include "repository/text.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

class ConnectorSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetHostExecutablePath(Utf8ToWide(host_.file("Vesko PDF Editor"))); }
  void TearDown() override {
    ConnectorSession::Destroy();
    platform::SetHostExecutablePath(L"");
  }

  vtest::TempDir host_{"host install"};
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
  EXPECT_FALSE(ConnectorSession::Instance()->stopRequested);
}

}  // namespace
}  // namespace vesko
