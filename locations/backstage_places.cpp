// The accounts the user signed in with, remembered per edition in the host's preferences (the
// "LastEnterLocation" lists: the account's key, its repository map as the value), and shown as
// places on the File > Open and Save As pages of every host frame, each place showing the account's
// page.
#include "locations/backstage_places.h"

#include <set>

#include "history/location_entry.h"
#include "hostaccess/host_api.h"
#include "hostaccess/host_boundary.h"
#include "hostaccess/host_objects.h"
#include "hostaccess/message_box.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "locations/place_page.h"
#include "repository/text.h"
#include "resources/resource_ids.h"

namespace vesko {

std::map<CString, DlgLastLocation*> OpenPagePlaces;
std::map<CString, DlgLastLocation*> SaveAsPagePlaces;
std::map<CString, CString> PlaceSignInKeys;
CString PendingPlaceRemoval;
int NextPlaceNumber = 0;

namespace {

constexpr const char* kOpenPage = "File_Main_FilePageOpen";
constexpr const char* kSaveAsPage = "File_Main_FilePageSaveAs";
constexpr const wchar_t* kArchivePrefix = L"VARuzevez_";
constexpr const wchar_t* kAlfrescoPrefix = L"Alfresco_";
constexpr const wchar_t* kPlaceIcon = L"file_open_add_place_Alfresco_24";

const wchar_t* LastEnterSection(int kind) {
  return IsArchiveKind(kind) ? L"VeskoArchive\\LastEnterLocation" : L"Alfresco\\LastEnterLocation";
}

// The backstage pages of every frame's ribbon bar, Open page first on each.
std::vector<HostHandle> AllBackstagePages() {
  std::vector<HostHandle> pages;
  const int frames = CallHost(hostfn::AppGetFrameCount);
  for (int i = 0; i < frames; ++i) {
    const HostHandle bar = CallHost(hostfn::AppGetRibbonBar, CallHost(hostfn::AppGetFrame, i));
    for (const char* name : {kOpenPage, kSaveAsPage}) {
      const HostHandle page = CallHost(hostfn::RibbonFindBackstagePage, bar, name);
      if (page != 0) pages.push_back(page);
    }
  }
  return pages;
}

bool IsOpenPage(HostHandle page) {
  const int frames = CallHost(hostfn::AppGetFrameCount);
  for (int i = 0; i < frames; ++i) {
    const HostHandle bar = CallHost(hostfn::AppGetRibbonBar, CallHost(hostfn::AppGetFrame, i));
    if (CallHost(hostfn::RibbonFindBackstagePage, bar, kOpenPage) == page) return true;
  }
  return false;
}

// A new host byte string holding the place id in the host's encoding; the caller releases it.
HostHandle PlaceNameHolder(const CString& placeId) {
  const HostHandle wide = CallHost(hostfn::WideStringNewFromText, placeId.GetString(), -1);
  const HostHandle narrow = CallHost(hostfn::ByteStringFromWide, wide);
  CallHost(hostfn::WideStringRelease, wide);
  return narrow;
}

std::string NarrowText(HostHandle byteString) {
  const char* text = CallHost(hostfn::ByteStringGetText, byteString);
  return text ? text : "";
}

// The key with its user field in lower case; every other field stays as it is.
CString KeyWithLowerCaseUser(const CString& key) {
  CString rest = key;
  CString url, user;
  if (!SplitAtSeparator(url, rest, kKeySeparator, false) || !SplitAtSeparator(user, rest, kKeySeparator, false))
    return key;
  return url + kKeySeparator + AsciiLower(user) + kKeySeparator + rest;
}

// Clears the pending removal however the removal ends.
struct PendingRemovalGuard {
  ~PendingRemovalGuard() { PendingPlaceRemoval.Empty(); }
};

}  // namespace

// ---- the LastEnterLocation lists ----

std::vector<CString> LoadLastEnterLocations(int serverKind) {
  std::vector<CString> keys;
  const wchar_t* section = LastEnterSection(serverKind);
  const int count = CallHost(hostfn::PrefGetKeyCount, section);
  for (int i = 0; i < count; ++i) {
    HostWideString name;
    if (CallHost(hostfn::PrefGetKeyName, section, i, name.handle()) == 0) continue;
    keys.push_back(name.Text());
  }
  return keys;
}

void SaveLastEnterLocation(const CString& signInKey, int serverKind, const CString& repositoriesJson) {
  CallHost(hostfn::PrefSetString, LastEnterSection(serverKind), signInKey.GetString(), repositoriesJson.GetString());
}

CString ReadLastEnterLocationValue(const CString& signInKey, int serverKind) {
  HostWideString value;
  if (CallHost(hostfn::PrefGetString, LastEnterSection(serverKind), signInKey.GetString(), value.handle()) == 0)
    return CString();
  return value.Text();
}

void RemoveLastEnterLocation(const CString& signInKey, int serverKind) {
  CallHost(hostfn::PrefRemoveKey, LastEnterSection(serverKind), signInKey.GetString());
}

// ---- places ----

CString PlaceAccountId(const CString& signInKey) {
  const SignInKeyParts parts = SplitSignInKey(signInKey);
  return parts.serverUrl + AsciiLower(parts.user) + parts.kindText;
}

void RestoreSavedPlaces() {
  for (const CString& key : LoadLastEnterLocations(ArchiveOpen)) AddBackstagePlace(ArchiveOpen, key);
  for (const CString& key : LoadLastEnterLocations(AlfrescoOpen)) AddBackstagePlace(AlfrescoOpen, key);
}

void RememberListedAccount(int serverKind, const CString& signInKey, const CString& repositoriesJson) {
  SaveLastEnterLocation(signInKey, serverKind, repositoriesJson);
  AddBackstagePlace(serverKind, signInKey);
}

void AddBackstagePlace(int serverKind, const CString& signInKey) {
  CString key = signInKey;
  const SignInKeyParts parts = SplitSignInKey(key);
  const CString accountId = PlaceAccountId(key);

  bool reuse = false;
  HostByteString savedName;
  auto open = OpenPagePlaces.find(accountId);
  if (open != OpenPagePlaces.end()) {
    open->second->UpdateSignInKey(key, parts.password);
    auto saveAs = SaveAsPagePlaces.find(accountId);
    if (saveAs != SaveAsPagePlaces.end()) {
      saveAs->second->UpdateSignInKey(key, parts.password);
      CallHost(hostfn::ByteStringCopy, savedName.handle(), saveAs->second->placeName.handle());
      reuse = true;
    }
  }

  const CString lowerUser = AsciiLower(parts.user);
  CString placeId;
  placeId.Format(L"%s%s_%d", IsArchiveKind(serverKind) ? kArchivePrefix : kAlfrescoPrefix, lowerUser.GetString(),
                 NextPlaceNumber);
  ++NextPlaceNumber;

  unsigned char lowerCaseUserFlag = 0;
  if (HasUpperCase(parts.user)) {
    const wchar_t* section = LastEnterSection(serverKind);
    CallHost(hostfn::PrefRemoveKey, section, key.GetString());
    key = KeyWithLowerCaseUser(key);
    CallHost(hostfn::PrefSetString, section, key.GetString(), L"");
    lowerCaseUserFlag = 1;
  }
  // An account that has its places keeps their name, and its entry takes the new key; the new
  // id names no place and is not kept, or each sign-in would leave one more entry behind.
  PlaceSignInKeys[reuse ? CString(AnsiToWide(NarrowText(savedName.handle()))) : placeId] = key;

  const int openKind = IsArchiveKind(serverKind) ? ArchiveOpen : AlfrescoOpen;
  const int saveAsKind = IsArchiveKind(serverKind) ? ArchiveSaveAs : AlfrescoSaveAs;
  for (HostHandle page : AllBackstagePages()) {
    const bool openPage = IsOpenPage(page);
    const HostHandle name = reuse ? CallHost(hostfn::ByteStringNew) : PlaceNameHolder(placeId);
    if (reuse) CallHost(hostfn::ByteStringCopy, name, savedName.handle());
    const std::string narrowName = NarrowText(name);
    if (CallHost(hostfn::BackstageHasPlace, page, narrowName.c_str()) == 0) {
      auto& places = openPage ? OpenPagePlaces : SaveAsPagePlaces;
      DlgLastLocation*& placePage = places[accountId];
      if (placePage == nullptr) {
        placePage = new DlgLastLocation(openPage ? openKind : saveAsKind, key, lowerCaseUserFlag, nullptr);
        CallHost(hostfn::ByteStringCopy, placePage->placeName.handle(), name);
      }
      CallHost(hostfn::BackstageAddPlace, page, narrowName.c_str(), &CreatePlacePageWindow, &OnPlacePageReleased,
               static_cast<void*>(placePage), lowerUser.GetString(), kPlaceIcon, -1);
      CallHost(hostfn::BackstageRefreshPage, page);
      CallHost(hostfn::BackstageSetPlaceOption, page, narrowName.c_str(), 1);
    }
    CallHost(hostfn::ByteStringRelease, name);
  }
}

bool IsLivePlacePage(const void* page) {
  if (page == nullptr) return false;
  for (const auto* places : {&OpenPagePlaces, &SaveAsPagePlaces})
    for (const auto& [account, placePage] : *places)
      if (placePage == page) return true;
  return false;
}

void RefillPlacePages() {
  for (const auto* places : {&OpenPagePlaces, &SaveAsPagePlaces}) {
    for (const auto& [account, page] : *places) {
      if (page == nullptr || page->GetSafeHwnd() == nullptr || !page->initialised) continue;
      page->FillCurrentFolder();
      page->FillRecentFolders();
      page->LayoutSections();
    }
  }
}

HostWindow CreatePlacePageWindow(HostWindow parent, void* page) {
  if (!IsModuleRunning()) return 0;
  return AtHostBoundary(HostWindow{0}, [&]() -> HostWindow {
    if (!IsLivePlacePage(page)) return 0;
    auto* placePage = static_cast<DlgLastLocation*>(page);
    if (placePage->GetSafeHwnd() == nullptr &&
        !placePage->CreatePageWindow(CWnd::FromHandle(reinterpret_cast<HWND>(parent))))
      return 0;
    return reinterpret_cast<HostWindow>(placePage->GetSafeHwnd());
  });
}

void OnPlacePageReleased(HostWord, void* page) {
  if (!IsModuleRunning()) return;
  AtHostBoundary([&] {
    // The host let the place's window go: the page keeps its data and gets a new window when
    // the place is shown again. Pages are deleted only by the place code, never here.
    if (!IsLivePlacePage(page)) return;
    auto* placePage = static_cast<DlgLastLocation*>(page);
    if (placePage->GetSafeHwnd() != nullptr) placePage->DestroyWindow();
  });
}

bool RemoveBackstagePlace(const CString& placeId) {
  auto found = PlaceSignInKeys.find(placeId);
  if (found == PlaceSignInKeys.end()) return false;
  const CString accountId = PlaceAccountId(found->second);
  bool deleted = false;
  auto open = OpenPagePlaces.find(accountId);
  if (open != OpenPagePlaces.end()) {
    DlgLastLocation* page = open->second;
    OpenPagePlaces.erase(open);
    // Off the map first: whatever the host calls back meanwhile no longer reaches the page.
    try {
      page->ForgetAccount();
    } catch (...) {
      TraceCaughtException();
    }
    page->DestroyWindow();
    delete page;
    deleted = true;
  }
  // The account's Save As page goes with it: kept, it would offer the forgotten account with
  // its old key if the account came back.
  auto saveAs = SaveAsPagePlaces.find(accountId);
  if (saveAs != SaveAsPagePlaces.end()) {
    DlgLastLocation* page = saveAs->second;
    SaveAsPagePlaces.erase(saveAs);
    page->DestroyWindow();
    delete page;
  }
  PlaceSignInKeys.erase(placeId);
  return deleted;
}

void OnPlaceClicked(const std::string& placeName) {
  const CString name(AnsiToWide(placeName));
  if (name.Find(kArchivePrefix) < 0 && name.Find(kAlfrescoPrefix) < 0) return;
  if (!PendingPlaceRemoval.IsEmpty()) return;
  const int kind = name.Find(kAlfrescoPrefix) >= 0 ? AlfrescoOpen : ArchiveOpen;
  if (ShowMessageBox(res::kStrRemoveAccount, kBoxQuestion, kind, reinterpret_cast<HWND>(HostMainWindow())) !=
      kAnswerYes)
    return;

  PendingPlaceRemoval = name;
  PendingRemovalGuard clearAtEnd;
  // Every frame shows the place; the host may let the pages go inside these calls or later.
  for (HostHandle page : AllBackstagePages()) {
    CallHost(hostfn::BackstageRemovePlace, page, placeName.c_str());
    CallHost(hostfn::BackstageRefreshPage, page);
  }
  RemoveBackstagePlace(PendingPlaceRemoval);
}

void ReleaseBackstagePlaces() {
  std::set<std::string> names;
  for (const auto& [placeId, key] : PlaceSignInKeys) names.insert(WideToAnsi(placeId.str()));
  for (const auto* places : {&OpenPagePlaces, &SaveAsPagePlaces})
    for (const auto& [account, page] : *places)
      if (page) names.insert(page->placeName.Text());
  for (HostHandle page : AllBackstagePages())
    for (const std::string& name : names)
      if (!name.empty() && CallHost(hostfn::BackstageHasPlace, page, name.c_str()) != 0)
        CallHost(hostfn::BackstageRemovePlace, page, name.c_str());
  for (auto* places : {&OpenPagePlaces, &SaveAsPagePlaces}) {
    std::map<CString, DlgLastLocation*> pages;
    pages.swap(*places);
    for (auto& [account, page] : pages) delete page;
  }
  PlaceSignInKeys.clear();
  PendingPlaceRemoval.Empty();
}

}  // namespace vesko
