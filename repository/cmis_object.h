// One CMIS folder or document as the program sees it: the libcmis object it was read from,
// the connection data of its client, its properties as ready texts, its permissions and the
// document workflow against the server (check out, discard, check in, upload, download).
#pragma once

#include <libcmis/document.hxx>
#include <libcmis/object.hxx>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "repository/local_files.h"

namespace libcmis {
class Document;
}

namespace vesko {

class CCmisClient;
struct FeedEntry;

// What a CmisObject holds; decided when it is read from the server.
enum CmisObjectKind {
  CmisKindUnread = 0,
  CmisKindFolder = 1,
  CmisKindDocument = 2,  // a document that is not a PDF
  CmisKindPdf = 3,
};

class CmisObject {
 public:
  // Holds `object` unread: kind 0, texts empty, flags false, length 0.
  CmisObject(const std::string& url, const std::string& repositoryId, const std::string& user,
             const std::string& password, int serverKind, libcmis::ObjectPtr object);
  virtual ~CmisObject();

  CmisObject(const CmisObject&) = delete;
  CmisObject& operator=(const CmisObject&) = delete;

  // Replaces the held object and every property text, flag and the kind from `o` (nothing
  // when `o` is empty). Throws what the library throws; members set before that keep their
  // new values. `listedIn`, when given, is the path of the folder whose listing delivered `o`:
  // a document's path is then that folder's path and its name, which spares asking the server
  // for the document's parents.
  void readFrom(const libcmis::ObjectPtr& o, const std::string& listedIn = std::string());
  // Takes every property text, flag and the kind from an entry of the listing of the folder
  // `listedIn` (children_feed.h), as readFrom takes them from the library object that entry
  // makes; the library object itself is read from the server when an operation first needs
  // it (listedOnly). Its texts are moved out of `entry`.
  void readListed(FeedEntry& entry, const std::string& listedIn);

  // The client of this object's account and repository (made with a new session when the
  // factory holds none). Throws what opening the session throws.
  boost::shared_ptr<CCmisClient> getClient() const;

  // Re-reads this object from the server: from `version` when given (by its path, or by its
  // id when it has none), otherwise by this object's path or id. Throws on failure.
  void refresh(libcmis::Object* version = nullptr);
  bool tryRefresh();

  bool updateProperty(const std::string& propertyId, const std::string& value);
  bool updateProperties(const std::map<std::string, std::string>& values);

  // Checks the document out. True once the server has checked it out; `workingCopy` then
  // receives the private working copy unless re-reading this object failed, in which case it
  // is left as it was. The copy is known as a working copy by its id (workingCopyId) also when
  // the server does not say so. It joins none of the client's caches, which hold what the
  // server lists: the document, not its copy.
  bool checkOut(boost::shared_ptr<CmisObject>& workingCopy);
  // Discards the check-out: cancels the private working copy (this object or, when this is
  // the checked-out document, its working copy) and re-reads this object as the latest version.
  bool cancelCheckOut();
  // Checks in the local copy as a new major or minor version; an empty file name sends `name`.
  // When no answer came, the server is asked whether the copy became a new version, and the
  // result says what it holds.
  bool checkIn(const std::string& fileName, bool majorVersion);
  // Replaces the server content with the local copy, then re-reads the object. When no answer
  // came, the server is asked, and the content counts as stored when the document changed
  // since and has the local copy's size.
  bool uploadContent();
  // Saves the content into `localPath`; an existing file there is replaced only on success,
  // by content of the document's content length. downloadFault then says why it failed.
  bool downloadContent(const std::wstring& localPath);
  void setLocalFilePath(const std::wstring& path) { localFilePath = path; }

  // Whether the held object is a private working copy: the server flags it as one, its
  // version series names it as the checked-out copy, or checkOut made it (workingCopyId).
  bool isPrivateWorkingCopy() const;
  // The id of the private working copy that the version series names
  // (cmis:versionSeriesCheckedOutId), empty when it names none.
  std::string checkedOutCopyId() const;
  // cmis:versionSeriesId, empty when the object has none.
  std::string versionSeriesId() const;
  // Whether `user` (a client's user name) holds the check-out of this object's version series.
  bool isCheckedOutBy(const std::string& user) const {
    return isVersionSeriesCheckedOut && !checkedOutBy.empty() && checkedOutBy == user;
  }

  int kind = CmisKindUnread;
  std::wstring localFilePath;
  std::string sessionUser;
  // Empty for an object read from a folder listing until an operation needs it (listedOnly).
  libcmis::ObjectPtr object;
  // The client whose session `object` was read through. The library object points at that
  // session, so the client lives as long as this object holds what it read, also after the
  // factory let go of it. Only for keeping it alive: work goes through getClient(). Empty for
  // a client that is not shared.
  boost::shared_ptr<CCmisClient> sessionOwner;
  const std::string url;
  const std::string user;
  const std::string password;
  const std::string repositoryId;
  std::string id;
  std::string name;
  std::string contentStreamFileName;
  std::string createdBy;
  std::string creationDate;  // "%Y-%m-%d %H:%M:%S"
  std::string lastModifiedBy;
  std::string lastModificationDate;
  std::string description;
  std::string path;  // first of the object's paths; key of the client's caches
  std::string versionLabel;
  // A private working copy made by checkOut: the label of the version that was checked out.
  std::string checkedOutVersionLabel;
  // Atomic: a worker's re-read writes them while the ribbon's enabled states are read.
  std::atomic<bool> canCheckOut{false};
  std::atomic<bool> canCheckIn{false};
  std::atomic<bool> canCancelCheckOut{false};
  bool isVersionSeriesCheckedOut = false;
  bool canCreateDocument = false;  // folders only
  bool canCreateFolder = false;    // folders only
  std::string checkedOutBy;        // empty unless the version series is checked out
  // The id of the private working copy that checkOut made this object as; cleared by its
  // check-in and by discarding the check-out.
  std::string workingCopyId;
  std::int64_t contentLength = 0;  // documents only
  // Why the last download into a working copy failed; None after one that succeeded.
  LocalCopyFault downloadFault = LocalCopyFault::None;
  // The working copy was kept as it was, since it holds changes the server has not accepted;
  // set instead of a download, cleared once the user has been told.
  bool keepsLocalChanges = false;
  // Read from a folder listing (readListed) and not read from the server since: `object` is
  // empty until an operation needs it, which reads the listed object again by its id.
  bool listedOnly = false;
  const int serverKind;

 private:
  // Re-reads this object as the latest version of `document`'s version series, when the
  // server names one; otherwise it stays as it was. Throws what the reads throw.
  void ReadLatestVersion(const std::string& seriesId, libcmis::Document& document);
  // The held library object, read from the server first when only the listing was read.
  // Throws what reading it throws.
  const libcmis::ObjectPtr& heldObject();
  // The held object as a document; empty when it is none or cannot be read.
  libcmis::DocumentPtr heldDocument();

  // What the listing said of the object's version series (read without a library object).
  bool listedWorkingCopy_ = false;
  std::string listedCheckedOutId_;
  std::string listedSeriesId_;
  bool CheckedInAfterAll();
  bool StoredAfterAll(const std::string& tokenBefore, const std::string& modifiedBefore, std::uint64_t sentSize,
                      bool unanswered);
};

// First value of a boolean property; false when it is absent or has no value.
bool ReadBoolProperty(const libcmis::ObjectPtr& o, const std::string& propertyId);
// First value of a property as text; empty when it is absent or has no value.
std::string ReadStringProperty(const libcmis::ObjectPtr& o, const std::string& propertyId);
// "%Y-%m-%d %H:%M:%S" as the library delivers it; "not-a-date-time" for an absent date.
std::string FormatCmisDateTime(const boost::posix_time::ptime& value);
// True when the name ends in ".pdf" or ".ppdf", in any letter case.
bool IsPdfName(const std::string& name);

// Every worker thread calls this as its last step: releases the thread's state in the crypto
// library where that library does not free it by itself.
void ReleaseThreadTlsState();

}  // namespace vesko
