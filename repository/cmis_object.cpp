// One CMIS folder or document as the program sees it.
#include "repository/cmis_object.h"

#include "repository/children_feed.h"
#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/content_streams.h"
#include "repository/local_files.h"
#include "repository/transfer_policy.h"
#include "repository/transport.h"
#include "repository/working_copy.h"
#include "repository/working_copy_record.h"

#include <libcmis/allowable-actions.hxx>
#include <libcmis/document.hxx>
#include <libcmis/exception.hxx>
#include <libcmis/property.hxx>

#include <openssl/opensslv.h>
#if OPENSSL_VERSION_NUMBER < 0x10100000L
#include <openssl/err.h>
#endif

#include <boost/algorithm/string/predicate.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <atomic>
#include <locale>
#include <sstream>

namespace vesko {

namespace {

const char kPdfContentType[] = "application/pdf";

libcmis::DocumentPtr AsDocument(const libcmis::ObjectPtr& o) {
  return boost::dynamic_pointer_cast<libcmis::Document>(o);
}

bool Allowed(const libcmis::AllowableActionsPtr& actions, libcmis::ObjectAction::Type action) {
  return actions && actions->isAllowed(action);
}

// Takes the object's change token out of its properties while it lives (the library then sends
// none), and puts it back unless the object was read again meanwhile.
class WithoutChangeToken {
 public:
  explicit WithoutChangeToken(libcmis::Object& object) : properties_(object.getProperties()) {
    const auto found = properties_.find(kChangeToken);
    if (found == properties_.end()) return;
    token_ = found->second;
    properties_.erase(found);
  }
  ~WithoutChangeToken() {
    if (token_ && properties_.find(kChangeToken) == properties_.end()) properties_[kChangeToken] = token_;
  }
  WithoutChangeToken(const WithoutChangeToken&) = delete;
  WithoutChangeToken& operator=(const WithoutChangeToken&) = delete;

 private:
  static constexpr const char* kChangeToken = "cmis:changeToken";
  libcmis::PropertyPtrMap& properties_;
  libcmis::PropertyPtr token_;
};

}  // namespace

bool ReadBoolProperty(const libcmis::ObjectPtr& o, const std::string& propertyId) {
  if (!o) return false;
  libcmis::PropertyPtrMap& properties = o->getProperties();
  const auto found = properties.find(propertyId);
  if (found == properties.end() || !found->second) return false;
  const std::vector<bool> values = found->second->getBools();
  return !values.empty() && values.front();
}

std::string ReadStringProperty(const libcmis::ObjectPtr& o, const std::string& propertyId) {
  if (!o) return std::string();
  libcmis::PropertyPtrMap& properties = o->getProperties();
  const auto found = properties.find(propertyId);
  if (found == properties.end() || !found->second) return std::string();
  const std::vector<std::string> values = found->second->getStrings();
  return values.empty() ? std::string() : values.front();
}

std::string FormatCmisDateTime(const boost::posix_time::ptime& value) {
  if (!value.is_special()) {
    // What the facet below writes, without a locale for every date.
    const boost::gregorian::date day = value.date();
    const boost::posix_time::time_duration time = value.time_of_day();
    const int year = day.year(), hours = static_cast<int>(time.hours());
    if (year >= 0 && year <= 9999 && hours >= 0 && hours <= 99) {
      // The common case written digit by digit: a listing formats two dates per row.
      char text[] = "0000-00-00 00:00:00";
      const auto put = [&text](int at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i, number /= 10) text[at + i] = static_cast<char>('0' + number % 10);
      };
      put(0, year, 4);
      put(5, static_cast<int>(day.month()), 2);
      put(8, static_cast<int>(day.day()), 2);
      put(11, hours, 2);
      put(14, static_cast<int>(time.minutes()), 2);
      put(17, static_cast<int>(time.seconds()), 2);
      return std::string(text, sizeof text - 1);
    }
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(day.year()),
                      static_cast<int>(day.month()), static_cast<int>(day.day()), static_cast<int>(time.hours()),
                      static_cast<int>(time.minutes()), static_cast<int>(time.seconds()));
    if (length > 0 && static_cast<std::size_t>(length) < sizeof text) return std::string(text, length);
  }
  std::ostringstream text;
  // The locale owns the facet.
  text.imbue(std::locale(std::locale::classic(), new boost::posix_time::time_facet("%Y-%m-%d %H:%M:%S")));
  text << value;
  return text.str();
}

bool IsPdfName(const std::string& name) {
  const std::locale& ascii = std::locale::classic();
  return boost::algorithm::iends_with(name, ".pdf", ascii) || boost::algorithm::iends_with(name, ".ppdf", ascii);
}

void ReleaseThreadTlsState() {
#if OPENSSL_VERSION_NUMBER < 0x10100000L
  ERR_remove_thread_state(nullptr);
#endif
  // OpenSSL 1.1 and later free a thread's state by themselves when the thread ends.
}

CmisObject::CmisObject(const std::string& url, const std::string& repositoryId, const std::string& user,
                       const std::string& password, int serverKind, libcmis::ObjectPtr object)
    : object(std::move(object)),
      url(url),
      user(user),
      password(password),
      repositoryId(repositoryId),
      serverKind(serverKind) {}

CmisObject::~CmisObject() = default;

void CmisObject::readFrom(const libcmis::ObjectPtr& o, const std::string& listedIn) {
  using libcmis::ObjectAction;
  if (!o) return;
  object = o;
  listedOnly = false;
  const libcmis::AllowableActionsPtr actions = o->getAllowableActions();
  id = o->getId();
  canCheckIn = Allowed(actions, ObjectAction::CheckIn);
  canCancelCheckOut = Allowed(actions, ObjectAction::CancelCheckOut);
  canCheckOut = Allowed(actions, ObjectAction::CheckOut);
  versionLabel = ReadStringProperty(o, "cmis:versionLabel");
  isVersionSeriesCheckedOut = ReadBoolProperty(o, "cmis:isVersionSeriesCheckedOut");
  lastModifiedBy = o->getLastModifiedBy();
  creationDate = FormatCmisDateTime(o->getCreationDate());
  lastModificationDate = FormatCmisDateTime(o->getLastModificationDate());
  description = ReadStringProperty(o, "cmis:description");
  const bool isFolder = o->getBaseType() == "cmis:folder";
  if (!listedIn.empty() && !isFolder) {
    path = listedIn + (listedIn.back() == '/' ? "" : "/") + o->getName();
  } else {
    const std::vector<std::string> paths = o->getPaths();
    if (!paths.empty()) path = paths.front();
  }
  name = o->getName();
  contentStreamFileName = ReadStringProperty(o, "cmis:contentStreamFileName");
  createdBy = o->getCreatedBy();
  checkedOutBy = isVersionSeriesCheckedOut ? ReadStringProperty(o, "cmis:versionSeriesCheckedOutBy") : std::string();
  if (isFolder) {
    kind = CmisKindFolder;
    canCreateDocument = Allowed(actions, ObjectAction::CreateDocument);
    canCreateFolder = Allowed(actions, ObjectAction::CreateFolder);
  } else {
    kind = IsPdfName(name) ? CmisKindPdf : CmisKindDocument;
  }
  if (libcmis::DocumentPtr document = AsDocument(o)) contentLength = document->getContentLength();
}

void CmisObject::readListed(FeedEntry& entry, const std::string& listedIn) {
  // The steps of readFrom, each from the entry.
  const libcmis::ObjectTypePtr& type = entry.type;
  id = std::move(entry.id);
  canCheckIn = entry.allowed(FeedEntry::CheckIn);
  canCancelCheckOut = entry.allowed(FeedEntry::CancelCheckOut);
  canCheckOut = entry.allowed(FeedEntry::CheckOut);
  versionLabel = std::move(entry.versionLabel);
  isVersionSeriesCheckedOut = FeedFlag(entry.isVersionSeriesCheckedOut, type, "cmis:isVersionSeriesCheckedOut");
  lastModifiedBy = std::move(entry.lastModifiedBy);
  creationDate = FormatCmisDateTime(FeedDate(entry.creationDate, type, "cmis:creationDate"));
  lastModificationDate = FormatCmisDateTime(FeedDate(entry.lastModificationDate, type, "cmis:lastModificationDate"));
  description = std::move(entry.description);
  const bool isFolder = entry.baseTypeId == "cmis:folder";
  name = std::move(entry.name);
  if (!listedIn.empty() && !isFolder)
    path = listedIn + (listedIn.back() == '/' ? "" : "/") + name;
  else if (entry.made == FeedEntry::Made::Folder)
    path = std::move(entry.path);  // a folder's one path
  contentStreamFileName = std::move(entry.contentStreamFileName);
  createdBy = std::move(entry.createdBy);
  checkedOutBy = isVersionSeriesCheckedOut ? std::move(entry.checkedOutBy) : std::string();
  if (isFolder) {
    kind = CmisKindFolder;
    canCreateDocument = entry.allowed(FeedEntry::CreateDocument);
    canCreateFolder = entry.allowed(FeedEntry::CreateFolder);
  } else {
    kind = IsPdfName(name) ? CmisKindPdf : CmisKindDocument;
  }
  if (entry.made == FeedEntry::Made::Document)
    contentLength = FeedNumber(entry.contentStreamLength, type, "cmis:contentStreamLength", 0);
  listedWorkingCopy_ = FeedFlag(entry.isPrivateWorkingCopy, type, "cmis:isPrivateWorkingCopy");
  listedCheckedOutId_ = std::move(entry.checkedOutId);
  listedSeriesId_ = std::move(entry.versionSeriesId);
  object.reset();
  listedOnly = true;
}

const libcmis::ObjectPtr& CmisObject::heldObject() {
  if (!object && listedOnly) {
    // The listed entry's own object: the same version, read by its id.
    if (id.empty())
      refresh();
    else
      getClient()->refreshListed(*this, id, ParentPath(path));
  }
  return object;
}

libcmis::DocumentPtr CmisObject::heldDocument() {
  try {
    return AsDocument(heldObject());
  } catch (...) {
    return libcmis::DocumentPtr();
  }
}

std::string CmisObject::checkedOutCopyId() const {
  if (!object) return listedOnly ? listedCheckedOutId_ : std::string();
  return ReadStringProperty(object, "cmis:versionSeriesCheckedOutId");
}

std::string CmisObject::versionSeriesId() const {
  if (!object) return listedOnly ? listedSeriesId_ : std::string();
  return ReadStringProperty(object, "cmis:versionSeriesId");
}

bool CmisObject::isPrivateWorkingCopy() const {
  if (!object) {
    if (!listedOnly) return false;
    if (listedWorkingCopy_ || (!workingCopyId.empty() && id == workingCopyId)) return true;
    return !listedCheckedOutId_.empty() && listedCheckedOutId_ == id;
  }
  if (ReadBoolProperty(object, "cmis:isPrivateWorkingCopy")) return true;
  const std::string objectId = object->getId();
  if (!workingCopyId.empty() && objectId == workingCopyId) return true;
  const std::string pwcId = ReadStringProperty(object, "cmis:versionSeriesCheckedOutId");
  return !pwcId.empty() && pwcId == objectId;
}

boost::shared_ptr<CCmisClient> CmisObject::getClient() const {
  return CCmisClientFactory::Instance()->getClient(url, user, password, repositoryId, serverKind);
}

void CmisObject::refresh(libcmis::Object* version) {
  if (version) {
    const std::vector<std::string> paths = version->getPaths();
    if (paths.empty())
      getClient()->refreshById(*this, version->getId());
    else
      getClient()->refreshByPath(*this, paths.front());
    return;
  }
  // A working copy can share its document's path, and the path then names the document: the
  // copy is found again by its id, which stays the same while it is edited.
  if (!path.empty() && !isPrivateWorkingCopy()) {
    getClient()->refreshByPath(*this, path);
  } else if (object) {
    getClient()->refreshById(*this, object->getId());
  } else if (listedOnly) {
    getClient()->refreshById(*this, id);
  } else {
    throw libcmis::Exception("ObjectPtr is null.", "objectNotFound");
  }
}

bool CmisObject::tryRefresh() {
  if (!object && !listedOnly) return false;
  try {
    refresh();
    return true;
  } catch (...) {
    return false;
  }
}

bool CmisObject::updateProperty(const std::string& propertyId, const std::string& value) {
  if (!object && !listedOnly) return false;
  try {
    if (!heldObject()) return false;
    libcmis::PropertyPtrMap& properties = object->getProperties();
    const auto found = properties.find(propertyId);
    if (found == properties.end() || !found->second) return false;
    found->second->setValues(std::vector<std::string>(1, value));
    libcmis::PropertyPtrMap update;
    update[propertyId] = found->second;
    if (libcmis::ObjectPtr updated = object->updateProperties(update)) {
      readFrom(updated);
      if (description != value) refresh();
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool CmisObject::updateProperties(const std::map<std::string, std::string>& values) {
  if ((!object && !listedOnly) || values.empty()) return false;
  try {
    if (!heldObject()) return false;
    libcmis::PropertyPtrMap& properties = object->getProperties();
    libcmis::PropertyPtrMap update;
    for (const auto& entry : values) {
      const auto found = properties.find(entry.first);
      if (found == properties.end() || !found->second) continue;
      found->second->setValues(std::vector<std::string>(1, entry.second));
      update[entry.first] = found->second;
    }
    if (update.empty()) return false;
    if (libcmis::ObjectPtr updated = object->updateProperties(update)) {
      readFrom(updated);
      refresh();
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool CmisObject::checkOut(boost::shared_ptr<CmisObject>& workingCopy) {
  libcmis::DocumentPtr document = heldDocument();
  if (!document) return false;
  boost::shared_ptr<CmisObject> copy;
  boost::shared_ptr<CCmisClient> client;
  try {
    libcmis::DocumentPtr pwc = document->checkOut();
    if (!pwc) return false;
    client = getClient();
    copy.reset(
        new CmisObject(client->url, client->repositoryId, client->user, client->password, client->serverKind, pwc));
    copy->sessionOwner = sessionOwner;  // the copy came through this object's session
    copy->workingCopyId = pwc->getId();
    copy->readFrom(pwc);
  } catch (...) {
    return false;
  }
  // The document is checked out on the server from here on; a failure below only means that
  // no working copy is handed over.
  copy->checkedOutVersionLabel = versionLabel;
  try {
    refresh();
    copy->checkedOutVersionLabel = versionLabel;
    copy->versionLabel = "pwc";
    copy->isVersionSeriesCheckedOut = isVersionSeriesCheckedOut;
    copy->checkedOutBy = checkedOutBy;
    // The copy joins no cached listing: the server lists only the document among the
    // folder's children, and a listing holds what the server lists.
    workingCopy = copy;
  } catch (...) {}
  return true;
}

bool CmisObject::cancelCheckOut() {
  libcmis::DocumentPtr document = heldDocument();
  if (!document) return false;
  const std::string seriesId = ReadStringProperty(object, "cmis:versionSeriesId");
  try {
    // Cancelling a check-out deletes the object it is sent to, so it must only ever reach the
    // private working copy, never the checked-out document itself.
    if (isPrivateWorkingCopy()) {
      document->cancelCheckout();
      workingCopyId.clear();  // gone on the server
    } else {
      const std::string pwcId = checkedOutCopyId();
      if (pwcId.empty()) return false;  // not checked out, or the copy is not visible to us
      libcmis::DocumentPtr pwc = AsDocument(getClient()->fetchObjectById(pwcId));
      if (!pwc) return false;
      pwc->cancelCheckout();
    }
    ReadLatestVersion(seriesId, *document);
    return true;
  } catch (...) {
    return false;
  }
}

void CmisObject::ReadLatestVersion(const std::string& seriesId, libcmis::Document& document) {
  // The server resolves the version series' id to its latest version: one short read. The
  // list of all versions grows with every check-in and is read only where the series' id
  // does not name the latest version.
  if (!seriesId.empty()) {
    boost::shared_ptr<CCmisClient> client = getClient();
    libcmis::ObjectPtr latest;
    try {
      latest = client->fetchObjectById(seriesId);
    } catch (const libcmis::Exception&) {}
    if (ReadBoolProperty(latest, "cmis:isLatestVersion")) {
      client->readInto(*this, latest);
      return;
    }
  }
  for (const libcmis::DocumentPtr& version : document.getAllVersions()) {
    if (version && ReadBoolProperty(version, "cmis:isLatestVersion")) {
      refresh(version.get());
      return;
    }
  }
}

bool CmisObject::checkIn(const std::string& fileName, bool majorVersion) {
  libcmis::DocumentPtr document = heldDocument();
  if (!document) return false;
  try {
    const std::string sentName = fileName.empty() ? name : fileName;
    // The content goes first as the working copy's own, streamed as an upload is, and the
    // check-in then carries none: the server ends as it would with the content inside the
    // check-in (its base64 text), in a fraction of the time.
    KnownContent sent;
    {
      StreamedUpload content(localFilePath, StreamedUpload::Content, IsInWorkingCopyFolder(localFilePath));
      if (!content.ready()) return false;
      // A check-in is not refused for a change token; neither is its content.
      WithoutChangeToken unchecked(*document);
      UploadContentStream(*document, EmptyContentStream(), kPdfContentType, std::string(), true);
      sent = content.sent();
    }
    libcmis::DocumentPtr newVersion = document->checkIn(majorVersion, std::string(), libcmis::PropertyPtrMap(),
                                                        boost::shared_ptr<std::ostream>(), kPdfContentType, sentName);
    if (!newVersion) return false;
    workingCopyId.clear();  // the working copy became the new version
    RecordWorkingCopy(localFilePath, WorkingCopyOwner(*this), sent);
    readFrom(newVersion);
    if (versionLabel.empty()) tryRefresh();
    return true;
  } catch (...) {
    if (!LastTransferGotNoAnswer()) return false;
  }
  return CheckedInAfterAll();
}

bool CmisObject::CheckedInAfterAll() {
  // No answer came: the server may have checked the copy in all the same. It is asked, also
  // when the work was cancelled, since only its answer was missing.
  std::atomic<bool> notStopped{false};
  ThreadStopRequest ask(notStopped);
  const std::string copyId = object ? object->getId() : std::string();
  try {
    boost::shared_ptr<CCmisClient> client = getClient();
    try {
      client->fetchObjectById(copyId);
      return false;  // the working copy is still there: nothing was checked in
    } catch (const libcmis::Exception& e) {
      if (e.getType() != "objectNotFound") return false;
    }
    // The copy is gone: the document at its path is the version it became.
    const std::string before = checkedOutVersionLabel;
    client->refreshByPath(*this, path);
    if (isVersionSeriesCheckedOut || versionLabel == before) return false;
    workingCopyId.clear();
    return true;
  } catch (...) {
    return false;
  }
}

bool CmisObject::uploadContent() {
  libcmis::DocumentPtr document = heldDocument();
  if (!document) return false;
  const std::string tokenBefore = ReadStringProperty(object, "cmis:changeToken");
  const std::string modifiedBefore = lastModificationDate;
  std::uint64_t sentSize = 0;
  KnownContent sent;
  try {
    {
      StreamedUpload content(localFilePath, StreamedUpload::Content, IsInWorkingCopyFolder(localFilePath));
      if (!content.ready()) return false;
      sentSize = content.size();
      UploadContentStream(*document, EmptyContentStream(), kPdfContentType, std::string(), true);
      sent = content.sent();
    }
  } catch (const libcmis::Exception& e) {
    if (e.getType() == "CURLE_COULDNT_CONNECT") return false;
    return StoredAfterAll(tokenBefore, modifiedBefore, sentSize, LastTransferGotNoAnswer());
  } catch (...) {
    return StoredAfterAll(tokenBefore, modifiedBefore, sentSize, LastTransferGotNoAnswer());
  }
  // The server took the content; a failed re-read only leaves the object as it was. (Content
  // found stored only after all is not recorded: the copy then stays the user's.)
  RecordWorkingCopy(localFilePath, WorkingCopyOwner(*this), sent);
  tryRefresh();
  return true;
}

bool CmisObject::StoredAfterAll(const std::string& tokenBefore, const std::string& modifiedBefore,
                                std::uint64_t sentSize, bool unanswered) {
  // The object shows what the server now holds. When no answer came, the server may have
  // stored the content all the same: it is asked, also when the work was cancelled, and the
  // content counts as stored when the document changed since and has the size sent.
  std::atomic<bool> notStopped{false};
  ThreadStopRequest ask(notStopped);
  try {
    refresh();
  } catch (...) {
    return false;
  }
  if (!unanswered) return false;
  const std::string token = ReadStringProperty(object, "cmis:changeToken");
  const bool changed = token.empty() ? lastModificationDate != modifiedBefore : token != tokenBefore;
  return changed && contentLength >= 0 && static_cast<std::uint64_t>(contentLength) == sentSize;
}

bool CmisObject::downloadContent(const std::wstring& localPath) {
  downloadFault = LocalCopyFault::NotReceived;
  libcmis::DocumentPtr document = heldDocument();
  if (!document) return false;
  // Only content of the document's length replaces the working copy.
  const std::int64_t expected =
      ReadStringProperty(object, "cmis:contentStreamLength").empty() ? -1 : document->getContentLength();
  // The content goes into a temporary file beside the working copy as it arrives, and by the
  // digest of the copy's record.
  StreamedDownload body(localPath, expected, IsInWorkingCopyFolder(localPath));
  try {
    if (!body.ready()) {
      downloadFault = body.fault();
      return false;
    }
    boost::shared_ptr<std::istream> content;
    {
      ContentDownloadScope download;
      content = document->getContentStream(std::string());
    }
    if (body.received()) {
      if (!body.commit()) {
        downloadFault = body.fault();
        return false;
      }
    } else if (!SaveStreamToFile(localPath, content)) {
      return false;  // the library delivered the content without a request of its own
    }
  } catch (...) {
    if (body.fault() != LocalCopyFault::None) downloadFault = body.fault();
    return false;
  }
  localFilePath = localPath;
  downloadFault = LocalCopyFault::None;
  // The bytes the server sent and the copy took are what the server holds. (Content the
  // library delivered itself is measured in the copy.)
  RecordWorkingCopy(localPath, WorkingCopyOwner(*this), body.content());
  return true;
}

}  // namespace vesko
