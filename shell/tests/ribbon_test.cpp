// The ribbon category in the stand-in editor: built once, titled for the edition of the
// document in front, its buttons greyed as the current document allows.
#include "shell/ribbon.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "hostaccess/server_kind.h"
#include "platform/host/automation.h"
#include "repository/cmis_object.h"
#include "shell/tests/linked_module.h"

namespace vesko {
namespace {

TEST(RibbonTest, CategoryTitleAndButtonStatesFollowTheCurrentDocument) {
  vhost::ClearProblems();
  vhost::Host host;
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  vhost::Automation automation(host);

  auto check = [&](const char* id) {
    auto button = automation.RibbonButton(id);
    return button ? button->enabled : false;
  };
  // Built hidden.
  ASSERT_TRUE(automation.RibbonButton("VeskoArchive_Toolbar_ID_Check_Out").has_value());
  EXPECT_FALSE(automation.RibbonButton("VeskoArchive_Toolbar_ID_Check_Out")->categoryVisible);
  // Nothing current: the three commands with rules are greyed and Properties does nothing.
  ShowArchiveCategory(true, ArchiveOpen);
  EXPECT_FALSE(check("VeskoArchive_Toolbar_ID_Check_Out"));
  EXPECT_FALSE(check("VeskoArchive_Toolbar_ID_Check_In"));
  EXPECT_FALSE(check("VeskoArchive_Toolbar_ID_Discard_CheckOut"));
  std::string error;
  EXPECT_TRUE(automation.PressRibbonButton("VeskoArchive_Toolbar_ID_Document_Properties", &error)) << error;
  EXPECT_TRUE(host.messageBoxes().empty());

  const struct {
    int kind;
    const wchar_t* title;
    bool checkOut, checkIn, discard;
  } cases[] = {
      {ArchiveOpen, L"Vesko Archive", true, false, false},
      {1, L"Vesko Archive", false, true, true},
      {AlfrescoOpen, L"Alfresco", false, false, true},
      {3, L"Alfresco", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CurrentDocument = boost::make_shared<CmisObject>("http://h/atom", "r", "u", "p", c.kind, nullptr);
    CurrentDocument->canCheckOut = c.checkOut;
    CurrentDocument->canCheckIn = c.checkIn;
    CurrentDocument->canCancelCheckOut = c.discard;
    ShowArchiveCategory(true, c.kind);
    auto view = automation.RibbonButton("VeskoArchive_Toolbar_ID_Check_Out");
    ASSERT_TRUE(view.has_value());
    EXPECT_TRUE(view->categoryVisible);
    EXPECT_EQ(view->categoryTitle, c.title);
    EXPECT_EQ(automation.ActiveCategory(), "Ribbon_Category_Vesko_Archive");
    EXPECT_EQ(check("VeskoArchive_Toolbar_ID_Check_Out"), c.checkOut);
    EXPECT_EQ(check("VeskoArchive_Toolbar_ID_Check_In"), c.checkIn);
    EXPECT_EQ(check("VeskoArchive_Toolbar_ID_Discard_CheckOut"), c.discard);
  }
  ShowArchiveCategory(false, 0);
  EXPECT_EQ(automation.ActiveCategory(), "Home");
  ResetCurrentDocument();
  EXPECT_FALSE(check("VeskoArchive_Toolbar_ID_Check_In"));
  EXPECT_EQ(vhost::Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vesko
