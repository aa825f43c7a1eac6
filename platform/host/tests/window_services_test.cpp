// The editor's services that reach into windows: message boxes as real windows that tell the
// thread's CBT hook of their activation, and the language service over a module's resources.
#include <gtest/gtest.h>

#include <thread>

#include "platform/host/automation.h"
#include "platform/host/host.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/menu.h"
#include "platform/win/resources.h"

namespace vhost {
namespace {

// Calls a host function the way a plug-in does, by table and function number through the registry.
// The arguments are deduced first and converted afterwards, so a literal 0 arrives as an int and
// cannot stand for a null pointer.
template <typename Def, typename... A>
auto CallHost(const Def& def, A... args) {
  HostFunction f = Host::Current().registry().Fetch(def.table, def.function, 1);
  // The cast is unchecked. It holds only while the served function has exactly the signature that
  // the definition's Pointer type gives.
  return reinterpret_cast<typename Def::Pointer>(f)(args...);
}

// A hook procedure receives no user data, so the handle it must remove and the count it keeps are
// globals.
HHOOK hook = nullptr;
int activations = 0;

// Relabels and moves the OK and Cancel buttons of the next box, as a plug-in does.
LRESULT CALLBACK RelabelButtons(int code, WPARAM wParam, LPARAM lParam) {
  // For an activation, wParam is the handle of the window about to become active. Other codes pass
  // through, and returning 0 lets the operation go ahead.
  if (code == HCBT_ACTIVATE) {
    activations++;
    HWND box = reinterpret_cast<HWND>(wParam);
    HWND ok = GetDlgItem(box, IDOK);
    HWND cancel = GetDlgItem(box, IDCANCEL);
    if (ok && cancel) {
      SetWindowTextW(ok, L"Save as");
      SetWindowTextW(cancel, L"Continue");
      MoveWindow(cancel, 200, 90, 140, 23, TRUE);
      MoveWindow(ok, 40, 90, 150, 23, TRUE);
    }
    // The hook removes itself at the first activation, whether or not both buttons were found.
    // That is why a second box keeps its own labels and the count stays at 1.
    UnhookWindowsHookEx(hook);
    hook = nullptr;
  }
  return 0;
}

TEST(WindowServices, AMessageBoxTellsTheCbtHookAndShowsRelabelledButtons) {
  ClearProblems();
  Host host;
  hook = SetWindowsHookExW(WH_CBT, &RelabelButtons, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // Answers are queued before the boxes open, because each call below blocks until its box is
  // answered. They are used in order: OK for the first box, Cancel for the second.
  host.QueueMessageBoxAnswer(IDOK);
  host.QueueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(CallHost(hostfn::MessageBox, L"Saved in a temp file.", 0x2041u, L"Alfresco", 0, host.mainWindow), IDOK);
  EXPECT_EQ(CallHost(hostfn::MessageBox, L"Next box", 0x2041u, L"Alfresco", 0, host.mainWindow), IDCANCEL);
  EXPECT_EQ(activations, 1);

  auto boxes = host.messageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  ASSERT_EQ(boxes[0].buttons.size(), 2u);
  EXPECT_EQ(boxes[0].buttons[0].text, L"Save as");
  EXPECT_EQ(boxes[0].buttons[0].left, 40);
  // The hook moved this button to x 40 with a width of 150, so its right edge is 190, in the box's
  // client coordinates.
  EXPECT_EQ(boxes[0].buttons[0].right, 190);
  EXPECT_EQ(boxes[0].buttons[1].text, L"Continue");
  EXPECT_EQ(boxes[0].buttons[1].left, 200);
  EXPECT_EQ(boxes[0].owner, host.mainWindow);
  ASSERT_EQ(boxes[1].buttons.size(), 2u);
  EXPECT_EQ(boxes[1].buttons[0].text, L"OK");  // only the first box was hooked
  EXPECT_EQ(boxes[1].buttons[1].text, L"Cancel");
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// The handler of one message shows a box; the worker's result arrives while the box waits and
// is handled inside the box's own loop, before the box is answered.
class ResultWindow : public CWnd {
 public:
  // What happened, in order. The test compares the whole sequence, since the point is that the
  // result comes between opening and answer.
  std::vector<std::string> events;
  HostWindow owner = 0;
  std::function<void()> whileBoxOpen;
  LRESULT OnAsk(WPARAM, LPARAM) {
    events.push_back("box opens");
    // The 4 in 0x24 asks for Yes and No buttons. The call returns only once the box is answered,
    // so other messages to this window are handled inside it.
    int answer = CallHost(hostfn::MessageBox, L"Replace the file?", 0x24u, L"Alfresco", 0, owner);
    events.push_back("box answered " + std::to_string(answer));
    return 0;
  }
  LRESULT OnResult(WPARAM, LPARAM) {
    events.push_back("result");
    // Lets the test look at the state of the windows from within the box's loop.
    if (whileBoxOpen) whileBoxOpen();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(ResultWindow, CWnd)
  ON_MESSAGE(WM_USER + 1, &ResultWindow::OnAsk)
  ON_MESSAGE(WM_USER + 2, &ResultWindow::OnResult)
END_MESSAGE_MAP()
// clang-format on

TEST(WindowServices, AMessageBoxRunsItsOwnLoopSoAWorkersResultArrivesWhileItIsOpen) {
  ClearProblems();
  Host host;
  // Bounds the box's loop, so that a result which never arrives fails the test instead of hanging
  // it.
  platform::SetModalTimeout(10000);
  ResultWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, L"Results", WS_CHILD, CRect(0, 0, 0, 0),
                              CWnd::FromHandle(reinterpret_cast<HWND>(host.mainWindow)), 0));
  window.owner = host.mainWindow;
  // Set and read on the UI thread only, since the worker does no more than post a message. A plain
  // bool is therefore enough.
  bool resultHandled = false;
  bool ownerEnabledMeanwhile = true;
  window.whileBoxOpen = [&] {
    resultHandled = true;
    ownerEnabledMeanwhile = ::IsWindowEnabled(reinterpret_cast<HWND>(host.mainWindow)) != FALSE;
  };
  // Not yet, until the result has been handled; then Yes.
  host.SetMessageBoxAnswerer([&](const MessageBoxRecord&) { return resultHandled ? IDYES : 0; });
  std::thread worker;
  // Posted before the closure below. The handler is still waiting in its box when the closure's
  // turn comes, so the box's own loop runs the closure.
  window.PostMessage(WM_USER + 1);
  platform::PostToUiThread([&] {
    // The box is up now: a worker posts its result.
    worker = std::thread([&] { ::PostMessageW(window.m_hWnd, WM_USER + 2, 0, 0); });
  });
  ASSERT_TRUE(platform::PumpUntil([&] { return window.events.size() == 3; }, 5000));
  // Three events mean that the closure has run and started the thread, so there is a thread to
  // join.
  worker.join();
  // 6 is IDYES, the value the answerer gives once the result has been handled.
  EXPECT_EQ(window.events, (std::vector<std::string>{"box opens", "result", "box answered 6"}));
  EXPECT_FALSE(ownerEnabledMeanwhile) << "the owner takes no input while its box is open";
  EXPECT_TRUE(::IsWindowEnabled(reinterpret_cast<HWND>(host.mainWindow)));
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST(WindowServices, ATaskModalBoxWithoutAnOwnerDisablesTheThreadsWindows) {
  ClearProblems();
  Host host;
  HWND main = reinterpret_cast<HWND>(host.mainWindow);
  bool mainEnabledMeanwhile = true;
  // The answerer runs while the box is open, which makes it the place to see whether the main
  // window is disabled at that time.
  host.SetMessageBoxAnswerer([&](const MessageBoxRecord&) {
    mainEnabledMeanwhile = ::IsWindowEnabled(main) != FALSE;
    return IDOK;
  });
  // No owner is passed, and 0x2041 contains the task-modal bit 0x2000. Together they make the box
  // disable the thread's top-level windows.
  EXPECT_EQ(CallHost(hostfn::MessageBox, L"Saved in a temp file.", 0x2041u, L"Alfresco", 0, HostWindow{0}), IDOK);
  EXPECT_FALSE(mainEnabledMeanwhile);
  EXPECT_TRUE(::IsWindowEnabled(main));
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// Builds the strings, dialog and menu that the tests below look up by number. The numbers here and
// in the tests must agree.
platform::ModuleResources TestResources() {
  platform::ModuleResources resources;
  resources.strings = {{12112, L"Vesko Archive Connector"}};
  platform::DialogTemplate dialog;
  dialog.id = 12085;
  dialog.style = WS_POPUP | WS_CAPTION;
  dialog.caption = L"Document Properties";
  dialog.cx = 200;
  dialog.cy = 100;
  platform::DialogItemTemplate ok;
  ok.id = 1;
  ok.kind = platform::ControlKind::Button;
  ok.text = L"OK";
  ok.x = 10, ok.y = 80, ok.cx = 50, ok.cy = 14;
  platform::DialogItemTemplate label;
  label.id = 2000;
  label.kind = platform::ControlKind::Static;
  label.text = L"Description";
  label.x = 10, label.y = 10, label.cx = 80, label.cy = 8;
  dialog.items = {ok, label};
  resources.dialogs = {dialog};
  platform::MenuTemplate menu;
  menu.id = 12139;
  platform::MenuItemTemplate popup;
  popup.text = L"Folder";
  // The popup carries no id, so the menu translation has to match it by position. Its two children
  // are matched by their command ids.
  popup.flags = MF_POPUP;
  platform::MenuItemTemplate open;
  open.id = 12146;
  open.text = L"Open";
  platform::MenuItemTemplate remove;
  remove.id = 12136;
  remove.text = L"Remove from list";
  popup.children = {open, remove};
  menu.items = {popup};
  resources.menus = {menu};
  return resources;
}

// Registered during static initialisation and kept until the program ends, so the templates are
// there before the first test runs.
const platform::ResourceRegistration kResources(platform::ThisModuleInstance(), TestResources());

// Asks twice: a null buffer gives the size in bytes, then the text is fetched into a buffer of
// that size. An unknown id reports 0 bytes and becomes an empty string.
std::wstring LoadString(HostHandle service, int id) {
  int bytes = CallHost(hostfn::ResLoadString, service, id, static_cast<wchar_t*>(nullptr), 0);
  if (bytes == 0) return L"";
  // One zeroed element more than the service is told about ends the text. For 23 characters the
  // buffer has 24 elements.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(bytes) / sizeof(wchar_t) + 1, L'\0');
  CallHost(hostfn::ResLoadString, service, id, buffer.data(), bytes);  // no room for the NUL
  return buffer.data();
}

TEST(WindowServices, TheLanguageServiceTranslatesStringsAndDialogs) {
  ClearProblems();
  Host host;
  HostModuleInstance module = reinterpret_cast<HostModuleInstance>(platform::ThisModuleInstance());
  HostHandle service = CallHost(hostfn::ResOpen, module);
  EXPECT_EQ(LoadString(service, 12112), L"Vesko Archive Connector");
  EXPECT_EQ(CallHost(hostfn::ResLoadString, service, 12112, static_cast<wchar_t*>(nullptr), 0),
            static_cast<int>(23 * sizeof(wchar_t)));
  EXPECT_EQ(LoadString(service, 99999), L"");

  // Language 1 puts its texts between angle quotes, so a translated text can be told from the
  // original.
  CallHost(hostfn::ResSetLanguage, service, 1);
  EXPECT_EQ(LoadString(service, 12112), L"\u00ABVesko Archive Connector\u00BB");

  CDialog dialog(12085, nullptr, platform::ThisModuleInstance());
  ASSERT_TRUE(dialog.Create(12085));
  // The window shows template 12085, and the same number tells the service which template to take
  // the texts from.
  CallHost(hostfn::ResTranslateDialog, service, reinterpret_cast<HostWindow>(dialog.m_hWnd), 12085);
  EXPECT_EQ(std::wstring(dialog.GetWindowTextString()), L"\u00ABDocument Properties\u00BB");
  EXPECT_EQ(std::wstring(dialog.GetDlgItem(2000)->GetWindowTextString()), L"\u00ABDescription\u00BB");
  EXPECT_EQ(std::wstring(dialog.GetDlgItem(1)->GetWindowTextString()), L"\u00ABOK\u00BB");
  dialog.DestroyWindow();

  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(platform::ThisModuleInstance(), 12139));
  CallHost(hostfn::ResTranslateMenu, service, reinterpret_cast<HostWord>(menu.GetSafeHmenu()), 12139);
  CString text;
  // The item lies inside the popup. A search by command id from the top menu reaches it there.
  menu.GetMenuString(12136, text, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(text), L"\u00ABRemove from list\u00BB");
  menu.GetSubMenu(0)->GetMenuString(12146, text, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(text), L"\u00ABOpen\u00BB");
  menu.DestroyMenu();
  CallHost(hostfn::ResClose, service);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vhost

namespace vhost {
namespace {

// Holds each click with the user data that came along, so the test can check both the row and the
// pointer handed back.
std::vector<std::pair<int, void*>> clicks;
void OnRowClicked(int item, void* userData) { clicks.emplace_back(item, userData); }

TEST(WindowServices, AHostListOverADialogItemKeepsRowsAndCallsBack) {
  ClearProblems();
  Host host;
  Automation automation(host);
  CDialog dialog(12085, nullptr, platform::ThisModuleInstance());
  ASSERT_TRUE(dialog.Create(12085));
  CWnd* item = dialog.GetDlgItem(2000);
  HWND itemWindow = item->m_hWnd;
  HostHandle list = CallHost(hostfn::WrapControl, static_cast<void*>(item), 2000, hostfn::kHostList, 0);
  ASSERT_NE(list, 0u);

  // The plug-in binds the host's window object to its own item, as the place page does.
  auto* object = static_cast<CWnd*>(CallHost(hostfn::ListGetWnd, list));
  ASSERT_NE(object, nullptr);
  // The object has to let go of the window the host made for it before it can take the item's
  // window. From here on, rows also go to the item.
  object->Detach();
  object->Attach(itemWindow);

  // Only the address matters: it must come back unchanged in the click callback.
  int page = 0;
  CallHost(hostfn::ListSetUserData, list, static_cast<void*>(&page), 0);
  CallHost(hostfn::ListSetClickCallback, list, &OnRowClicked);
  CallHost(hostfn::ListBeginUpdate, list);
  // The return value is the row's index, counted from 0 since the update began. Later calls use it
  // to name the row.
  EXPECT_EQ(CallHost(hostfn::ListAddItem, list, L"documents\n/Sites/documents", HostHandle{0}), 0);
  EXPECT_EQ(CallHost(hostfn::ListAddItem, list, L"hr\n/Sites/hr", HostHandle{0}), 1);
  CallHost(hostfn::ListEndUpdate, list);
  static char key[] = "key";
  CallHost(hostfn::ListSetItemData, list, 1, static_cast<void*>(key));
  CallHost(hostfn::ListSetItemPinned, list, 1, 1, 0);
  EXPECT_EQ(CallHost(hostfn::ListGetItemData, list, 1), static_cast<void*>(key));
  EXPECT_EQ(CallHost(hostfn::ListIsItemPinned, list, 1), 1);
  EXPECT_EQ(CallHost(hostfn::ListIsItemPinned, list, 0), 0);

  ASSERT_EQ(automation.HostList(2000), list);
  std::string error;
  // Nobody clicks a row of a list that is not on the screen.
  item->ShowWindow(SW_HIDE);
  EXPECT_FALSE(automation.ActOnHostListRow(list, 1, false, &error));
  EXPECT_EQ(error, "the list is not shown");
  // The dialog template has no WS_VISIBLE, so the dialog must be shown as well as its item before
  // a row can be clicked.
  dialog.ShowWindow(SW_SHOW);
  item->ShowWindow(SW_SHOW);
  EXPECT_TRUE(automation.ActOnHostListRow(list, 1, false, &error)) << error;
  EXPECT_FALSE(automation.ActOnHostListRow(list, 1, true, &error));  // no pin handler was set
  ASSERT_EQ(clicks.size(), 1u);
  // The refused attempts added nothing, so the single click is the one made while the list was
  // visible.
  EXPECT_EQ(clicks[0], (std::pair<int, void*>{1, &page}));

  // Refilling starts from no rows.
  CallHost(hostfn::ListBeginUpdate, list);
  // An update with no rows added leaves the list empty, because beginning it has dropped the
  // earlier rows.
  CallHost(hostfn::ListEndUpdate, list);
  EXPECT_TRUE(automation.HostControls()[0].second.rows.empty());

  CallHost(hostfn::ListDestroy, list);
  EXPECT_TRUE(::IsWindow(itemWindow));  // the dialog keeps its item
  EXPECT_EQ(Problems(), std::vector<std::string>{});
  CallHost(hostfn::ListAddItem, list, L"late", HostHandle{0});
  EXPECT_EQ(Problems().size(), 1u);  // a destroyed list's handle is stale
  ClearProblems();
  dialog.DestroyWindow();
}

}  // namespace
}  // namespace vhost
