// The built module, loaded into the stand-in editor the way the editor loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/host/host.h"
#include "platform/host/plugin_loader.h"

namespace {

// Load failures surface at the dlopen: RTLD_NOW resolves the module's undefined symbols there, so
// a missing one fails the assertion with dlerror's text instead of failing later, at a first call.
TEST(LoadedModuleTest, ExportsOnlyItsEntryPoint) {
  void* module = dlopen(VESKO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  EXPECT_NE(dlsym(module, "PlugInMain"), nullptr);
  // These are linker names, such as the one of vesko::PlugInHandshake(int, unsigned long*). dlsym
  // wants that spelling; a plain C++ name would be absent even if it were exported, and the check
  // would prove nothing.
  for (const char* hidden : {"_ZN5vesko15PlugInHandshakeEiPm", "_ZN5vesko6theAppE", "_ZN5vesko10PlugInInitEv"}) {
    EXPECT_EQ(dlsym(module, hidden), nullptr) << hidden;
  }
  dlclose(module);
}

// The interface leaves the order of export, import and init open: the module starts and runs
// in each.
class LoadedModuleStartOrder : public ::testing::TestWithParam<vhost::StartOrder> {};

TEST_P(LoadedModuleStartOrder, StartsAndUnloadsCleanlyInTheEditor) {
  // The problem list outlives a Host, and this body runs once per start order in one process, so
  // an earlier order's entries must go first.
  vhost::ClearProblems();
  vhost::HostOptions options;
  options.startOrder = GetParam();
  vhost::Host host(options);
  std::string error;
  vhost::PluginModule* module = host.LoadPlugin(VESKO_PLUGIN_PATH, &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(module->mainVersion(), 0x10000);
  EXPECT_EQ(module->moduleSdkVersion(), 0x0B000000u);
  EXPECT_EQ(module->innerName(), "VeskoInnerPluginVeskoArchiveConnector");
  EXPECT_EQ(module->displayName(), L"Alfresco");
  EXPECT_EQ(module->initResult(), 1);
  EXPECT_NE(host.loginCallback, nullptr);
  EXPECT_EQ(host.registeredCategories, std::vector<std::string>{"Ribbon_Category_Vesko_Archive"});
  EXPECT_EQ(host.recentLists.size(), 2u);
  bool exported = false;
  // The result is accumulated with |=, so a table visited later cannot undo a match.
  for (const auto& [handle, table] : host.functionTables.Live()) exported |= table->name == "Alfresco Extension HFT";
  EXPECT_TRUE(exported);

  host.FireAppEvent(hostabi::app_event_record::kRebuildUi);
  host.FireAppCallback(hostabi::app_record::kCancelRequest);
  EXPECT_EQ(module->CallUnload(), 1);
  // The records the editor keeps after unload are safe to fire.
  host.FireAppCallback(hostabi::app_record::kCancelRequest);
  host.FireDocDeactivated();
  host.UnloadPlugins();
  EXPECT_EQ(vhost::Problems(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, LoadedModuleStartOrder, ::testing::ValuesIn(vhost::AllStartOrders()),
                         [](const auto& info) {
                           // gtest takes only letters, digits and underscores in a parameter's
                           // name and refuses duplicates. Only the letters are kept, so the texts
                           // of two orders must differ in their letters.
                           std::string name;
                           for (char c : vhost::StartOrderText(info.param))
                             if (std::isalpha(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

}  // namespace
