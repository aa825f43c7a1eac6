// Backstage places of the saved accounts and the last-entered locations.
#pragma once

#include <map>
#include <string>

#include "platform/mfc/mfc.h"

namespace vesko {

class DlgLastLocation;

// The place pages of the File > Open and Save As views, by place name.
extern std::map<CString, DlgLastLocation*> OpenPagePlaces;
extern std::map<CString, DlgLastLocation*> SaveAsPagePlaces;
// The account key of each place, by place name.
extern std::map<CString, CString> PlaceSignInKeys;
extern CString PendingPlaceRemoval;

// Remembers an account's repository map under its sign-in key.
void SaveLastEnterLocation(const CString& signInKey, int serverKind, const CString& repositoriesJson);
// Adds (or updates) the backstage place of an account on both pages.
void AddBackstagePlace(int serverKind, const CString& signInKey);
// Adds the places of every saved account to both pages.
void RestoreSavedPlaces();
// The host reports a click on a backstage place.
void OnPlaceClicked(const std::string& placeName);

}  // namespace vesko
