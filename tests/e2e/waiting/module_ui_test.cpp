// What the real module builds in the editor at init: its hidden ribbon tab with four buttons
// and the two recent-file lists; a rebuild adds no second tab.
#include <gtest/gtest.h>

#include "platform/host/automation.h"
#include "platform/host/plugin_loader.h"
#include "tests/fixtures/temp_dir.h"

namespace vhost {
namespace {

TEST(ModuleUi, InitBuildsTheHiddenTabAndBothRecentLists) {
  ClearProblems();
  vtest::TempDir dir;
  HostOptions options;
  options.configDirectory = dir.file("config");
  Host host(options);
  Automation automation(host);
  std::string error;
  ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;

  std::vector<std::string> ids;
  for (const RibbonButtonView& b : automation.RibbonButtons()) {
    ids.push_back(b.id);
    EXPECT_FALSE(b.categoryVisible) << b.id;
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"VeskoArchive_Toolbar_ID_Check_Out", "VeskoArchive_Toolbar_ID_Check_In",
                                           "VeskoArchive_Toolbar_ID_Discard_CheckOut",
                                           "VeskoArchive_Toolbar_ID_Document_Properties"}));
  EXPECT_FALSE(automation.RibbonButton("VeskoArchive_Toolbar_ID_Check_Out")->enabled);
  EXPECT_EQ(automation.ActiveCategory(), "Home");

  std::vector<std::string> lists;
  for (const RecentList& list : automation.RecentLists()) lists.push_back(list.name);
  EXPECT_EQ(lists, (std::vector<std::string>{"Ribbon_Recent_File_List_ID_VESKO_ARCHIVE",
                                             "Ribbon_Recent_File_List_ID_ALFRESCO"}));

  automation.RebuildUi();
  EXPECT_EQ(automation.RibbonButtons().size(), 4u);
  host.UnloadPlugins();
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vhost
