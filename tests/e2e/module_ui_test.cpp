// What the real module builds in the editor at init: its hidden ribbon tab with four buttons
// and the two recent-file lists filled from the remembered documents; a rebuild adds no second
// tab and no second item; pinning and removing items is read back after a restart.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "repository/protection.h"
#include "tests/e2e/scenario.h"

namespace vhost {
namespace {

TEST(ModuleUi, InitBuildsTheHiddenTabAndBothRecentLists) {
  ClearProblems();
  ScenarioFolder folder;
  Host host(folder.options);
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

// A remembered document's key as the module writes it.
std::wstring DocumentKey(const std::wstring& path) {
  const std::wstring s = L"#{SMX}";
  return L"alice" + s + vesko::ProtectValue(L"pw") + s + L"http://h/atom" + s + L"-default-" + s + L"alice" + s + path +
         s + L"2";
}

std::vector<std::wstring> Items(Automation& automation, const std::string& name) {
  std::vector<std::wstring> items;
  for (const RecentList& list : automation.RecentLists())
    if (list.name == name)
      for (const RecentItem& item : list.items) items.push_back(item.text + (item.pinned ? L" (pinned)" : L""));
  return items;
}

TEST(ModuleUi, RecentItemsPinnedAndRemovedStaySoAfterARestart) {
  ClearProblems();
  ScenarioFolder folder;
  const std::string alfresco = kAlfrescoRecentList;
  {
    Host host(folder.options);
    host.preferences().Set(L"Alfresco\\UnPinned\\Files", DocumentKey(L"/a.pdf"), L"10");
    host.preferences().Set(L"Alfresco\\UnPinned\\Files", DocumentKey(L"/b.pdf"), L"20");
    host.preferences().Set(L"Alfresco\\Pinned\\Files", DocumentKey(L"/c.pdf"), L"30");
    Automation automation(host);
    std::string error;
    ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;
    ASSERT_EQ(Items(automation, alfresco),
              (std::vector<std::wstring>{L"b.pdf\n/b.pdf", L"a.pdf\n/a.pdf", L"c.pdf\n/c.pdf (pinned)"}));
    automation.RebuildUi();
    EXPECT_EQ(Items(automation, alfresco).size(), 3u);
    ASSERT_TRUE(automation.PinRecentItem(alfresco, 1, true, &error)) << error;   // a
    ASSERT_TRUE(automation.PinRecentItem(alfresco, 1, false, &error)) << error;  // c
    ASSERT_TRUE(automation.RemoveRecentItem(alfresco, 1, &error)) << error;      // b
    host.UnloadPlugins();
  }
  Host host(folder.options);
  Automation automation(host);
  std::string error;
  ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;
  EXPECT_EQ(Items(automation, alfresco), (std::vector<std::wstring>{L"c.pdf\n/c.pdf", L"a.pdf\n/a.pdf (pinned)"}));
  host.UnloadPlugins();
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST(ModuleUi, RememberedAccountsArePlacesOnEveryFrameAndUnloadWithAPageShownLeavesNothing) {
  ClearProblems();
  ScenarioFolder folder;
  folder.options.frameCount = 2;
  const std::wstring s = L"#{SMX}";
  const std::wstring key = L"http://h/atom" + s + L"bob" + s + vesko::ProtectValue(L"pw") + s + L"2";
  Host host(folder.options);
  host.preferences().Set(L"Alfresco\\LastEnterLocation", key, L"");
  Automation automation(host);
  std::string error;
  ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;
  for (HostHandle frame : host.frameOrder)
    for (const char* name : {kOpenPage, kSaveAsPage}) {
      auto page = host.backstagePages.Get(host.FindBackstagePage(host.frames.Get(frame)->ribbonBar, name));
      ASSERT_EQ(page->places.size(), 1u) << name;
      EXPECT_EQ(page->places[0].name, "Alfresco_bob_0");
      EXPECT_EQ(page->places[0].title, L"bob");
    }
  ASSERT_TRUE(automation.ShowPlace(kSaveAsPage, "Alfresco_bob_0", &error)) << error;
  EXPECT_FALSE(automation.HostControls().empty());

  host.UnloadPlugins();
  for (HostHandle frame : host.frameOrder)
    for (const char* name : {kOpenPage, kSaveAsPage})
      EXPECT_TRUE(
          host.backstagePages.Get(host.FindBackstagePage(host.frames.Get(frame)->ribbonBar, name))->places.empty());
  EXPECT_TRUE(host.recentLists.empty());
  EXPECT_TRUE(automation.HostControls().empty());
  // The editor reports a place, a control or a worker the module left behind.
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST(ModuleUi, FoldersPinnedAndRemovedFromAPageStaySoAfterARestart) {
  ClearProblems();
  ScenarioFolder folder;
  const std::wstring s = L"#{SMX}", password = vesko::ProtectValue(L"pw");
  auto folderKey = [&](const std::wstring& path) {
    return L"bob" + s + password + s + L"http://h/atom" + s + L"repo" + s + L"bob" + s + path + s + L"2";
  };
  {
    Host host(folder.options);
    host.preferences().Set(L"Alfresco\\LastEnterLocation", L"http://h/atom" + s + L"bob" + s + password + s + L"2",
                           L"");
    host.preferences().Set(L"Alfresco\\UnPinned\\Folders", folderKey(L"/A"), L"10");
    host.preferences().Set(L"Alfresco\\UnPinned\\Folders", folderKey(L"/B"), L"20");
    Automation automation(host);
    std::string error;
    ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;
    ASSERT_TRUE(automation.ShowPlace(kOpenPage, "Alfresco_bob_0", &error)) << error;
    auto list = automation.HostList(res::kIdcPlaceRecentList);
    ASSERT_TRUE(list.has_value());
    automation.AnswerNextPopupMenu(res::kCmdRecentFolderPin);  // pin B, the first row
    ASSERT_TRUE(automation.RightClickHostList(*list, 0, &error)) << error;
    automation.AnswerNextPopupMenu(res::kCmdRecentFolderRemove);  // remove A, now the second row
    ASSERT_TRUE(automation.RightClickHostList(*list, 1, &error)) << error;
    host.UnloadPlugins();
  }
  Host host(folder.options);
  EXPECT_EQ(host.preferences().Keys(L"Alfresco\\Pinned\\Folders"), std::vector<std::wstring>{folderKey(L"/B")});
  EXPECT_EQ(host.preferences().Get(L"Alfresco\\Pinned\\Folders", folderKey(L"/B")), std::optional<std::wstring>(L"20"));
  EXPECT_TRUE(host.preferences().Keys(L"Alfresco\\UnPinned\\Folders").empty());
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vhost
