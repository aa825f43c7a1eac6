// One CMIS repository as one user sees it: the libcmis session and two caches of CmisObject
// wrappers, so that folder listings and objects fetched by path are asked of the server once.
#pragma once

#include "repository/cmis_object.h"

#include <libcmis/session.hxx>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vesko {

using CmisObjectPtr = boost::shared_ptr<CmisObject>;
using CmisObjectList = std::vector<CmisObjectPtr>;

// The parent folder of a CMIS path; one trailing "/" is ignored, the root's parent is "/".
std::string ParentPath(const std::string& path);

// Operations that reach the server throw libcmis::Exception; without a session they throw
// ("Invaild Session", "runtime") and change nothing. A client is used by one thread at a time.
//
// The factory hands a client out through handles; the client's own objects hold the client
// itself (CmisObject::sessionOwner). When the last handle goes, the caches are emptied, so
// the client goes once no object of it is held elsewhere.
class CCmisClient : public boost::enable_shared_from_this<CCmisClient> {
 public:
  // A client without a session; CCmisClientFactory hands the session over.
  CCmisClient(const std::string& url, const std::string& user, const std::string& password,
              const std::string& repositoryId, int serverKind);
  virtual ~CCmisClient();

  CCmisClient(const CCmisClient&) = delete;
  CCmisClient& operator=(const CCmisClient&) = delete;

  void adoptSession(std::unique_ptr<libcmis::Session> newSession);

  // The folder's children, from the cache when listed before and not stale. A path that is
  // not a folder gives an empty list; one the server does not know throws "objectNotFound"
  // after every cached trace of it has been dropped.
  CmisObjectList getChildren(const std::string& folderPath);
  CmisObjectList getCachedChildren(const std::string& folderPath) const;
  // Never empty: throws ("ObjectPtr is null.", "objectNotFound") when nothing is found. With
  // `reread` a cached object is read again from the server, in place.
  CmisObjectPtr getObjectByPath(const std::string& objectPath, bool reread);
  // A new, uncached wrapper of `o`; empty when reading `o` failed. `listedIn`: see
  // CmisObject::readFrom.
  CmisObjectPtr wrapObject(const libcmis::ObjectPtr& o, const std::string& listedIn = std::string());
  CmisObjectPtr findCached(const std::string& objectPath) const;

  CmisObjectPtr createDocument(const std::wstring& localFilePath, const std::string& documentName,
                               const std::string& folderPath, const std::string& objectTypeId);
  CmisObjectPtr createFolder(const std::string& parentPath, const std::string& folderName);

  void addToCache(const CmisObjectPtr& o);
  // Removes `o` from its parent's cached listing; returns another listed object with the same
  // path (the document beside its working copy), or empty.
  CmisObjectPtr detachFromListing(const CmisObjectPtr& o);
  void invalidatePath(const std::string& objectPath);
  void clearCaches();

  void refreshByPath(CmisObject& target, const std::string& objectPath);
  void refreshById(CmisObject& target, const std::string& objectId);
  // refreshById for an object of the listing of the folder `listedIn` (CmisObject::readFrom).
  void refreshListed(CmisObject& target, const std::string& objectId, const std::string& listedIn);
  // The library object with that id, straight from the server.
  libcmis::ObjectPtr fetchObjectById(const std::string& objectId);
  // The private working copy of `document`'s version series as `document` last read it,
  // asked of the server by the id the series names (cmis:versionSeriesCheckedOutId); empty
  // when the series names none. The copy is not cached: the server lists no working copy
  // among a folder's children, and the cached listings hold what it lists.
  CmisObjectPtr fetchWorkingCopy(const CmisObject& document);
  // Reads `o` into `target`, which from then on keeps this client alive. `listedIn`: see
  // CmisObject::readFrom.
  void readInto(CmisObject& target, const libcmis::ObjectPtr& o, const std::string& listedIn = std::string());

  std::unique_ptr<libcmis::Session> session;
  const std::string url;
  const std::string user;
  const std::string password;
  const std::string repositoryId;
  const int serverKind;
  std::map<std::string, CmisObjectList> listingCache;
  std::map<std::string, CmisObjectList> objectCache;
  // 1: the next getChildren first drops every cached listing. Set from other threads by
  // CCmisClientFactory::markOtherUsersStale.
  std::atomic<int> listingsStale{0};

 private:
  libcmis::Session& requireSession() const;
};

}  // namespace vesko
