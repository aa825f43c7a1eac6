// The accounts the user signed in with, remembered per edition in the host's preferences (the
// "LastEnterLocation" lists: the account's key, its repository map as the value), and shown as
// places on the File > Open and Save As pages of every host frame, each place showing the
// account's page. UI thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/abi/types.h"
#include "platform/mfc/mfc.h"

namespace vesko {

class DlgLastLocation;

// The page of each account (server URL + lower-case user + edition code) on the File > Open
// page and on the File > Save As page; the place code owns them.
extern std::map<CString, DlgLastLocation*> OpenPagePlaces;
extern std::map<CString, DlgLastLocation*> SaveAsPagePlaces;
// The account key of each place name made in this run.
extern std::map<CString, CString> PlaceSignInKeys;
// The place whose removal the user confirmed, while it is being removed.
extern CString PendingPlaceRemoval;
// Counter of place names; every AddBackstagePlace call uses one number.
extern int NextPlaceNumber;

// The LastEnterLocation list of the kind's edition.
std::vector<CString> LoadLastEnterLocations(int serverKind);
void SaveLastEnterLocation(const CString& signInKey, int serverKind, const CString& repositoriesJson);
// The account's repository map; "" when the key is not stored.
CString ReadLastEnterLocationValue(const CString& signInKey, int serverKind);
void RemoveLastEnterLocation(const CString& signInKey, int serverKind);

// The key of an account as the places know it: server URL, user in lower case, edition code.
CString PlaceAccountId(const CString& signInKey);

// Adds (or refreshes) the account's place on both pages of every frame. A stored key whose
// user name holds capitals is stored again with the user in lower case (and no repository map).
void AddBackstagePlace(int serverKind, const CString& signInKey);
// A signed-in account whose repositories were listed: remembers it with its repository map
// (SaveLastEnterLocation) and adds its place (AddBackstagePlace).
void RememberListedAccount(int serverKind, const CString& signInKey, const CString& repositoriesJson);
// Adds the places of every remembered account (archive accounts first).
void RestoreSavedPlaces();
// The host's place notification (its remove button): asks, then removes the account's place
// from every frame and forgets the account.
void OnPlaceClicked(const std::string& placeName);
// Removes what the place code keeps of a place; true when it deleted the account's Open page.
bool RemoveBackstagePlace(const CString& placeId);
// Unload: takes every place of the module off the host's pages, then deletes the pages.
void ReleaseBackstagePlaces();

// Whether the address is one of the places' pages (callbacks check before they use a page).
bool IsLivePlacePage(const void* page);
// Fills the lists of every page that has its window again from the history, after a location
// was remembered while the pages were built (a page refills itself only when its window is
// made).
void RefillPlacePages();

// The window and release callbacks of every place.
HostWindow CreatePlacePageWindow(HostWindow parent, void* page);
void OnPlacePageReleased(HostWord unused, void* page);

}  // namespace vesko
