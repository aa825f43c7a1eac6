// The Sign In dialog of both editions and its worker.
#include "browsing/login_dialog.h"

#include <string>
#include <vector>

#include "browsing/service_endpoints.h"
#include "history/location_entry.h"
#include "hostaccess/dialog_colours.h"
#include "hostaccess/host_api.h"
#include "hostaccess/host_objects.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/message_box.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/result_targets.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/upcalls.h"
#include "hostaccess/worker_messages.h"
#include "platform/mfc/menu.h"
#include "repository/account_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/protection.h"
#include "repository/text.h"
#include "resources/resource_ids.h"

namespace vesko {

// Takes an account from the user or from preset fields, copies it into the connector session and
// lets a worker thread try it against the server. The worker gets the dialog's address, reads its
// server kind and posts that address back with a result code; the UI thread accepts it through
// TakeSignInResult only while the dialog is still registered and waiting. Then ReportSignInFailure
// reopens the dialog, or FinishSignIn turns its fields into an account key. Two flags steer this:
// signingIn_ blocks a second start and closing, and mayShow decides whether the window may become
// visible. The session must be filled before the worker starts.
const wchar_t* const DefaultAlfrescoUrl = L"http://<host>/alfresco/api/-default-/public/cmis/versions/1.1/atom";

namespace {

// A COLORREF stores blue in its high byte, so this is red 0x37, green 0x8D, blue 0xF6: a light
// blue, not the orange an RGB reading would suggest.
constexpr COLORREF kLinkColor = 0xF68D37;
// The "<host>" placeholder of DefaultAlfrescoUrl.
constexpr int kHostSelectionStart = 7;
constexpr int kHostSelectionEnd = 13;

// The living dialogs by address. The constructor adds each one, the destructor removes it, and
// TakeSignInResult asks here before it touches a pointer that came with a message.
ResultTargets<DlgLogin> signInDialogs;

// White space as the classic locale sees it, removed at both ends.
std::string TrimClassicSpace(const std::string& text) {
  const char* const space = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(space);
  // Text of nothing but white space gives an empty string; without this return, substr would get
  // npos as its start and throw.
  if (first == std::string::npos) return std::string();
  // For "  ann " the first kept index is 2 and the last is 4, so 4 - 2 + 1 = 3 characters are
  // copied. The bytes of a UTF-8 multi-byte character are all above 0x7F, so none of them can be
  // cut off here.
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The message of a failed sign-in by its result code.
UINT SignInFailureStringId(int resultCode) {
  switch (resultCode) {
    case ProbeCredentialsRefused:
    // A general failure shares the text of refused credentials, so that box does not prove the
    // server rejected the account.
    case ProbeFailed: return res::kStrWrongAccountOrPassword;
    case ProbeHostNotResolved: return res::kStrCannotConnect;
    case ProbeTokenOrAddressRefused: return res::kStrIncorrectServerUrl;
    case ProbeCertificateUntrusted: return res::kStrCheckCertificatePath;
    case ProbeCaBundleUnreadable: return res::kStrCheckCertificate;
    default: return res::kStrLoginFailed;
  }
}

CString SignInFailureText(int resultCode) {
  const UINT id = SignInFailureStringId(resultCode);
  CString text = LanguageResource::Instance().LoadString(id);
  // Only the fallback text gets the number appended, since it is the one message that does not
  // tell which code arrived.
  if (id == res::kStrLoginFailed) text += CString(std::to_wstring(resultCode));
  return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(DlgLogin, CDialogEx)

BEGIN_MESSAGE_MAP(DlgLogin, CDialogEx)
  ON_BN_CLICKED(res::kIdcSignInButton, &DlgLogin::OnBnClickedSignIn)
  ON_BN_CLICKED(res::kIdcSignInCancel, &DlgLogin::OnCancel)
  ON_WM_CTLCOLOR()
  ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

DlgLogin::DlgLogin(int kind, CWnd* parent)
    : CDialogEx(res::kDlgSignIn, parent), serverKind(kind), whiteBrush(new CBrush(kWhite)) {
  // Registered before any sign-in can start, so a posted result can find the dialog.
  signInDialogs.Add(this);
  if (IsArchiveKind(serverKind)) {
    serverUrl = CString(ServiceEndpoints::Instance()->archiveCmisUrl);
  } else {
    ReadServerUrlPreference();
    // The proposed address still holds its placeholder, and OnInitDialog selects that part for
    // typing when no preference was found.
    serverUrl = preferredUrl.IsEmpty() ? CString(DefaultAlfrescoUrl) : preferredUrl;
  }
}

DlgLogin::~DlgLogin() {
  // A result still on its way must not reach whatever is made at this address next.
  signInDialogs.Remove(this, signingIn_);
  delete whiteBrush;
}

void DlgLogin::ReadServerUrlPreference() {
  preferredUrl.Empty();
  HostHandle root = CallHost(hostfn::ConfigGetRoot);
  HostHandle value = CallHost(hostfn::ValueNew);
  CallHost(hostfn::ConfigReadValue, root, L"Plugins\\ECMServerAlfresco", L"Preferences", L"ECMServerAlfresco", "String",
           &value);
  // No stored value leaves preferredUrl empty, which the constructor and OnInitDialog both read as
  // "no preference".
  if (CallHost(hostfn::ValueGetCount, value) < 1) return;
  HostWideString text;
  CallHost(hostfn::ValueGetString, value, 0, text.handle());
  preferredUrl = text.Text();
  preferredUrl.Trim();
}

void DlgLogin::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  DDX_Text(dx, res::kIdcSignInUser, userName);
  DDX_Text(dx, res::kIdcSignInPassword, password);
  DDX_Text(dx, res::kIdcSignInServerUrl, serverUrl);
}

BOOL DlgLogin::OnInitDialog() {
  // The base call moves the members into the controls through DoDataExchange. It must come first,
  // because the address selected below and the fields read back by OnBnClickedSignIn are taken
  // from the controls.
  CDialogEx::OnInitDialog();
  LanguageResource::Instance().PrepareDialog(GetSafeHwnd(), res::kDlgSignIn);
  const bool alfresco = !IsArchiveKind(serverKind);
  SetIcon(LoadIconW(GetModuleInstance(), MAKEINTRESOURCEW(alfresco ? res::kIconAlfresco : res::kIconArchive)), FALSE);
  signUpLink = GetDlgItem(res::kIdcSignInSignUpLink);
  forgotPasswordLink = GetDlgItem(res::kIdcSignInForgotLink);

  if (alfresco) {
    const LanguageResource& texts = LanguageResource::Instance();
    SetWindowText(texts.LoadString(res::kStrAlfrescoLoginCaption));
    SetDlgItemText(res::kIdcSignInTitle, texts.LoadString(res::kStrSignInAlfresco));
    SetDlgItemText(res::kIdcSignInUserLabel, texts.LoadString(res::kStrUserNameLabel));
    CWnd* urlEdit = GetDlgItem(res::kIdcSignInServerUrl);
    if (urlEdit) urlEdit->ShowWindow(SW_SHOW);
    if (CWnd* hostLabel = GetDlgItem(res::kIdcSignInHostLabel)) hostLabel->ShowWindow(SW_SHOW);

    CRect urlRect;
    if (urlEdit) urlEdit->GetWindowRect(&urlRect);
    // The controls are stacked under the address field from here on: each PlaceBelow call moves
    // this value to the bottom of the control it placed, so the order of the calls is the order on
    // screen.
    int runningBottom = urlRect.bottom;
    // Gaps are in unscaled pixels and the cast drops the fraction: at a DpiScale of 1.5, 11
    // becomes 16 and 15 becomes 22.
    const int gap11 = static_cast<int>(theApp.DpiScale * 11.0);
    const int gap15 = static_cast<int>(theApp.DpiScale * 15.0);
    PlaceBelow(res::kIdcSignInUser, res::kIdcSignInUserLabel, runningBottom, gap11);
    PlaceBelow(res::kIdcSignInPassword, res::kIdcSignInPasswordLabel, runningBottom, gap11);
    PlaceBelow(res::kIdcSignInButton, 0, runningBottom, gap15);

    // With a known address the user name is the next thing to type; otherwise the host part is
    // selected so that typing replaces it.
    if (!preferredUrl.IsEmpty()) {
      if (CWnd* user = GetDlgItem(res::kIdcSignInUser)) user->SetFocus();
    } else if (auto* edit = dynamic_cast<CEdit*>(urlEdit)) {
      edit->SetFocus();
      edit->SetSel(kHostSelectionStart, kHostSelectionEnd);
    }
  } else {
    if (CWnd* notMember = GetDlgItem(res::kIdcSignInNotMember)) notMember->ShowWindow(SW_SHOW);
    ServiceEndpoints* endpoints = ServiceEndpoints::Instance();
    if (auto* link = dynamic_cast<CMFCLinkCtrl*>(signUpLink)) {
      link->SetURL(endpoints->signUpUrl.c_str());
      link->ShowWindow(SW_SHOW);
    }
    if (auto* link = dynamic_cast<CMFCLinkCtrl*>(forgotPasswordLink)) {
      link->SetURL(endpoints->forgotPasswordUrl.c_str());
      link->ShowWindow(SW_SHOW);
    }
  }

  // A remembered account signs in at once, without showing the dialog.
  if (!userName.IsEmpty() && !password.IsEmpty() && !serverUrl.IsEmpty()) {
    // Set before the call, because OnBnClickedSignIn takes 0 as the sign that the dialog is still
    // hidden and must be shown if a field is missing.
    mayShow = 0;
    OnBnClickedSignIn();
  } else {
    mayShow = 1;
  }
  // FALSE tells the dialog manager to keep the focus set above; TRUE would move it to the first
  // control in tab order.
  return FALSE;
}

void DlgLogin::PlaceBelow(int controlId, int labelId, int& runningBottom, int gap) {
  CWnd* control = GetDlgItem(controlId);
  if (control == nullptr) return;
  CRect rect;
  control->GetWindowRect(&rect);
  // With runningBottom 200, gap 11 and a control from 180 to 204, the shift is 31: the control
  // goes to 211 to 235, and 235 is the new runningBottom. A missing control leaves runningBottom
  // as it was, so the next one closes the gap.
  const int shift = runningBottom + gap - rect.top;
  rect.top += shift;
  rect.bottom += shift;
  runningBottom = rect.bottom;
  // MoveWindow wants client coordinates of the parent, while runningBottom stays in screen
  // coordinates; it is therefore taken before this conversion.
  ScreenToClient(&rect);
  control->MoveWindow(&rect, TRUE);
  if (labelId == 0) return;
  if (CWnd* label = GetDlgItem(labelId)) {
    CRect labelRect;
    label->GetWindowRect(&labelRect);
    // The label moves by the control's shift rather than to a computed position, which keeps their
    // alignment.
    labelRect.top += shift;
    labelRect.bottom += shift;
    ScreenToClient(&labelRect);
    label->MoveWindow(&labelRect, TRUE);
  }
}

void DlgLogin::OnBnClickedSignIn() {
  if (signingIn_) return;  // one sign-in at a time
  const CString caption = GetServiceDisplayName(serverKind);
  // Reads the controls into the members, so the checks below see what was typed. The order of the
  // checks decides which single message appears; an empty password is accepted for the Alfresco
  // kinds.
  UpdateData(TRUE);
  UINT missing = 0;
  if (serverUrl.IsEmpty())
    missing = res::kStrEnterServerUrl;
  else if (userName.IsEmpty())
    missing = res::kStrEnterLoginId;
  else if (password.IsEmpty() && IsArchiveKind(serverKind))
    missing = res::kStrEnterPassword;
  if (missing != 0) {
    ShowMessageBox(missing, kBoxInformation, serverKind, GetSafeHwnd());
    // A remembered account that lacks a field shows the dialog to fill it in.
    if (mayShow == 0) {
      mayShow = 1;
      ShowWindow(SW_SHOW);
    }
    return;
  }

  // A save's upload that runs has the progress dialog, whose Cancel the sign-in's own would
  // replace: the sign-in starts once it (and a save made meanwhile) has ended.
  SetSigningIn(true);
  upcall::WaitForSaveUpload();
  // The module may have stopped during the wait; in that case no worker is started and the buttons
  // are released.
  if (!IsModuleRunning()) {
    SetSigningIn(false);
    return;
  }

  const std::string user = TrimClassicSpace(WideToUtf8(userName.str()));
  // The trimmed name goes back into the dialog too, so the account key made later matches the name
  // the server was asked about. The address and password are passed on as typed.
  userName = CString(Utf8ToWide(user));
  ConnectorSession* session = ConnectorSession::Instance();
  session->serverUrl = WideToUtf8(serverUrl.str());
  session->userName = user;
  session->password = WideToUtf8(password.str());

  mayShow = 0;
  CallHost(hostfn::RibbonCloseBackstage, CallHost(hostfn::AppGetRibbonBar, HostHandle(0)));
  // The worker holds a bare pointer to this dialog, so the dialog has to outlive its use there;
  // OnCancel refuses to close meanwhile. If no thread starts, no result will come, and the state
  // must be undone here.
  if (StartModuleWorker(&SignInThreadProc, this) == nullptr) {
    SetSigningIn(false);
    mayShow = 1;
    ShowWindow(SW_SHOW);
  }
}

void DlgLogin::SetSigningIn(bool running) {
  signingIn_ = running;
  if (CWnd* signIn = GetDlgItem(res::kIdcSignInButton)) signIn->EnableWindow(running ? FALSE : TRUE);
  // Graying the close command only changes the menu; OnCancel makes its own check because Escape
  // reaches it without the menu.
  if (CMenu* menu = GetSystemMenu(FALSE))
    menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | (running ? (MF_DISABLED | MF_GRAYED) : MF_ENABLED));
}

void DlgLogin::OnCancel() {
  if (signingIn_) return;  // the worker's result still needs this dialog
  CDialogEx::OnCancel();
}

DlgLogin* DlgLogin::TakeSignInResult(LPARAM lParam) {
  auto* login = reinterpret_cast<DlgLogin*>(lParam);
  // The order matters: the address is looked up among the living dialogs before signingIn_ is read
  // through it. A second result for the same sign-in finds signingIn_ false and is dropped.
  if (login == nullptr || !signInDialogs.Reaches(login) || !login->signingIn_) return nullptr;
  login->SetSigningIn(false);
  return login;
}

void DlgLogin::ShowAgain() {
  // Must precede ShowWindow, since OnWindowPosChanging strips the show flag while this is 0.
  mayShow = 1;
  EnableWindow(TRUE);
  ShowWindow(SW_SHOW);
}

HBRUSH DlgLogin::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor == CTLCOLOR_STATIC && wnd != nullptr && (wnd == signUpLink || wnd == forgotPasswordLink)) {
    dc->SetTextColor(kLinkColor);
    // The brush belongs to the dialog and is deleted in its destructor; the window only borrows it
    // for painting.
    return *whiteBrush;
  }
  if (HBRUSH brush = WhiteDialogColours(dc, ctlColor, *whiteBrush)) return brush;
  return CDialogEx::OnCtlColor(dc, wnd, ctlColor);
}

void DlgLogin::OnWindowPosChanging(WINDOWPOS* pos) {
  // While a sign-in runs (or before the dialog may show) nothing makes it visible.
  if (mayShow == 0 && pos != nullptr) pos->flags &= ~SWP_SHOWWINDOW;
  CDialogEx::OnWindowPosChanging(pos);
}

CString SignInAccountKey(const DlgLogin& login) {
  // Uses the password as the dialog holds it at this moment, so FinishSignIn protects it first to
  // keep the plain text out of the key.
  return login.serverUrl + kKeySeparator + login.userName + kKeySeparator + login.password + kKeySeparator +
         CString(std::to_wstring(EditionCode(login.serverKind)));
}

void ReportSignInFailure(DlgLogin& login, int resultCode) {
  // Shown before the box, so that the box has a visible, enabled owner.
  login.ShowAgain();
  ShowMessageBox(SignInFailureText(resultCode), kBoxError, EditionCode(login.serverKind), login.GetSafeHwnd());
}

CString FinishSignIn(DlgLogin& login) {
  login.password = CString(ProtectValue(login.password.str()));
  // Lower-casing makes "Ann" and "ann" give one key. The session keeps the name as typed, because
  // only the dialog's copy changes.
  login.userName.MakeLower();
  return SignInAccountKey(login);
}

UINT SignInThreadProc(LPVOID param) {
  auto* dialog = static_cast<DlgLogin*>(param);
  int result = 0;
  // The kind was fixed when the dialog was made; the worker reads nothing else of it.
  if (IsArchiveKind(dialog->serverKind)) {
    PostToHideWindow(WM_PROGRESS_TEXT, res::kStrConnectingToServer, 0);
    PostToHideWindow(WM_PROGRESS_POS, 0, 30);
    result = SessionInstance ? TestServerConnection(SessionInstance->serverUrl) : ProbeFailed;
    PostToHideWindow(WM_PROGRESS_POS, 0, 100);
  } else if (ConnectorSession* session = SessionInstance) {
    // The first contact with an Alfresco server: its repositories, which the browser then
    // takes without asking again. The progress dialog lets the user stop a server that does
    // not answer.
    PostToHideWindow(WM_PROGRESS_TEXT, res::kStrConnectingToServer, 0);
    PostToHideWindow(WM_PROGRESS_POS, 0, 30);
    std::vector<std::string> repositories;
    try {
      result = CCmisClientFactory::Instance()->probeRepositories(session->serverUrl, session->userName,
                                                                 session->password, repositories);
    } catch (...) {
      // An exception becomes a result code so that the message below is still posted; without it
      // the dialog would stay locked in its signing-in state.
      result = ProbeFailed;
    }
    PostToHideWindow(WM_PROGRESS_POS, 0, 100);
  } else {
    result = ProbeFailed;
  }
  // Posted rather than sent, so the worker does not wait for the UI thread. It must not touch the
  // dialog after this, as the handler may end it at once.
  PostToHideWindow(WM_SIGNIN_RESULT, static_cast<WPARAM>(result), reinterpret_cast<LPARAM>(dialog));
  ReleaseThreadTlsState();
  return 0;
}

}  // namespace vesko
