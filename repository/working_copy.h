// Where a server document's local working copy lives: a folder under the user's private
// temporary folder per server edition, account and repository, and a file named after the
// document.
#pragma once

#include <boost/shared_ptr.hpp>

#include <string>

namespace vesko {

class CmisObject;

// temporary folder + "KWA_0_" (server kinds 0 and 1) or "ALF_2_" (every other kind) + user
// name and repository id joined, with "/", "\", ":", "@" and "." made "_"; then "/" and the
// document's name. The folder is created (as far as possible) before this returns.
//
// The name comes from the server, so it can never lead out of the folder: "/" and NUL become
// "_", and a name that is empty, "." or ".." becomes "_". Nothing else of it is changed.
std::wstring MakeLocalWorkingCopyPath(const boost::shared_ptr<CmisObject>& document);

// Makes sure every directory of `path` exists. False only for an empty path; true otherwise,
// whether or not each directory could be created. New directories get
// FILE_ATTRIBUTE_NORMAL; existing ones are left as they are.
bool CreateDirectoryChain(const std::wstring& path);

// Whether `path` (one trailing "/" ignored) names an existing directory.
bool DirectoryExists(const std::wstring& path);

}  // namespace vesko
