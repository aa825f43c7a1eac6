// The server kind every operation carries: which edition it serves and for what purpose.
#pragma once

namespace vesko {

enum ServerKind : int {
  ArchiveOpen = 0,
  ArchiveSaveAs = 1,
  AlfrescoOpen = 2,
  AlfrescoSaveAs = 3,
};

// Kinds 0 and 1 are the archive edition; every other value counts as Alfresco.
inline bool IsArchiveKind(int kind) { return kind == ArchiveOpen || kind == ArchiveSaveAs; }
// The edition's code in account keys: 0 for the archive, 2 for Alfresco.
inline int EditionCode(int kind) { return IsArchiveKind(kind) ? 0 : 2; }
inline bool IsSaveAsKind(int kind) { return kind == ArchiveSaveAs || kind == AlfrescoSaveAs; }

}  // namespace vesko
