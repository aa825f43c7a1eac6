// The documents and folders the user reached on a server, kept across runs in the host's
// preferences.
#include "history/location_history.h"

#include <utility>

#include "hostaccess/host_api.h"
#include "hostaccess/host_objects.h"
#include "hostaccess/server_kind.h"

namespace vesko {
namespace {

CString EditionSection(int kind, const wchar_t* list) {
  return CString(IsArchiveKind(kind) ? L"VeskoArchive\\" : L"Alfresco\\") + list;
}

CString StoredValue(const CString& section, const CString& key) {
  HostWideString value;
  value.Clear();
  CallHost(hostfn::PrefGetString, section.GetString(), key.GetString(), value.handle());
  return value.Text();
}

bool HasKey(const CString& section, const CString& key) {
  HostWideString value;
  return CallHost(hostfn::PrefGetString, section.GetString(), key.GetString(), value.handle()) != 0;
}

int WriteEntry(const CString& section, const LocationEntry& entry, const CString& value) {
  return CallHost(hostfn::PrefSetString, section.GetString(), entry.ToKey().GetString(), value.GetString());
}

void RemoveKey(const CString& section, const CString& key) {
  CallHost(hostfn::PrefRemoveKey, section.GetString(), key.GetString());
}

// Moves one entry's key from the section it leaves into the one it joins, keeping the stored
// stamp. A key that is not where it would leave from stays absent from the target too.
template <typename Save>
void MoveEntry(LocationEntry entry, const CString& source, bool toPinned, Save save) {
  const CString key = entry.ToKey();
  if (!HasKey(source, key)) return;
  const CString stored = StoredValue(source, key);
  RemoveKey(source, key);
  entry.ParseStamp(stored);
  save(entry, toPinned, false);
}

}  // namespace

CString FileSectionName(int kind, bool pinned) {
  return EditionSection(kind, pinned ? L"Pinned\\Files" : L"UnPinned\\Files");
}

CString FolderSectionName(int kind, bool pinned) {
  return EditionSection(kind, pinned ? L"Pinned\\Folders" : L"UnPinned\\Folders");
}

CString CurrentFolderSectionName(int kind) { return EditionSection(kind, L"CurrentFolder"); }

LocationList LoadLocationSection(const CString& section, int isFile) {
  LocationList list;
  const int count = CallHost(hostfn::PrefGetKeyCount, section.GetString());
  HostWideString keyName;
  HostWideString value;
  for (int i = 0; i < count; ++i) {
    keyName.Clear();
    value.Clear();
    const int delivered = CallHost(hostfn::PrefGetKeyName, section.GetString(), i, keyName.handle());
    if (delivered == 0) continue;
    const CString key = keyName.Text();
    CallHost(hostfn::PrefGetString, section.GetString(), key.GetString(), value.handle());
    LocationEntry entry;
    entry.FromKey(isFile, key);
    entry.Section = section;
    entry.ParseStamp(value.Text());
    list.push_back(std::move(entry));
  }
  SortLocationsByStamp(list);
  return list;
}

LocationList LoadFileEntries(int kind, bool pinned) { return LoadLocationSection(FileSectionName(kind, pinned), 1); }

LocationList LoadFolderEntries(int kind, bool pinned) {
  return LoadLocationSection(FolderSectionName(kind, pinned), 0);
}

LocationEntry LoadCurrentFolder(int kind) {
  LocationList list = LoadLocationSection(CurrentFolderSectionName(kind), 0);
  return list.empty() ? LocationEntry() : list.front();
}

void SortLocationsByStamp(LocationList& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      if (list[i].Stamp < list[j].Stamp) std::swap(list[i], list[j]);
    }
  }
}

int SaveFileEntry(const LocationEntry& entry, bool pinned, bool keepPinned) {
  if (entry.IsFile == 0 || entry.HoldsKeySeparator()) return 0;
  if (!pinned && keepPinned && IsEntryPinned(entry)) pinned = true;
  return WriteEntry(FileSectionName(entry.Kind, pinned), entry, FormatStamp(entry.Stamp));
}

int SaveFolderEntry(const LocationEntry& entry, bool pinned, bool keepPinned) {
  if (entry.IsFile == 1 || entry.HoldsKeySeparator()) return 0;
  if (!pinned && keepPinned && IsEntryPinned(entry)) pinned = true;
  WriteEntry(FolderSectionName(entry.Kind, pinned), entry, FormatStamp(entry.Stamp));
  const CString current = CurrentFolderSectionName(entry.Kind);
  CallHost(hostfn::PrefRemoveSection, current.GetString());
  return WriteEntry(current, entry, entry.Path);
}

void MoveFileEntry(LocationEntry entry, int toPinned) {
  if (entry.IsFile == 0) return;
  const bool pin = toPinned != 0;
  const CString source = FileSectionName(entry.Kind, !pin);
  MoveEntry(std::move(entry), source, pin, &SaveFileEntry);
}

void MoveFolderEntry(LocationEntry entry, int toPinned) {
  if (entry.IsFile != 0) {
    MoveFileEntry(std::move(entry), toPinned);
    return;
  }
  const bool pin = toPinned != 0;
  const CString source = FolderSectionName(entry.Kind, !pin);
  MoveEntry(std::move(entry), source, pin, &SaveFolderEntry);
}

void RemoveFileEntry(LocationEntry entry) {
  if (entry.IsFile == 0) return;
  const CString key = entry.ToKey();
  RemoveKey(FileSectionName(entry.Kind, false), key);
  RemoveKey(FileSectionName(entry.Kind, true), key);
}

void RemoveFolderEntry(LocationEntry entry) {
  if (entry.IsFile != 0) return;
  const CString key = entry.ToKey();
  RemoveKey(FolderSectionName(entry.Kind, false), key);
  RemoveKey(FolderSectionName(entry.Kind, true), key);
  RemoveKey(CurrentFolderSectionName(entry.Kind), key);
}

void RemoveCurrentFolderEntry(LocationEntry entry) {
  if (entry.IsFile != 0) return;
  RemoveKey(CurrentFolderSectionName(entry.Kind), entry.ToKey());
}

void ClearCurrentFolder(int kind) {
  const CString section = CurrentFolderSectionName(kind);
  CallHost(hostfn::PrefRemoveSection, section.GetString());
}

bool IsEntryPinned(const LocationEntry& entry) {
  const LocationList pinned =
      entry.IsFile != 0 ? LoadFileEntries(entry.Kind, true) : LoadFolderEntries(entry.Kind, true);
  for (const LocationEntry& candidate : pinned) {
    if (candidate.SameLocation(entry)) return true;
  }
  return false;
}

}  // namespace vesko
