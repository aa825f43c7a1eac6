// The in-memory content of one CMIS repository: folders, documents with their version series
// and private working copies, and the rules of the operations on them. No HTTP here; the
// AtomPub layer (atom_service.h) turns requests into these calls and errors into statuses.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vtools {

// CMIS exception kinds, each with the status the AtomPub binding gives it.
class CmisError : public std::runtime_error {
 public:
  enum class Kind {
    InvalidArgument,          // 400
    ObjectNotFound,           // 404
    PermissionDenied,         // 403
    NotSupported,             // 405
    Constraint,               // 409
    ContentAlreadyExists,     // 409
    NameConstraintViolation,  // 409
    UpdateConflict,           // 409
    Versioning,               // 409
  };
  CmisError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }
  int httpStatus() const;
  // The CMIS name of the kind: "invalidArgument", "objectNotFound", ...
  const char* name() const;

 private:
  Kind kind_;
};

using Clock = std::chrono::system_clock;
using Content = std::shared_ptr<const std::string>;

struct CmisObject {
  enum class Base { Folder, Document };
  Base base = Base::Folder;
  std::string id;
  std::string name;
  std::string description;
  std::string parentId;  // folder it is filed in; empty for the root
  std::string createdBy;
  std::string lastModifiedBy;
  Clock::time_point creationDate;
  Clock::time_point lastModificationDate;
  uint64_t changeToken = 1;

  // folders: the ids of folders and of version series filed here, in the order they came
  std::vector<std::string> children;

  // documents
  std::string seriesId;
  std::string versionLabel;
  bool majorVersion = true;
  bool privateWorkingCopy = false;
  std::string checkinComment;
  Content content;  // null: no content stream
  std::string mimeType;
  std::string fileName;

  bool isFolder() const { return base == Base::Folder; }
  std::string typeId() const { return isFolder() ? "cmis:folder" : "cmis:document"; }
};

struct VersionSeries {
  std::string id;
  std::string folderId;
  std::vector<std::string> versions;  // oldest first; the last is the latest version
  std::string workingCopyId;          // empty when not checked out
  std::string checkedOutBy;
};

// What the user may do with an object, as CMIS allowable-action names.
using AllowableActions = std::map<std::string, bool>;

// A read of an object with everything the AtomPub layer shows of it.
struct ObjectView {
  CmisObject object;
  std::string path;                     // folders only
  std::optional<VersionSeries> series;  // documents only
  bool latestVersion = false;
  bool latestMajorVersion = false;
  AllowableActions actions;
};

class Repository {
 public:
  static constexpr const char* kRootId = "root";

  Repository(std::string id, std::string name);

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }

  // Reads. `user` decides the allowable actions. Throw CmisError ObjectNotFound.
  ObjectView view(const std::string& objectId, const std::string& user) const;
  ObjectView viewByPath(const std::string& path, const std::string& user) const;
  // The object id of a version series' latest version, or the id itself when it is an
  // object id; throws ObjectNotFound.
  std::string resolveId(const std::string& objectOrSeriesId) const;
  // Children of a folder (folders, and the latest version of each document), in order.
  std::vector<ObjectView> children(const std::string& folderId, const std::string& user) const;
  // One page of them: at most `maxItems` (none: all) from the `skip`th on; `total` is set to
  // the number of children. Takes time for the page, not for the folder.
  std::vector<ObjectView> childrenPage(const std::string& folderId, const std::string& user, size_t skip,
                                       std::optional<size_t> maxItems, size_t& total) const;
  // The folders an object is filed in (none for the root).
  std::vector<ObjectView> parents(const std::string& objectId, const std::string& user) const;
  // Working copy first when there is one, then the versions newest first.
  std::vector<ObjectView> allVersions(const std::string& objectOrSeriesId, const std::string& user) const;
  std::vector<ObjectView> checkedOut(const std::string& user) const;
  // Content and its type; throws Constraint when the document has none.
  std::pair<Content, std::string> content(const std::string& objectId) const;

  // Writes. Each returns the id of the object it made or changed.
  std::string createFolder(const std::string& parentId, const std::string& name, const std::string& description,
                           const std::string& user);
  // versioningState: "major" (1.0, the default), "minor" (0.1), "none" (1.0), "checkedout"
  // (1.0 checked out at once; the working copy's id is returned).
  std::string createDocument(const std::string& folderId, const std::string& name, const std::string& description,
                             Content content, const std::string& mimeType, const std::string& fileName,
                             const std::string& versioningState, const std::string& user);
  // Properties by id; only the updatable ones (cmis:name, cmis:description) are accepted,
  // others are ignored. A given change token must match.
  std::string updateProperties(const std::string& objectId, const std::map<std::string, std::string>& properties,
                               const std::optional<std::string>& changeToken, const std::string& user);
  // Returns true when the document had content before.
  bool setContent(const std::string& objectId, Content content, const std::string& mimeType,
                  const std::optional<std::string>& fileName, bool overwrite,
                  const std::optional<std::string>& changeToken, const std::string& user);
  void deleteContent(const std::string& objectId, const std::optional<std::string>& changeToken,
                     const std::string& user);
  std::string checkOut(const std::string& objectId, const std::string& user);
  // objectId: the working copy or any version of a checked-out series.
  void cancelCheckOut(const std::string& objectId, const std::string& user);
  // Properties and content as for updateProperties / setContent, applied to the new version.
  std::string checkIn(const std::string& objectId, bool major, const std::string& comment,
                      const std::map<std::string, std::string>& properties, Content content,
                      const std::string& mimeType, const std::optional<std::string>& fileName, const std::string& user);
  // Moves a folder or a document (its whole version series) from one folder to another.
  void move(const std::string& objectId, const std::string& sourceFolderId, const std::string& targetFolderId,
            const std::string& user);
  // Deletes a folder (empty, unless `tree`), a whole version series (allVersions) or one
  // version; a working copy is deleted by cancelling its check-out.
  void deleteObject(const std::string& objectId, bool allVersions, bool tree, const std::string& user);

  // Set-up for tests and seeds, without permission checks. Missing parents are made.
  std::string ensureFolderPath(const std::string& path, const std::string& user);
  std::string putDocumentAtPath(const std::string& path, Content content, const std::string& mimeType,
                                const std::string& user);
  // putDocumentAtPath for many documents of one folder (a seed folder's files), in time for
  // their number, not their number times the folder's.
  struct NewDocument {
    std::string name;
    Content content;
    std::string mimeType;
  };
  void putDocumentsInFolder(const std::string& folderPath, const std::vector<NewDocument>& documents,
                            const std::string& user);
  // Checks out as `user` (no permission checks); returns the working copy's id.
  std::string checkOutAs(const std::string& objectId, const std::string& user);
  // Removes a folder with everything below it, or a document's whole version series,
  // whatever its state. The root folder is emptied.
  void forceRemove(const std::string& objectId);
  // The version labels of a series, oldest first.
  std::vector<std::string> versionLabels(const std::string& objectOrSeriesId) const;
  // Path of an object (documents: folder path + name).
  std::string pathOf(const std::string& objectId) const;

 private:
  using Lock = std::lock_guard<std::mutex>;

  const CmisObject& get(const std::string& id) const;
  CmisObject& get(const std::string& id);
  const CmisObject& folder(const std::string& id) const;
  VersionSeries& series(const std::string& id);
  const VersionSeries* seriesOf(const CmisObject& object) const;
  std::string newId(const char* prefix);
  ObjectView viewLocked(const CmisObject& object, const std::string& user) const;
  AllowableActions actionsFor(const CmisObject& object, const std::string& user) const;
  std::string folderPathLocked(const CmisObject& folder) const;
  std::string pathLocked(const CmisObject& object) const;
  // The child of a folder with that name (folders, and latest versions of documents).
  const CmisObject* childNamed(const CmisObject& folder, const std::string& name) const;
  // The object a folder's child entry stands for (a folder, or a series' latest version).
  const CmisObject* childObject(const std::string& childId) const;
  void checkName(const CmisObject& folder, const std::string& name, const std::string& exceptId) const;
  void checkToken(const CmisObject& object, const std::optional<std::string>& changeToken) const;
  void requireAction(const CmisObject& object, const std::string& user, const char* action) const;
  void touch(CmisObject& object, const std::string& user);
  std::string checkOutLocked(CmisObject& latest, const std::string& user);
  void removeSeriesLocked(const std::string& seriesId);
  void removeFolderTreeLocked(const std::string& folderId);
  std::string createDocumentLocked(const std::string& folderId, const std::string& name, const std::string& description,
                                   Content content, const std::string& mimeType, const std::string& fileName,
                                   bool major, const std::string& user);
  // createDocumentLocked without the check of the name.
  std::string addDocumentLocked(const std::string& folderId, const std::string& name, const std::string& description,
                                Content content, const std::string& mimeType, const std::string& fileName, bool major,
                                const std::string& user);

  const std::string id_;
  const std::string name_;
  mutable std::mutex mutex_;
  std::map<std::string, CmisObject> objects_;
  std::map<std::string, VersionSeries> series_;
  uint64_t nextId_ = 1;
};

// Version label after `label` ("1.0", "1.1", ...): a major check-in gives the next whole
// number, a minor one the next minor number. An unreadable label counts as "0.0".
std::string nextVersionLabel(const std::string& label, bool major);

// A valid CMIS name: not empty, no "/", not "." or "..", no control characters.
bool isValidName(const std::string& name);

// MIME type for a file name by its extension (pdf, txt, ...); application/octet-stream else.
std::string mimeTypeForName(const std::string& name);

}  // namespace vtools
