// Location entries made from server objects.
#include "history/object_location.h"

#include "repository/cmis_object.h"
#include "repository/text.h"

namespace vesko {
namespace {

CString Wide(const std::string& utf8) { return CString(Utf8ToWide(utf8).c_str()); }

}  // namespace

LocationEntry ObjectLocation(int isFile, const std::string& user, const std::string& password, const CmisObject& object,
                             const std::string& path, std::uint32_t stamp) {
  LocationEntry entry;
  entry.Assign(isFile, Wide(user), Wide(password), Wide(object.url), Wide(object.repositoryId), Wide(object.user),
               Wide(path), object.serverKind, stamp);
  return entry;
}

}  // namespace vesko
