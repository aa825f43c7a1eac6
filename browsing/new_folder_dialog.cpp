// The New Folder dialog of the Save As browser.
#include "browsing/new_folder_dialog.h"

#include <libcmis/exception.hxx>

#include "browsing/browser_listing.h"
#include "browsing/file_browser.h"
#include "browsing/file_names.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/message_box.h"
#include "repository/cmis_client.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "resources/resource_ids.h"

namespace vesko {

namespace {

// The caption of the dialog's boxes follows the server of the session's client.
int SessionServerKind() {
  ConnectorSession* session = SessionInstance;
  // Without a session or client the boxes still need a kind, and 2 is used.
  return session && session->client ? session->client->serverKind : 2;
}

}  // namespace

IMPLEMENT_DYNAMIC(CNewFolderDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CNewFolderDlg, CDialogEx)
  ON_BN_CLICKED(IDOK, &CNewFolderDlg::OnBnClickedCreate)
  ON_EN_CHANGE(res::kIdcNewFolderName, &CNewFolderDlg::OnEnChangeFolderName)
END_MESSAGE_MAP()

CNewFolderDlg::~CNewFolderDlg() = default;

BOOL CNewFolderDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  LanguageResource::Instance().PrepareDialog(m_hWnd, res::kDlgNewFolder);
  return TRUE;
}

void CNewFolderDlg::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  // Runs in both directions: it fills the edit at the start and reads it again when the base OnOK
  // ends the dialog.
  DDX_Text(dx, res::kIdcNewFolderName, folderName);
}

void CNewFolderDlg::OnEnChangeFolderName() {
  CString text;
  GetDlgItemText(res::kIdcNewFolderName, text);
  // Tests the raw text, so a name of blanks enables the button; OnBnClickedCreate trims and turns
  // it away.
  if (CWnd* create = GetDlgItem(IDOK)) create->EnableWindow(!text.IsEmpty());
}

void CNewFolderDlg::OnBnClickedCreate() {
  UpdateData(TRUE);
  CString name = folderName;
  name.Trim();
  // The trimmed name is written to the edit, not to folderName: the base OnOK reads the edit
  // again, and that is how the caller gets the name without outer blanks.
  SetDlgItemText(res::kIdcNewFolderName, name);
  auto* edit = static_cast<CEdit*>(GetDlgItem(res::kIdcNewFolderName));
  if (name.IsEmpty()) {
    GotoDlgCtrl(edit);
    return;
  }
  if (HasForbiddenNameCharacter(name)) {
    ShowMessageBox(res::kStrForbiddenCharacters, kBoxError, SessionServerKind(), m_hWnd);
    GotoDlgCtrl(edit);
    // GotoDlgCtrl selects the whole text of an edit. This puts the caret at the end instead, so
    // the next key does not wipe the name.
    edit->SetSel(name.GetLength(), name.GetLength());
    return;
  }
  ConnectorSession* session = SessionInstance;
  const std::string path = ChildPath(parentPath, WideToUtf8(std::wstring(name.GetString())));
  // Looks only at what the client has cached. A folder the cache does not know passes here, and a
  // refusal then comes from the server when the browser creates it.
  if (session && session->client && session->client->findCached(path)) {
    ShowMessageBox(res::kStrFolderExists, kBoxWarning, SessionServerKind(), m_hWnd);
    return;
  }
  CDialogEx::OnOK();
}

// ---- the browser's New Folder button ----

void DlgEcmFileBrowser::OnBnClickedNewFolder() {
  CNewFolderDlg dialog(res::kDlgNewFolder);
  dialog.parentPath = currentPath;
  dialog.folderName = L"";
  // Nothing has been created when the dialog ends; it only delivers a checked name, and the
  // request follows below.
  if (dialog.DoModal() != IDOK) return;
  try {
    ConnectorSession* session = SessionInstance;
    // Thrown into the handler below, so a lost connection and a refusal by the server end in the
    // same message.
    if (session == nullptr || !session->client) throw libcmis::Exception("no connection", "runtime");
    // The client puts the new folder into its cached listing of the parent.
    session->client->createFolder(currentPath, WideToUtf8(std::wstring(dialog.folderName.GetString())));
    Listing listing = session->client->getCachedChildren(currentPath);
    // An empty cached listing leaves the shown list untouched.
    if (!listing.empty()) {
      CurrentFolderItems = listing;
      // Sorts by name but keeps the current direction; it must run before the list is filled from
      // these items.
      SortListing(CurrentFolderItems, SortColumn::Name, SortDescending);
      FillFileList(rootListed);
    }
  } catch (...) {
    // The server refused (or could not be reached): the list stays as it was.
    ShowMessageBox(res::kStrCreateFolderFailed, kBoxError, serverKind, m_hWnd);
  }
}

std::string ChildPath(const std::string& parentPath, const std::string& name) {
  // "/" and "Docs" give "/Docs", and "/Docs" and "Plans" give "/Docs/Plans". An empty parent also
  // gives a path with a leading slash.
  if (!parentPath.empty() && parentPath.back() == '/') return parentPath + name;
  return parentPath + "/" + name;
}

}  // namespace vesko
