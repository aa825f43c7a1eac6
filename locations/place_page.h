// The page of one account's backstage place in the File > Open and Save As views: the account's
// user name, its current folder (while it is this account's and a server document is open), its
// remembered folders (pinned first) and Browse. A folder, or Browse, opens the Sign In dialog
// filled with the account, which signs in at once and opens the file browser there.
//
// The lists, labels and button are the host's own controls laid over the page's items; the
// rows of a list live in the page's list box, identified by their row index. UI thread only.
#pragma once

#include <vector>

#include "history/location_history.h"
#include "hostaccess/host_objects.h"
#include "platform/mfc/mfc.h"
#include "repository/json.h"

namespace vesko {

class DlgLastLocation : public CDialogEx {
  DECLARE_DYNAMIC(DlgLastLocation)

 public:
  // The window is made later, under the host's parent window (CreatePageWindow).
  DlgLastLocation(int serverKind, const CString& signInKey, unsigned char lowerCaseUserFlag, CWnd* parent);
  ~DlgLastLocation() override;

  // Makes the page's window as a child of the given window; false when it cannot be made.
  BOOL CreatePageWindow(CWnd* parent);
  BOOL DestroyWindow() override;
  BOOL OnInitDialog() override;

  // Account upkeep asked by the place code.
  void UpdateSignInKey(const CString& key, const CString& newPassword);
  void MoveEntriesToNewPassword(const CString& newPassword);
  void ForgetAccount();
  // Deletes the account's entries of a loaded list from the store.
  void RemoveAccountEntries(const LocationList& list);
  // The account's entries of a loaded list.
  LocationList AccountEntries(const LocationList& list) const;
  // Drops the account's cached clients of both kinds of the edition (Open and Save As), and
  // for the archive the cached repositories and organisation user names they were found by.
  void DropAccountClients();

  // Whether a remembered entry is this account's: the user ignoring the case of A to Z, the
  // password exactly, the URL a prefix ignoring the case of A to Z (archive URLs compared from
  // their first ".").
  bool MatchesAccount(const CString& user, const CString& entryPassword, const CString& url) const;
  void FillRecentFolders();
  void FillCurrentFolder();
  void AddRecentFolderItems(const LocationList& list, HostHandle image, bool pinned);
  void AddCurrentFolderItem(LocationEntry entry, bool pinned, HostHandle image);
  void LowerCaseEntryUser(LocationEntry& entry);
  void ClearRecentItemKeys();
  void RemoveRecentFolder(int item);
  void LayoutSections();
  // The three lines a folder's row shows.
  CString RowText(const LocationEntry& entry) const;

  HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
  void OnPaint();
  void OnDrawItem(int controlId, LPDRAWITEMSTRUCT item);
  void OnContextMenu(CWnd* window, CPoint point);
  void OnSize(UINT type, int cx, int cy);
  void OnBnClickedBrowse();

  CBrush* whiteBrush = nullptr;
  int serverKind;
  HostHandle recentList = 0;
  HostHandle browseButton = 0;
  HostHandle currentList = 0;
  HostHandle titleLabel = 0, siteLabel = 0, currentLabel = 0, recentLabel = 0;
  CString signInKey;
  CString userName;
  CString password;
  CString serverUrl;
  CString repositoriesText;
  Json repositories;
  int recentCount = 0;
  unsigned char lowerCaseUser = 0;
  unsigned char initialised = 0;
  int currentLabelTop = 0, currentListTop = 0;
  int recentListHeight = 0;
  int browseGap = 0;
  HostHandle folderImage = 0;
  CString* currentItemKey = nullptr;
  std::vector<CString*> recentItemKeys;
  HostByteString placeName;

 private:
  DECLARE_MESSAGE_MAP()
};

// Whether the Current Folder row of every page shows pinned; never stored.
extern bool CurrentFolderPinned;

// The host lists' callbacks (item = row index, user data = the page).
void OnRecentFolderOpen(int item, void* page);
void OnCurrentFolderOpen(int item, void* page);
void OnRecentFolderPin(int item, void* page);
void OnCurrentFolderPin(int item, void* page);

}  // namespace vesko
