// The host's recent-file lists of both editions: one list per edition, filled from the
// remembered documents of the history store (which is the truth: every rebuild clears a list
// and adds the stored entries again). Picking an item downloads its document on a worker and
// opens it; pinning and removing an item changes the store.
//
// The lists are requested from the host at start-up and again whenever the host rebuilds its
// ribbon elements; each request clears the list before filling it, so a list the host kept
// shows its items once and a list the host dropped comes back.
#pragma once

#include <string>

#include "history/location_history.h"

namespace vesko {

// Host names of the two lists.
extern const char* const kArchiveRecentListName;
extern const char* const kAlfrescoRecentListName;

// Set once the host accepted the list; never cleared.
extern bool ArchiveRecentListCreated;
extern bool AlfrescoRecentListCreated;

// Requests both lists, fills those the host accepted and refreshes the host's lists.
void CreateRecentFileLists();
// Empties the lists the host accepted and refreshes the host's lists.
void ClearRecentFileLists();
// Clears and refills the list of the kind's edition, then refreshes the host's lists. Nothing
// happens while that list does not exist.
void RebuildRecentFileList(int serverKind);
// Adds the kind's unpinned, then pinned documents (each newest first).
void FillRecentFileList(int serverKind);
void AddRecentItems(const LocationList& entries, bool pinned);
void AddRecentItem(const LocationEntry& entry, bool pinned);
// Removes the entries' items from their lists, refreshing the host's lists once at the end when
// asked.
void RemoveRecentItem(const LocationEntry& entry, bool refresh);
void RemoveRecentItems(const LocationList& entries, bool refresh);

// The open handler of every item: starts a worker that downloads the item's document and has
// it opened. Returns 1.
int OpenRecentItem(const wchar_t* itemKey);
// The host's notifications about one item; lists of other owners are ignored.
void OnRecentItemPinChanged(const std::string& listName, const CString& itemKey, int pinned);
void OnRecentItemRemoved(const std::string& listName, const CString& itemKey);

// The text, tooltip and key an entry's item gets; the text depends on the host's item style.
struct RecentItemTexts {
  CString key;
  CString text;
  CString tooltip;
};
RecentItemTexts MakeRecentItemTexts(const LocationEntry& entry, bool twoLines);

}  // namespace vesko
