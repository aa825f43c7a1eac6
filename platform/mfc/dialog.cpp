// Dialogs from templates (platform/win/resources.h).
#include "platform/mfc/dialog.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "platform/mfc/control_support.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/window_state.h"

using platform::detail::Find;
using platform::detail::OnUi;
using platform::detail::TopLevelOf;
using platform::detail::Window;
using platform::detail::WindowKind;

namespace {

std::atomic<DWORD> g_modalTimeout{INFINITE};
std::mutex g_observerMutex;
std::map<int, platform::DialogObserver> g_observers;
int g_nextObserver = 1;
std::vector<CDialog*> g_modalStack;  // UI thread only

void notify(CDialog& dialog, platform::DialogEvent event) {
  std::vector<platform::DialogObserver> observers;
  {
    std::lock_guard<std::mutex> lock(g_observerMutex);
    for (auto& o : g_observers) observers.push_back(o.second);
  }
  for (auto& o : observers) o(dialog, event);
}

WindowKind kindOf(platform::ControlKind kind) {
  switch (kind) {
    case platform::ControlKind::Button: return WindowKind::Button;
    case platform::ControlKind::Static: return WindowKind::Static;
    case platform::ControlKind::Edit: return WindowKind::Edit;
    case platform::ControlKind::ComboBox: return WindowKind::ComboBox;
    case platform::ControlKind::ListView: return WindowKind::ListView;
    case platform::ControlKind::ListBox: return WindowKind::ListBox;
    case platform::ControlKind::Link: return WindowKind::Link;
    case platform::ControlKind::SysLink: return WindowKind::Link;
    case platform::ControlKind::PropertyGrid: return WindowKind::PropertyGrid;
    case platform::ControlKind::Custom: return WindowKind::Custom;
  }
  return WindowKind::Custom;
}

const wchar_t* classNameOf(platform::ControlKind kind) {
  switch (kind) {
    case platform::ControlKind::Button: return L"Button";
    case platform::ControlKind::Static: return L"Static";
    case platform::ControlKind::Edit: return L"Edit";
    case platform::ControlKind::ComboBox: return L"ComboBox";
    case platform::ControlKind::ListView: return L"SysListView32";
    case platform::ControlKind::ListBox: return L"ListBox";
    case platform::ControlKind::Link: return L"MFCLink";
    case platform::ControlKind::SysLink: return L"SysLink";
    case platform::ControlKind::PropertyGrid: return L"MfcPropertyGrid";
    case platform::ControlKind::Custom: return L"Custom";
  }
  return L"Custom";
}

std::unique_ptr<CWnd> objectFor(platform::ControlKind kind) {
  switch (kind) {
    case platform::ControlKind::Button: return std::make_unique<CButton>();
    case platform::ControlKind::Static: return std::make_unique<CStatic>();
    case platform::ControlKind::Edit: return std::make_unique<CEdit>();
    case platform::ControlKind::ComboBox: return std::make_unique<CComboBox>();
    case platform::ControlKind::ListView: return std::make_unique<CListCtrl>();
    case platform::ControlKind::ListBox: return std::make_unique<CWnd>();
    case platform::ControlKind::Link: return std::make_unique<CMFCLinkCtrl>();
    case platform::ControlKind::SysLink: return std::make_unique<CLinkCtrl>();
    case platform::ControlKind::PropertyGrid: return std::make_unique<CMFCPropertyGridCtrl>();
    case platform::ControlKind::Custom: return std::make_unique<CWnd>();
  }
  return std::make_unique<CWnd>();
}

bool isPushButton(const Window& w) {
  UINT type = w.style & BS_TYPEMASK;
  return w.kind == WindowKind::Button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool isInside(HWND hwnd, HWND ancestor) {
  for (Window* w = Find(hwnd); w; w = Find(w->parent))
    if (w->hwnd == ancestor) return true;
  return false;
}

}  // namespace

namespace platform {

CRect DialogUnitsToPixels(int x, int y, int cx, int cy) {
  int dpi = ScreenDpi();
  auto px = [dpi](int units) { return MulDiv(units, 6 * dpi, 4 * 96); };
  auto py = [dpi](int units) { return MulDiv(units, 13 * dpi, 8 * 96); };
  return CRect(px(x), py(y), px(x + cx), py(y + cy));
}

void SetModalTimeout(DWORD milliseconds) { g_modalTimeout = milliseconds; }

int AddDialogObserver(DialogObserver observer) {
  std::lock_guard<std::mutex> lock(g_observerMutex);
  int id = g_nextObserver++;
  g_observers.emplace(id, std::move(observer));
  return id;
}

void RemoveDialogObserver(int id) {
  std::lock_guard<std::mutex> lock(g_observerMutex);
  g_observers.erase(id);
}

std::vector<CDialog*> ModalDialogs() {
  return OnUi([] { return g_modalStack; });
}

}  // namespace platform

// ---- data exchange ---------------------------------------------------------------------------

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (!dx || !dx->m_pDlgWnd || control.m_hWnd != nullptr) return;
  HWND item = nullptr;
  dx->m_pDlgWnd->GetDlgItem(id, &item);
  if (item && control.SubclassWindow(item)) control.PreSubclassWindow();
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  if (!dx || !dx->m_pDlgWnd) return;
  if (dx->m_bSaveAndValidate)
    dx->m_pDlgWnd->GetDlgItemText(id, value);
  else
    dx->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  if (!dx || !dx->m_pDlgWnd) return;
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(dx->m_pDlgWnd->IsDlgButtonChecked(id));
  else
    dx->m_pDlgWnd->CheckDlgButton(id, static_cast<UINT>(value));
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  if (!dx || !dx->m_pDlgWnd) return;
  HWND item = nullptr;
  dx->m_pDlgWnd->GetDlgItem(id, &item);
  auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandle(item));
  if (!combo) return;
  if (dx->m_bSaveAndValidate)
    index = combo->GetCurSel();
  else
    combo->SetCurSel(index);
}

// ---- CDialog ---------------------------------------------------------------------------------

const CRuntimeClass CDialog::classCDialog{"CDialog", &CWnd::classCWnd};
const CRuntimeClass CDialogEx::classCDialogEx{"CDialogEx", &CDialog::classCDialog};

BEGIN_MESSAGE_MAP(CDialog, CWnd)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent, HINSTANCE module)
    : templateId_(templateId), module_(module), parent_(parent) {}

CDialog::~CDialog() {
  // A modeless dialog deleted (or gone out of scope) closes for its observers too, so none keeps
  // the address of an object that no longer exists.
  if (announced_) Announce(platform::DialogEvent::Closed);
  if (m_hWnd) DestroyWindow();
}

void CDialog::Announce(platform::DialogEvent event) {
  announced_ = event == platform::DialogEvent::Opened;
  notify(*this, event);
}

BOOL CDialog::InitModalIndirect(const platform::DialogTemplate& dialogTemplate, CWnd* parent) {
  indirect_ = std::make_unique<platform::DialogTemplate>(dialogTemplate);
  templateId_ = dialogTemplate.id;
  if (parent) parent_ = parent;
  return TRUE;
}

BOOL CDialog::CreateFromTemplate(CWnd* parent, bool modal) {
  std::optional<platform::DialogTemplate> found;
  if (indirect_)
    found = *indirect_;
  else
    found = platform::FindDialogTemplate(module_, templateId_);
  if (!found || m_hWnd != nullptr) return FALSE;
  const platform::DialogTemplate& t = *found;
  modal_ = modal;
  ended_ = false;
  destroyed_ = false;
  result_ = -1;
  return OnUi([&] {
    HWND parentWnd = parent ? parent->m_hWnd : nullptr;
    if (!platform::detail::MayCreate(t.style, parentWnd, t.caption)) return FALSE;
    CRect rect = platform::DialogUnitsToPixels(t.x, t.y, t.cx, t.cy);
    Window* dlg = platform::detail::NewWindow(WindowKind::Dialog, parentWnd, 0, t.style & ~WS_VISIBLE, t.exStyle,
                                              L"#32770", t.caption, rect);
    platform::detail::Bind(dlg, this);
    HWND self = dlg->hwnd;
    for (const platform::DialogItemTemplate& item : t.items) {
      DWORD style = (item.style & ~WS_VISIBLE) | WS_CHILD | (item.visible ? WS_VISIBLE : 0);
      Window* w =
          platform::detail::NewWindow(kindOf(item.kind), self, item.id, style, item.exStyle, classNameOf(item.kind),
                                      item.text, platform::DialogUnitsToPixels(item.x, item.y, item.cx, item.cy));
      w->owned = objectFor(item.kind);
      platform::detail::Bind(w, w->owned.get());
      if (item.kind == platform::ControlKind::PropertyGrid)
        static_cast<CMFCPropertyGridCtrl*>(w->owned.get())->ApplyTemplateSettings(item.initData);
      if (item.kind == platform::ControlKind::Button && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        defId_ = item.id;  // the last one wins, as with the system's dialog manager
    }
    LRESULT focusDefault = ::SendMessageW(self, WM_INITDIALOG, 0, 0);
    dlg = Find(self);
    if (!dlg) return FALSE;  // destroyed by its own initialisation
    if (focusDefault) {
      for (HWND c : dlg->children) {
        Window* cw = Find(c);
        if (cw && cw->visible() && cw->enabled() && (cw->style & WS_TABSTOP)) {
          ::SetFocus(c);
          break;
        }
      }
    }
    // As the dialog manager does: a template with WS_VISIBLE is shown once initialisation is
    // over, whatever the initialisation did.
    bool wasVisible = dlg->visible();
    if ((t.style & WS_VISIBLE) && !wasVisible && !ended_) ::ShowWindow(self, SW_SHOWNORMAL);
    if (!ended_ && ::IsWindow(self) && (wasVisible || (GetStyle() & WS_VISIBLE))) platform::ActivateWindow(self);
    return TRUE;
  });
}

INT_PTR CDialog::DoModal() {
  if (platform::HasUiThread() && !platform::IsUiThread()) return -1;  // UI thread only
  CWnd* parent = parent_;
  // The owner (its top-level window) takes no input while the dialog runs, from before the
  // dialog exists.
  HWND owner = parent ? parent->m_hWnd : nullptr;
  OnUi([&] { owner = TopLevelOf(owner); });
  disabledOwner_ = nullptr;
  if (owner && owner != GetDesktopWindow() && ::IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    disabledOwner_ = owner;
  }
  if (!CreateFromTemplate(parent, true)) {
    EnableOwnerAgain();
    return -1;
  }
  HWND self = m_hWnd;
  g_modalStack.push_back(this);
  Announce(platform::DialogEvent::Opened);

  // Not visible when the loop starts: shown the first time the loop has nothing to do.
  bool showOnIdle = (GetStyle() & WS_VISIBLE) == 0;
  bool done = platform::PumpUntil([&] { return ended_ || !IsWindow(self); }, g_modalTimeout,
                                  [&] {
                                    if (!showOnIdle) return;
                                    showOnIdle = false;
                                    ::ShowWindow(self, SW_SHOWNORMAL);
                                    if (!ended_ && (GetStyle() & WS_VISIBLE)) platform::ActivateWindow(self);
                                  });
  if (!done) result_ = IDABORT;

  EnableOwnerAgain();
  g_modalStack.erase(std::remove(g_modalStack.begin(), g_modalStack.end(), this), g_modalStack.end());
  if (IsWindow(self)) {
    ::ShowWindow(self, SW_HIDE);
    Announce(platform::DialogEvent::Closed);
    ::DestroyWindow(self);
  } else {
    Announce(platform::DialogEvent::Closed);
  }
  modal_ = false;
  return result_;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  templateId_ = templateId;
  if (parent) parent_ = parent;
  if (!CreateFromTemplate(parent_, false)) return FALSE;
  Announce(platform::DialogEvent::Opened);
  return TRUE;
}

BOOL CDialog::CreateIndirect(const platform::DialogTemplate& dialogTemplate, CWnd* parent) {
  InitModalIndirect(dialogTemplate, parent);
  if (!CreateFromTemplate(parent_, false)) return FALSE;
  Announce(platform::DialogEvent::Opened);
  return TRUE;
}

void CDialog::EndDialog(INT_PTR result) {
  OnUi([&] {  // the modal loop reads the result on the UI thread
    result_ = result;
    ended_ = true;
    // Hidden, and its owner usable again, at once: the loop ends when it next looks.
    EnableOwnerAgain();
    if (m_hWnd)
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

void CDialog::EnableOwnerAgain() {
  HWND owner = std::exchange(disabledOwner_, nullptr);
  if (owner && IsWindow(owner)) ::EnableWindow(owner, TRUE);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    OnOK();
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    case DM_GETDEFID: return defId_ ? MAKELONG(defId_, 0x534B) : 0;
    case DM_SETDEFID: defId_ = static_cast<UINT>(wParam); return TRUE;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }

void CDialog::SetDefID(UINT id) { ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0); }

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) control->SetFocus();
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || !m_hWnd) return FALSE;
  HWND self = m_hWnd;
  return OnUi([&] {
    if (!isInside(msg->hwnd, self)) return FALSE;
    if (msg->wParam == VK_ESCAPE) {
      ::SendMessageW(self, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return TRUE;
    }
    if (msg->wParam != VK_RETURN) return FALSE;
    Window* focus = Find(msg->hwnd);
    UINT target = 0;
    if (focus && isPushButton(*focus))
      target = focus->id;
    else
      target = defId_ ? defId_ : IDOK;
    HWND button = ::GetDlgItem(self, static_cast<int>(target));
    Window* bw = Find(button);
    if (button && !platform::detail::Usable(*bw)) return TRUE;  // nothing to press
    if (auto* b = dynamic_cast<CButton*>(CWnd::FromHandle(button))) {
      b->UserClick();
    } else {
      ::SendMessageW(self, WM_COMMAND, MAKEWPARAM(target, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }
    return TRUE;
  });
}
