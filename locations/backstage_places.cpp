// Not built yet: each operation records that it was reached and does nothing else.
#include "locations/backstage_places.h"

#include "hostaccess/unfinished_calls.h"

namespace vesko {

std::map<CString, DlgLastLocation*> OpenPagePlaces;
std::map<CString, DlgLastLocation*> SaveAsPagePlaces;
std::map<CString, CString> PlaceSignInKeys;
CString PendingPlaceRemoval;

void SaveLastEnterLocation(const CString&, int, const CString&) { NoteUnfinishedCall("SaveLastEnterLocation"); }

void AddBackstagePlace(int, const CString&) { NoteUnfinishedCall("AddBackstagePlace"); }

void RestoreSavedPlaces() { NoteUnfinishedCall("RestoreSavedPlaces"); }

void OnPlaceClicked(const std::string&) { NoteUnfinishedCall("OnPlaceClicked"); }

}  // namespace vesko
