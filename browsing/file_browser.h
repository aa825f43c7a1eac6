// The repository file browser: the Open dialog of both editions and their Save As dialog. It
// lists the children of one server folder, moves into folders and back up, switches
// repositories, filters documents by type, sorts by column and refreshes. The server work runs
// on one worker at a time; while it runs the controls that start work or close the dialog are
// disabled, and the hidden window's result handlers bring the dialog up to date.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "browsing/browser_listing.h"
#include "platform/abi/types.h"
#include "platform/mfc/mfc.h"

namespace vesko {

// Shared by the browser's operations (one browser exists at a time). CurrentFolderItems is
// written by a worker before it posts its result and read by the UI thread after that;
// RepositoryList likewise; SortDescending and CurrentTypeFilter belong to the UI thread.
extern Listing CurrentFolderItems;
extern CString CurrentTypeFilter;
// Each entry the repository id, ":" and its name (the id is the text before the last ":").
extern std::vector<std::string> RepositoryList;
// Flipped by every column click and never reset: later listings and dialogs keep it.
extern bool SortDescending;

struct BrowserWorkerGate;

class DlgEcmFileBrowser : public CDialogEx {
  DECLARE_DYNAMIC(DlgEcmFileBrowser)

 public:
  DlgEcmFileBrowser(int serverKind, CWnd* parent);
  // Waits for a worker still running (bounded); a result it posted is then dropped.
  ~DlgEcmFileBrowser() override;

  // Runs the browser modally, as Save As when saveMode is set.
  int ShowBrowser(bool saveMode);
  // Open mode.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Enables or disables the controls that start work or close the dialog.
  void EnableBrowserControls(bool enable);
  // Save mode: New Folder, Save and the name edit from the shown folder's permissions.
  void UpdateSaveControls();
  // Check Out and Open from the first selected row.
  void UpdateCheckOutButton();
  // Rebuilds the rows from CurrentFolderItems; the first fill also fills the repository combo.
  void FillFileList(bool selectFirstRepository);
  // After a folder was not found: lists the root path, then "/", then gives up.
  void FallBackToRootFolder();
  void InitListColumns();
  void InitImageList();
  // The path as it fits into the path line.
  CString ShortenPathForDisplay(const CString& path);
  // The name of a repository id in RepositoryList; empty when unknown.
  CString RepositoryNameFromId(const CString& id) const;
  // Opens the first selected row: enters the parent folder or a folder, or opens a document.
  void OpenSelectedItem(bool checkOut);

  // Worker side of connecting (run by EnumerateRootThreadProc).
  bool ConnectRepository();
  std::string LoadRepositories();

  // For the result handlers, on the UI thread: the browser a worker's result is for, or null
  // when that browser is gone or has no result outstanding. The worker is over for the
  // browser returned.
  static DlgEcmFileBrowser* TakeWorkerResult(LPARAM lParam);
  // The browser that a message names, when it is alive (WM_LIST_KEY_MOVED); else null.
  static DlgEcmFileBrowser* Alive(LPARAM lParam);
  bool workerRunning() const { return workerRunning_; }
  // Whether the browser was ever shown; the first listing's cancel ends one that never was.
  bool everShown() const { return everShown_; }
  // Shows the browser (mayShow 1) and records that it was shown.
  void ShowBrowserWindow();
  // Starts one of the browser's workers with the controls disabled; false (and the controls
  // enabled again) when it cannot start. The worker's result goes through TakeWorkerResult.
  bool StartBrowserWorker(AFX_THREADPROC proc);

  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnItemChanged(NMHDR* header, LRESULT* result);
  void OnBnClickedCancel();
  void OnBnClickedOpen();
  void OnBnClickedCheckOutAndOpen();
  void OnNMDblclkFileList(NMHDR* header, LRESULT* result);
  void OnCbnSelchangeFileType();
  void OnCbnSelchangeRepository();
  LRESULT OnMoving(WPARAM wParam, LPARAM lParam);
  void OnLvnColumnclickFileList(NMHDR* header, LRESULT* result);
  void OnClose();
  void OnBnClickedSave();
  // Save mode: uploads the saved local file into the folder shown under the typed name.
  void SaveAsNewDocument();
  void OnWindowPosChanging(WINDOWPOS* pos);
  void OnBnClickedRefresh();
  void OnNMClickFileList(NMHDR* header, LRESULT* result);
  void OnNMClickWebsiteLink(NMHDR* header, LRESULT* result);
  void OnBnClickedNewFolder();
  void OnEnChangeFileName();

  CBrush* whiteBrush;
  int mayShow = 0;
  bool rootListed = false;
  std::string currentPath;
  CString repositoryId;
  int serverKind;
  int repositoryIndex = -1;
  int lastRepositoryIndex = 0;
  CString signInKey;
  CString repositoriesJson;
  HostHandle refreshButton = 0;
  HostHandle newFolderButton = 0;
  CToolTipCtrl* toolTip = nullptr;
  HWND ownerWindow = nullptr;
  CImageList imageList;
  CComboBox typeCombo;
  CListCtrl fileList;
  CStatic pathLabel;
  CComboBox repositoryCombo;
  bool saveMode = false;
  CEdit fileNameEdit;
  // Save mode: the editor document that had no file of its own and was saved into the
  // temporary folder for this Save As (closed after its upload), else 0.
  HostHandle temporaryDocument = 0;
  std::string rootPath;
  int fellBackToRoot = 0;

  // What the connection worker takes from the repository combo, read on the UI thread before
  // it starts: the selected item's index and text, and the id of that item's repository.
  int pickedRepositoryIndex = -1;
  CString pickedRepositoryText;
  std::string pickedRepositoryId;
  // The repositories of the combo's items, in item order (the combo is filled once).
  std::vector<std::string> comboRepositories;
  // Written by a worker before it posts its result: the text that names why its listing
  // failed (0: the network or the server, 12117), and whether entries of the listing it got
  // could not be read and were left out.
  UINT failureText = 0;
  bool entriesLeftOut = false;

  // A listing's result, handed over by the hidden window once TakeWorkerResult returned this
  // browser: the code of WM_ROOT_LISTED (the repository connected and its start folder listed,
  // or why not) or of WM_FOLDER_LISTED (a folder listed, or why not). The browser shows the
  // listing, or says why there is none and stays on what it shows, tries the root folder, or
  // ends.
  void OnRootListed(WPARAM code);
  void OnFolderListed(WPARAM code);
  // The user cancelled the listing whose result this was: a browser that was shown stays as it
  // was before the step (the repository with its folder, or the folder), usable; one that
  // never was ends.
  void OnRootListingCancelled();
  void OnFolderListingCancelled();

 private:
  DECLARE_MESSAGE_MAP()
  // After a failed repository switch: the browser stays on the repository and folder it
  // shows, usable.
  void KeepListedRepository();
  // After a listing was shown: says so when entries of it were left out.
  void ReportEntriesLeftOut();
  // After a folder listing failed: the browser stays on the folder it shows, usable.
  void KeepShownFolder();
  void StartEnumeration();
  void StartFolderListing();
  // A document was chosen in open mode: opened as a local copy or checked out first.
  void OpenSelectedDocument(const ListingItem& document, bool checkOut);
  // OnInitDialog's steps: the tool tip (none when it cannot be made), the title and controls of
  // save or open mode, and the type filter's items with the first chosen.
  void CreateToolTip();
  void PrepareSaveMode();
  void PrepareOpenMode();
  // Shows and enables, or hides and disables, the controls that depend on the mode.
  void ShowControlsOfMode();
  void InitTypeCombo();
  // Makes a host-styled button over a dialog item; 0 when the host made none.
  HostHandle WrapHostButton(int itemId, UINT pngId, UINT tipId);
  void EnableItem(int itemId, bool enable);
  void ShowItem(int itemId, bool show);
  // Closing through Cancel or the close box; refused while a worker runs.
  void CancelBrowser();

  bool workerRunning_ = false;
  bool everShown_ = false;
  // The folder whose listing the rows show.
  std::string shownPath_;
  // The folder shown when a repository switch started, and the combo item of its repository.
  std::string switchedFromPath_;
  std::string switchedFromRootPath_;
  CString switchedFromRepositoryId_;
  std::shared_ptr<BrowserWorkerGate> gate_;
};

// Workers, each started with the browser; they post their results to the hidden window and
// never touch the dialog afterwards.
UINT EnumerateRootThreadProc(LPVOID browser);
UINT FetchFolderThreadProc(LPVOID browser);
// The combo item text of each repository entry: its name, and where names repeat the
// repository id beside it, so that every item can be told apart.
std::vector<std::wstring> RepositoryComboTexts(const std::vector<std::string>& entries);
// The children of currentPath; false after posting the failure.
bool FetchCurrentFolder(Listing& items, DlgEcmFileBrowser* browser);
// The start folder's children, with the fall-backs to the root path and "/"; false after
// posting the failure.
bool FetchStartFolder(Listing& items, DlgEcmFileBrowser* browser);
// The organisation's own server address: the address in lower case with the first label of
// its host name replaced by the organisation id; empty when the id is no DNS label (letters,
// digits and "-", not at either end) or the address has no "://" or no "." after it.
std::string OrganisationServerUrl(const std::string& serverUrl, const std::string& organisationId);

}  // namespace vesko
