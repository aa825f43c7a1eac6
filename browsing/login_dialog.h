// The Sign In dialog of both editions and its worker. The dialog collects the server address
// (Alfresco only), the user name and the password, stores them in the connector session and
// starts a worker that checks the account; the worker posts its result to the hidden window,
// whose handler reports a failure or ends the dialog and opens the file browser.
#pragma once

#include "platform/mfc/mfc.h"

namespace vesko {

// The address the Alfresco edition proposes; characters 7 to 12 ("<host>") are the part the
// user replaces.
extern const wchar_t* const DefaultAlfrescoUrl;

class DlgLogin : public CDialogEx {
  DECLARE_DYNAMIC(DlgLogin)

 public:
  DlgLogin(int serverKind, CWnd* parent);
  ~DlgLogin() override;

  void SetStartPath(const CString& path) { startPath = path; }
  // The Alfresco server address of the host's preferences, trimmed, into preferredUrl.
  void ReadServerUrlPreference();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // The close box and the hidden Cancel button; refused while a sign-in runs.
  void OnCancel() override;
  void OnBnClickedSignIn();
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnWindowPosChanging(WINDOWPOS* pos);
  // Moves a control (and its label) so that its top lies `gap` pixels below runningBottom
  // (screen coordinates), which becomes the control's new bottom.
  void PlaceBelow(int controlId, int labelId, int& runningBottom, int gap);

  // For the result handler, on the UI thread: the dialog a sign-in result is for, or null
  // when that dialog is gone (or its sign-in was already answered). Sign In and the close box
  // work again on the dialog returned.
  static DlgLogin* TakeSignInResult(LPARAM lParam);
  bool signingIn() const { return signingIn_; }
  // After a sign-in that did not succeed: the dialog is shown and usable again, with its fields
  // as typed.
  void ShowAgain();

  int mayShow = 0;
  CString startPath;
  CString preferredUrl;
  CString userName;
  CString password;
  CString serverUrl;
  CString repositoryId;
  int serverKind;
  CBrush* whiteBrush;
  CWnd* signUpLink = nullptr;
  CWnd* forgotPasswordLink = nullptr;

 private:
  DECLARE_MESSAGE_MAP()
  // While a sign-in runs, Sign In (so Enter too) and the close box do nothing.
  void SetSigningIn(bool running);
  bool signingIn_ = false;
};

// The sign-in worker: probes the archive service for the archive kinds and reads the
// repositories of an Alfresco server for the Alfresco kinds, posts WM_SIGNIN_RESULT with the
// dialog and the probe's result code, and returns 0.
UINT SignInThreadProc(LPVOID dialog);

// The account key of a finished sign-in: server URL, user name, protected password and the
// edition code (0 archive, 2 Alfresco), joined with "#{SMX}".
CString SignInAccountKey(const DlgLogin& login);
// A failed sign-in: the dialog is shown and usable again, with its fields as typed, and the
// box of the result code says why.
void ReportSignInFailure(DlgLogin& login, int resultCode);
// A successful sign-in: the dialog's password is protected and its user name lower-cased, and
// the account key made of them is returned.
CString FinishSignIn(DlgLogin& login);

}  // namespace vesko
