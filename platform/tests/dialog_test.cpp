#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/mfc/mfc.h"
#include "platform/win/problems.h"

namespace {

using platform::ControlKind;
using platform::DialogItemTemplate;
using platform::DialogTemplate;

constexpr UINT kSignIn = 100, kNested = 101, kHidden = 102;
constexpr UINT kName = 1001, kMajor = 1002, kMinor = 1003, kNone = 1004, kGo = 1005, kSave = 1006;

DialogItemTemplate item(UINT id, ControlKind kind, DWORD style, const wchar_t* text, int x, int y, int cx, int cy,
                        bool visible = true) {
  DialogItemTemplate t;
  t.id = id, t.kind = kind, t.style = style, t.text = text, t.visible = visible;
  t.x = x, t.y = y, t.cx = cx, t.cy = cy;
  return t;
}

DialogTemplate signInTemplate() {
  DialogTemplate t;
  t.id = kSignIn;
  t.caption = L"Sign In";
  t.cx = 279, t.cy = 158;
  t.exStyle = WS_EX_STATICEDGE;
  t.items = {item(kName, ControlKind::Edit, WS_TABSTOP | ES_AUTOHSCROLL, L"", 10, 10, 100, 14),
             item(kMajor, ControlKind::Button, BS_AUTORADIOBUTTON | WS_GROUP, L"Major", 10, 30, 50, 10),
             item(kMinor, ControlKind::Button, BS_AUTORADIOBUTTON, L"Minor", 10, 42, 50, 10),
             item(kNone, ControlKind::Button, BS_AUTORADIOBUTTON, L"None", 10, 54, 50, 10),
             item(kGo, ControlKind::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, L"Open", 150, 120, 50, 14),
             item(kSave, ControlKind::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, L"Save", 150, 138, 50, 14, false),
             item(IDCANCEL, ControlKind::Button, BS_PUSHBUTTON, L"Cancel", 210, 120, 50, 14)};
  return t;
}

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetUiThread();
    platform::SetModalTimeout(10000);
    DialogTemplate nested;
    nested.id = kNested;
    nested.caption = L"Inner";
    nested.cx = 100, nested.cy = 50;
    DialogTemplate hidden = nested;
    hidden.id = kHidden;
    hidden.style &= ~WS_VISIBLE;
    resources_ = std::make_unique<platform::ResourceRegistration>(
        platform::ThisModuleInstance(), platform::ModuleResources{{}, {signInTemplate(), nested, hidden}, {}, {}});
  }
  void TearDown() override { platform::SetModalTimeout(INFINITE); }
  std::unique_ptr<platform::ResourceRegistration> resources_;
};

// A dialog with the shapes module dialogs use: bindings, handlers, a colour answer.
class SignIn : public CDialogEx {
 public:
  SignIn() : CDialogEx(kSignIn) {}
  CEdit name;
  CButton go;
  std::vector<std::wstring> events;
  CBrush white{RGB(255, 255, 255)};
  std::function<void(SignIn&)> onInit;
  std::function<void(SignIn&)> onShown;  // run by WM_USER + 2

  BOOL OnInitDialog() override {
    CDialogEx::OnInitDialog();
    events.push_back(L"init");
    if (onInit) onInit(*this);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kName, name);
    DDX_Control(dx, kGo, go);
  }
  void OnGo() { events.push_back(L"go:" + name.GetWindowTextString().str()); }
  void OnNameChanged() { events.push_back(L"changed"); }
  LRESULT OnResult(WPARAM w, LPARAM) {
    events.push_back(L"result:" + std::to_wstring(w));
    EndDialog(static_cast<INT_PTR>(w));
    return 0;
  }
  LRESULT OnShown(WPARAM, LPARAM) {
    if (onShown) onShown(*this);
    return 0;
  }
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
    if (kind == CTLCOLOR_STATIC) dc->SetTextColor(RGB(0, 0, 0));
    return white;
  }
  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(SignIn, CDialogEx)
  ON_BN_CLICKED(kGo, &SignIn::OnGo)
  ON_EN_CHANGE(kName, &SignIn::OnNameChanged)
  ON_MESSAGE(WM_USER + 1, &SignIn::OnResult)
  ON_MESSAGE(WM_USER + 2, &SignIn::OnShown)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()
// clang-format on

TEST(DialogUnits, MapToPixelsScaledByTheDpi) {
  struct Case {
    int dpi;
    CRect expected;
  } cases[] = {{96, CRect(15, 13, 90, 36)}, {120, CRect(19, 16, 113, 45)}, {144, CRect(23, 20, 135, 54)}};
  for (const Case& c : cases) {
    platform::SetScreenDpi(c.dpi);
    EXPECT_EQ(c.expected, platform::DialogUnitsToPixels(10, 8, 50, 14)) << c.dpi << " dpi";
  }
  platform::SetScreenDpi(96);
}

TEST_F(Dialogs, ModalRunsInitThenItsLoopUntilEndDialog) {
  SignIn dlg;
  dlg.onInit = [](SignIn& d) {
    EXPECT_TRUE(d.IsWindowVisible() == FALSE) << "shown only after initialisation";
    d.name.SetWindowText(L"ann");  // setting an edit's text notifies its parent
    d.PostMessage(WM_USER + 1, 7);
  };
  EXPECT_EQ(7, dlg.DoModal());
  EXPECT_EQ((std::vector<std::wstring>{L"init", L"changed", L"result:7"}), dlg.events);
  EXPECT_EQ(nullptr, dlg.m_hWnd);
  EXPECT_EQ(nullptr, dlg.name.m_hWnd) << "bound controls go with their dialog";
}

TEST_F(Dialogs, ControlsAreRealStateAndClicksRunTheMessageMap) {
  SignIn dlg;
  dlg.onInit = [](SignIn& d) {
    CRect r;
    d.name.GetWindowRect(&r);
    CRect dialogRect;
    d.GetWindowRect(&dialogRect);
    EXPECT_EQ(CRect(15, 16, 165, 39), CRect(r.left - dialogRect.left, r.top - dialogRect.top, r.right - dialogRect.left,
                                            r.bottom - dialogRect.top));
    EXPECT_EQ(&d.name, d.GetDlgItem(kName)) << "the binding answers for the item";
    EXPECT_EQ(d.GetExStyle() & WS_EX_STATICEDGE, WS_EX_STATICEDGE) << "the template's extended style";
    EXPECT_EQ(d.name.GetExStyle() & WS_EX_STATICEDGE, 0u);
    EXPECT_FALSE(d.GetDlgItem(kSave)->IsWindowVisible());
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(kSave, 0x534B)), d.GetDefID()) << "the later default button wins";
    EXPECT_FALSE(d.name.UserType(L"early")) << "nobody can type into a dialog not shown yet";
    platform::PostToUiThread([&d] { d.PostMessage(WM_USER + 2); });
  };
  dlg.onShown = [](SignIn& d) {
    d.name.UserType(L"bob");
    d.go.UserClick();
    d.go.EnableWindow(FALSE);
    EXPECT_FALSE(d.go.UserClick()) << "a disabled button cannot be clicked";

    auto* major = static_cast<CButton*>(d.GetDlgItem(kMajor));
    auto* minor = static_cast<CButton*>(d.GetDlgItem(kMinor));
    major->UserClick();
    minor->UserClick();
    EXPECT_EQ(BST_UNCHECKED, major->GetCheck());
    EXPECT_EQ(BST_CHECKED, minor->GetCheck());
    EXPECT_EQ(static_cast<int>(kMinor), d.GetCheckedRadioButton(kMajor, kNone));

    CtlColorRecord colour = platform::RequestCtlColor(d.m_hWnd, d.name.m_hWnd, CTLCOLOR_STATIC);
    COLORREF brushColour = 0;
    EXPECT_TRUE(CBrush::ColorOf(colour.brush, &brushColour));
    EXPECT_EQ(RGB(255, 255, 255), brushColour);
    EXPECT_EQ(1u, platform::CtlColorRecords(d.m_hWnd).size());
    d.EndDialog(IDOK);
  };
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ((std::vector<std::wstring>{L"init", L"changed", L"go:bob"}), dlg.events);
}

TEST_F(Dialogs, KeysGoThroughTheDialogManager) {
  SignIn dlg;
  dlg.onInit = [](SignIn& d) {
    // Enter: the default button (Save) is hidden, so nothing is pressed; Escape cancels.
    PostMessageW(d.name.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(d.name.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  };
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(std::vector<std::wstring>{L"init"}, dlg.events);
}

TEST_F(Dialogs, ModalLoopsNestAndEachEndsItsOwn) {
  std::vector<std::wstring> order;
  SignIn outer;
  outer.onInit = [&](SignIn& d) {
    platform::PostToUiThread([&] {
      CDialog inner(kNested);
      platform::PostToUiThread([&] {
        EXPECT_EQ(2u, platform::ModalDialogs().size());
        outer.EndDialog(5);  // the outer loop may only end after the inner one
        inner.EndDialog(6);
      });
      order.push_back(L"inner:" + std::to_wstring(inner.DoModal()));
    });
  };
  order.push_back(L"outer:" + std::to_wstring(outer.DoModal()));
  EXPECT_EQ((std::vector<std::wstring>{L"inner:6", L"outer:5"}), order);
  EXPECT_TRUE(platform::ModalDialogs().empty());
}

TEST_F(Dialogs, AWorkerEndsAModalDialogThroughItsLoop) {
  CDialog dlg(kNested);
  std::thread worker;
  platform::PostToUiThread([&] { worker = std::thread([&] { dlg.EndDialog(3); }); });
  EXPECT_EQ(3, dlg.DoModal());
  worker.join();
}

// A dialog that may hide itself in its initialisation and may keep itself hidden by taking the
// show flag out of every window-position change.  Its timer fires once the loop has idled and
// records whether it is visible then.
class Shy : public CDialog {
 public:
  explicit Shy(UINT templateId, CWnd* owner = nullptr) : CDialog(templateId, owner) {}
  bool hideInInit = false;
  bool stripShow = false;
  bool visibleAfterIdle = false;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (hideInInit) ShowWindow(SW_HIDE);
    SetTimer(1, 20);
    return TRUE;
  }
  void OnWindowPosChanging(WINDOWPOS* pos) {
    if (stripShow) pos->flags &= ~SWP_SHOWWINDOW;
    CDialog::OnWindowPosChanging(pos);
  }
  void OnTimer(UINT_PTR id) {
    KillTimer(id);
    visibleAfterIdle = IsWindowVisible() != FALSE;
    EndDialog(IDOK);
  }
  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(Shy, CDialog)
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_TIMER()
END_MESSAGE_MAP()
// clang-format on

// A template with WS_VISIBLE is shown after initialisation whatever that did, a hidden one on
// the loop's first idle; only a handler that strips the show flag keeps either hidden.
// (Recast: a visible template hidden by its own initialisation no longer stays hidden.)
TEST_F(Dialogs, ShownAfterInitOrOnIdleThroughWindowPosChangingWhichAloneKeepsItHidden) {
  struct Row {
    const char* name;
    UINT templateId;
    bool hideInInit;
    bool stripShow;
    bool visible;
  };
  const Row rows[] = {
      {"visible template", kNested, false, false, true},
      {"visible template hidden by init", kNested, true, false, true},
      {"visible template, show stripped", kNested, false, true, false},
      {"visible template hidden by init, show stripped", kNested, true, true, false},
      {"hidden template", kHidden, false, false, true},
      {"hidden template hidden by init", kHidden, true, false, true},
      {"hidden template, show stripped", kHidden, false, true, false},
      {"hidden template hidden by init, show stripped", kHidden, true, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Shy dlg(row.templateId);
    dlg.hideInInit = row.hideInInit;
    dlg.stripShow = row.stripShow;
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(row.visible, dlg.visibleAfterIdle);
  }
}

TEST_F(Dialogs, AHiddenDialogIsStillHiddenForWhatItsStartQueuedAndItsCodeMayShowIt) {
  CDialog hidden(kHidden);
  bool seenHidden = false;
  platform::PostToUiThread([&] {
    seenHidden = !hidden.IsWindowVisible();
    hidden.ShowWindow(SW_SHOW);
    EXPECT_TRUE(hidden.IsWindowVisible());
    hidden.EndDialog(IDOK);
  });
  EXPECT_EQ(IDOK, hidden.DoModal());
  EXPECT_TRUE(seenHidden);
}

TEST_F(Dialogs, AChildWindowNeedsAParentWindowAndTheDesktopIsOne) {
  platform::ClearProblems();
  CWnd orphan;
  EXPECT_FALSE(orphan.CreateEx(0, nullptr, L"orphan", WS_CHILD, CRect(), nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
  EXPECT_EQ(orphan.GetSafeHwnd(), nullptr);
  EXPECT_EQ(platform::Problems().size(), 1u);
  platform::ClearProblems();

  CWnd child, popup;
  ASSERT_TRUE(child.CreateEx(0, nullptr, L"hidden", WS_CHILD, CRect(), CWnd::FromHandle(GetDesktopWindow()), 0));
  EXPECT_EQ(::GetParent(child.GetSafeHwnd()), GetDesktopWindow());
  ASSERT_TRUE(popup.CreateEx(0, nullptr, L"top", WS_POPUP, CRect(), nullptr, 0));
  EXPECT_EQ(::GetParent(popup.GetSafeHwnd()), nullptr);
  child.DestroyWindow();
  popup.DestroyWindow();
  EXPECT_TRUE(platform::Problems().empty());
}

TEST_F(Dialogs, ADialogOwnedByAHiddenDialogIsVisible) {
  CDialog hidden(kHidden);
  platform::PostToUiThread([&] {
    CDialog owned(kNested, &hidden);
    platform::PostToUiThread([&] {
      EXPECT_TRUE(owned.IsWindowVisible()) << "an owner's visibility is not the owned window's";
      EXPECT_TRUE(hidden.IsWindowVisible() == FALSE);
      owned.EndDialog(IDOK);
    });
    EXPECT_EQ(IDOK, owned.DoModal());
    hidden.EndDialog(IDOK);
  });
  EXPECT_EQ(IDOK, hidden.DoModal());
}

TEST_F(Dialogs, PositionChangesAllGoThroughWindowPosChanging) {
  Shy dlg(kNested);
  dlg.stripShow = true;
  platform::PostToUiThread([&] {
    dlg.MoveWindow(10, 20, 300, 200);
    dlg.CenterWindow();
    dlg.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    EXPECT_FALSE(dlg.IsWindowVisible()) << "every show was stripped";
    CRect r;
    dlg.GetWindowRect(&r);
    EXPECT_EQ(300, r.Width()) << "moves and sizes still happen";
    EXPECT_EQ(CRect(810, 440, 1110, 640), r) << "centred on the screen";
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
}

HHOOK g_activationHook;
std::vector<HWND> g_activations;
LRESULT CALLBACK recordActivation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    g_activations.push_back(reinterpret_cast<HWND>(wParam));
    UnhookWindowsHookEx(g_activationHook);
  }
  return CallNextHookEx(g_activationHook, code, wParam, lParam);
}

TEST_F(Dialogs, StartingAModalDialogActivatesItAndDisablesItsOwner) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, L"Frame", L"Editor", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
  g_activationHook = SetWindowsHookExW(WH_CBT, recordActivation, nullptr, GetCurrentThreadId());
  CDialog dlg(kNested, &owner);
  HWND seen = nullptr;
  platform::PostToUiThread([&] {
    seen = dlg.m_hWnd;
    EXPECT_FALSE(owner.IsWindowEnabled());
    dlg.EndDialog(IDOK);
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(std::vector<HWND>{seen}, g_activations);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

// A dialog that runs a check of its own at initialisation.
class Probe : public CDialog {
 public:
  Probe(UINT templateId, CWnd* owner) : CDialog(templateId, owner) {}
  std::function<void(Probe&)> onInit;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (onInit) onInit(*this);
    return TRUE;
  }
};

TEST_F(Dialogs, TheOwnerIsDisabledBeforeTheDialogExistsAndEndDialogHidesAndEnablesAtOnce) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, L"Frame", L"Editor", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
  Probe dlg(kSignIn, &owner);
  bool ownerEnabledAtInit = true;
  dlg.onInit = [&](Probe&) { ownerEnabledAtInit = owner.IsWindowEnabled() != FALSE; };
  platform::PostToUiThread([&] {
    auto* cancel = static_cast<CButton*>(dlg.GetDlgItem(IDCANCEL));
    EXPECT_TRUE(cancel->UserClick()) << "an owner disabled by the dialog does not block the dialog's controls";
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_FALSE(ownerEnabledAtInit);
  EXPECT_TRUE(owner.IsWindowEnabled());

  Probe again(kNested, &owner);
  platform::PostToUiThread([&] {
    HWND self = again.m_hWnd;
    again.EndDialog(IDOK);
    EXPECT_TRUE(owner.IsWindowEnabled()) << "at once, not when the loop ends";
    EXPECT_FALSE(::IsWindowVisible(self));
    EXPECT_TRUE(::IsWindow(self)) << "destroyed only when DoModal returns";
  });
  EXPECT_EQ(IDOK, again.DoModal());
}

// The close box sends SC_CLOSE, which becomes WM_CLOSE and, in a dialog, Cancel; a disabled
// close command or a disabled Cancel button refuses it.
TEST_F(Dialogs, TheCloseBoxClosesThroughScCloseUnlessCloseOrCancelIsDisabled) {
  struct Row {
    const char* name;
    bool closeDisabled;
    bool cancelDisabled;
    INT_PTR result;
  };
  const Row rows[] = {{"close enabled", false, false, IDCANCEL},
                      {"close command disabled", true, false, 5},
                      {"Cancel button disabled", false, true, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SignIn dlg;
    dlg.onInit = [&](SignIn& d) {
      if (row.closeDisabled) d.GetSystemMenu(FALSE)->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      if (row.cancelDisabled) d.GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
      HWND hwnd = d.m_hWnd;
      platform::PostToUiThread([&d, hwnd] {
        d.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        platform::PostToUiThread([&d, hwnd] {
          platform::PostToUiThread([&d, hwnd] {  // after the close's own message
            if (IsWindow(hwnd)) d.EndDialog(5);
          });
        });
      });
    };
    EXPECT_EQ(row.result, dlg.DoModal());
    platform::PumpMessages();  // a closed dialog leaves the rest of its chain queued
  }
}

TEST_F(Dialogs, InputReachesOnlyControlsWhoseParentsAreEnabledAndVisible) {
  SignIn dlg;
  dlg.onInit = [](SignIn& d) {
    platform::PostToUiThread([&d] {
      d.EnableWindow(FALSE);
      EXPECT_FALSE(d.go.UserClick()) << "the dialog is disabled";
      EXPECT_FALSE(d.name.UserType(L"x"));
      d.EnableWindow(TRUE);
      EXPECT_TRUE(d.go.UserClick());
      d.ShowWindow(SW_HIDE);
      EXPECT_FALSE(d.go.UserClick()) << "the dialog is hidden";
      d.EndDialog(IDOK);
    });
  };
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ((std::vector<std::wstring>{L"init", L"go:"}), dlg.events);
}

TEST_F(Dialogs, ALoopNobodyEndsIsBoundedByTheModalTimeout) {
  platform::SetModalTimeout(50);
  CDialog dlg(kNested);
  EXPECT_EQ(IDABORT, dlg.DoModal());
  EXPECT_EQ(-1, CDialog(9999).DoModal()) << "no such template";
}

TEST_F(Dialogs, ModelessDialogsLiveUntilDestroyed) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, L"Frame", L"Page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  auto* page = new SignIn;
  ASSERT_TRUE(page->Create(kSignIn, &parent));
  HWND hwnd = page->m_hWnd;
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(&parent, page->GetParent());
  EXPECT_EQ(std::vector<std::wstring>{L"init"}, page->events);
  delete page;  // the window goes with its object
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(parent.ChildWindows().empty());
}

}  // namespace
