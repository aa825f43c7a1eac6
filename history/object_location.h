// The remembered location of a server object: the entry that names the object itself, or the
// folder that holds it, on its server and repository as its CMIS user reached it.
#pragma once

#include <cstdint>
#include <string>

#include "history/location_entry.h"

namespace vesko {

class CmisObject;

// An entry (IsFile 1 for a document, 0 for a folder) at `path` (UTF-8) on the object's server,
// repository, CMIS user and edition, kept for the connector user and password given (UTF-8).
LocationEntry ObjectLocation(int isFile, const std::string& user, const std::string& password, const CmisObject& object,
                             const std::string& path, std::uint32_t stamp);

}  // namespace vesko
