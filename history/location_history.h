// The pinned, unpinned and current-folder history kept in host preferences.
#pragma once

#include "history/location_entry.h"

namespace vesko {

// Deletes the entry's key from both documents sections of its edition.
void RemoveFileEntry(const LocationEntry& entry);

}  // namespace vesko
