// The page of one account's backstage place in the File > Open and Save As views.
#include "locations/place_page.h"

#include <algorithm>

#include "browsing/file_browser.h"
#include "browsing/login_dialog.h"
#include "hostaccess/dialog_colours.h"
#include "hostaccess/host_api.h"
#include "hostaccess/host_boundary.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "locations/backstage_places.h"
#include "locations/recent_lists.h"
#include "repository/account_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/protection.h"
#include "repository/repository_entry.h"
#include "repository/text.h"
#include "resources/resource_ids.h"

namespace vesko {

bool CurrentFolderPinned = false;

namespace {

constexpr COLORREF kLabelGrey = 0xB7B7B7;
constexpr const wchar_t* kFolderImage = L"file_open_computer_folders";
constexpr const wchar_t* kTitleIcon = L"file_open_add_place_Alfresco_24";
constexpr const wchar_t* kBrowseIcon = L"fill_page_browse_netdisc";
constexpr int kMaxShownRows = 10;
constexpr int kMinPageWidth = 250;
constexpr int kMinPageHeight = 400;
constexpr int kIconSize = 24;         // the title's and the Browse button's icons
constexpr int kFolderImageSize = 32;  // the folder rows' image
constexpr int kSectionFontSize = 14;  // the site and the two section labels
constexpr int kTitleFontSize = 18;

// The text of an archive URL from its first "." on: URLs that differ only in their scheme and
// first host label name one account.
CString AfterFirstDot(const CString& url) {
  const int dot = url.Find(L'.');
  return dot < 0 ? url : url.Mid(dot + 1);
}

bool StartsWithIgnoringAsciiCase(const CString& text, const CString& prefix) {
  return text.GetLength() >= prefix.GetLength() && AsciiLower(text.Left(prefix.GetLength())) == AsciiLower(prefix);
}

CWnd* WindowObject(void* object) { return static_cast<CWnd*>(object); }

// Binds a host control's window object to the page's own item window.
CWnd* BindToItem(void* object, CWnd& page, int itemId) {
  CWnd* control = WindowObject(object);
  HWND item = nullptr;
  page.GetDlgItem(itemId, &item);
  if (control == nullptr || item == nullptr) return nullptr;
  if (control->GetSafeHwnd() == item) return control;
  control->Detach();
  control->Attach(item);
  return control;
}

void SetHostIcon(HostHandle control, const wchar_t* name, bool label) {
  const HostHandle icon = CallHost(hostfn::WideStringNewFromText, name, -1);
  if (label) {
    CallHost(hostfn::LabelSetIcon, control, icon, kIconSize, kIconSize);
  } else {
    CallHost(hostfn::ButtonSetIcon, control, icon, kIconSize, kIconSize);
  }
  CallHost(hostfn::WideStringRelease, icon);
}

// The host's control of the given kind around a page item; 0 when the host made none.
HostHandle WrapItem(CWnd& page, int itemId, int kind) {
  return CallHost(hostfn::WrapControl, page.GetDlgItem(itemId), itemId, kind, 0);
}

// A host label's window object bound to the page's item.
CWnd* BindLabel(HostHandle label, CWnd& page, int itemId) {
  return BindToItem(CallHost(hostfn::LabelGetWnd, label), page, itemId);
}

// The grey text of the site and the section labels.
void StyleGreyLabel(HostHandle label) {
  CallHost(hostfn::LabelSetFont, label, kSectionFontSize, 0, 0, 0, 0);
  CallHost(hostfn::LabelSetTextColor, label, kLabelGrey);
}

// A host list of folder rows: the page as its user data, and what a click and a pin call.
void ConnectFolderList(HostHandle list, void* page, void (*open)(int, void*), void (*pin)(int, void*)) {
  CallHost(hostfn::ListSetUserData, list, page, 0);
  CallHost(hostfn::ListSetClickCallback, list, open);
  CallHost(hostfn::ListSetPinCallback, list, pin);
}

// Binds a host list's window object to the page's item and empties it.
void EmptyBoundList(void* object, CWnd& page, int itemId) {
  if (CWnd* list = BindToItem(object, page, itemId)) list->SendMessage(LB_RESETCONTENT);
}

HostHandle LoadFolderImage(HostHandle list) {
  return CallHost(hostfn::ListLoadImage, list, kFolderImage, kFolderImageSize, kFolderImageSize);
}

// The rectangle of a page item in the page's client coordinates.
CRect ItemRect(const CWnd& page, int id) {
  CRect rect;
  if (CWnd* item = page.GetDlgItem(id)) {
    item->GetWindowRect(&rect);
    page.ScreenToClient(&rect);
  }
  return rect;
}

void ShowItem(const CWnd& page, int id, bool show) {
  if (CWnd* item = page.GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void MoveItem(const CWnd& page, int id, int x, int y, int cx, int cy, UINT flags) {
  if (CWnd* item = page.GetDlgItem(id)) item->SetWindowPos(nullptr, x, y, cx, cy, flags);
}

// The key text a row carries, read back from the host list; empty when the row has none.
CString RowKey(HostHandle list, int item) {
  const auto* key = static_cast<const CString*>(CallHost(hostfn::ListGetItemData, list, item));
  return key ? *key : CString();
}

// A callback's page, when it is still one of the places' pages.
DlgLastLocation* LivePage(void* page) { return IsLivePlacePage(page) ? static_cast<DlgLastLocation*>(page) : nullptr; }

void OpenFolderOf(DlgLastLocation& page, HostHandle list, int item) {
  LocationEntry entry;
  entry.FromKey(0, RowKey(list, item));
  DlgLogin login(page.serverKind, CWnd::FromHandle(reinterpret_cast<HWND>(HostMainWindow())));
  // The stored user is lower-cased; the name the server was given, in its own case, is the
  // one to sign in with when the entry holds it (a server may tell the cases apart).
  const bool typedCase = !entry.CmisUser.IsEmpty() && AsciiLower(entry.CmisUser) == AsciiLower(entry.User);
  login.userName = typedCase ? entry.CmisUser : entry.User;
  login.password = entry.Password;
  login.serverUrl = page.serverUrl;
  login.SetStartPath(entry.Path + L"/");
  login.repositoryId = entry.RepositoryId;
  login.DoModal();
}

}  // namespace

IMPLEMENT_DYNAMIC(DlgLastLocation, CDialogEx)

BEGIN_MESSAGE_MAP(DlgLastLocation, CDialogEx)
  ON_BN_CLICKED(IDOK, &CDialog::OnOK)
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(res::kIdcPlaceBrowse, &DlgLastLocation::OnBnClickedBrowse)
  ON_WM_PAINT()
  ON_WM_DRAWITEM()
  ON_WM_CONTEXTMENU()
  ON_WM_SIZE()
END_MESSAGE_MAP()

DlgLastLocation::DlgLastLocation(int kind, const CString& key, unsigned char lowerCaseUserFlag, CWnd* parent)
    : CDialogEx(res::kDlgPlacePage, parent, GetModuleInstance()),
      whiteBrush(new CBrush(kWhite)),
      serverKind(kind),
      signInKey(key),
      lowerCaseUser(lowerCaseUserFlag) {
  CString rest = key;
  CString protectedPassword;
  SplitAtSeparator(serverUrl, rest, kKeySeparator, false);
  SplitAtSeparator(userName, rest, kKeySeparator, false);
  SplitAtSeparator(protectedPassword, rest, kKeySeparator, false);
  if (lowerCaseUser) userName = AsciiLower(userName);
  if (!protectedPassword.IsEmpty()) password = CString(UnprotectValue(protectedPassword.str()));
}

DlgLastLocation::~DlgLastLocation() {
  delete whiteBrush;
  whiteBrush = nullptr;
  DestroyWindow();
  delete currentItemKey;
  currentItemKey = nullptr;
  ClearRecentItemKeys();
}

BOOL DlgLastLocation::CreatePageWindow(CWnd* parent) { return Create(res::kDlgPlacePage, parent); }

BOOL DlgLastLocation::DestroyWindow() {
  initialised = 0;
  // The host made its controls for this window; a new window gets new ones.
  if (recentList) CallHost(hostfn::ListDestroy, recentList);
  if (browseButton) CallHost(hostfn::ButtonDestroy, browseButton);
  if (currentList) CallHost(hostfn::ListDestroy, currentList);
  for (HostHandle label : {titleLabel, siteLabel, currentLabel, recentLabel})
    if (label) CallHost(hostfn::LabelDestroy, label);
  recentList = browseButton = currentList = titleLabel = siteLabel = currentLabel = recentLabel = 0;
  if (GetSafeHwnd() == nullptr) return FALSE;
  return CDialogEx::DestroyWindow();
}

BOOL DlgLastLocation::OnInitDialog() {
  CDialogEx::OnInitDialog();
  try {
    LanguageResource::Instance().PrepareDialog(GetSafeHwnd(), res::kDlgPlacePage);
    const CRect recentRect = ItemRect(*this, res::kIdcPlaceRecentList);
    currentLabelTop = ItemRect(*this, res::kIdcPlaceCurrentLabel).top;
    currentListTop = ItemRect(*this, res::kIdcPlaceCurrentList).top;
    recentListHeight = recentRect.Height();
    browseGap = ItemRect(*this, res::kIdcPlaceBrowse).top - recentRect.bottom;

    ClearRecentItemKeys();
    recentCount = 0;
    repositoriesText = ReadLastEnterLocationValue(signInKey, serverKind);
    if (!repositoriesText.IsEmpty()) repositories = Json::parse(WideToUtf8(repositoriesText.str()));

    recentList = WrapItem(*this, res::kIdcPlaceRecentList, hostfn::kHostList);
    currentList = WrapItem(*this, res::kIdcPlaceCurrentList, hostfn::kHostList);
    if (recentList) {
      void* object = CallHost(hostfn::ListGetWnd, recentList);
      CallHost(hostfn::ListSetOption, recentList, 1);
      ConnectFolderList(recentList, this, &OnRecentFolderOpen, &OnRecentFolderPin);
      EmptyBoundList(object, *this, res::kIdcPlaceRecentList);
      folderImage = LoadFolderImage(recentList);
      FillRecentFolders();
    }
    if (currentList) {
      ConnectFolderList(currentList, this, &OnCurrentFolderOpen, &OnCurrentFolderPin);
      // FillCurrentFolder opens and closes its own update: one left open would keep the host's
      // list from showing its rows.
      EmptyBoundList(CallHost(hostfn::ListGetWnd, currentList), *this, res::kIdcPlaceCurrentList);
      folderImage = LoadFolderImage(currentList);
      FillCurrentFolder();
    }

    titleLabel = WrapItem(*this, res::kIdcPlaceTitle, hostfn::kHostLabel);
    for (auto [label, id] : {std::pair<HostHandle*, int>{&recentLabel, res::kIdcPlaceRecentLabel},
                             std::pair<HostHandle*, int>{&currentLabel, res::kIdcPlaceCurrentLabel}}) {
      *label = WrapItem(*this, id, hostfn::kHostLabel);
      if (*label == 0) continue;
      BindLabel(*label, *this, id);
      StyleGreyLabel(*label);
    }
    siteLabel = WrapItem(*this, res::kIdcPlaceSite, hostfn::kHostLabel);
    if (siteLabel) {
      if (CWnd* site = BindLabel(siteLabel, *this, res::kIdcPlaceSite)) site->SetWindowText(userName);
      StyleGreyLabel(siteLabel);
    }
    if (titleLabel) {
      BindLabel(titleLabel, *this, res::kIdcPlaceTitle);
      CallHost(hostfn::LabelSetFont, titleLabel, kTitleFontSize, 0, 0, 0, 0);
      SetHostIcon(titleLabel, kTitleIcon, true);
    }
    browseButton = WrapItem(*this, res::kIdcPlaceBrowse, hostfn::kHostButton);
    if (browseButton) {
      BindToItem(CallHost(hostfn::ButtonGetWnd, browseButton), *this, res::kIdcPlaceBrowse);
      SetHostIcon(browseButton, kBrowseIcon, false);
      CallHost(hostfn::ButtonSetAlignment, browseButton, 2);
      CallHost(hostfn::ButtonSetSpacing, browseButton, 10);
      CallHost(hostfn::ButtonSetStyle, browseButton, 2);
    }
    lowerCaseUser = 0;
    LayoutSections();
  } catch (...) {
    TraceCaughtException();
  }
  initialised = 1;
  return TRUE;
}

// ---- the account ----

bool DlgLastLocation::MatchesAccount(const CString& user, const CString& entryPassword, const CString& url) const {
  if (AsciiLower(user) != AsciiLower(userName) || entryPassword != password) return false;
  if (IsArchiveKind(serverKind)) return StartsWithIgnoringAsciiCase(AfterFirstDot(url), AfterFirstDot(serverUrl));
  return StartsWithIgnoringAsciiCase(url, serverUrl);
}

void DlgLastLocation::UpdateSignInKey(const CString& key, const CString& newPassword) {
  if (key == signInKey) return;
  if (!IsSaveAsKind(serverKind)) MoveEntriesToNewPassword(newPassword);
  password = newPassword;
  signInKey = key;
}

namespace {

// The Open and Save As kinds of the page's edition.
int OpenKindOf(int serverKind) { return IsArchiveKind(serverKind) ? ArchiveOpen : AlfrescoOpen; }

}  // namespace

LocationList DlgLastLocation::AccountEntries(const LocationList& list) const {
  LocationList own;
  for (const LocationEntry& entry : list)
    if (MatchesAccount(entry.User, entry.Password, entry.ServerUrl)) own.push_back(entry);
  return own;
}

void DlgLastLocation::MoveEntriesToNewPassword(const CString& newPassword) {
  // The edition's current folder stays where it is: the account's own under its new password,
  // another account's as it was.
  LocationEntry current = LoadCurrentFolder(serverKind);
  const bool hadCurrent = !current.Section.IsEmpty();
  const bool currentIsOwn = hadCurrent && MatchesAccount(current.User, current.Password, current.ServerUrl);

  for (const bool pinned : {false, true}) {
    for (LocationEntry entry : AccountEntries(LoadFileEntries(serverKind, pinned))) {
      RemoveFileEntry(entry);
      entry.Password = newPassword;
      SaveFileEntry(entry, pinned, true);
    }
  }
  for (const bool pinned : {true, false}) {
    for (LocationEntry entry : AccountEntries(LoadFolderEntries(serverKind, pinned))) {
      RemoveFolderEntry(entry);
      entry.Password = newPassword;
      SaveFolderEntry(entry, pinned, true);
    }
  }

  ClearCurrentFolder(serverKind);
  if (hadCurrent) {
    if (currentIsOwn) current.Password = newPassword;
    const CString section = CurrentFolderSectionName(serverKind);
    CallHost(hostfn::PrefSetString, section.GetString(), current.ToKey().GetString(), current.Path.GetString());
  }
  // Clients signed in with the old password are of no use any more.
  DropAccountClients();

  RebuildRecentFileList(serverKind);
  FillCurrentFolder();
  FillRecentFolders();
  RemoveLastEnterLocation(signInKey, serverKind);
}

void DlgLastLocation::RemoveAccountEntries(const LocationList& list) {
  for (const LocationEntry& entry : AccountEntries(list))
    CallHost(hostfn::PrefRemoveKey, entry.Section.GetString(), entry.ToKey().GetString());
}

void DlgLastLocation::DropAccountClients() {
  const std::string url = WideToUtf8(serverUrl.str());
  const std::string user = WideToUtf8(userName.str());
  const int openKind = OpenKindOf(serverKind);
  boost::shared_ptr<CCmisClientFactory> factory = CCmisClientFactory::Instance();
  if (!IsArchiveKind(serverKind)) {
    for (const int kind : {openKind, openKind + 1}) factory->removeClients(url, user, std::string(), kind);
    return;
  }
  for (const std::string& repository : GetCachedRepositories(url, user)) {
    const std::optional<RepositoryEntry> entry = RepositoryEntry::Parse(repository);
    if (!entry) continue;
    const std::string& repositoryId = entry->id;
    const std::optional<std::string> found = RepositoryEntry::OrganisationOf(repositoryId);
    if (!found) continue;
    const std::string& organisation = *found;
    const std::string member = TakeCachedOrgMemberName(url, user, organisation);
    const std::string repositoryUrl = OrganisationServerUrl(url, organisation);
    if (member.empty() || repositoryId.empty() || repositoryUrl.empty()) continue;
    for (const int kind : {openKind, openKind + 1}) factory->removeClients(repositoryUrl, member, repositoryId, kind);
  }
}

void DlgLastLocation::ForgetAccount() {
  RemoveAccountEntries(LoadFolderEntries(serverKind, true));
  RemoveAccountEntries(LoadFolderEntries(serverKind, false));
  // Only the account's own documents leave the recent-file list.
  for (const bool pinned : {true, false}) {
    const LocationList files = AccountEntries(LoadFileEntries(serverKind, pinned));
    RemoveAccountEntries(files);
    RemoveRecentItems(files, !pinned);
  }
  const LocationEntry current = LoadCurrentFolder(serverKind);
  if (!current.Section.IsEmpty() && MatchesAccount(current.User, current.Password, current.ServerUrl))
    ClearCurrentFolder(serverKind);
  DropAccountClients();
  RemoveLastEnterLocation(signInKey, serverKind);
}

// ---- the lists ----

CString DlgLastLocation::RowText(const LocationEntry& entry) const {
  const CString name = entry.Path.Mid(entry.Path.ReverseFind(L'/') + 1);
  CString label;
  if (!repositoriesText.IsEmpty()) {
    label = CString(Utf8ToWide(repositories[WideToUtf8(entry.RepositoryId.str())].toString()));
  } else if (entry.RepositoryId.Find(L':') >= 0) {
    label = entry.RepositoryId.Left(entry.RepositoryId.Find(L':'));
  }
  return name + L"\n" + entry.Path + L"\n" + label + L":" + entry.Path;
}

void DlgLastLocation::LowerCaseEntryUser(LocationEntry& entry) {
  if (!lowerCaseUser || !HasUpperCase(entry.User)) return;
  CallHost(hostfn::PrefRemoveKey, entry.Section.GetString(), entry.ToKey().GetString());
  entry.User = AsciiLower(entry.User);
  CallHost(hostfn::PrefSetString, entry.Section.GetString(), entry.ToKey().GetString(),
           FormatStamp(entry.Stamp).GetString());
}

void DlgLastLocation::ClearRecentItemKeys() {
  for (CString* key : recentItemKeys) delete key;
  recentItemKeys.clear();
}

void DlgLastLocation::AddRecentFolderItems(const LocationList& list, HostHandle image, bool pinned) {
  for (LocationEntry entry : list) {
    if (!MatchesAccount(entry.User, entry.Password, entry.ServerUrl)) continue;
    LowerCaseEntryUser(entry);
    ++recentCount;
    const int item = CallHost(hostfn::ListAddItem, recentList, RowText(entry).GetString(), image);
    recentItemKeys.push_back(new CString(entry.ToKey()));
    CallHost(hostfn::ListSetItemData, recentList, item, static_cast<void*>(recentItemKeys.back()));
    if (pinned) CallHost(hostfn::ListSetItemPinned, recentList, item, 1, 0);
  }
}

void DlgLastLocation::FillRecentFolders() {
  if (recentList == 0 || GetSafeHwnd() == nullptr) return;
  try {
    CallHost(hostfn::ListBeginUpdate, recentList);
    if (CWnd* list = WindowObject(CallHost(hostfn::ListGetWnd, recentList))) list->SendMessage(LB_RESETCONTENT);
    recentCount = 0;
    AddRecentFolderItems(LoadFolderEntries(serverKind, true), folderImage, true);
    AddRecentFolderItems(LoadFolderEntries(serverKind, false), folderImage, false);
    CallHost(hostfn::ListEndUpdate, recentList);
  } catch (...) {
    TraceCaughtException();
  }
}

void DlgLastLocation::FillCurrentFolder() {
  if (currentList == 0 || GetSafeHwnd() == nullptr) return;
  try {
    CallHost(hostfn::ListBeginUpdate, currentList);
    if (CWnd* list = BindToItem(CallHost(hostfn::ListGetWnd, currentList), *this, res::kIdcPlaceCurrentList))
      list->SendMessage(LB_RESETCONTENT);
    const LocationEntry entry = LoadCurrentFolder(serverKind);
    if (!entry.ServerUrl.IsEmpty()) {
      AddCurrentFolderItem(entry, CurrentFolderPinned, folderImage);
    } else {
      CallHost(hostfn::ListEndUpdate, currentList);
    }
  } catch (...) {
    TraceCaughtException();
  }
}

void DlgLastLocation::AddCurrentFolderItem(LocationEntry entry, bool pinned, HostHandle image) {
  delete currentItemKey;
  currentItemKey = nullptr;
  LowerCaseEntryUser(entry);
  const int item = CallHost(hostfn::ListAddItem, currentList, RowText(entry).GetString(), image);
  currentItemKey = new CString(entry.ToKey());
  CallHost(hostfn::ListSetItemData, currentList, item, static_cast<void*>(currentItemKey));
  if (pinned) CallHost(hostfn::ListSetItemPinned, currentList, item, 1, 0);
  CallHost(hostfn::ListEndUpdate, currentList);
}

void DlgLastLocation::RemoveRecentFolder(int item) {
  try {
    LocationEntry entry;
    entry.FromKey(0, RowKey(recentList, item));
    RemoveFolderEntry(entry);
    FillCurrentFolder();
    FillRecentFolders();
    LayoutSections();
    Invalidate(TRUE);
  } catch (...) {
    TraceCaughtException();
  }
}

void DlgLastLocation::LayoutSections() {
  if (recentList == 0 || GetSafeHwnd() == nullptr) return;
  try {
    if (theApp.OpenDocuments.empty()) ClearCurrentFolder(serverKind);
    const LocationEntry current = LoadCurrentFolder(serverKind);
    const bool hasCurrent =
        !current.ServerUrl.IsEmpty() && MatchesAccount(current.User, current.Password, current.ServerUrl);
    const int rows = std::min(recentCount, kMaxShownRows);
    const int rowHeight = static_cast<int>(GetDlgItem(res::kIdcPlaceRecentList)->SendMessage(LB_GETITEMHEIGHT, 0));
    const CRect label = ItemRect(*this, res::kIdcPlaceCurrentLabel);
    constexpr UINT kKeepSize = SWP_NOSIZE | SWP_NOZORDER;
    constexpr UINT kQuiet = SWP_NOZORDER | SWP_NOACTIVATE;

    if (rows == 0) {
      if (hasCurrent) return;
      for (int id :
           {res::kIdcPlaceRecentLabel, res::kIdcPlaceCurrentList, res::kIdcPlaceRecentList, res::kIdcPlaceCurrentLabel})
        ShowItem(*this, id, false);
      MoveItem(*this, res::kIdcPlaceBrowse, label.left, label.top, 0, 0, kKeepSize);
      return;
    }
    ShowItem(*this, res::kIdcPlaceRecentLabel, true);
    const int height = std::min(rowHeight * rows, recentListHeight);
    const CRect recent = ItemRect(*this, res::kIdcPlaceRecentList);
    if (!hasCurrent) {
      ShowItem(*this, res::kIdcPlaceCurrentList, false);
      ShowItem(*this, res::kIdcPlaceCurrentLabel, false);
      ShowItem(*this, res::kIdcPlaceRecentList, true);
      MoveItem(*this, res::kIdcPlaceRecentLabel, label.left, currentLabelTop, 0, 0, kKeepSize);
      MoveItem(*this, res::kIdcPlaceRecentList, label.left, currentListTop, recent.Width(), height, kQuiet);
    } else {
      for (int id : {res::kIdcPlaceCurrentList, res::kIdcPlaceRecentList, res::kIdcPlaceCurrentLabel})
        ShowItem(*this, id, true);
      MoveItem(*this, res::kIdcPlaceRecentList, 0, 0, recent.Width(), height, kQuiet | SWP_NOMOVE);
    }
    const CRect moved = ItemRect(*this, res::kIdcPlaceRecentList);
    MoveItem(*this, res::kIdcPlaceBrowse, moved.left, moved.bottom + browseGap, 0, 0, kKeepSize);
  } catch (...) {
    TraceCaughtException();
  }
}

// ---- window messages ----

HBRUSH DlgLastLocation::OnCtlColor(CDC* dc, CWnd* window, UINT kind) {
  if (kind == CTLCOLOR_DLG) {
    dc->SetTextColor(kWhite);
    dc->SetBkColor(kBlack);
  }
  if (HBRUSH brush = WhiteDialogColours(dc, kind, *whiteBrush)) return brush;
  return CDialogEx::OnCtlColor(dc, window, kind);
}

void DlgLastLocation::OnPaint() { CPaintDC paint(this); }

void DlgLastLocation::OnDrawItem(int controlId, LPDRAWITEMSTRUCT item) {
  AtHostBoundary([&] {
    if (controlId != 0 || item == nullptr) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    CFont font;
    font.CreatePointFont(90, L"Tahoma");
    CGdiObject* oldFont = dc->SelectObject(&font);
    const COLORREF colour =
        (item->itemState & ODS_SELECTED) ? CallHost(hostfn::AppGetThemeColor, 1, 0) : static_cast<HostColor>(kWhite);
    CBrush brush(colour);
    CPen pen(PS_SOLID, 1, colour);
    CGdiObject* oldBrush = dc->SelectObject(&brush);
    CGdiObject* oldPen = dc->SelectObject(&pen);
    dc->SetBkColor(colour);
    dc->Rectangle(&item->rcItem);
    CString text;
    if (CMenu* menu = CMenu::FromHandle(reinterpret_cast<HMENU>(item->hwndItem)))
      menu->GetMenuString(item->itemID, text, MF_BYCOMMAND);
    dc->TextOut(item->rcItem.left + 20, item->rcItem.top + 5, text);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldFont);
  });
  CDialogEx::OnDrawItem(controlId, item);
}

void DlgLastLocation::OnContextMenu(CWnd* window, CPoint point) {
  CWnd* list = recentList ? WindowObject(CallHost(hostfn::ListGetWnd, recentList)) : nullptr;
  if (list == nullptr || window == nullptr || window->GetSafeHwnd() != list->GetSafeHwnd()) {
    CDialogEx::OnContextMenu(window, point);
    return;
  }
  CPoint inList = point;
  ScreenToClient(&inList);
  const CRect listRect = ItemRect(*this, res::kIdcPlaceRecentList);
  inList.x -= listRect.left;
  inList.y -= listRect.top;
  int row = -1;
  const int count = static_cast<int>(list->SendMessage(LB_GETCOUNT));
  for (int i = 0; i < count && row < 0; ++i) {
    RECT itemRect{};
    if (list->SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&itemRect)) == LB_ERR)
      continue;
    if (CRect(itemRect).PtInRect(inList)) row = i;
  }
  if (row < 0) {
    CDialogEx::OnContextMenu(window, point);
    return;
  }

  CMenu menu;
  if (!menu.LoadMenu(GetModuleInstance(), res::kMenuRecentFolder)) return;
  LanguageResource::Instance().TranslateMenu(reinterpret_cast<HostWord>(menu.GetSafeHmenu()), res::kMenuRecentFolder);
  CallHost(hostfn::ThemeWindow, reinterpret_cast<HostWindow>(GetSafeHwnd()));
  if (CMenu* popup = menu.GetSubMenu(0)) {
    const int pinned = CallHost(hostfn::ListIsItemPinned, recentList, row);
    if (pinned == 1) popup->RemoveMenu(res::kCmdRecentFolderPin, MF_BYCOMMAND);
    if (pinned == 0) popup->RemoveMenu(res::kCmdRecentFolderUnpin, MF_BYCOMMAND);
    const UINT command = static_cast<UINT>(popup->TrackPopupMenu(TPM_RETURNCMD, point.x, point.y, this));
    if (command == res::kCmdRecentFolderPin || command == res::kCmdRecentFolderUnpin) {
      OnRecentFolderPin(row, this);
    } else if (command == res::kCmdRecentFolderRemove) {
      RemoveRecentFolder(row);
    } else if (command == res::kCmdRecentFolderOpen) {
      OnRecentFolderOpen(row, this);
    }
  }
  menu.DestroyMenu();
}

void DlgLastLocation::OnSize(UINT type, int cx, int cy) {
  CDialogEx::OnSize(type, cx, cy);
  if (!initialised || GetSafeHwnd() == nullptr) return;
  if (cx < kMinPageWidth || cy < kMinPageHeight) {
    CRect rect;
    GetWindowRect(&rect);
    SetWindowPos(nullptr, 0, 0, std::max(rect.Width(), kMinPageWidth), std::max(rect.Height(), kMinPageHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  LayoutSections();
}

void DlgLastLocation::OnBnClickedBrowse() {
  AtHostBoundary([this] {
    DlgLogin login(serverKind, CWnd::FromHandle(reinterpret_cast<HWND>(HostMainWindow())));
    login.userName = userName;
    login.password = password;
    login.serverUrl = serverUrl;
    login.DoModal();
  });
}

// ---- the host lists' callbacks ----

void OnRecentFolderOpen(int item, void* page) {
  AtHostBoundary([&] {
    if (DlgLastLocation* p = LivePage(page)) OpenFolderOf(*p, p->recentList, item);
  });
}

void OnCurrentFolderOpen(int item, void* page) {
  AtHostBoundary([&] {
    if (DlgLastLocation* p = LivePage(page)) OpenFolderOf(*p, p->currentList, item);
  });
}

void OnRecentFolderPin(int item, void* page) {
  AtHostBoundary([&] {
    DlgLastLocation* p = LivePage(page);
    if (p == nullptr) return;
    LocationEntry entry;
    entry.FromKey(0, RowKey(p->recentList, item));
    const bool toPin = !IsEntryPinned(entry);
    if (toPin) CallHost(hostfn::ListSetItemPinned, p->recentList, item, 1, 1);
    MoveFolderEntry(entry, toPin ? 1 : 0);
    p->FillRecentFolders();
  });
}

void OnCurrentFolderPin(int, void* page) {
  AtHostBoundary([&] {
    DlgLastLocation* p = LivePage(page);
    if (p == nullptr) return;
    CurrentFolderPinned = !CurrentFolderPinned;
    p->FillCurrentFolder();
  });
}

}  // namespace vesko
