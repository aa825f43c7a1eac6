// What the end-to-end scenarios share. `ScenarioFolder` gives a scenario its own editor
// configuration, working-copy folder ($TMPDIR) and key file. `OfferServer` and
// `RememberServerAddress` make the Sign In dialog offer a test server's address. There are
// two ways to play the user. `ScriptedUser` acts on the editor's UI thread, from a timer that
// also runs in the loops of modal dialogs, one step after the other. The driver-thread helpers
// (`RunAlfrescoOpenEntry`, `Eventually`, `SignInFromDriver`) act from a thread of their own
// while the UI thread runs an entry. The dialog and control ids are the module's own, in
// resources/resource_ids.h; the names the editor shows the module's additions by are here.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/host/plugin_loader.h"
#include "platform/mfc/dialog.h"
#include "resources/resource_ids.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vhost {

namespace res = vesko::res;

// The module's exported table and its two entries.
inline constexpr const char* kAlfrescoTable = "Alfresco Extension HFT";
inline constexpr int kOpenEntry = 0, kSaveAsEntry = 1;
// The editor's recent lists and backstage pages that hold the module's items and places.
inline constexpr const char* kAlfrescoRecentList = "Ribbon_Recent_File_List_ID_ALFRESCO";
inline constexpr const char* kArchiveRecentList = "Ribbon_Recent_File_List_ID_VESKO_ARCHIVE";
inline constexpr const char* kOpenPage = "File_Main_FilePageOpen";
inline constexpr const char* kSaveAsPage = "File_Main_FilePageSaveAs";
// The ribbon buttons of the module's tab.
inline constexpr const char* kCheckOutButton = "VeskoArchive_Toolbar_ID_Check_Out";
inline constexpr const char* kCheckInButton = "VeskoArchive_Toolbar_ID_Check_In";
inline constexpr const char* kDiscardCheckOutButton = "VeskoArchive_Toolbar_ID_Discard_CheckOut";

// A folder of the scenario's own, removed at the end: the editor's configuration (`options`),
// the module's working copies ($TMPDIR points here) and its key file. Both settings come back
// when the folder goes; declared before the editor, it goes after it.
class ScenarioFolder {
 public:
  ScenarioFolder();
  ScenarioFolder(const ScenarioFolder&) = delete;
  ScenarioFolder& operator=(const ScenarioFolder&) = delete;

  const vtest::TempDir dir;
  HostOptions options;  // configuration in dir/config

 private:
  vtest::ScopedEnv tmpdir_, keyFile_;
};

// A document of `server` as the module remembers one that alice opened, written into the
// configuration of `options`: `path` first on the Alfresco recent list.
void RememberRecentDocument(const HostOptions& options, const vtest::CmisServer& server, const std::wstring& path);

// The address the Sign In dialog offers: the test server's binding address.
void OfferServer(Host& host, const std::string& bindingUrl);
// The same, written into the configuration of `options` for a console editor run after it.
void RememberServerAddress(const HostOptions& options, const std::string& bindingUrl);

// The editor of a scenario in this process, with the module loaded (`loaded`, else the failure
// said) and its Sign In dialog offering `bindingUrl` when one is given. The module is unloaded
// when the editor goes.
struct ScenarioEditor {
  explicit ScenarioEditor(const HostOptions& options, const std::string& bindingUrl = "");
  ~ScenarioEditor();
  ScenarioEditor(const ScenarioEditor&) = delete;
  ScenarioEditor& operator=(const ScenarioEditor&) = delete;

  Host host;
  Automation automation;
  DialogAutomation dialogs;
  bool loaded = false;
};

// Runs the console editor on the module, with the configuration of `options` and this script
// (and any further arguments), to its end or for 60 s at the most.
vtest::ProcessResult RunConsoleEditor(const HostOptions& options, const std::string& script,
                                      const std::vector<std::string>& more = {});
// The same, started, for a caller that reads its output line by line as it comes.
vtest::ChildProcess StartConsoleEditor(const HostOptions& options, const std::string& script);

// The user of a scenario, acting on the editor's UI thread. A timer tries the next step every
// 20 ms in whatever loop runs (the editor's, a modal dialog's, a message box's). A step that
// does not find what it waits for returns false and is tried again. One that finds it acts and
// returns true, and the user goes on to the next. A step may start a modal loop; that loop then
// runs the steps after it. One user acts at a time.
class ScriptedUser {
 public:
  using Step = std::function<bool()>;

  explicit ScriptedUser(DialogAutomation& dialogs);
  ~ScriptedUser();
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  // Starts the timer on these steps (dialogs left running by a fault end after 30 s).
  void Start(std::vector<Step> steps);
  void Stop();
  // How many steps have acted (a step counts from the moment it starts to act).
  std::size_t StepsDone() const { return next_; }
  bool Finished() const { return next_ == steps_.size(); }

  // Looked at on every tick, before the step.
  std::function<void()> watch;
  // The first action that failed or the first `Expect` that did not hold; "" while none has.
  std::string error;
  void Expect(bool ok, const std::string& what);

  DialogAutomation& dialogs() const { return dialogs_; }
  // A control of a dialog the user can work in now: shown, and not disabled by a box it owns.
  std::optional<ControlView> Control(unsigned dialogId, int id) const;
  // The row of the browser's file list with this name, in a browser the user can work in; -1
  // when there is none.
  int BrowserRow(const std::wstring& name) const;

  // Steps every scenario takes: signing in once the Sign In dialog shows (as the test
  // servers' alice, or as `user`); double-clicking a
  // row of the browser's list once it shows; selecting a row and clicking a browser button;
  // choosing the version (a Check In dialog's radio button) and OK once Check In shows;
  // closing the browser once `condition` holds.
  Step SignInAsAlice();
  Step SignIn(const std::wstring& user, const std::wstring& password);
  Step DoubleClickRow(const std::wstring& name);
  Step SelectRowAndClick(const std::wstring& name, int button);
  Step CheckIn(int version);
  Step CloseBrowserWhen(std::function<bool()> condition);

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

  DialogAutomation& dialogs_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  UINT_PTR timer_ = 0;
};

// Edits the active document with `mark` and saves it, waits for the save's upload (it runs on a
// worker) and returns what the document's file then holds.
std::string EditAndSave(Automation& automation, const std::string& mark);

// Runs `entry` of the module's table (kOpenEntry, kSaveAsEntry) while `user` takes the steps it
// was started on, until they are all taken and the browser has closed (30 s at the most); then
// stops the user and expects no error of its.
void RunEntryUntilTheBrowserCloses(Automation& automation, ScriptedUser& user, int entry);

// Polls from a driver thread until the condition holds; false when the time is up.
bool Eventually(const std::function<bool()>& condition, int timeoutMs = 20000);

// The first row of a folder's listing below the root.
inline const std::wstring kParentFolderRow = L"...parent folder...";

// From a driver thread: waits until the browser shows, its list enabled and with exactly these
// rows; false when the time is up.
bool BrowserShowsRows(const DialogAutomation& dialogs, const std::vector<std::wstring>& rows);

// A control of an open dialog, shown or not; ShownControl: only of a shown dialog.
std::optional<ControlView> Control(const DialogAutomation& dialogs, unsigned templateId, int id);
std::optional<ControlView> ShownControl(const DialogAutomation& dialogs, unsigned templateId, int id);

// From a driver thread: waits for the Sign In dialog, fills in the address, the user and the
// password, and clicks Sign In; false (and `error`) when one of them fails.
bool SignInFromDriver(DialogAutomation& dialogs, const std::string& bindingUrl, const std::wstring& user,
                      const std::wstring& password, std::string* error);
// The same as the test servers' alice.
bool SignInAsAliceFromDriver(DialogAutomation& dialogs, const std::string& bindingUrl, std::string* error);

// Loads the module into an editor with these options and runs the Alfresco open entry on this
// thread while `user` acts on a thread of its own; `after` looks at the editor once both are
// done.
void RunAlfrescoOpenEntry(const HostOptions& options, const std::function<void(Automation&, DialogAutomation&)>& user,
                          const std::function<void(Host&, Automation&)>& after = nullptr);

}  // namespace vhost
