// The host's recent-file lists of both editions.
#pragma once

#include <string>

#include "history/location_entry.h"

namespace vesko {

// Creates the two lists and fills them; safe to repeat.
void CreateRecentFileLists();
// Fills the list of the kind's edition again from the remembered documents.
void RebuildRecentFileList(int serverKind);
// Removes the entry's item from its list, refreshing the host's lists when asked.
void RemoveRecentItem(const LocationEntry& entry, bool refresh);
// The host's notifications about one item.
void OnRecentItemPinChanged(const std::string& listName, const CString& itemKey, int pinned);
void OnRecentItemRemoved(const std::string& listName, const CString& itemKey);

}  // namespace vesko
