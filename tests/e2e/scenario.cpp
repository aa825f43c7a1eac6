// The shared set-up of the end-to-end scenarios and the two ways they play the user.
#include "tests/e2e/scenario.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/mfc/thread.h"
#include "repository/protection.h"

namespace vhost {

// These helpers prepare an editor's configuration, load the module and play the user in two ways.
// On the UI thread, `Start` stores closures that `Tick` polls through the file-wide `acting`
// pointer, and `next_` records how far they have come. On a driver thread, the free functions poll
// dialog snapshots through `Eventually` while the UI thread keeps pumping messages. The step
// factories capture `this`, so a `ScriptedUser` has to outlive the steps it made. Preferences are
// set before the module loads.
ScenarioFolder::ScenarioFolder()
    : tmpdir_("TMPDIR", dir.path()), keyFile_("VESKO_CONNECTOR_KEY_FILE", dir.file("protection.key")) {
  // `dir` is declared before the other members, so its path exists when they are set up, and the
  // environment settings are undone before it is destroyed.
  options.configDirectory = dir.file("config");
}

// The temporary `Host` ends with this call, so an editor made later on the same options finds the
// entry.
void RememberRecentDocument(const HostOptions& options, const vtest::CmisServer& server, const std::wstring& path) {
  Host host(options);
  const std::wstring s = L"#{SMX}", alice = Widen(vtest::CmisServer::kAlice);
  // The seven fields joined by `s` form the entry's name, in the place where `OfferServer` passes
  // a plain name; L"10" is the value stored under it.
  host.preferences().Set(L"Alfresco\\UnPinned\\Files",
                         alice + s + vesko::ProtectValue(Widen(vtest::CmisServer::kAlicePassword)) + s +
                             Widen(server.bindingUrl()) + s + Widen(server.repositoryId()) + s + alice + s + path + s +
                             L"2",
                         L"10");
}

void OfferServer(Host& host, const std::string& bindingUrl) {
  host.preferences().Set(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco", Widen(bindingUrl));
}

void RememberServerAddress(const HostOptions& options, const std::string& bindingUrl) {
  Host host(options);
  OfferServer(host, bindingUrl);
}

ScenarioEditor::ScenarioEditor(const HostOptions& options, const std::string& bindingUrl)
    : host(options), automation(host) {
  // The address goes in before the module loads, so it is there whenever the module first reads
  // it.
  if (!bindingUrl.empty()) OfferServer(host, bindingUrl);
  std::string error;
  // A constructor cannot use ASSERT, which returns, so a failed load is only recorded here and the
  // caller has to check `loaded`.
  loaded = host.LoadPlugin(VESKO_PLUGIN_PATH, &error) != nullptr;
  EXPECT_TRUE(loaded) << error;
}

// The destructor body runs before the members are destroyed, so the module unloads while `host`,
// `automation` and `dialogs` still exist.
ScenarioEditor::~ScenarioEditor() { host.UnloadPlugins(); }

namespace {
std::vector<std::string> ConsoleEditorArguments(const HostOptions& options, const std::string& script) {
  return {"--plugin", VESKO_PLUGIN_PATH, "--config", options.configDirectory, "--script", script};
}
}  // namespace

vtest::ProcessResult RunConsoleEditor(const HostOptions& options, const std::string& script,
                                      const std::vector<std::string>& more) {
  std::vector<std::string> arguments = ConsoleEditorArguments(options, script);
  arguments.insert(arguments.end(), more.begin(), more.end());
  return vtest::runProcess(VESKO_EDITOR_EXE, arguments, std::chrono::milliseconds(60000));
}

vtest::ChildProcess StartConsoleEditor(const HostOptions& options, const std::string& script) {
  return vtest::ChildProcess(VESKO_EDITOR_EXE, ConsoleEditorArguments(options, script));
}

namespace {
// A timer without a window hands its callback no pointer of ours, so `Tick` finds its user here.
// It needs no lock, as the callback runs on the thread that set the timer, when that thread
// dispatches messages.
ScriptedUser* acting = nullptr;
}

ScriptedUser::ScriptedUser(DialogAutomation& dialogs) : dialogs_(dialogs) {}

ScriptedUser::~ScriptedUser() { Stop(); }

// Stopping first keeps a restarted user from leaving its old timer running. `error` and `watch`
// are not reset, so an earlier failure stays on record.
void ScriptedUser::Start(std::vector<Step> steps) {
  Stop();
  steps_ = std::move(steps);
  next_ = 0;
  acting = this;
  platform::SetModalTimeout(30000);
  // With no window, Windows chooses the timer's id, and `Stop` needs that returned id to end it.
  timer_ = ::SetTimer(nullptr, 0, 20, &Tick);
}

// May be called repeatedly. It clears `acting` only when that is this user, and leaves `next_`
// alone so that `Finished` still answers afterwards.
void ScriptedUser::Stop() {
  if (timer_ != 0) ::KillTimer(nullptr, timer_);
  timer_ = 0;
  if (acting == this) acting = nullptr;
}

void CALLBACK ScriptedUser::Tick(HWND, UINT, UINT_PTR, DWORD) {
  ScriptedUser* user = acting;
  if (!user) return;
  if (user->watch) user->watch();
  // `watch` has already run by now, so it goes on looking after the last step is taken.
  if (user->next_ >= user->steps_.size()) return;
  const std::size_t step = user->next_;
  user->next_ = step + 1;  // before running: a step may start a nested loop that runs the next
  // A step may return false only if it has not acted. With `next_` at 1, the step runs with it at
  // 2 and false puts it back to 1. If the step opened a loop that ran steps 2 and 3, `next_` is 4
  // by now and true leaves it there; false would repeat them.
  if (!user->steps_[step]()) user->next_ = step;
}

void ScriptedUser::Expect(bool ok, const std::string& what) {
  if (!ok && error.empty()) error = what;
}

std::optional<ControlView> ScriptedUser::Control(unsigned dialogId, int id) const {
  auto d = dialogs_.Dialog(dialogId);
  if (d && d->visible && ::IsWindowEnabled(reinterpret_cast<HWND>(d->window)))
    for (const ControlView& c : d->controls)
      if (c.id == id) return c;
  return std::nullopt;
}

// Names must match exactly and the first match wins. -1 also covers a browser that is absent,
// hidden or disabled, so the steps simply try again.
int ScriptedUser::BrowserRow(const std::wstring& name) const {
  if (auto list = Control(res::kDlgFileBrowser, res::kIdcBrowserFileList))
    for (std::size_t i = 0; i < list->items.size(); ++i)
      if (list->items[i] == name) return static_cast<int>(i);
  return -1;
}

ScriptedUser::Step ScriptedUser::SignInAsAlice() {
  return SignIn(Widen(vtest::CmisServer::kAlice), Widen(vtest::CmisServer::kAlicePassword));
}

ScriptedUser::Step ScriptedUser::SignIn(const std::wstring& user, const std::wstring& password) {
  // The strings are captured by value because the step runs long after the arguments are gone.
  // Once the dialog is found the step returns true even if an action fails, so failures show in
  // `error` and are not retried.
  return [this, user, password] {
    if (!Control(res::kDlgSignIn, res::kIdcSignInUser)) return false;
    dialogs_.Type(res::kIdcSignInUser, user, &error, res::kDlgSignIn);
    dialogs_.Type(res::kIdcSignInPassword, password, &error, res::kDlgSignIn);
    dialogs_.Click(res::kIdcSignInButton, &error, res::kDlgSignIn);
    return true;
  };
}

ScriptedUser::Step ScriptedUser::DoubleClickRow(const std::wstring& name) {
  return [this, name] {
    const int row = BrowserRow(name);
    if (row < 0) return false;
    dialogs_.DoubleClick(res::kIdcBrowserFileList, row, &error, res::kDlgFileBrowser);
    return true;
  };
}

ScriptedUser::Step ScriptedUser::SelectRowAndClick(const std::wstring& name, int button) {
  return [this, name, button] {
    const int row = BrowserRow(name);
    if (row < 0) return false;
    dialogs_.Select(res::kIdcBrowserFileList, row, &error, res::kDlgFileBrowser);
    dialogs_.Click(button, &error, res::kDlgFileBrowser);
    return true;
  };
}

ScriptedUser::Step ScriptedUser::CheckIn(int version) {
  return [this, version] {
    // `version` is the radio button's control id: it serves both as the sign that the dialog is
    // ready and as the button to click.
    if (!Control(res::kDlgCheckIn, version)) return false;
    dialogs_.Click(version, &error, res::kDlgCheckIn);
    dialogs_.Click(IDOK, &error, res::kDlgCheckIn);
    return true;
  };
}

ScriptedUser::Step ScriptedUser::CloseBrowserWhen(std::function<bool()> condition) {
  return [this, condition] {
    // Only `condition` is checked here, so it must itself cover that the browser is up again.
    // Whatever it captures by reference must live until the step has run.
    if (!condition()) return false;
    dialogs_.Close(&error, res::kDlgFileBrowser);
    return true;
  };
}

std::string EditAndSave(Automation& automation, const std::string& mark) {
  EXPECT_TRUE(automation.EditDocument(mark));
  EXPECT_TRUE(automation.SaveDocument());
  // No live workers means the upload has ended, not that the server accepted it.
  EXPECT_TRUE(automation.WaitFor([] { return platform::LiveWorkerCount() == 0; }, 20000));
  return vtest::readFile(Narrow(automation.DocumentPath(automation.host().activeDocument())));
}

void RunEntryUntilTheBrowserCloses(Automation& automation, ScriptedUser& user, int entry) {
  std::string error;
  EXPECT_TRUE(automation.CallTableEntry(kAlfrescoTable, 1, entry, &error)) << error;
  // Both parts are needed: `Finished` turns true as soon as the last step starts, when the browser
  // may still be open.
  EXPECT_TRUE(
      automation.WaitFor([&] { return user.Finished() && !user.dialogs().Dialog(res::kDlgFileBrowser); }, 30000));
  user.Stop();
  EXPECT_EQ(user.error, "");
}

// Sleeps without pumping messages, so on the UI thread it would hold up the very dialogs it waits
// for.
bool Eventually(const std::function<bool()>& condition, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look counts a condition that came true during the final sleep; a timeout of 0 still
  // checks once.
  return condition();
}

std::optional<ControlView> Control(const DialogAutomation& dialogs, unsigned templateId, int id) {
  auto dialog = dialogs.Dialog(templateId);
  if (!dialog) return std::nullopt;
  for (const ControlView& control : dialog->controls)
    if (control.id == id) return control;
  return std::nullopt;
}

// The dialog is looked up twice, so one that closes in between gives no control.
std::optional<ControlView> ShownControl(const DialogAutomation& dialogs, unsigned templateId, int id) {
  auto dialog = dialogs.Dialog(templateId);
  if (!dialog || !dialog->visible) return std::nullopt;
  return Control(dialogs, templateId, id);
}

bool BrowserShowsRows(const DialogAutomation& dialogs, const std::vector<std::wstring>& rows) {
  return Eventually([&] {
    auto list = ShownControl(dialogs, res::kDlgFileBrowser, res::kIdcBrowserFileList);
    // The comparison covers the order too, and below the root `rows` has to include
    // `kParentFolderRow`.
    return list && list->enabled && list->items == rows;
  });
}

bool SignInFromDriver(DialogAutomation& dialogs, const std::string& bindingUrl, const std::wstring& user,
                      const std::wstring& password, std::string* error) {
  if (!Eventually([&] { return ShownControl(dialogs, res::kDlgSignIn, res::kIdcSignInUser).has_value(); })) {
    *error = "the Sign In dialog did not show";
    return false;
  }
  // The chain stops at the first failure, so Sign In is clicked only when all three fields were
  // filled in.
  return dialogs.Type(res::kIdcSignInServerUrl, Widen(bindingUrl), error, res::kDlgSignIn) &&
         dialogs.Type(res::kIdcSignInUser, user, error, res::kDlgSignIn) &&
         dialogs.Type(res::kIdcSignInPassword, password, error, res::kDlgSignIn) &&
         dialogs.Click(res::kIdcSignInButton, error, res::kDlgSignIn);
}

bool SignInAsAliceFromDriver(DialogAutomation& dialogs, const std::string& bindingUrl, std::string* error) {
  return SignInFromDriver(dialogs, bindingUrl, Widen(vtest::CmisServer::kAlice),
                          Widen(vtest::CmisServer::kAlicePassword), error);
}

void RunAlfrescoOpenEntry(const HostOptions& options, const std::function<void(Automation&, DialogAutomation&)>& user,
                          const std::function<void(Host&, Automation&)>& after) {
  Host host(options);
  std::string error;
  PluginModule* module = host.LoadPlugin(VESKO_PLUGIN_PATH, &error);
  // ASSERT returns from the function, which is fine here because the driver thread does not exist
  // yet.
  ASSERT_NE(module, nullptr) << error;
  Automation automation(host);
  DialogAutomation dialogs;
  std::atomic<bool> done{false};
  std::thread driver([&] {
    user(automation, dialogs);
    // An ASSERT that fails inside `user` returns from `user` alone, so the flag is still set and
    // the pump ends.
    done = true;
  });
  EXPECT_TRUE(automation.CallTableEntry(kAlfrescoTable, 1, kOpenEntry, &error)) << error;
  // The driver's last look at the dialogs is answered here.
  EXPECT_TRUE(platform::PumpUntil([&] { return done.load(); }, 60000));
  // Joining before the pump could deadlock, with the driver waiting for an answer from a thread
  // that is blocked in the join.
  driver.join();
  if (after) after(host, automation);
  module->Unload();
}

}  // namespace vhost
