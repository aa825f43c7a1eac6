#include "platform/host/host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/host/automation.h"
#include "platform/host/plugin_loader.h"
#include "platform/win/messages.h"

namespace vhost {
namespace {

// Calls a host function the way a plug-in does: fetched by its numbers first.
template <typename Def, typename... A>
auto CallHost(const Def& def, A... args) {
  HostFunction f = Host::Current().registry().Fetch(def.table, def.function, 1);
  return reinterpret_cast<typename Def::Pointer>(f)(args...);
}

std::string TestPluginEvents() {
  HostHandle table = CallHost(hostfn::HftFind, "Host Test HFT", 1);
  if (!table) return "(no table)";
  auto events = reinterpret_cast<const char* (*)()>(CallHost(hostfn::HftGetEntry, table, 0));
  return events();
}

void ClearTestPluginEvents() {
  HostHandle table = CallHost(hostfn::HftFind, "Host Test HFT", 1);
  reinterpret_cast<void (*)()>(CallHost(hostfn::HftGetEntry, table, 1))();
}

std::string WriteTempFile(const std::string& content) {
  char pattern[] = "/tmp/vesko-doc-XXXXXX.pdf";
  int fd = mkstemps(pattern, 4);
  ssize_t written = write(fd, content.data(), content.size());
  close(fd);
  EXPECT_EQ(written, static_cast<ssize_t>(content.size()));
  return pattern;
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearProblems(); }
  void TearDown() override {
    host_.UnloadPlugins();
    EXPECT_EQ(Problems(), std::vector<std::string>{});
  }
  PluginModule* Load() {
    std::string error;
    PluginModule* module = host_.LoadPlugin(VESKO_HOST_TEST_PLUGIN, &error);
    EXPECT_NE(module, nullptr) << error;
    return module;
  }
  Host host_;
};

TEST_F(HostTest, LoadsAModuleThroughBothHandshakeStagesAndItsCallbacks) {
  PluginModule* module = Load();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->steps(), (std::vector<std::string>{"main", "handshake", "register", "export", "import", "init"}));
  EXPECT_EQ(module->mainVersion(), hostabi::kInterfaceVersion);
  EXPECT_EQ(module->moduleSdkVersion(), hostabi::kModuleSdkVersion);
  EXPECT_EQ(module->innerName(), "HostTestPlugin");
  EXPECT_EQ(module->displayName(), L"Host Test");
  EXPECT_EQ(module->initResult(), 1);
  EXPECT_EQ(TestPluginEvents(), "export;import;init;");

  host_.FireLogin();
  host_.FireLogout();
  host_.FireAppEvent(hostabi::app_event_record::kRebuildUi);
  EXPECT_EQ(TestPluginEvents(), "export;import;init;login;logout;rebuildui;");

  module->Unload();
  EXPECT_EQ(module->steps().back(), "unload");
  EXPECT_FALSE(module->loaded());
}

TEST_F(HostTest, AHandshakeVersionOtherThanTheInterfaceIsRefused) {
  struct Case {
    int version;
    bool accepted;
  };
  for (Case c : {Case{hostabi::kInterfaceVersion, true}, Case{0x10001, false}, Case{0xFFFF, false}}) {
    SCOPED_TRACE(c.version);
    std::string error;
    PluginModule* module = host_.LoadPlugin(VESKO_HOST_TEST_PLUGIN, &error, c.version);
    EXPECT_EQ(module != nullptr, c.accepted);
    if (!c.accepted) {
      EXPECT_NE(error.find("refused the first handshake stage"), std::string::npos) << error;
    }
    host_.UnloadPlugins();
  }
}

TEST_F(HostTest, InactiveModeKeepsInitFromStartingAnything) {
  host_.mutableOptions().inactiveMode = true;
  PluginModule* module = Load();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->initResult(), 0);
  EXPECT_EQ(TestPluginEvents(), "export;import;init(inactive);");
}

TEST_F(HostTest, WithoutLoginTableTheModuleFindsNone) {
  HostOptions options;
  options.loginTable = false;
  {
    Host other(options);
    std::string error;
    ASSERT_NE(other.LoadPlugin(VESKO_HOST_TEST_PLUGIN, &error), nullptr) << error;
    EXPECT_EQ(TestPluginEvents(), "export;import(no login);init;");
  }
}

TEST_F(HostTest, AnUnknownFunctionYieldsATrapThatIsReported) {
  HostFunction trap = host_.registry().Fetch(999, 3, 7);
  ASSERT_NE(trap, nullptr);
  reinterpret_cast<HostWord (*)()>(trap)();
  std::vector<std::string> problems = Problems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("999/3"), std::string::npos);
  ASSERT_EQ(host_.registry().Unknown().size(), 1u);
  EXPECT_EQ(host_.registry().Unknown()[0], (HostFunctionId{999, 3}));
  ClearProblems();
}

TEST_F(HostTest, SaveWritesTheFileAndFiresAfterSaveInsideTheCall) {
  Load();
  std::string path = WriteTempFile("%PDF-1.4 old");
  HostHandle doc = CallHost(hostfn::DocOpen, Widen(path).c_str(), L"", 1, 0);
  ASSERT_NE(doc, 0u);
  EXPECT_EQ(CallHost(hostfn::AppGetActiveDoc), doc);
  host_.documentTable.Get(doc)->content = "%PDF-1.4 new content";
  ClearTestPluginEvents();

  EXPECT_EQ(CallHost(hostfn::DocSave, doc, 0, 0, 1, 1), 1);
  // The handler ran before the call returned and found the new file already written.
  EXPECT_EQ(TestPluginEvents(), "saved(0,20);");

  std::string copy = path + ".copy.pdf";
  EXPECT_EQ(CallHost(hostfn::DocSaveAs, doc, Widen(copy).c_str(), 0, 0, 0, 0), 1);
  EXPECT_EQ(TestPluginEvents(), "saved(0,20);saved(1,20);");
  HostHandle s = CallHost(hostfn::WideStringNew);
  CallHost(hostfn::DocGetFilePath, doc, s);
  EXPECT_EQ(std::wstring(CallHost(hostfn::WideStringGetText, s)), Widen(copy));
  CallHost(hostfn::WideStringRelease, s);
  unlink(path.c_str());
  unlink(copy.c_str());
}

TEST_F(HostTest, ClosingFiresTheQueryThenWillCloseAndTheHandleGoesStale) {
  Load();
  std::string first = WriteTempFile("%PDF a");
  std::string second = WriteTempFile("%PDF b");
  HostHandle a = host_.OpenDocument(Widen(first));
  HostHandle b = host_.OpenDocument(Widen(second));
  ClearTestPluginEvents();

  EXPECT_EQ(CallHost(hostfn::DocClose, b, 0, 0, 0), 1);
  EXPECT_EQ(TestPluginEvents(), "tempcopyquery;willclose;activated;");
  EXPECT_EQ(CallHost(hostfn::AppGetActiveDoc), a);
  EXPECT_EQ(CallHost(hostfn::AppGetDocCount), 1);
  host_.CloseDocument(a);
  EXPECT_EQ(TestPluginEvents(), "tempcopyquery;willclose;activated;tempcopyquery;willclose;deactivated;");

  EXPECT_EQ(CallHost(hostfn::DocIsNew, b), 0);
  ASSERT_EQ(Problems().size(), 1u);
  EXPECT_NE(Problems()[0].find("stale handle"), std::string::npos);
  ClearProblems();
  unlink(first.c_str());
  unlink(second.c_str());
}

TEST_F(HostTest, AFailedSaveLeavesTheFileAndReportsNoSave) {
  Load();
  std::string path = WriteTempFile("%PDF keep");
  HostHandle doc = host_.OpenDocument(Widen(path));
  host_.documentTable.Get(doc)->content = "lost?";
  ClearTestPluginEvents();
  std::string error;
  EXPECT_FALSE(host_.SaveDocumentAs(doc, L"/nonexistent-folder/x.pdf", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
  EXPECT_EQ(TestPluginEvents(), "");
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "%PDF keep");
  unlink(path.c_str());
}

TEST_F(HostTest, MessageBoxesAreAnsweredFromTheScriptAndRecorded) {
  host_.QueueMessageBoxAnswer(7);
  EXPECT_EQ(CallHost(hostfn::MessageBox, L"Remove?", 0x24u, L"Alfresco", 0, HostWindow{42}), 7);
  EXPECT_EQ(CallHost(hostfn::MessageBox, L"Done", 0x40u, L"Alfresco", 0, HostWindow{0}), 1);
  auto boxes = host_.messageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"Remove?");
  EXPECT_EQ(boxes[0].style, 0x24u);
  EXPECT_EQ(boxes[0].caption, L"Alfresco");
  EXPECT_EQ(boxes[0].owner, 42u);
  EXPECT_EQ(boxes[0].answer, 7);
  EXPECT_EQ(boxes[1].answer, 1);
  EXPECT_TRUE(Problems().empty());

  // A question nobody answered is a fault of the test or of the module.
  EXPECT_EQ(CallHost(hostfn::MessageBox, L"Check in?", 0x24u, L"Alfresco", 0, HostWindow{0}), 6);
  EXPECT_EQ(Problems().size(), 1u);
  ClearProblems();
}

// A long run bounds the editor's records: the newest stay, in order.
TEST(HostRecords, ABoundKeepsTheNewestBoxesAndProgressDialogs) {
  HostOptions options;
  options.recordLimit = 2;
  Host host(options);
  host.QueueMessageBoxAnswer(1);
  host.QueueMessageBoxAnswer(1);
  host.QueueMessageBoxAnswer(1);
  std::vector<HostHandle> dialogs;
  for (const wchar_t* text : {L"first", L"second", L"third"}) {
    CallHost(hostfn::MessageBox, text, 0x40u, L"Alfresco", 0, HostWindow{0});
    dialogs.push_back(CallHost(hostfn::ProgressCreate, HostWindow{0}, 0));
  }
  const std::vector<MessageBoxRecord> boxes = host.messageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"second");
  EXPECT_EQ(boxes[1].text, L"third");
  ASSERT_EQ(host.progressHistory.size(), 2u);
  EXPECT_EQ(host.progressHistory[0].first, dialogs[1]);
  EXPECT_EQ(host.progressHistory[1].first, dialogs[2]);
  for (HostHandle dialog : dialogs) CallHost(hostfn::ProgressDestroy, dialog);
}

TEST_F(HostTest, ProgressDialogStateIsVisibleAndItsCancelReachesWorkers) {
  HostHandle dialog = CallHost(hostfn::ProgressCreate, HostWindow{0}, 0);
  CallHost(hostfn::ProgressSetRange, dialog, 0, 100);
  CallHost(hostfn::ProgressSetText, dialog, L"Downloading file...");
  CallHost(hostfn::ProgressSetPos, dialog, 60);
  auto state = host_.progressDialogs.Get(dialog);
  EXPECT_EQ(state->text, L"Downloading file...");
  EXPECT_EQ(state->position, 60);
  EXPECT_EQ(state->high, 100);

  std::atomic<int> seen{-1};
  std::atomic<bool> pumpedOnUi{false};
  state->cancelled = true;
  std::thread worker([&] {
    CallHost(hostfn::ProgressPump, dialog);
    pumpedOnUi = state->pumps == 1;
    seen = CallHost(hostfn::ProgressIsCancelled, dialog);
  });
  // The worker's pump is the UI thread's work: it waits until the UI thread takes messages.
  EXPECT_TRUE(platform::PumpUntil([&] { return seen != -1; }, 5000));
  worker.join();
  EXPECT_TRUE(pumpedOnUi);
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(Problems().empty());  // both may be called from workers

  CallHost(hostfn::ProgressDestroy, dialog);
  EXPECT_TRUE(host_.progressHistory.back().second->destroyed);
  CallHost(hostfn::ProgressSetPos, dialog, 100);  // used after it was destroyed
  ASSERT_EQ(Problems().size(), 1u);
  EXPECT_NE(Problems()[0].find("progress dialog"), std::string::npos);
  ClearProblems();
}

TEST_F(HostTest, AUiThreadThatWaitsForAWorkersProgressPumpIsADeadlock) {
  HostHandle dialog = CallHost(hostfn::ProgressCreate, HostWindow{0}, 0);
  platform::SetSendTimeout(300);
  std::thread worker([&] { CallHost(hostfn::ProgressPump, dialog); });
  worker.join();  // waits without taking messages: the pump is never served
  platform::SetSendTimeout(60000);
  EXPECT_EQ(host_.progressDialogs.Get(dialog)->pumps, 0);
  bool reported = false;
  for (const std::string& problem : Problems()) reported |= problem.find("ProgressPump (22/4)") != std::string::npos;
  EXPECT_TRUE(reported) << ::testing::PrintToString(Problems());
  ClearProblems();
  CallHost(hostfn::ProgressDestroy, dialog);
}

TEST_F(HostTest, UiOnlyFunctionsCalledFromAWorkerAreReported) {
  std::thread worker([] { CallHost(hostfn::AppGetActiveDoc); });
  worker.join();
  ASSERT_EQ(Problems().size(), 1u);
  EXPECT_NE(Problems()[0].find("20/24"), std::string::npos);
  ClearProblems();
}

TEST_F(HostTest, CallbackRecordsOfTheWrongSizeAreRefused) {
  HostWord record[hostabi::place_record::kWords] = {16};
  EXPECT_EQ(CallHost(hostfn::RibbonRegisterPlaceCallbacks, static_cast<const HostWord*>(record)), 0u);
  EXPECT_EQ(Problems().size(), 1u);
  ClearProblems();
}

// Place records for the test below: the first one's handler drops the second registration.
HostHandle secondPlaceRegistration = 0;
std::vector<std::string> placeClicks;

TEST_F(HostTest, ARecordDroppedByAnEarlierHandlerIsNotCalledAnyMore) {
  placeClicks.clear();
  HostWord first[hostabi::place_record::kWords] = {hostabi::place_record::kBytes};
  HostWord second[hostabi::place_record::kWords] = {hostabi::place_record::kBytes};
  first[hostabi::place_record::kClicked] = hostabi::SlotWord<HostPlaceClickedProc>([](HostWord, const char* place) {
    placeClicks.push_back(std::string("first:") + place);
    CallHost(hostfn::RibbonUnregisterPlaceCallbacks, secondPlaceRegistration);
  });
  second[hostabi::place_record::kClicked] = hostabi::SlotWord<HostPlaceClickedProc>(
      [](HostWord, const char* place) { placeClicks.push_back(std::string("second:") + place); });
  HostHandle firstRegistration = CallHost(hostfn::RibbonRegisterPlaceCallbacks, static_cast<const HostWord*>(first));
  secondPlaceRegistration = CallHost(hostfn::RibbonRegisterPlaceCallbacks, static_cast<const HostWord*>(second));
  ASSERT_NE(secondPlaceRegistration, 0u);

  host_.FirePlaceClicked("p1");
  host_.FirePlaceClicked("p2");
  EXPECT_EQ(placeClicks, (std::vector<std::string>{"first:p1", "first:p2"}));
  CallHost(hostfn::RibbonUnregisterPlaceCallbacks, firstRegistration);
  ClearProblems();  // the second click's handler dropped an already dropped registration
}

TEST_F(HostTest, PreferencesReachTheFileAndTheTypedReadOfTheRoot) {
  CallHost(hostfn::PrefSetString, L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco", L"http://a/atom");
  HostHandle value = CallHost(hostfn::ValueNew);
  HostHandle root = CallHost(hostfn::ConfigGetRoot);
  EXPECT_EQ(CallHost(hostfn::ConfigReadValue, root, L"Plugins\\ECMServerAlfresco", L"Preferences", L"ECMServerAlfresco",
                     "String", &value),
            1);
  ASSERT_EQ(CallHost(hostfn::ValueGetCount, value), 1);
  HostHandle s = CallHost(hostfn::WideStringNew);
  CallHost(hostfn::ValueGetString, value, 0, s);
  EXPECT_EQ(std::wstring(CallHost(hostfn::WideStringGetText, s)), L"http://a/atom");

  PreferenceStore reread(host_.preferences().filePath());
  EXPECT_EQ(reread.Get(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco"), L"http://a/atom");
}

}  // namespace
}  // namespace vhost

namespace vhost {
namespace {

void SetTestButtonEnabled(int enabled) {
  HostHandle table = CallHost(hostfn::HftFind, "Host Test HFT", 1);
  reinterpret_cast<void (*)(int)>(CallHost(hostfn::HftGetEntry, table, 2))(enabled);
}

TEST_F(HostTest, AutomationPressesOnlyEnabledButtonsOfShownTabs) {
  Load();
  Automation automation(host_);
  ClearTestPluginEvents();
  std::string error;
  EXPECT_FALSE(automation.PressRibbonButton("Test_Button", &error));
  EXPECT_EQ(error, "the button is greyed out");
  SetTestButtonEnabled(1);
  auto button = automation.RibbonButton("Test_Button");
  ASSERT_TRUE(button.has_value());
  EXPECT_TRUE(button->enabled);
  EXPECT_EQ(button->commandId, 40000);
  EXPECT_TRUE(automation.PressRibbonButton("Test_Button", &error)) << error;

  // While a message box disables the main window, its ribbon takes no press.
  bool pressedDuringBox = true;
  host_.SetMessageBoxAnswerer([&](const MessageBoxRecord&) {
    pressedDuringBox = automation.PressRibbonButton("Test_Button", &error);
    return 1;  // OK
  });
  CallHost(hostfn::MessageBox, L"Busy", 0x30u, L"Host Test", 0, host_.mainWindow);
  EXPECT_FALSE(pressedDuringBox);
  EXPECT_EQ(error, "the editor's window is disabled while a box or dialog is open");
  host_.SetMessageBoxAnswerer(nullptr);

  HostHandle bar = CallHost(hostfn::AppGetRibbonBar, HostHandle{0});
  CallHost(hostfn::RibbonCategoryShow, CallHost(hostfn::RibbonFindCategory, bar, "Test_Category"), 0);
  EXPECT_FALSE(automation.PressRibbonButton("Test_Button", &error));
  EXPECT_EQ(error, "the button's tab \"Test_Category\" is hidden");
  EXPECT_EQ(TestPluginEvents(), "pressed;");
}

TEST_F(HostTest, PlacesAreShownLeftActedOnAndReleasedWhenRemoved) {
  Load();
  Automation automation(host_);
  ClearTestPluginEvents();
  ASSERT_EQ(automation.Places().size(), 1u);
  EXPECT_EQ(automation.Places()[0].title, L"someone");
  std::string error;
  EXPECT_TRUE(automation.ShowPlace("File_Main_FilePageOpen", "Test_place_0", &error)) << error;
  EXPECT_TRUE(automation.Places()[0].shown);
  EXPECT_TRUE(automation.LeavePlace("File_Main_FilePageOpen", "Test_place_0"));
  automation.ActOnPlace("Test_place_0");
  HostHandle bar = CallHost(hostfn::AppGetRibbonBar, HostHandle{0});
  HostHandle page = CallHost(hostfn::RibbonFindBackstagePage, bar, "File_Main_FilePageOpen");
  EXPECT_EQ(CallHost(hostfn::BackstageHasPlace, page, "Test_place_0"), 1);
  CallHost(hostfn::BackstageRemovePlace, page, "Test_place_0");
  EXPECT_EQ(CallHost(hostfn::BackstageHasPlace, page, "Test_place_0"), 0);
  EXPECT_EQ(TestPluginEvents(), "placewindow:page;placereleased:page;placeclicked:Test_place_0;placereleased:page;");
}

TEST_F(HostTest, RecentItemsOpenPinAndRemoveThroughTheOwnersHandlers) {
  Load();
  Automation automation(host_);
  ClearTestPluginEvents();
  std::string error;
  EXPECT_TRUE(automation.OpenRecentItem("Test_List", 0, &error)) << error;
  EXPECT_TRUE(automation.PinRecentItem("Test_List", 0, true, &error)) << error;
  EXPECT_TRUE(automation.RecentLists()[0].items[0].pinned);
  EXPECT_TRUE(automation.RemoveRecentItem("Test_List", 0, &error)) << error;
  EXPECT_TRUE(automation.RecentLists()[0].items.empty());
  EXPECT_FALSE(automation.OpenRecentItem("Test_List", 0, &error));
  EXPECT_EQ(error, "the list has no item 0");
  EXPECT_EQ(TestPluginEvents(), "recentopen:k1;recentpin:k1:1;recentremoved:k1;");
}

}  // namespace
}  // namespace vhost

namespace vhost {
namespace {

// The editor is as strict as the real one: each rule the test plug-in is told to break is
// reported (the rows in which the plug-in keeps the rules are the tests above).
TEST(HostStrictness, EachRuleATestPluginBreaksIsReported) {
  const struct {
    const char* fault;
    bool loads;
    std::vector<std::string> problems;
  } rows[] = {
      {"main-version", false, {"answered version 65537 where the editor has 65536"}},
      {"plugin-id", true, {"fetched with plug-in id 8, which the editor gave no loaded module"}},
      {"orphan-child", true, {"child window \"orphan\" made without a parent window"}},
      {"worker-call", true, {"host function 149/415 (ConfigGetRoot) called from a worker thread"}},
      // Last: what it leaves keeps its code mapped.
      {"leave-behind",
       true,
       {"place callback record left registered at unload", "recent-list callback record left registered at unload",
        "left 1 windows at unload: \"Host Test window\"", "left 1 window hooks installed at unload"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fault);
    ClearProblems();
    setenv("VESKO_TEST_PLUGIN_FAULT", row.fault, 1);
    // A module whose code stays mapped keeps its globals for every later load of its path: that
    // row loads a copy of its own, so that the tests after this one load a fresh plug-in.
    std::string path = VESKO_HOST_TEST_PLUGIN;
    if (std::string(row.fault) == "leave-behind") {
      path = std::filesystem::temp_directory_path() / ("vesko-left-plugin-" + std::to_string(getpid()) + ".so");
      std::filesystem::copy_file(VESKO_HOST_TEST_PLUGIN, path, std::filesystem::copy_options::overwrite_existing);
    }
    {
      Host host;
      std::string error;
      EXPECT_EQ(host.LoadPlugin(path, &error) != nullptr, row.loads) << error;
      if (std::string(row.fault) == "orphan-child") {
        EXPECT_NE(TestPluginEvents().find("orphan:refused;"), std::string::npos);
      }
      host.UnloadPlugins();
    }
    if (path != VESKO_HOST_TEST_PLUGIN) std::filesystem::remove(path);  // its mapping stays
    unsetenv("VESKO_TEST_PLUGIN_FAULT");
    const std::vector<std::string> problems = Problems();
    for (const std::string& expected : row.problems) {
      bool found = false;
      for (const std::string& problem : problems) found |= problem.find(expected) != std::string::npos;
      EXPECT_TRUE(found) << expected << " not among " << ::testing::PrintToString(problems);
    }
  }
  ClearProblems();
}

TEST(HostFrames, EveryFrameHasItsOwnRibbonBarAndFilePages) {
  ClearProblems();
  HostOptions options;
  options.frameCount = 2;
  Host host(options);
  ASSERT_EQ(CallHost(hostfn::AppGetFrameCount), 2);
  HostHandle first = CallHost(hostfn::AppGetRibbonBar, CallHost(hostfn::AppGetFrame, 0));
  HostHandle second = CallHost(hostfn::AppGetRibbonBar, CallHost(hostfn::AppGetFrame, 1));
  EXPECT_NE(first, second);
  EXPECT_EQ(CallHost(hostfn::AppGetRibbonBar, HostHandle{0}), first);  // 0: the current frame
  EXPECT_EQ(CallHost(hostfn::AppGetFrame, 2), 0u);
  for (const char* page : {"File_Main_FilePageOpen", "File_Main_FilePageSaveAs"}) {
    HostHandle a = CallHost(hostfn::RibbonFindBackstagePage, first, page);
    HostHandle b = CallHost(hostfn::RibbonFindBackstagePage, second, page);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
  }
  EXPECT_EQ(CallHost(hostfn::RibbonFindBackstagePage, first, "File_Main_FilePageNew"), 0u);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST(HostConfigFolder, AnExistingFolderMustBeTheUsersOwnAndIsMadePrivate) {
  char pattern[] = "/tmp/vesko-config-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string base = pattern;
  auto modeOf = [](const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
  };
  const std::string open = base + "/open";
  mkdir(open.c_str(), 0700);
  chmod(open.c_str(), 0755);
  mkdir((base + "/real").c_str(), 0700);
  symlink((base + "/real").c_str(), (base + "/link").c_str());
  std::ofstream(base + "/file") << "x";
  struct Case {
    const char* name;
    std::string folder;
    const char* refusal;  // nullptr: used
  };
  std::vector<Case> cases = {
      {"missing", base + "/new", nullptr},
      {"open to others", open, nullptr},
      {"a link to a private folder", base + "/link", "is not a folder"},
      {"a link written with a slash", base + "/link/", "is not a folder"},
      {"a file", base + "/file", "is not a folder"},
  };
  if (geteuid() == 0) {  // only root can give a folder to another user
    mkdir((base + "/theirs").c_str(), 0700);
    EXPECT_EQ(chown((base + "/theirs").c_str(), 65534, 65534), 0);
    cases.push_back({"another user's", base + "/theirs", "belongs to another user"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options;
    options.configDirectory = c.folder;
    if (c.refusal == nullptr) {
      Host host(options);
      EXPECT_EQ(modeOf(c.folder), 0700u);
    } else {
      try {
        Host host(options);
        ADD_FAILURE() << "used";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
      }
      EXPECT_FALSE(Host::Exists());
    }
  }
  EXPECT_EQ(modeOf(base + "/real"), 0700u);
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace vhost
