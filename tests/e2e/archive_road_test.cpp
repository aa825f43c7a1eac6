// The archive edition's main road as a user walks it in the editor with the real module,
// against archive-service over HTTPS: signing in to the editor's own account connects the
// archive in the background and gives the account its place; the place's Browse signs in with
// the remembered account and lists the member's workspace; the user checks a PDF out and opens
// it, edits and saves it (the working copy on the service gets the edit) and checks it in as a
// new major version. The document is then on the archive's recent list and its folder on the
// place's page, and both are still remembered after a restart.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/e2e/scenario.h"
#include "tests/fixtures/archive_service.h"
#include "tests/fixtures/test_certificates.h"

namespace vhost {
namespace {

using vtest::ArchiveService;

constexpr const char* kRepository = "S1:Contracts";
constexpr const char* kDocument = "/Archive/My Archives/deal.pdf";
constexpr const char* kContent = "%PDF-1.4 deal\n%%EOF\n";

std::vector<std::wstring> RecentItems(Automation& automation, const std::string& name) {
  std::vector<std::wstring> items;
  for (const RecentList& list : automation.RecentLists())
    if (list.name == name)
      for (const RecentItem& item : list.items) items.push_back(item.text);
  return items;
}

std::vector<std::wstring> HostListRows(Host& host, Automation& automation, int itemId) {
  std::vector<std::wstring> rows;
  if (auto list = automation.HostList(itemId))
    for (const auto& row : host.hostControls.Get(*list)->rows) rows.push_back(row.text);
  return rows;
}

std::string ArchivePlaceName(Automation& automation) {
  for (const PlaceView& place : automation.Places(kOpenPage))
    if (place.name.rfind("VARuzevez_", 0) == 0) return place.name;
  return {};
}

TEST(ArchiveRoad, HostAccountPlaceBrowseCheckOutEditSaveCheckInThenRecentAndPlaceEntries) {
  ClearProblems();
  vtest::ArchiveServiceOptions serviceOptions = vtest::ArchiveServiceOptions::withTls();
  serviceOptions.host = "archive.localhost";
  ArchiveService service(serviceOptions);
  service.addDocument(kRepository, kDocument, kContent);
  const std::string origin = service.origin();
  // The module reads the archive's hosts at init; the setting goes with the test.
  vtest::ScopedEnv hostsSetting("VESKO_ARCHIVE_SERVICE_HOSTS", origin.substr(origin.find("://") + 3));
  ScenarioFolder folder;
  folder.dir.write("editor/plugins/cacert.pem",
                   vtest::TestCertificates::readPem(vtest::TestCertificates::get().caPath()));
  HostOptions options = folder.options;
  options.executablePath = Widen(folder.dir.file("editor/vesko-editor"));
  const std::string token = service.controlGet("/token", {{"email", ArchiveService::kAlice}});
  ASSERT_FALSE(token.empty());
  {
    ScenarioEditor editor(options);
    ASSERT_TRUE(editor.loaded);
    Host& host = editor.host;
    Automation& automation = editor.automation;
    DialogAutomation& dialogs = editor.dialogs;
    ScriptedUser user(dialogs);
    std::string error;

    // The editor's own account: the archive place comes without any dialog.
    automation.LogIn(Widen(ArchiveService::kAlice), Widen(ArchiveService::kAlicePassword), Widen(token));
    ASSERT_TRUE(automation.WaitFor([&] { return !ArchivePlaceName(automation).empty(); }, 20000));
    EXPECT_TRUE(dialogs.Dialogs().empty());
    const std::string place = ArchivePlaceName(automation);
    ASSERT_TRUE(automation.ShowPlace(kOpenPage, place, &error)) << error;

    // Browse: the remembered account signs in and the workspace is listed.
    std::vector<std::wstring> listing;
    bool signInShown = false;
    user.watch = [&] {
      if (auto signIn = dialogs.Dialog(res::kDlgSignIn)) signInShown = signInShown || signIn->visible;
    };
    user.Start({
        [&] {
          if (user.BrowserRow(L"deal.pdf") < 0) return false;
          listing = user.Control(res::kDlgFileBrowser, res::kIdcBrowserFileList)->items;
          return user.SelectRowAndClick(L"deal.pdf", res::kIdcBrowserCheckOutAndOpen)();
        },
        user.CheckIn(res::kIdcCheckInMajor),  // once the check-in below shows its dialog
    });
    automation.AnswerNextMessageBox(IDOK);  // checked out
    EXPECT_TRUE(dialogs.Click(res::kIdcPlaceBrowse, &error, res::kDlgPlacePage)) << error;
    EXPECT_TRUE(automation.WaitFor([&] { return host.documents().size() == 1; }, 30000));
    EXPECT_EQ(user.StepsDone(), 1u);
    EXPECT_EQ(user.error, "");
    EXPECT_EQ(listing, std::vector<std::wstring>{L"deal.pdf"});
    EXPECT_FALSE(signInShown);  // the remembered account signed in
    ASSERT_EQ(host.documents().size(), 1u);
    const std::wstring path = automation.DocumentPath(host.activeDocument());
    EXPECT_NE(path.find(L"deal.pdf"), std::wstring::npos) << Narrow(path);
    EXPECT_EQ(vtest::readFile(Narrow(path)), kContent);
    EXPECT_EQ(service.property(kRepository, kDocument, "cmis:versionSeriesCheckedOutBy"),
              ArchiveService::kAliceOrgUserName);
    EXPECT_EQ(automation.ActiveCategory(), "Ribbon_Category_Vesko_Archive");
    EXPECT_TRUE(automation.RibbonButton(kCheckInButton)->enabled);

    const std::string edited = EditAndSave(automation, "edited in the editor");
    const std::string pwc = service.property(kRepository, kDocument, "cmis:versionSeriesCheckedOutId");
    ASSERT_FALSE(pwc.empty());
    EXPECT_EQ(service.content(kRepository, pwc), edited);

    automation.AnswerNextMessageBox(IDOK);  // checked in
    ASSERT_TRUE(automation.PressRibbonButton(kCheckInButton, &error)) << error;
    user.Stop();
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(user.error, "");
    EXPECT_EQ(service.property(kRepository, kDocument, "cmis:versionLabel"), "2.0");
    EXPECT_EQ(service.content(kRepository, kDocument), edited);
    EXPECT_TRUE(automation.RibbonButton(kCheckOutButton)->enabled);

    // The document is on the archive's recent list, its folder on the place's page.
    EXPECT_EQ(RecentItems(automation, kArchiveRecentList),
              std::vector<std::wstring>{L"deal.pdf\n/Archive/My Archives/deal.pdf"});
    EXPECT_TRUE(RecentItems(automation, kAlfrescoRecentList).empty());
    // The page that was shown has its rows at once, and again when it is built anew.
    const std::vector<std::wstring> folder = {L"My Archives\n/Archive/My Archives\nAcme:/Archive/My Archives"};
    EXPECT_EQ(HostListRows(host, automation, res::kIdcPlaceRecentList), folder);
    EXPECT_EQ(HostListRows(host, automation, res::kIdcPlaceCurrentList), folder);
    ASSERT_TRUE(automation.LeavePlace(kOpenPage, place));
    ASSERT_TRUE(automation.ShowPlace(kOpenPage, place, &error)) << error;
    EXPECT_EQ(HostListRows(host, automation, res::kIdcPlaceRecentList), folder);
    EXPECT_EQ(HostListRows(host, automation, res::kIdcPlaceCurrentList), folder);
    host.UnloadPlugins();
  }
  // The editor again, with the same configuration: the document and its folder are remembered
  // under the archive edition, nothing under the other one.
  Host host(options);
  auto keys = [&](const std::wstring& section) { return host.preferences().Keys(section); };
  ASSERT_EQ(keys(L"VeskoArchive\\UnPinned\\Files").size(), 1u);
  EXPECT_NE(keys(L"VeskoArchive\\UnPinned\\Files")[0].find(Widen(kDocument)), std::wstring::npos);
  EXPECT_EQ(keys(L"VeskoArchive\\CurrentFolder").size(), 1u);
  EXPECT_EQ(keys(L"VeskoArchive\\LastEnterLocation").size(), 1u);
  EXPECT_TRUE(keys(L"Alfresco\\UnPinned\\Files").empty());
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vhost
