// One CMIS repository as one user sees it.
#include "repository/cmis_client.h"

#include "repository/children_feed.h"
#include "repository/content_streams.h"
#include "repository/local_files.h"
#include "repository/text.h"
#include "repository/transfer_policy.h"
#include "repository/transport.h"
#include "repository/type_cache.h"

#include <libcmis/document.hxx>
#include <libcmis/exception.hxx>
#include <libcmis/folder.hxx>
#include <libcmis/object-type.hxx>
#include <libcmis/property.hxx>

#include <atomic>

namespace vesko {

namespace {

const char kNullObject[] = "ObjectPtr is null.";

// A null object from the library is reported with the same type as a server's "objectNotFound", so
// callers handle both in one place.
libcmis::Exception NullObject() { return libcmis::Exception(kNullObject, "objectNotFound"); }

// The first non-empty entry of `list` whose path is exactly `objectPath`.
CmisObjectPtr FindByPath(const CmisObjectList& list, const std::string& objectPath) {
  for (const CmisObjectPtr& entry : list)
    if (entry && entry->path == objectPath) return entry;
  return CmisObjectPtr();
}

// The one-valued property `id` made from the type's own definition of it.
libcmis::PropertyPtr MakeProperty(libcmis::ObjectType& type, const std::string& id, const std::string& value) {
  // A missing definition and a null one are both refused here, so a Property is made only from a
  // usable type. An empty `value` still gives one value, the empty string, not a property without
  // values.
  std::map<std::string, libcmis::PropertyTypePtr>& definitions = type.getPropertiesTypes();
  const auto found = definitions.find(id);
  if (found == definitions.end() || !found->second)
    throw libcmis::Exception("No " + id + " on the object type", "runtime");
  return libcmis::PropertyPtr(new libcmis::Property(found->second, std::vector<std::string>(1, value)));
}

// The folder to create in and the type of the new object, both checked before anything is
// sent: the folder must exist and be a folder, the type must derive from `baseTypeId`.
libcmis::FolderPtr CheckedCreationTarget(libcmis::Session& session, const std::string& folderPath,
                                         const std::string& typeId, const std::string& baseTypeId,
                                         libcmis::ObjectTypePtr& type) {
  // Both requests only read. `type` is assigned before it is checked, so after a throw the
  // caller's variable may hold a rejected type.
  libcmis::ObjectPtr target = session.getObjectByPath(folderPath);
  if (!target) throw NullObject();
  type = session.getType(typeId);
  if (!type || type->getBaseTypeId() != baseTypeId)
    throw libcmis::Exception("Not a Valid document type: " + typeId, "runtime");
  libcmis::FolderPtr folder = boost::dynamic_pointer_cast<libcmis::Folder>(target);
  if (!folder) throw libcmis::Exception("Not a folder: " + folderPath, "invalidArgument");
  return folder;
}

}  // namespace

// "/a/b/" has its last slash at index 4, the end, so the search goes on to index 2 and gives "/a".
// "/a", "/", the empty path and a name without a slash all give "/".
std::string ParentPath(const std::string& path) {
  std::string::size_type k = path.rfind('/');
  if (k == std::string::npos) return "/";
  if (k + 1 == path.size() && k > 0) k = path.rfind('/', k - 1);
  if (k == std::string::npos || k == 0) return "/";
  return path.substr(0, k);
}

CCmisClient::CCmisClient(const std::string& url, const std::string& user, const std::string& password,
                         const std::string& repositoryId, int serverKind)
    : url(url), user(user), password(password), repositoryId(repositoryId), serverKind(serverKind) {}

// The session, the first member, goes last: after both caches.
CCmisClient::~CCmisClient() { ForgetSessionTypes(session.get()); }

void CCmisClient::adoptSession(std::unique_ptr<libcmis::Session> newSession) {
  // The type definitions are tied to the session's address, so they are let go before the
  // assignment destroys the old session. The new session may be empty; requireSession then throws
  // on each use.
  ForgetSessionTypes(session.get());
  session = std::move(newSession);
  ShareSessionTypes(session.get());
}

libcmis::Session& CCmisClient::requireSession() const {
  if (!session) throw libcmis::Exception("Invaild Session", "runtime");
  return *session;
}

CmisObjectList CCmisClient::getChildren(const std::string& folderPath) {
  const auto cached = listingCache.find(folderPath);
  // The returned list is a copy, but its pointers are the cached ones: a change to an object shows
  // in the cache too.
  if (cached != listingCache.end() && listingsStale == 0) return cached->second;
  // The session is asked for before the stale listings are cleared, so a client without one throws
  // with its caches intact.
  libcmis::Session& cmis = requireSession();
  if (listingsStale != 0) listingCache.clear();

  libcmis::ObjectPtr target;
  try {
    target = cmis.getObjectByPath(folderPath);
  } catch (const libcmis::Exception& e) {
    // Only a "not found" drops the path from the caches. After other failures, such as a lost
    // connection, the entries stay.
    if (e.getType() == "objectNotFound") invalidatePath(folderPath);
    throw;
  }
  if (!target) throw NullObject();
  // The mark is taken back only once the server has answered with an object. If the request above
  // throws, the listings stay marked and the next call asks again.
  listingsStale = 0;
  if (target->getBaseType() != "cmis:folder") return CmisObjectList();

  libcmis::FolderPtr folder = cmis.getFolder(target->getId());
  if (!folder) throw NullObject();
  const std::string serverPath = folder->getPath();
  // Two sources fill this list: library objects from pages the feed left alone, then rows from the
  // pages it read. For a page it took, the library sees no entries, so no child comes twice.
  CmisObjectList children;
  {
    // The library fetches the pages; the rows are read from them as they come, and a library
    // object is made only for what is later worked on.
    ChildrenFeed feed;
    for (const libcmis::ObjectPtr& child : folder->getChildren()) {
      // A page the feed could not read reached the library as it came.
      CmisObjectPtr wrapped = wrapObject(child, serverPath);
      if (wrapped) children.push_back(wrapped);
    }
    // Finish must run after getChildren has fetched every page and while `feed` is still open. It
    // may ask the server for type definitions, and a throw there leaves the listing uncached.
    std::vector<FeedEntry> entries =
        feed.Finish([&cmis](const std::string& typeId) { return SessionTypeDefinition(cmis, typeId); });
    children.reserve(children.size() + entries.size());
    // lock() gives an empty owner instead of throwing when no shared_ptr holds this client. The
    // pointer is the client itself and not a factory handle, so rows in the cache don't keep a
    // handle alive.
    const boost::shared_ptr<CCmisClient> self = weak_from_this().lock();
    for (FeedEntry& entry : entries) {
      // The row starts without a library object; its fields come from the feed entry alone.
      CmisObjectPtr row(new CmisObject(url, repositoryId, user, password, serverKind, libcmis::ObjectPtr()));
      row->sessionOwner = self;
      row->readListed(entry, serverPath);
      children.push_back(row);
    }
  }
  // The key is the path the server reports, not the one passed in. Objects fetched singly from
  // this folder are dropped next, since the listing now answers for them.
  listingCache[serverPath] = children;
  objectCache.erase(serverPath);
  return children;
}

CmisObjectList CCmisClient::getCachedChildren(const std::string& folderPath) const {
  // The stale mark is not looked at and the server is not asked. An empty result means either an
  // empty folder or one not listed yet.
  const auto cached = listingCache.find(folderPath);
  return cached == listingCache.end() ? CmisObjectList() : cached->second;
}

CmisObjectPtr CCmisClient::getObjectByPath(const std::string& objectPath, bool reread) {
  CmisObjectPtr found = findCached(objectPath);
  if (!found) {
    found = wrapObject(requireSession().getObjectByPath(objectPath));
    if (found) addToCache(found);
  } else if (reread) {
    // The cached object is updated in place, so everyone who holds it sees the new values.
    readInto(*found, requireSession().getObjectByPath(objectPath));
  }
  if (!found) throw NullObject();
  return found;
}

// There are three outcomes: a null `o` throws, a libcmis failure while reading gives an empty
// pointer, and any other exception passes through. Callers must test the result before using it.
CmisObjectPtr CCmisClient::wrapObject(const libcmis::ObjectPtr& o, const std::string& listedIn) {
  CmisObjectPtr wrapped(new CmisObject(url, repositoryId, user, password, serverKind, o));
  if (!o) throw NullObject();
  wrapped->sessionOwner = weak_from_this().lock();
  try {
    wrapped->readFrom(o, listedIn);
  } catch (const libcmis::Exception&) {
    return CmisObjectPtr();
  }
  return wrapped;
}

// The parent's listing is searched first; an object missing there may still be among those fetched
// singly. The comparison is exact, so a trailing slash finds nothing unless the stored path has
// one.
CmisObjectPtr CCmisClient::findCached(const std::string& objectPath) const {
  const std::string parent = ParentPath(objectPath);
  const auto listing = listingCache.find(parent);
  if (listing != listingCache.end()) {
    if (CmisObjectPtr found = FindByPath(listing->second, objectPath)) return found;
  }
  const auto single = objectCache.find(parent);
  if (single != objectCache.end()) return FindByPath(single->second, objectPath);
  return CmisObjectPtr();
}

CmisObjectPtr CCmisClient::createDocument(const std::wstring& localFilePath, const std::string& documentName,
                                          const std::string& folderPath, const std::string& objectTypeId) {
  libcmis::Session& cmis = requireSession();
  libcmis::ObjectTypePtr type;
  libcmis::FolderPtr folder = CheckedCreationTarget(cmis, folderPath, objectTypeId, "cmis:document", type);

  libcmis::PropertyPtrMap properties;
  properties["cmis:name"] = MakeProperty(*type, "cmis:name", documentName);
  properties["cmis:objectTypeId"] = MakeProperty(*type, "cmis:objectTypeId", objectTypeId);

  const std::string localPath = WideToUtf8(localFilePath);
  // The content type follows the local file's name, not the name the document gets on the server.
  const std::string contentType = IsPdfName(localPath) ? "application/pdf" : "application/octet-stream";
  libcmis::DocumentPtr document;
  {
    // The upload must stay in scope across createDocument and the recovery below, which compares
    // its size. A file that can't be opened ends the call before anything is created.
    StreamedUpload content(localFilePath, StreamedUpload::Entry);
    if (!content.ready()) throw libcmis::Exception("Unable to open file: " + localPath, "runtime");
    try {
      document = folder->createDocument(properties, EmptyContentStream(), contentType, documentName);
    } catch (...) {
      // A refusal that the server did answer is passed on at once; only an unanswered transfer is
      // looked into.
      if (!LastTransferGotNoAnswer()) throw;
      // No answer came: the server may have made the document all the same. It is asked, also
      // when the work was cancelled; a document of that name and the size sent is the one made.
      std::atomic<bool> notStopped{false};
      ThreadStopRequest ask(notStopped);
      libcmis::ObjectPtr made;
      try {
        // The slash is added only when needed: "/" and "a.pdf" give "/a.pdf", "/docs" and "a.pdf"
        // give "/docs/a.pdf".
        made = cmis.getObjectByPath(folderPath + (!folderPath.empty() && folderPath.back() == '/' ? "" : "/") +
                                    documentName);
      } catch (...) {}
      document = boost::dynamic_pointer_cast<libcmis::Document>(made);
      // The negative length is ruled out first, because -1 cast to unsigned would become a huge
      // number. The bare throw passes on the upload's own exception, since the inner handler has
      // already ended.
      if (!document || document->getContentLength() < 0 ||
          static_cast<std::uint64_t>(document->getContentLength()) != content.size())
        throw;
    }
  }
  CmisObjectPtr created = wrapObject(document);
  if (created) addToCache(created);
  return created;
}

CmisObjectPtr CCmisClient::createFolder(const std::string& parentPath, const std::string& folderName) {
  libcmis::Session& cmis = requireSession();
  libcmis::ObjectTypePtr type;
  libcmis::FolderPtr parent = CheckedCreationTarget(cmis, parentPath, "cmis:folder", "cmis:folder", type);

  libcmis::PropertyPtrMap properties;
  properties["cmis:name"] = MakeProperty(*type, "cmis:name", folderName);
  properties["cmis:objectTypeId"] = MakeProperty(*type, "cmis:objectTypeId", "cmis:folder");

  CmisObjectPtr created = wrapObject(parent->createFolder(properties));
  if (created) addToCache(created);
  return created;
}

void CCmisClient::addToCache(const CmisObjectPtr& o) {
  if (!o) return;
  const std::string parent = ParentPath(o->path);
  const auto listing = listingCache.find(parent);
  // The root folder is its own "parent": it is kept on its own, never as a child of itself.
  if (listing != listingCache.end() && parent != o->path)
    listing->second.push_back(o);
  else
    objectCache[parent].push_back(o);
}

CmisObjectPtr CCmisClient::detachFromListing(const CmisObjectPtr& o) {
  CmisObjectPtr other;
  if (!o) return other;
  const std::string objectPath = o->path;
  const auto listing = listingCache.find(ParentPath(objectPath));
  if (listing == listingCache.end()) return other;
  CmisObjectList& entries = listing->second;
  bool removed = false;
  // The loop stops once both are found. With a document and its working copy `o` under one path,
  // the first pass keeps the document in `other` and the second erases `o`.
  for (auto entry = entries.begin(); entry != entries.end() && !(removed && other);) {
    if (*entry == o && !removed) {
      // erase returns the next entry, so the step forward must be skipped or that entry would be
      // missed.
      entry = entries.erase(entry);
      removed = true;
      continue;
    }
    if (!other && *entry && *entry != o && (*entry)->path == objectPath) other = *entry;
    ++entry;
  }
  return other;
}

void CCmisClient::invalidatePath(const std::string& objectPath) {
  listingCache.erase(objectPath);
  const auto parent = listingCache.find(ParentPath(objectPath));
  if (parent != listingCache.end()) {
    CmisObjectList& entries = parent->second;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
      if (*entry && (*entry)->path == objectPath) {
        entries.erase(entry);
        break;
      }
    }
  }
  // This map is keyed by parent, so the line drops the objects fetched singly from inside
  // `objectPath`.
  objectCache.erase(objectPath);
}

void CCmisClient::clearCaches() {
  // Cached objects own the client through sessionOwner, a cycle that emptying the maps breaks. The
  // caller must hold the client during the call, or it could go with its last object.
  listingCache.clear();
  objectCache.clear();
  DropTypeDefinitions();
}

void CCmisClient::readInto(CmisObject& target, const libcmis::ObjectPtr& o, const std::string& listedIn) {
  // The former owner stays until the object it read has been let go.
  const boost::shared_ptr<CCmisClient> former = target.sessionOwner;
  if (o) target.sessionOwner = weak_from_this().lock();
  target.readFrom(o, listedIn);
}

void CCmisClient::refreshByPath(CmisObject& target, const std::string& objectPath) {
  // The request runs before readInto is entered, so a failed one leaves `target` and its owner
  // untouched. The two refreshes below work the same way.
  readInto(target, requireSession().getObjectByPath(objectPath));
}

void CCmisClient::refreshById(CmisObject& target, const std::string& objectId) {
  readInto(target, requireSession().getObject(objectId));
}

void CCmisClient::refreshListed(CmisObject& target, const std::string& objectId, const std::string& listedIn) {
  readInto(target, requireSession().getObject(objectId), listedIn);
}

libcmis::ObjectPtr CCmisClient::fetchObjectById(const std::string& objectId) {
  libcmis::ObjectPtr found = requireSession().getObject(objectId);
  if (!found) throw NullObject();
  return found;
}

CmisObjectPtr CCmisClient::fetchWorkingCopy(const CmisObject& document) {
  const std::string copyId = document.checkedOutCopyId();
  // No id means no working copy, and no request is made.
  if (copyId.empty()) return CmisObjectPtr();
  CmisObjectPtr copy = wrapObject(fetchObjectById(copyId));
  if (!copy) return copy;
  // These fields are set after wrapObject has read the copy, so they replace what that read left.
  // The checkout state is taken from `document`, as it last read it.
  copy->workingCopyId = copyId;
  copy->versionLabel = "pwc";
  copy->checkedOutVersionLabel = document.versionLabel;
  copy->isVersionSeriesCheckedOut = document.isVersionSeriesCheckedOut;
  copy->checkedOutBy = document.checkedOutBy;
  return copy;
}

}  // namespace vesko
