#include "hostaccess/language_resource.h"

#include <gtest/gtest.h>

#include <cstring>

#include "hostaccess/host_objects.h"
#include "hostaccess/tests/host_connection.h"
#include "platform/host/host.h"
#include "platform/win/resources.h"
#include "resources/resource_ids.h"

namespace vesko {
namespace {

class LanguageResourceTest : public ::testing::Test {
 protected:
  // The host is built before the body runs, because the core table handed to the module there
  // fetches its functions from the editor's registry.
  explicit LanguageResourceTest(int language = 0) : host_(Options(language)) {
    // Problems are recorded outside the fixture, so those left by an earlier test are dropped here
    // and not charged to this one.
    vhost::ClearProblems();
    // LanguageResource has a single instance that outlives a test. Connecting makes it forget the
    // previous host; otherwise it would go on using a handle opened there.
    vtest::ConnectModuleToEditor();
  }
  // Whatever problem the host recorded fails the test, even if all its own expectations held. A
  // test that provokes one on purpose must clear the list before it ends.
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  // Static, since it is called while the members are still being initialised.
  static vhost::HostOptions Options(int language) {
    vhost::HostOptions options;
    options.language = language;
    return options;
  }
  size_t CallCount(HostFunctionId id) { return host_.registry().CallsTo(id).size(); }

  vhost::Host host_;
};

TEST_F(LanguageResourceTest, DisplayNameIsTheArchiveNameOnlyForTheArchiveKinds) {
  const struct {
    int kind;
    const wchar_t* name;
  } cases[] = {{0, L"Vesko Archive Connector"},
               {1, L"Vesko Archive Connector"},
               {2, L"Alfresco"},
               {3, L"Alfresco"},
               {4, L"Alfresco"},
               {-1, L"Alfresco"}};
  // The values 4 and -1 lie outside ServerKind. They show that the archive name is tied to 0 and 1
  // and not to, say, everything below 2.
  for (const auto& c : cases) EXPECT_EQ(GetServiceDisplayName(c.kind), c.name) << c.kind;
}

TEST_F(LanguageResourceTest, StringsKeepTheirExactTexts) {
  const struct {
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {12200, L"Please check the SSL certificate in the plugins folder "},
      {12203, L"Login failed "},
      {12209, L" No Version"},
      {12109,
       L"We just save it in a temp file, and will discard it when you shut down your computer.\r\n"
       L"If you want to save the file, please click save as."},
      {12163,
       L"%s file has been checked out by another user.\\r\\nWould you like to download and open a "
       L"local copy of the document?"},
      {13119, L"The name can't contain any of the following characters: / \\ : * ? \" < > |"},
      {12120, L"The folder '%s' doesn't exist."},
      {13124, L"Uploading file into server"},
  };
  // The comparison is exact, so the space at the end of 12203 and the one at the start of 12209
  // count too.
  for (const auto& c : cases) EXPECT_EQ(LanguageResource::Instance().LoadString(c.id), c.text) << c.id;
}

TEST_F(LanguageResourceTest, AnIdWithoutTextGivesAnEmptyString) {
  EXPECT_EQ(LanguageResource::Instance().LoadString(4242), L"");
}

class SecondLanguageTest : public LanguageResourceTest {
 protected:
  SecondLanguageTest() : LanguageResourceTest(1) {}
};

TEST_F(SecondLanguageTest, TextsComeInTheHostsLanguage) {
  EXPECT_EQ(LanguageResource::Instance().LoadString(res::kStrDownloadFailed), L"\u00ABDownload failed\u00BB");
}

TEST_F(SecondLanguageTest, DialogsAndMenusAreTranslatedByTheirTemplateIds) {
  CDialogEx dialog(res::kDlgCheckIn, nullptr);
  // The window and its controls must exist before PrepareDialog, which works on the window handle.
  ASSERT_TRUE(dialog.Create(res::kDlgCheckIn, nullptr));
  LanguageResource::Instance().PrepareDialog(dialog.GetSafeHwnd(), res::kDlgCheckIn);
  CString question;
  dialog.GetDlgItemText(res::kIdcCheckInQuestion, question);
  EXPECT_EQ(question, L"\u00ABWhich version would you like to check in?\u00BB");
  // PrepareDialog has a second task besides the texts: the host is asked, once, to give the window
  // its look.
  EXPECT_EQ(host_.registry().CallsTo(hostfn::ThemeWindow).size(), 1u);
  dialog.DestroyWindow();

  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(GetModuleInstance(), res::kMenuRecentFolder));
  LanguageResource::Instance().TranslateMenu(reinterpret_cast<HostWord>(menu.GetSafeHmenu()), res::kMenuRecentFolder);
  ASSERT_EQ(host_.translatedMenus.size(), 1u);
  // The host notes each translated menu with the id it was given, so this checks that the id
  // arrives unchanged.
  EXPECT_EQ(host_.translatedMenus[0].second, static_cast<int>(res::kMenuRecentFolder));
}

// A host string service that reports a chosen size and writes raw bytes of a chosen text.
struct FakeString {
  // The host calls Load through a plain function pointer with no object behind it, so the chosen
  // answers and the noted size have to be static.
  static inline std::wstring text;
  static inline int reportedBytes = 0;
  static inline int largestBufferBytes = 0;
  static int Load(HostHandle, int, wchar_t* buffer, int bufferBytes) {
    // A call without a buffer only asks for the size in bytes; the text is fetched by a second
    // call.
    if (buffer == nullptr) return reportedBytes;
    largestBufferBytes = std::max(largestBufferBytes, bufferBytes);
    const size_t available = text.size() * sizeof(wchar_t);
    // Copies no more than the buffer or the text holds, and adds no terminating zero, so the
    // reader has to supply one.
    std::memcpy(buffer, text.data(), std::min(static_cast<size_t>(bufferBytes), available));
    return bufferBytes;
  }
};

TEST_F(LanguageResourceTest, ReadsWhateverSizeTheHostReportsIntoATerminatedBuffer) {
  // Takes the place of the host's own string service; the registry belongs to this test's host, so
  // later tests are not affected.
  host_.registry().Add(hostfn::ResLoadString, "ResLoadString", reinterpret_cast<HostFunction>(&FakeString::Load),
                       vhost::Threads::Any);
  const int c = sizeof(wchar_t);
  // With a 4-byte wchar_t, the size within the last character is 4 * 4 + 2 = 18 bytes: four whole
  // characters and half of the fifth, which must be dropped to leave "Hell". The odd size is 21
  // bytes for a text of 20, and the extra byte must not show up as a character. With an embedded
  // zero, eight characters are delivered but the string ends after "Hi".
  const struct {
    const char* name;
    std::wstring text;
    int reported;
    const wchar_t* expected;
  } cases[] = {
      {"whole characters", L"Hello", 5 * c, L"Hello"},
      {"odd size", L"Hello", 5 * c + 1, L"Hello"},
      {"size within the last character", L"Hello", 4 * c + 2, L"Hell"},
      {"embedded zero", std::wstring(L"Hi\0there", 8), 8 * c, L"Hi"},
      {"no text", L"", 0, L""},
  };
  for (const auto& test : cases) {
    FakeString::text = test.text;
    FakeString::reportedBytes = test.reported;
    // Reset for each case, since the fake keeps the largest size it has seen and a longer earlier
    // text would hide a smaller one.
    FakeString::largestBufferBytes = 0;
    EXPECT_EQ(LanguageResource::Instance().LoadString(12111), test.expected) << test.name;
    // The host must be offered exactly the size it reported. As "Hello" fills all of its 20 bytes,
    // the terminator needs room beyond the size passed on.
    EXPECT_EQ(FakeString::largestBufferBytes, test.reported) << test.name;
  }
}

TEST_F(LanguageResourceTest, StringHoldersOwnTheirHostObjects) {
  // A baseline instead of an expected zero, so that strings held elsewhere do not disturb the
  // count.
  const size_t before = host_.wideStrings.Live().size() + host_.byteStrings.Live().size();
  {
    HostWideString wide;
    HostByteString narrow;
    EXPECT_NE(wide.handle(), 0u);
    EXPECT_NE(narrow.handle(), 0u);
    *host_.wideStrings.Get(wide.handle()) = L"kept";
    // The text was written straight into the host's object, so Text() must read it from there and
    // not from a copy of its own.
    EXPECT_EQ(wide.Text(), L"kept");
    wide.Clear();
    EXPECT_EQ(wide.Text(), L"");
    EXPECT_EQ(narrow.Text(), "");
  }
  // Both holders went out of scope above; a higher count here would mean that one of them left its
  // string behind in the host.
  EXPECT_EQ(host_.wideStrings.Live().size() + host_.byteStrings.Live().size(), before);
}

TEST_F(LanguageResourceTest, ImagesLoadAsHostBitmapsOfTheirSize) {
  const struct {
    UINT id;
    int width, height;
  } cases[] = {{res::kPngCheckOutLarge, 32, 32}, {res::kPngCheckInSmall, 16, 16},
               {res::kPngRefresh, 16, 16},       {res::kPngListImages, 128, 24},
               {res::kPngPdfOrange, 24, 24},     {res::kBmpDocumentProperties, 32, 32}};
  for (const auto& c : cases) {
    HostBitmap bitmap(c.id);
    ASSERT_NE(bitmap.handle(), 0u) << c.id;
    auto loaded = host_.bitmaps.Get(bitmap.handle());
    ASSERT_TRUE(loaded) << c.id;
    EXPECT_EQ(loaded->width, c.width) << c.id;
    EXPECT_EQ(loaded->height, c.height) << c.id;
    EXPECT_NE(bitmap.Release(), 0) << c.id;
    // Release also empties the holder, so the handle of a released bitmap cannot be used through
    // it again.
    EXPECT_EQ(bitmap.handle(), 0u);
  }
}

TEST_F(LanguageResourceTest, ReleasingAnEmptyBitmapHolderCallsNothing) {
  HostBitmap missing(4242);
  EXPECT_EQ(missing.handle(), 0u);
  // Counted after the failed load, so that only calls made by Release itself would change the
  // number.
  const size_t releases = CallCount(hostfn::BitmapRelease);
  EXPECT_EQ(missing.Release(), 0);
  EXPECT_EQ(CallCount(hostfn::BitmapRelease), releases);
  vhost::ClearProblems();  // the editor reports the unknown image; that is the point here
}

// A file browser made from its template that notes the clicks on its website link.
class LinkClickDialog : public CDialogEx {
 public:
  LinkClickDialog() : CDialogEx(res::kDlgFileBrowser, nullptr) {}
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Both the control and the code are tested, because notifications of other controls and of
    // other kinds come through here as well.
    if (wParam == res::kIdcBrowserWebsiteLink && header->code == NM_CLICK) ++clicks;
    // Still passed on, so that counting does not replace the dialog's normal handling.
    return CDialogEx::OnNotify(wParam, lParam, result);
  }
  int clicks = 0;
};

TEST_F(LanguageResourceTest, TheBrowsersWebsiteLinkReportsItsClicksAsNotifications) {
  LinkClickDialog dialog;
  ASSERT_TRUE(dialog.Create(res::kDlgFileBrowser, nullptr));
  dialog.ShowWindow(SW_SHOW);
  // The cast gives null both when the control is missing and when the template made it as another
  // class, so the next check covers both.
  auto* link = dynamic_cast<CLinkCtrl*>(dialog.GetDlgItem(res::kIdcBrowserWebsiteLink));
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->UserClick());
  EXPECT_EQ(dialog.clicks, 1);
  dialog.DestroyWindow();
}

TEST_F(LanguageResourceTest, DialogTemplatesCarryTheirControls) {
  const struct {
    UINT id;
    const wchar_t* caption;
    std::vector<UINT> controls;
  } cases[] = {
      {res::kDlgSignIn,
       L"Sign In",
       {12073, 12080, 12074, 12075, 12012, 12018, 12009, 12014, 12020, 12076, 12054, 12055}},
      {res::kDlgFileBrowser,
       L"Open",
       {12077, 12045, 12026, 12025, 12004, 12042, 12040, 12037, 12039, 12062, 12079, 12024, 12030, 12028, 12034, 12082,
        12064}},
      {res::kDlgPlacePage, L"", {12119, 12051, 12115, 12143, 12124, 12140, 1038}},
      {res::kDlgFileProperties, L"Document Properties", {1, 2, 12090, 12071, 12086}},
      {res::kDlgNewFolder, L"New Folder", {1, 2, static_cast<UINT>(-1), 12084}},
      {res::kDlgCheckIn, L"Check In", {1, 2, 12072, 12047, 12058, 12074, static_cast<UINT>(-1)}},
  };
  // The order of the ids is checked as well as their presence, since the order of controls in a
  // template sets the tab order. Ids 1 and 2 are the standard OK and Cancel; -1 is the usual id of
  // static controls that no code looks up.
  for (const auto& c : cases) {
    auto dialog = platform::FindDialogTemplate(GetModuleInstance(), c.id);
    ASSERT_TRUE(dialog) << c.id;
    EXPECT_EQ(dialog->caption, c.caption) << c.id;
    std::vector<UINT> ids;
    for (const auto& item : dialog->items) ids.push_back(item.id);
    EXPECT_EQ(ids, c.controls) << c.id;
  }
  auto menu = platform::FindMenuTemplate(GetModuleInstance(), res::kMenuRecentFolder);
  ASSERT_TRUE(menu);
  // The commands sit in a popup below a single top-level item, so they are read from its children.
  ASSERT_EQ(menu->items.size(), 1u);
  std::vector<UINT> commands;
  for (const auto& item : menu->items[0].children) commands.push_back(item.id);
  EXPECT_EQ(commands, (std::vector<UINT>{12146, 12134, 12135, 12136}));
}

}  // namespace
}  // namespace vesko
