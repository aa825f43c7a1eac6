// The in-memory content of one CMIS repository.
#include "tools/cmis-server/repository.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <unordered_map>

namespace vtools {
namespace {

using Kind = CmisError::Kind;

// Keeps folders, documents and their versions in two maps under one mutex: objects_ by object id
// and series_ by version series id. A folder's children list holds folder ids and series ids, not
// document ids, so a document keeps its place in the folder while its versions change. Public
// methods take the lock, and the private helpers they call expect it to be held already. A write
// usually looks up the object, asks actionsFor through requireAction whether the user may act,
// checks names and change tokens, and only then alters the maps. Reads return ObjectView copies
// built by viewLocked.
const char* const kAllActions[] = {
    "canDeleteObject",
    "canUpdateProperties",
    "canGetFolderTree",
    "canGetProperties",
    "canGetObjectRelationships",
    "canGetObjectParents",
    "canGetFolderParent",
    "canGetDescendants",
    "canMoveObject",
    "canDeleteContentStream",
    "canCheckOut",
    "canCancelCheckOut",
    "canCheckIn",
    "canSetContentStream",
    "canGetAllVersions",
    "canAddObjectToFolder",
    "canRemoveObjectFromFolder",
    "canGetContentStream",
    "canApplyPolicy",
    "canGetAppliedPolicies",
    "canRemovePolicy",
    "canGetChildren",
    "canCreateDocument",
    "canCreateFolder",
    "canCreateRelationship",
    "canCreateItem",
    "canDeleteTree",
    "canGetRenditions",
    "canGetACL",
    "canApplyACL",
};

// Empty parts are dropped, so "/a//b/" gives "a" and "b", and "/" gives nothing, which callers
// take as the root folder.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

}  // namespace

// The conflicts with the repository's present state share 409, so a client tells them apart by
// name(). A kind without a case ends as 500 here and "runtime" there; a new kind needs a case in
// both switches.
int CmisError::httpStatus() const {
  switch (kind_) {
    case Kind::InvalidArgument: return 400;
    case Kind::ObjectNotFound: return 404;
    case Kind::PermissionDenied: return 403;
    case Kind::NotSupported: return 405;
    case Kind::Constraint:
    case Kind::ContentAlreadyExists:
    case Kind::NameConstraintViolation:
    case Kind::UpdateConflict:
    case Kind::Versioning: return 409;
  }
  return 500;
}

const char* CmisError::name() const {
  switch (kind_) {
    case Kind::InvalidArgument: return "invalidArgument";
    case Kind::ObjectNotFound: return "objectNotFound";
    case Kind::PermissionDenied: return "permissionDenied";
    case Kind::NotSupported: return "notSupported";
    case Kind::Constraint: return "constraint";
    case Kind::ContentAlreadyExists: return "contentAlreadyExists";
    case Kind::NameConstraintViolation: return "nameConstraintViolation";
    case Kind::UpdateConflict: return "updateConflict";
    case Kind::Versioning: return "versioning";
  }
  return "runtime";
}

// The parts count as numbers, not decimals: "1.9" becomes "1.10" for a minor version and "2.0" for
// a major one. A label not of the form digits.digits counts as 0.0, so the result is "0.1" or
// "1.0".
std::string nextVersionLabel(const std::string& label, bool major) {
  unsigned long majorNumber = 0, minorNumber = 0;
  size_t dot = label.find('.');
  try {
    if (dot != std::string::npos && dot > 0 && dot + 1 < label.size() &&
        std::all_of(label.begin(), label.begin() + static_cast<long>(dot), ::isdigit) &&
        std::all_of(label.begin() + static_cast<long>(dot) + 1, label.end(), ::isdigit)) {
      majorNumber = std::stoul(label.substr(0, dot));
      minorNumber = std::stoul(label.substr(dot + 1));
    }
  } catch (const std::exception&) {
    // stoul throws when a part is too large for unsigned long. The major number may have been read
    // by then, so both are reset together.
    majorNumber = minorNumber = 0;
  }
  if (major) return std::to_string(majorNumber + 1) + ".0";
  return std::to_string(majorNumber) + "." + std::to_string(minorNumber + 1);
}

// A slash would split the name in two when a path is resolved. The bytes are taken as unsigned so
// that those of non-ASCII UTF-8 text, 0x80 and up, pass; as signed chars they would be negative
// and fail the test against 0x20.
bool isValidName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Goes by the text after the last dot, in lower case: "Report.PDF" gives application/pdf, while
// "a.tar.gz" is looked up as "gz" and, like a name without a dot, falls back to
// application/octet-stream.
std::string mimeTypeForName(const std::string& name) {
  size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::map<std::string, std::string> types = {
      {"pdf", "application/pdf"},   {"ppdf", "application/pdf"},
      {"txt", "text/plain"},        {"xml", "application/xml"},
      {"html", "text/html"},        {"png", "image/png"},
      {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
      {"json", "application/json"}, {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
  };
  auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

// The root folder is made here rather than by createFolder, since it has no parent and its name is
// empty. Walks up the tree end at it, by its id or by its empty parentId, so it must exist for the
// repository's whole life.
Repository::Repository(std::string id, std::string name) : id_(std::move(id)), name_(std::move(name)) {
  CmisObject root;
  root.base = CmisObject::Base::Folder;
  root.id = kRootId;
  root.name = "";
  root.createdBy = "system";
  root.lastModifiedBy = "system";
  root.creationDate = root.lastModificationDate = Clock::now();
  objects_.emplace(root.id, root);
}

// --- lookups (lock held) ----------------------------------------------------------------

const CmisObject& Repository::get(const std::string& id) const {
  auto it = objects_.find(id);
  if (it == objects_.end()) throw CmisError(Kind::ObjectNotFound, "No object with id " + id);
  return it->second;
}

// Reuses the const lookup and its exception. Casting const away is sound because this overload
// runs only on a repository that is itself not const.
CmisObject& Repository::get(const std::string& id) {
  return const_cast<CmisObject&>(static_cast<const Repository*>(this)->get(id));
}

const CmisObject& Repository::folder(const std::string& id) const {
  const CmisObject& f = get(id);
  if (!f.isFolder()) throw CmisError(Kind::InvalidArgument, "Object " + id + " is not a folder");
  return f;
}

VersionSeries& Repository::series(const std::string& id) {
  auto it = series_.find(id);
  if (it == series_.end()) throw CmisError(Kind::ObjectNotFound, "No version series " + id);
  return it->second;
}

// Folders have no series, so callers must be ready for a null pointer. The const lookup here does
// not throw, unlike series().
const VersionSeries* Repository::seriesOf(const CmisObject& object) const {
  if (object.isFolder()) return nullptr;
  auto it = series_.find(object.seriesId);
  return it == series_.end() ? nullptr : &it->second;
}

// One counter serves all prefixes, so a new document whose series is "series-7" is itself "doc-8".
// Numbers are not reused after a deletion, and an old id cannot come to mean a new object.
std::string Repository::newId(const char* prefix) { return std::string(prefix) + "-" + std::to_string(nextId_++); }

// Climbs by parentId collecting names, then joins them in reverse: for b inside a the list is b, a
// and the path "/a/b". The names are pointers into the stored objects, valid because the lock
// keeps them from changing meanwhile.
std::string Repository::folderPathLocked(const CmisObject& f) const {
  if (f.id == kRootId) return "/";
  std::vector<const std::string*> names;
  const CmisObject* at = &f;
  while (at->id != kRootId) {
    names.push_back(&at->name);
    at = &get(at->parentId);
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += "/" + **it;
  return path;
}

std::string Repository::pathLocked(const CmisObject& object) const {
  if (object.isFolder()) return folderPathLocked(object);
  std::string parent = folderPathLocked(get(object.parentId));
  // The root's path already is a slash, so it is dropped here; a document x in the root is "/x",
  // not "//x".
  return (parent == "/" ? "" : parent) + "/" + object.name;
}

// Turns an entry of a folder's children into an object. A folder id is found directly, and a
// series id leads to its newest version, the last in the list. A working copy is not in that list,
// so it does not appear among a folder's children.
const CmisObject* Repository::childObject(const std::string& childId) const {
  auto object = objects_.find(childId);
  if (object != objects_.end()) return &object->second;
  auto s = series_.find(childId);
  if (s != series_.end() && !s->second.versions.empty()) return &get(s->second.versions.back());
  return nullptr;
}

// Compares names exactly, upper and lower case included, one child after another. A document goes
// by the name of its newest version, so names that only older versions had are free again.
const CmisObject* Repository::childNamed(const CmisObject& f, const std::string& name) const {
  for (const std::string& childId : f.children) {
    const CmisObject* child = childObject(childId);
    if (child && child->name == name) return child;
  }
  return nullptr;
}

// exceptId names the object being renamed, which may keep its own name: a folder's own id, or a
// document's series id. The series id is needed because childNamed returns the newest version,
// whose id can differ from that of the version or working copy being changed. An empty exceptId,
// for something new to the folder, excuses nothing.
void Repository::checkName(const CmisObject& f, const std::string& name, const std::string& exceptId) const {
  if (!isValidName(name)) throw CmisError(Kind::InvalidArgument, "Invalid name: \"" + name + "\"");
  const CmisObject* existing = childNamed(f, name);
  if (existing && existing->id != exceptId && (existing->isFolder() || existing->seriesId != exceptId)) {
    throw CmisError(Kind::NameConstraintViolation,
                    "An object named \"" + name + "\" already exists in " + folderPathLocked(f));
  }
}

// A missing or empty token skips the check. Otherwise it must match the object's counter as text:
// a client that read the object at 3 and writes after another change made it 4 gets an update
// conflict.
void Repository::checkToken(const CmisObject& object, const std::optional<std::string>& changeToken) const {
  if (changeToken && !changeToken->empty() && *changeToken != std::to_string(object.changeToken)) {
    throw CmisError(Kind::UpdateConflict, "Object " + object.id + " has changed since change token " + *changeToken);
  }
}

// actionsFor decides, and this method picks the error. A document checked out by someone else
// gives PermissionDenied, whatever the action; otherwise check-out, check-in and cancelling give
// Versioning and the rest give Constraint. The message cuts the first three letters, "can", from
// the action, so callers must pass names with that prefix.
void Repository::requireAction(const CmisObject& object, const std::string& user, const char* action) const {
  AllowableActions actions = actionsFor(object, user);
  if (actions[action]) return;
  const VersionSeries* s = seriesOf(object);
  if (s && !s->workingCopyId.empty() && s->checkedOutBy != user) {
    throw CmisError(Kind::PermissionDenied, "Document " + object.name + " is checked out by " + s->checkedOutBy);
  }
  throw CmisError(std::string(action) == "canCheckOut" || std::string(action) == "canCheckIn" ||
                          std::string(action) == "canCancelCheckOut"
                      ? Kind::Versioning
                      : Kind::Constraint,
                  std::string(action).substr(3) + " is not allowed on " + object.id);
}

void Repository::touch(CmisObject& object, const std::string& user) {
  object.lastModifiedBy = user;
  object.lastModificationDate = Clock::now();
  // Makes tokens handed out before this change stale, so a later write that carries one fails in
  // checkToken.
  ++object.changeToken;
}

// The one place that says what a user may do, both for the actions shown to clients and for
// requireAction. For documents the answer depends on three facts: whether the series is checked
// out, whether this user did it, and whether the object is the working copy, the newest version or
// an older one.
AllowableActions Repository::actionsFor(const CmisObject& object, const std::string& user) const {
  AllowableActions a;
  // Starts with every action refused, so the map names all of them and the code below grants only
  // what applies. Older versions are left with reading alone.
  for (const char* name : kAllActions) a[name] = false;
  a["canGetProperties"] = true;
  if (object.isFolder()) {
    bool root = object.id == kRootId;
    a["canGetChildren"] = true;
    a["canCreateDocument"] = true;
    a["canCreateFolder"] = true;
    a["canUpdateProperties"] = !root;
    a["canDeleteObject"] = !root;
    a["canDeleteTree"] = !root;
    a["canGetFolderParent"] = !root;
    a["canGetObjectParents"] = !root;
    a["canMoveObject"] = !root;
    return a;
  }
  const VersionSeries* s = seriesOf(object);
  bool checkedOut = s && !s->workingCopyId.empty();
  bool owner = checkedOut && s->checkedOutBy == user;
  // back() needs a series with at least one version. deleteObject keeps to that by removing the
  // whole series along with its last version.
  bool latest = s && !object.privateWorkingCopy && s->versions.back() == object.id;
  a["canGetObjectParents"] = true;
  a["canGetAllVersions"] = true;
  a["canGetContentStream"] = object.content != nullptr;
  if (object.privateWorkingCopy) {
    a["canCheckIn"] = owner;
    a["canCancelCheckOut"] = owner;
    a["canSetContentStream"] = owner;
    a["canDeleteContentStream"] = owner && object.content != nullptr;
    a["canUpdateProperties"] = owner;
    a["canDeleteObject"] = owner;
  } else if (latest) {
    a["canCheckOut"] = !checkedOut;
    // The owner may check in or cancel through the newest version as well as through the working
    // copy; checkIn and cancelCheckOut find the working copy by way of the series.
    a["canCheckIn"] = owner;
    a["canCancelCheckOut"] = owner;
    // While the document is checked out its owner may still address the newest version, and
    // setContent then passes the content on to the working copy.
    a["canSetContentStream"] = !checkedOut || owner;
    a["canDeleteContentStream"] = !checkedOut && object.content != nullptr;
    a["canUpdateProperties"] = !checkedOut || owner;
    a["canDeleteObject"] = !checkedOut;
    a["canMoveObject"] = !checkedOut || owner;
  }
  return a;
}

// Copies the object and its series into the view, so the caller can go on using it after the lock
// is gone and later writes do not show in it.
ObjectView Repository::viewLocked(const CmisObject& object, const std::string& user) const {
  ObjectView v;
  v.object = object;
  if (object.isFolder()) {
    v.path = folderPathLocked(object);
  } else if (const VersionSeries* s = seriesOf(object)) {
    v.series = *s;
    v.latestVersion = !object.privateWorkingCopy && s->versions.back() == object.id;
    if (object.majorVersion && !object.privateWorkingCopy) {
      // the latest major version: no major version after this one
      auto at = std::find(s->versions.begin(), s->versions.end(), object.id);
      // Versions are listed from oldest to newest. With 1.0, 1.1, 2.0 and 2.1, 2.0 is the latest
      // major version, since only 2.1 follows it; 1.0 is not, because 2.0 comes later.
      v.latestMajorVersion =
          std::none_of(at + 1, s->versions.end(), [this](const std::string& id) { return get(id).majorVersion; });
    }
  }
  v.actions = actionsFor(object, user);
  return v;
}

// --- reads ------------------------------------------------------------------------------

ObjectView Repository::view(const std::string& objectId, const std::string& user) const {
  Lock lock(mutex_);
  return viewLocked(get(objectId), user);
}

// An id of an object comes back as it is, also that of an older version or a working copy. A
// series id gives the newest version, so it goes on working after a check-in has brought a new
// document id.
std::string Repository::resolveId(const std::string& objectOrSeriesId) const {
  Lock lock(mutex_);
  if (objects_.count(objectOrSeriesId)) return objectOrSeriesId;
  auto s = series_.find(objectOrSeriesId);
  if (s == series_.end()) throw CmisError(Kind::ObjectNotFound, "No object with id " + objectOrSeriesId);
  return s->second.versions.back();
}

ObjectView Repository::viewByPath(const std::string& path, const std::string& user) const {
  if (path.empty() || path[0] != '/') throw CmisError(Kind::InvalidArgument, "Not an absolute path: " + path);
  Lock lock(mutex_);
  const CmisObject* at = &get(kRootId);
  for (const std::string& name : splitPath(path)) {
    // A document in the middle of the path has nothing below it, so "/a/doc/x" ends as not found.
    // The path "/" has no parts, and the loop leaves the root.
    const CmisObject* next = at->isFolder() ? childNamed(*at, name) : nullptr;
    if (!next) throw CmisError(Kind::ObjectNotFound, "No object at path " + path);
    at = next;
  }
  return viewLocked(*at, user);
}

std::vector<ObjectView> Repository::children(const std::string& folderId, const std::string& user) const {
  size_t total = 0;
  return childrenPage(folderId, user, 0, std::nullopt, total);
}

// Sets total to the number of all children, whatever the page, so the caller can tell whether more
// follow.
std::vector<ObjectView> Repository::childrenPage(const std::string& folderId, const std::string& user, size_t skip,
                                                 std::optional<size_t> maxItems, size_t& total) const {
  Lock lock(mutex_);
  const CmisObject& f = folder(folderId);
  // Every entry of a folder's children is a folder or a version series with a version: the
  // writes above keep it so, which is what lets a page start at its own index.
  total = f.children.size();
  const size_t first = std::min(skip, total);
  // With 10 children, skip 8 and maxItems 5, the page runs from 8 to 8 + min(5, 2) = 10. Limiting
  // maxItems to what is left before adding keeps a huge value from overflowing the sum, and a skip
  // beyond the end gives an empty page.
  const size_t end = maxItems ? first + std::min(*maxItems, total - first) : total;
  std::vector<ObjectView> result;
  result.reserve(end - first);
  for (size_t i = first; i < end; ++i)
    if (const CmisObject* child = childObject(f.children[i])) result.push_back(viewLocked(*child, user));
  return result;
}

std::vector<ObjectView> Repository::parents(const std::string& objectId, const std::string& user) const {
  Lock lock(mutex_);
  const CmisObject& object = get(objectId);
  // Only the root has no parent. Other objects have exactly one, so the list never holds more than
  // one view.
  if (object.parentId.empty()) return {};
  return {viewLocked(get(object.parentId), user)};
}

// Accepts the id of any version, of the working copy or of the series itself. The working copy
// comes first, then the versions from newest to oldest, the reverse of how the series stores them.
std::vector<ObjectView> Repository::allVersions(const std::string& objectOrSeriesId, const std::string& user) const {
  Lock lock(mutex_);
  std::string seriesId = objectOrSeriesId;
  if (auto object = objects_.find(objectOrSeriesId); object != objects_.end()) {
    if (object->second.isFolder()) throw CmisError(Kind::InvalidArgument, "A folder has no versions");
    seriesId = object->second.seriesId;
  }
  auto s = series_.find(seriesId);
  if (s == series_.end()) throw CmisError(Kind::ObjectNotFound, "No version series " + objectOrSeriesId);
  std::vector<ObjectView> result;
  if (!s->second.workingCopyId.empty()) result.push_back(viewLocked(get(s->second.workingCopyId), user));
  for (auto it = s->second.versions.rbegin(); it != s->second.versions.rend(); ++it) {
    result.push_back(viewLocked(get(*it), user));
  }
  return result;
}

// Lists the working copies of all users, not only this one's; the user matters just for the
// allowable actions in each view.
std::vector<ObjectView> Repository::checkedOut(const std::string& user) const {
  Lock lock(mutex_);
  std::vector<ObjectView> result;
  for (const auto& [id, s] : series_) {
    if (!s.workingCopyId.empty()) result.push_back(viewLocked(get(s.workingCopyId), user));
  }
  return result;
}

std::pair<Content, std::string> Repository::content(const std::string& objectId) const {
  Lock lock(mutex_);
  const CmisObject& object = get(objectId);
  if (object.isFolder() || !object.content) {
    throw CmisError(Kind::Constraint, "Object " + objectId + " has no content stream");
  }
  return {object.content, object.mimeType};
}

std::vector<std::string> Repository::versionLabels(const std::string& objectOrSeriesId) const {
  Lock lock(mutex_);
  std::string seriesId = objectOrSeriesId;
  // A folder has no series id, so the lookup below fails and it is reported as not found.
  if (auto object = objects_.find(objectOrSeriesId); object != objects_.end()) seriesId = object->second.seriesId;
  auto s = series_.find(seriesId);
  if (s == series_.end()) throw CmisError(Kind::ObjectNotFound, "No version series " + objectOrSeriesId);
  std::vector<std::string> labels;
  for (const auto& id : s->second.versions) labels.push_back(get(id).versionLabel);
  return labels;
}

std::string Repository::pathOf(const std::string& objectId) const {
  Lock lock(mutex_);
  return pathLocked(get(objectId));
}

// --- writes -----------------------------------------------------------------------------

std::string Repository::createFolder(const std::string& parentId, const std::string& name,
                                     const std::string& description, const std::string& user) {
  Lock lock(mutex_);
  const CmisObject& parent = folder(parentId);
  checkName(parent, name, "");
  CmisObject f;
  f.base = CmisObject::Base::Folder;
  f.id = newId("folder");
  f.name = name;
  f.description = description;
  f.parentId = parentId;
  f.createdBy = f.lastModifiedBy = user;
  f.creationDate = f.lastModificationDate = Clock::now();
  get(parentId).children.push_back(f.id);
  // Keeps a copy of the id, because f is moved into the map on the next line; addDocumentLocked
  // and checkOutLocked do the same.
  std::string id = f.id;
  objects_.emplace(id, std::move(f));
  return id;
}

// The checked way to add a document: the folder must exist and the name must be valid and free.
// addDocumentLocked leaves these checks to its callers, which lets putDocumentsInFolder use its
// own table of names.
std::string Repository::createDocumentLocked(const std::string& folderId, const std::string& name,
                                             const std::string& description, Content content,
                                             const std::string& mimeType, const std::string& fileName, bool major,
                                             const std::string& user) {
  checkName(folder(folderId), name, "");
  return addDocumentLocked(folderId, name, description, std::move(content), mimeType, fileName, major, user);
}

// Creates a series and its first version together and enters the series id, not the document id,
// in the folder. The name must have been checked before, since a second child of the same name
// would be hidden from childNamed.
std::string Repository::addDocumentLocked(const std::string& folderId, const std::string& name,
                                          const std::string& description, Content content, const std::string& mimeType,
                                          const std::string& fileName, bool major, const std::string& user) {
  VersionSeries s;
  s.id = newId("series");
  s.folderId = folderId;
  CmisObject d;
  d.base = CmisObject::Base::Document;
  d.id = newId("doc");
  d.name = name;
  d.description = description;
  d.parentId = folderId;
  d.createdBy = d.lastModifiedBy = user;
  d.creationDate = d.lastModificationDate = Clock::now();
  d.seriesId = s.id;
  d.versionLabel = major ? "1.0" : "0.1";
  d.majorVersion = major;
  d.content = std::move(content);
  // Without content the media type and file name stay empty, the same state deleteContent leaves
  // behind.
  if (d.content) {
    d.mimeType = mimeType.empty() ? mimeTypeForName(name) : mimeType;
    d.fileName = fileName.empty() ? name : fileName;
  }
  s.versions.push_back(d.id);
  get(folderId).children.push_back(s.id);
  std::string id = d.id;
  series_.emplace(s.id, std::move(s));
  objects_.emplace(id, std::move(d));
  return id;
}

// Only "minor" starts at 0.1; "major", "none", "checkedout" and an empty state start at 1.0. With
// "checkedout" the 1.0 version is created first and then checked out, and the id returned is that
// of the working copy, so cancelling the check-out leaves 1.0 in place.
std::string Repository::createDocument(const std::string& folderId, const std::string& name,
                                       const std::string& description, Content content, const std::string& mimeType,
                                       const std::string& fileName, const std::string& versioningState,
                                       const std::string& user) {
  if (!versioningState.empty() && versioningState != "major" && versioningState != "minor" &&
      versioningState != "none" && versioningState != "checkedout") {
    throw CmisError(Kind::InvalidArgument, "Unknown versioning state " + versioningState);
  }
  Lock lock(mutex_);
  std::string id = createDocumentLocked(folderId, name, description, std::move(content), mimeType, fileName,
                                        versioningState != "minor", user);
  if (versioningState == "checkedout") return checkOutLocked(get(id), user);
  return id;
}

// Uses only cmis:name and cmis:description and ignores other properties. The new name is checked
// before anything is written, so a refused name leaves the object as it was.
std::string Repository::updateProperties(const std::string& objectId,
                                         const std::map<std::string, std::string>& properties,
                                         const std::optional<std::string>& changeToken, const std::string& user) {
  Lock lock(mutex_);
  CmisObject& object = get(objectId);
  requireAction(object, user, "canUpdateProperties");
  checkToken(object, changeToken);
  auto name = properties.find("cmis:name");
  if (name != properties.end() && name->second != object.name) {
    checkName(get(object.parentId), name->second, object.isFolder() ? object.id : object.seriesId);
  }
  bool changed = false;
  if (name != properties.end() && name->second != object.name) {
    object.name = name->second;
    changed = true;
  }
  if (auto description = properties.find("cmis:description"); description != properties.end()) {
    object.description = description->second;
    changed = true;
  }
  // Sending the present name alone changes nothing and keeps the change token, but a description
  // counts as a change even when its text is the same.
  if (changed) touch(object, user);
  return object.id;
}

// Returns whether there was content before, so the caller can tell a replacement from a first
// upload.
bool Repository::setContent(const std::string& objectId, Content content, const std::string& mimeType,
                            const std::optional<std::string>& fileName, bool overwrite,
                            const std::optional<std::string>& changeToken, const std::string& user) {
  Lock lock(mutex_);
  CmisObject& addressed = get(objectId);
  if (addressed.isFolder()) throw CmisError(Kind::Constraint, "A folder has no content stream");
  requireAction(addressed, user, "canSetContentStream");
  checkToken(addressed, changeToken);
  // The content of a document checked out by this user goes to its working copy.
  CmisObject* target = &addressed;
  if (!addressed.privateWorkingCopy) {
    const VersionSeries& s = series(addressed.seriesId);
    // requireAction has already refused other users while the document is checked out, so the
    // working copy found here belongs to this user.
    if (!s.workingCopyId.empty()) target = &get(s.workingCopyId);
  }
  bool had = target->content != nullptr;
  if (had && !overwrite) {
    throw CmisError(Kind::ContentAlreadyExists, "Document " + target->id + " already has content");
  }
  target->content = std::move(content);
  target->mimeType = mimeType.empty() ? mimeTypeForName(target->name) : mimeType;
  // A given file name wins, then the one already stored; the document's name is used only when
  // there is neither.
  if (fileName && !fileName->empty()) {
    target->fileName = *fileName;
  } else if (target->fileName.empty()) {
    target->fileName = target->name;
  }
  touch(*target, user);
  return had;
}

void Repository::deleteContent(const std::string& objectId, const std::optional<std::string>& changeToken,
                               const std::string& user) {
  Lock lock(mutex_);
  CmisObject& object = get(objectId);
  if (object.isFolder()) throw CmisError(Kind::Constraint, "A folder has no content stream");
  requireAction(object, user, "canDeleteContentStream");
  checkToken(object, changeToken);
  object.content.reset();
  object.mimeType.clear();
  object.fileName.clear();
  touch(object, user);
}

// The working copy starts as a copy of the newest version, with its content, folder and series,
// but gets its own id and dates. It is recorded in workingCopyId and not in the versions list, so
// others go on seeing the newest version. Callers must make sure that nothing is checked out,
// because an id already in workingCopyId would be overwritten and its object left without a series
// that knows it.
std::string Repository::checkOutLocked(CmisObject& latest, const std::string& user) {
  VersionSeries& s = series(latest.seriesId);
  CmisObject pwc = latest;
  pwc.id = newId("doc");
  pwc.privateWorkingCopy = true;
  pwc.versionLabel = "pwc";
  pwc.majorVersion = false;
  pwc.checkinComment.clear();
  pwc.createdBy = pwc.lastModifiedBy = user;
  pwc.creationDate = pwc.lastModificationDate = Clock::now();
  pwc.changeToken = 1;
  s.workingCopyId = pwc.id;
  s.checkedOutBy = user;
  std::string id = pwc.id;
  objects_.emplace(id, std::move(pwc));
  return id;
}

// Only the newest version itself can be checked out here; checkOutAs takes any version's id and
// moves on to the newest. The order of the checks gives a document already checked out a message
// that names the holder.
std::string Repository::checkOut(const std::string& objectId, const std::string& user) {
  Lock lock(mutex_);
  CmisObject& object = get(objectId);
  if (object.isFolder()) throw CmisError(Kind::Constraint, "A folder cannot be checked out");
  const VersionSeries& s = series(object.seriesId);
  if (!s.workingCopyId.empty()) {
    throw CmisError(Kind::Versioning, "Document " + object.name + " is already checked out by " + s.checkedOutBy);
  }
  if (object.privateWorkingCopy || s.versions.back() != object.id) {
    throw CmisError(Kind::Versioning, "Only the latest version can be checked out");
  }
  requireAction(object, user, "canCheckOut");
  return checkOutLocked(object, user);
}

// Checks out in the name of any user without asking requireAction, but still refuses a document
// that is already checked out.
std::string Repository::checkOutAs(const std::string& objectId, const std::string& user) {
  Lock lock(mutex_);
  CmisObject& object = get(objectId);
  if (object.isFolder()) throw CmisError(Kind::Constraint, "A folder cannot be checked out");
  const VersionSeries& s = series(object.seriesId);
  if (!s.workingCopyId.empty()) throw CmisError(Kind::Versioning, "Already checked out by " + s.checkedOutBy);
  return checkOutLocked(get(s.versions.back()), user);
}

// Takes the id of the working copy or of the newest version. For an older version requireAction
// refuses.
void Repository::cancelCheckOut(const std::string& objectId, const std::string& user) {
  Lock lock(mutex_);
  CmisObject& object = get(objectId);
  if (object.isFolder()) throw CmisError(Kind::Constraint, "A folder is never checked out");
  VersionSeries& s = series(object.seriesId);
  if (s.workingCopyId.empty()) throw CmisError(Kind::Versioning, "Document " + object.name + " is not checked out");
  requireAction(object, user, "canCancelCheckOut");
  // The object may be the working copy itself, so it must not be used after this line. The id is
  // cleared only after it has served for the erase.
  objects_.erase(s.workingCopyId);
  s.workingCopyId.clear();
  s.checkedOutBy.clear();
}

// Turns the working copy into a new version at the end of the series. The version gets a fresh
// document id, and the working copy's id stops being valid.
std::string Repository::checkIn(const std::string& objectId, bool major, const std::string& comment,
                                const std::map<std::string, std::string>& properties, Content content,
                                const std::string& mimeType, const std::optional<std::string>& fileName,
                                const std::string& user) {
  Lock lock(mutex_);
  CmisObject& object = get(objectId);
  if (object.isFolder()) throw CmisError(Kind::Constraint, "A folder cannot be checked in");
  VersionSeries& s = series(object.seriesId);
  if (s.workingCopyId.empty()) throw CmisError(Kind::Versioning, "Document " + object.name + " is not checked out");
  requireAction(object, user, "canCheckIn");
  CmisObject& pwc = get(s.workingCopyId);
  const CmisObject& latest = get(s.versions.back());

  // Works on a copy until the name has been checked, so a refused name leaves the check-out and
  // the working copy untouched.
  CmisObject version = pwc;
  if (auto name = properties.find("cmis:name"); name != properties.end() && name->second != version.name) {
    checkName(get(s.folderId), name->second, s.id);
    version.name = name->second;
  }
  if (auto description = properties.find("cmis:description"); description != properties.end()) {
    version.description = description->second;
  }
  // Without new content the version keeps what the working copy held, including its media type.
  if (content) {
    version.content = std::move(content);
    version.mimeType = mimeType.empty() ? mimeTypeForName(version.name) : mimeType;
  }
  if (fileName && !fileName->empty()) version.fileName = *fileName;
  if (version.content && version.fileName.empty()) version.fileName = version.name;
  version.id = newId("doc");
  version.privateWorkingCopy = false;
  version.majorVersion = major;
  // Counts on from the newest version, not from the working copy, whose label is "pwc". After 1.2
  // comes 2.0 for a major check-in and 1.3 for a minor one.
  version.versionLabel = nextVersionLabel(latest.versionLabel, major);
  version.checkinComment = comment;
  version.createdBy = version.lastModifiedBy = user;
  version.creationDate = version.lastModificationDate = Clock::now();
  version.changeToken = 1;

  // From here on object and pwc may refer to an erased entry; only version and s are used.
  objects_.erase(s.workingCopyId);
  s.workingCopyId.clear();
  s.checkedOutBy.clear();
  s.versions.push_back(version.id);
  std::string id = version.id;
  objects_.emplace(id, std::move(version));
  return id;
}

// The caller must name the folder the object is in now, so a move based on an outdated view is
// refused instead of taking the object from somewhere else.
void Repository::move(const std::string& objectId, const std::string& sourceFolderId, const std::string& targetFolderId,
                      const std::string& user) {
  Lock lock(mutex_);
  CmisObject& object = get(objectId);
  if (object.id == kRootId) throw CmisError(Kind::Constraint, "The root folder cannot be moved");
  if (object.parentId != sourceFolderId) {
    throw CmisError(Kind::InvalidArgument, "Object " + objectId + " is not in folder " + sourceFolderId);
  }
  const CmisObject& target = folder(targetFolderId);
  requireAction(object, user, "canMoveObject");
  if (object.isFolder()) {
    // Climbs from the target to the root. Meeting the moved folder on the way, or as the target
    // itself, means it would end up inside itself, cut off from the root, and folderPathLocked
    // would then climb in a circle for ever.
    for (const CmisObject* at = &target;; at = &get(at->parentId)) {
      if (at->id == object.id) throw CmisError(Kind::Constraint, "A folder cannot move below itself");
      if (at->parentId.empty()) break;
    }
  } else if (object.privateWorkingCopy) {
    throw CmisError(Kind::Constraint, "A working copy moves with its document");
  }
  // Must come before the name check, where the object would otherwise clash with itself.
  if (targetFolderId == sourceFolderId) return;
  checkName(target, object.name, "");
  std::string entry = object.isFolder() ? object.id : object.seriesId;
  auto& from = get(sourceFolderId).children;
  from.erase(std::remove(from.begin(), from.end(), entry), from.end());
  get(targetFolderId).children.push_back(entry);
  if (object.isFolder()) {
    object.parentId = targetFolderId;
    touch(object, user);
    return;
  }
  VersionSeries& s = series(object.seriesId);
  s.folderId = targetFolderId;
  // Each version and the working copy hold their own parentId, and all must follow the series, or
  // pathLocked would give the old folder for some of them. Only the version addressed gets a new
  // change token.
  for (const auto& id : s.versions) get(id).parentId = targetFolderId;
  if (!s.workingCopyId.empty()) get(s.workingCopyId).parentId = targetFolderId;
  touch(object, user);
}

// Removes all versions, the working copy, the folder's entry and finally the series. The series
// goes last because its lists and folderId are read until then.
void Repository::removeSeriesLocked(const std::string& id) {
  const std::string seriesId = id;  // `id` may live in an object erased below
  VersionSeries& s = series(seriesId);
  for (const auto& id : s.versions) objects_.erase(id);
  if (!s.workingCopyId.empty()) objects_.erase(s.workingCopyId);
  auto& siblings = get(s.folderId).children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), seriesId), siblings.end());
  series_.erase(seriesId);
}

// Removes what is below first, then the folder. It walks a copy of the children, since each
// removal takes its entry out of the real list. The root must not be passed, as it has no parent
// to be taken from; deleteObject and forceRemove see to that.
void Repository::removeFolderTreeLocked(const std::string& id) {
  const std::string folderId = id;
  std::vector<std::string> children = get(folderId).children;
  for (const auto& childId : children) {
    if (objects_.count(childId)) {
      removeFolderTreeLocked(childId);
    } else if (series_.count(childId)) {
      removeSeriesLocked(childId);
    }
  }
  CmisObject& f = get(folderId);
  auto& siblings = get(f.parentId).children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), folderId), siblings.end());
  objects_.erase(folderId);
}

// The kind of object decides what goes. A folder with children needs tree set, deleting a working
// copy amounts to cancelling its check-out, and a document that is checked out cannot be deleted
// at all.
void Repository::deleteObject(const std::string& objectId, bool allVersions, bool tree, const std::string& user) {
  Lock lock(mutex_);
  CmisObject& object = get(objectId);
  if (object.isFolder()) {
    if (object.id == kRootId) throw CmisError(Kind::Constraint, "The root folder cannot be deleted");
    requireAction(object, user, "canDeleteObject");
    if (!object.children.empty() && !tree) {
      throw CmisError(Kind::Constraint, "Folder " + object.name + " is not empty");
    }
    removeFolderTreeLocked(objectId);
    return;
  }
  VersionSeries& s = series(object.seriesId);
  if (object.privateWorkingCopy) {
    requireAction(object, user, "canCancelCheckOut");
    objects_.erase(s.workingCopyId);
    s.workingCopyId.clear();
    s.checkedOutBy.clear();
    return;
  }
  if (!s.workingCopyId.empty()) {
    throw CmisError(Kind::Constraint, "Document " + object.name + " is checked out by " + s.checkedOutBy);
  }
  // A series must not be left without versions, because other methods read the last one unasked.
  // So deleting the only version removes the series even when allVersions is false.
  if (allVersions || s.versions.size() == 1) {
    removeSeriesLocked(s.id);
    return;
  }
  // When the newest of several versions goes, the one before it becomes the newest and is what the
  // folder shows.
  s.versions.erase(std::remove(s.versions.begin(), s.versions.end(), objectId), s.versions.end());
  objects_.erase(objectId);
}

// --- set-up -----------------------------------------------------------------------------

void Repository::forceRemove(const std::string& objectId) {
  Lock lock(mutex_);
  CmisObject& object = get(objectId);
  if (!object.isFolder()) {
    removeSeriesLocked(object.seriesId);
  } else if (object.id == kRootId) {
    // The root itself stays and is only emptied. The copy is needed because each removal alters
    // the root's own list. No user or allowable action is asked for on any path here, so
    // checked-out documents go as well.
    std::vector<std::string> children = object.children;
    for (const auto& childId : children) {
      if (objects_.count(childId)) {
        removeFolderTreeLocked(childId);
      } else if (series_.count(childId)) {
        removeSeriesLocked(childId);
      }
    }
  } else {
    removeFolderTreeLocked(objectId);
  }
}

// Creates only the folders that are missing and returns the id of the last one: with "/a" present,
// "/a/b" adds just b. An empty path or "/" gives the root.
std::string Repository::ensureFolderPath(const std::string& path, const std::string& user) {
  Lock lock(mutex_);
  std::string at = kRootId;
  for (const std::string& name : splitPath(path)) {
    const CmisObject* child = childNamed(get(at), name);
    if (child && !child->isFolder()) {
      throw CmisError(Kind::NameConstraintViolation, "A document is in the way at " + name);
    }
    if (child) {
      at = child->id;
      continue;
    }
    // splitPath lets through names such as ".." or ones with control characters, so a new folder's
    // name is checked here.
    if (!isValidName(name)) throw CmisError(Kind::InvalidArgument, "Invalid name: \"" + name + "\"");
    CmisObject f;
    f.base = CmisObject::Base::Folder;
    f.id = newId("folder");
    f.name = name;
    f.parentId = at;
    f.createdBy = f.lastModifiedBy = user;
    f.creationDate = f.lastModificationDate = Clock::now();
    get(at).children.push_back(f.id);
    // Has to come before the next line, which moves f and its id away.
    at = f.id;
    objects_.emplace(f.id, std::move(f));
  }
  return at;
}

// For "/a/b/c.pdf" it makes sure "/a/b" exists and puts c.pdf there. A document of that name is
// replaced, not given a new version: its whole series goes, even if checked out, and the new one
// starts at 1.0 with new ids.
std::string Repository::putDocumentAtPath(const std::string& path, Content content, const std::string& mimeType,
                                          const std::string& user) {
  std::vector<std::string> parts = splitPath(path);
  if (parts.empty()) throw CmisError(Kind::InvalidArgument, "No document name in " + path);
  std::string name = parts.back();
  parts.pop_back();
  std::string folderPath;
  for (const auto& part : parts) folderPath += "/" + part;
  // ensureFolderPath takes the lock itself, so it is called before this method does.
  std::string folderId = ensureFolderPath(folderPath, user);
  Lock lock(mutex_);
  if (const CmisObject* existing = childNamed(get(folderId), name)) {
    if (existing->isFolder()) throw CmisError(Kind::NameConstraintViolation, "A folder is in the way at " + path);
    removeSeriesLocked(existing->seriesId);
  }
  return createDocumentLocked(folderId, name, "", std::move(content), mimeType, name, true, user);
}

// Does for many documents what putDocumentAtPath does for one, and replaces existing documents the
// same way. An invalid name or a folder in the way throws at that document, and those before it
// stay in the repository.
void Repository::putDocumentsInFolder(const std::string& folderPath, const std::vector<NewDocument>& documents,
                                      const std::string& user) {
  const std::string folderId = ensureFolderPath(folderPath, user);
  Lock lock(mutex_);
  // The folder's names once, kept up to date as the documents come, in place of a walk of
  // the folder for every document.
  std::unordered_map<std::string, std::string> named;  // name -> child entry
  for (const std::string& childId : get(folderId).children)
    if (const CmisObject* child = childObject(childId)) named.emplace(child->name, childId);
  for (const NewDocument& document : documents) {
    const std::string path = (folderPath.empty() || folderPath == "/" ? "" : folderPath) + "/" + document.name;
    if (!isValidName(document.name)) throw CmisError(Kind::InvalidArgument, "Invalid name: \"" + document.name + "\"");
    const auto existing = named.find(document.name);
    if (existing != named.end()) {
      const CmisObject* child = childObject(existing->second);
      if (child && child->isFolder())
        throw CmisError(Kind::NameConstraintViolation, "A folder is in the way at " + path);
      if (child) removeSeriesLocked(child->seriesId);
      named.erase(existing);
    }
    const std::string id =
        addDocumentLocked(folderId, document.name, "", document.content, document.mimeType, document.name, true, user);
    // The table holds child entries, hence the series id. When a name comes twice in the list, the
    // second document finds this entry and replaces the first.
    named.emplace(document.name, get(id).seriesId);
  }
}

}  // namespace vtools
