// What the server last held of each working copy. After every download into a working copy
// and every upload from it that the server accepted, the copy's size, modification time and
// digest are recorded, with the server document it belongs to. A copy that no longer matches
// its record holds the user's changes that the server has not accepted yet, and no download
// may replace it.
//
// The records of one working-copy folder are kept in one file beside that folder, named
// after it with ".records" added (working-copy folder names hold no "."), so they last
// across runs and no document's name can meet them.
#pragma once

#include <string>

namespace vesko {

class CmisObject;

// SHA-256 of `bytes`, as 64 lower-case hexadecimal digits.
std::string DigestOf(const std::string& bytes);

// Which server document a working copy belongs to: the server, the repository and the version
// series (a private working copy and the version it was checked out from are one document).
std::string WorkingCopyOwner(const CmisObject& document);

// Records the file at `path`, as it is now, as what the server holds of `owner`'s content.
// Nothing happens for a file outside the working-copy folders.
void RecordWorkingCopy(const std::wstring& path, const std::string& owner);

// The document recorded for `path`; empty when no readable record names one.
std::string RecordedOwner(const std::wstring& path);

// True when a file is at `path` whose content is not what its record says the server holds,
// or which has no readable record: it may hold changes the server does not have.
bool HoldsUnsentChanges(const std::wstring& path);

}  // namespace vesko
