// Where a server document's local working copy lives: a folder under the user's private
// temporary folder per server edition, account and repository, and a file named after the
// document.
#pragma once

#include <boost/shared_ptr.hpp>

#include <string>

#include "repository/local_files.h"

namespace vesko {

class CmisObject;

// temporary folder + "KWA_0_" (server kinds 0 and 1) or "ALF_2_" (every other kind) + user
// name and repository id joined, with "/", "\", ":", "@" and "." made "_"; then "/" and the
// document's name. The folder is created (as far as possible) before this returns; a folder
// made here is private to the user.
//
// The name comes from the server, so it can never lead out of the folder: "/" and NUL become
// "_", and a name that is empty, "." or ".." becomes "_". A name longer than the file system
// takes is shortened (see FitFileName). Nothing else of it is changed.
//
// Empty, with `fault` (when given) saying why, when the copy must not be written there: the
// system names no temporary folder or not a full path (NoTempFolder), the working-copy folder
// is a link or another user's (FolderRefused), or it could not be made (WriteFailed, DiskFull).
std::wstring MakeLocalWorkingCopyPath(const boost::shared_ptr<CmisObject>& document, LocalCopyFault* fault = nullptr);

// The working-copy path `path` with " (n)" put before its extension, shortened as
// MakeLocalWorkingCopyPath shortens a name: another path for a document of the same name.
std::wstring NumberedWorkingCopyPath(const std::wstring& path, int n);

// `name` + `suffix` put before the name's extension, within the longest file name the file
// system takes (255 bytes of UTF-8). A name that does not fit keeps its extension and as much
// of the rest as fits, followed by "~" and eight hexadecimal digits of the whole name's
// digest, so that two long names that begin alike still differ.
std::wstring FitFileName(const std::wstring& name, const std::wstring& suffix = std::wstring());

// Makes sure every directory of `path` exists. False only for an empty path; true otherwise,
// whether or not each directory could be created. New directories are private to the user
// and get FILE_ATTRIBUTE_NORMAL; existing ones are left as they are.
bool CreateDirectoryChain(const std::wstring& path);

// Whether `path` (one trailing "/" ignored) names an existing directory.
bool DirectoryExists(const std::wstring& path);

// Whether `path` is a file inside a working-copy folder, that is, a folder of the user's
// temporary folder named with one of the two prefixes.
bool IsInWorkingCopyFolder(const std::wstring& path);

}  // namespace vesko
