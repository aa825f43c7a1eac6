// The documents and folders the user reached on a server, kept across runs in the host's
// preferences: per edition, pinned and unpinned documents, pinned and unpinned folders and the
// one current folder. One section per list, one key (the location key) per entry, whose value
// is the entry's stamp (the current folder's value is its path). Nothing is kept in memory.
//
// UI thread only: the host's preference store is not for workers.
#pragma once

#include <vector>

#include "history/location_entry.h"

namespace vesko {

// Entries of one section, largest stamp first.
using LocationList = std::vector<LocationEntry>;

// Section names of a kind's edition ("VeskoArchive\..." for kinds 0 and 1, "Alfresco\...").
CString FileSectionName(int kind, bool pinned);
CString FolderSectionName(int kind, bool pinned);
CString CurrentFolderSectionName(int kind);

// Every key of a section as an entry, with Section set to the section's name.
LocationList LoadLocationSection(const CString& section, int isFile);
LocationList LoadFileEntries(int kind, bool pinned);
LocationList LoadFolderEntries(int kind, bool pinned);
// The kind's current folder; a default entry when there is none.
LocationEntry LoadCurrentFolder(int kind);

// Orders by stamp, largest first. Entries with equal stamps end in the order that exchanging
// each position with every later, larger one gives (3, 3, 5 in key order A, B, C: C, B, A).
void SortLocationsByStamp(LocationList& list);

// Writes a document entry into the pinned or unpinned documents section. With keepPinned an
// entry that is pinned already stays pinned and only gets the new stamp. A folder entry, or
// one whose fields hold the key separator, is not written (0).
int SaveFileEntry(const LocationEntry& entry, bool pinned, bool keepPinned);
// The same for a folder entry, which also becomes its edition's current folder.
int SaveFolderEntry(const LocationEntry& entry, bool pinned, bool keepPinned);

// Moves an entry between unpinned and pinned (any non-zero toPinned pins), keeping its stored
// stamp. Nothing happens when the entry is not in the section it would leave.
void MoveFileEntry(LocationEntry entry, int toPinned);
// The same for a folder entry (which becomes the current folder); a document entry is moved
// as by MoveFileEntry.
void MoveFolderEntry(LocationEntry entry, int toPinned);

// Deletes a document entry from both documents sections of its edition.
void RemoveFileEntry(LocationEntry entry);
// Deletes a folder entry from both folders sections and the current folder.
void RemoveFolderEntry(LocationEntry entry);
// Deletes a folder entry from the current folder only.
void RemoveCurrentFolderEntry(LocationEntry entry);
// Empties the kind's current-folder section.
void ClearCurrentFolder(int kind);

// Whether the pinned section of the entry's sort and edition holds the same location.
bool IsEntryPinned(const LocationEntry& entry);

}  // namespace vesko
