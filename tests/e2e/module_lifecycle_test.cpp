// The real module in the stand-in editor, in this process: what init builds, what the editor
// may still do after unload, and that nothing of the module outlives it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/scenario.h"

namespace vhost {
namespace {

class ModuleLifecycle : public ::testing::Test {
 protected:
  void SetUp() override { ClearProblems(); }
  void TearDown() override { EXPECT_EQ(Problems(), std::vector<std::string>{}); }

  ScenarioFolder folder_;
};

TEST_F(ModuleLifecycle, TheModuleRefusesAHandshakeOfAnotherVersion) {
  Host host(folder_.options);
  for (int version : {0x10001, 0x0FFFF, 0x20000}) {
    SCOPED_TRACE(version);
    std::string error;
    EXPECT_EQ(host.LoadPlugin(VESKO_PLUGIN_PATH, &error, version), nullptr);
    EXPECT_NE(error.find("refused the first handshake stage"), std::string::npos) << error;
  }
  std::string error;
  PluginModule* module = host.LoadPlugin(VESKO_PLUGIN_PATH, &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(module->mainVersion(), hostabi::kInterfaceVersion);
  EXPECT_EQ(module->moduleSdkVersion(), hostabi::kModuleSdkVersion);
  EXPECT_EQ(module->innerName(), "VeskoInnerPluginVeskoArchiveConnector");
  EXPECT_EQ(module->displayName(), L"Alfresco");
}

std::vector<RecordKind> RegisteredKinds(const Host& host) {
  std::vector<RecordKind> kinds;
  for (auto& [handle, registration] : host.registrations.Live()) kinds.push_back(registration->kind);
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

TEST_F(ModuleLifecycle, UnloadDropsThePlaceAndRecentListRecordsAndKeepsTheOthers) {
  Host host(folder_.options);
  std::string error;
  PluginModule* module = host.LoadPlugin(VESKO_PLUGIN_PATH, &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(RegisteredKinds(host), (std::vector<RecordKind>{RecordKind::App, RecordKind::Document, RecordKind::Place,
                                                            RecordKind::RecentList}));
  EXPECT_EQ(module->CallUnload(), 1);
  EXPECT_EQ(RegisteredKinds(host), (std::vector<RecordKind>{RecordKind::App, RecordKind::Document}));
  module->Unload();
  EXPECT_TRUE(RegisteredKinds(host).empty());
}

TEST_F(ModuleLifecycle, DocumentEventsAfterUnloadReachTheModuleSafely) {
  std::string path = folder_.dir.write("local.pdf", "%PDF-1.4\n%%EOF\n");
  Host host(folder_.options);
  std::string error;
  PluginModule* module = host.LoadPlugin(VESKO_PLUGIN_PATH, &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(module->CallUnload(), 1);

  // The application and document records stay registered until the module is dropped.
  HostHandle doc = host.OpenDocument(Widen(path), &error);
  ASSERT_NE(doc, 0u) << error;
  EXPECT_TRUE(host.SaveDocument(doc, &error)) << error;
  host.FireAppCallback(hostabi::app_record::kCancelRequest);
  EXPECT_TRUE(host.CloseDocument(doc));
  module->Unload();
  EXPECT_FALSE(module->loaded());
}

}  // namespace
}  // namespace vhost
