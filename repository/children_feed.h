// A folder's children read straight from the pages of its children feed.
//
// libcmis lists a folder by fetching the pages of its children feed and making a library
// object of every entry: a copy of the entry as a document of its own, an XPath search for
// each of its parts, a map of every property, its links -- far more than a folder listing
// shows, and kept for as long as the listing is. While a ChildrenFeed is open on a thread,
// the transport hands it every checked reply of that thread that is well-formed XML
// (ChildrenFeed::TakePage). It reads the page once with a streaming parser, keeps of each
// entry what a listed CmisObject shows (FeedEntry), and gives the library in the page's place
// one that holds only the page's next link: the library fetches every page as it would, with
// its own requests, credentials and failures, and makes no object. A reply that is no XML
// reaches the library unchanged and fails as it did.
//
// What is kept is read as libcmis reads an entry into an object (0.5):
//  * The entries are every atom:entry of the page, in document order (nested ones too).
//  * What the entry becomes: a folder or a document by the first text of a value of a
//    cmis:propertyId "cmis:baseTypeId" anywhere in it; any other entry becomes nothing.
//  * The properties are the element children of the cmis:properties children of the entry's
//    first cmisra:object, each named by its propertyDefinitionId attribute (the last of one
//    name counts), its values the text of its "value" children. A property is read as its
//    type's definition says (the definition of the type that the first text of a
//    cmis:propertyId "cmis:objectTypeId" value names), or, when the definition has no such
//    property, as the element's name says ("propertyBoolean": a boolean).
//  * The allowable actions are the children of the first cmis:allowableActions inside that
//    object; the first of each name counts, a value that is no xsd:boolean reads as false.
//  * The next page is the href of the first atom:link with rel "next" (and an href) that is
//    a child of the page's root, when that root is an atom:feed.
// Since a property's type can only be known from its type's definition, an entry keeps its
// typed properties (booleans, dates, integers) as read both ways, and the caller asks the
// definitions once the pages are in (ChildrenFeed::Finish): as the library would, it asks the
// definition of every type that an entry with properties names.
#pragma once

#include <libcmis/object-type.hxx>
#include <libcmis/property-type.hxx>

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vesko {

// A property read as the listing uses it: a boolean, a date or an integer. The first of its
// values that reads as that kind counts, and only when the property is of that kind.
struct FeedTypedValue {
  bool present = false;
  // The kind the element names; the one that counts when the type's definition has no such
  // property.
  libcmis::PropertyType::Type elementType = libcmis::PropertyType::String;
  bool hasValue = false;  // some value read as the kind the listing needs
  bool flag = false;
  std::int64_t number = 0;
  boost::posix_time::ptime date;
};

// One entry of a children feed, as a CmisObject read from the library object that libcmis
// would have made of it sees it.
struct FeedEntry {
  enum class Made : unsigned char { Nothing, Folder, Document };
  Made made = Made::Nothing;
  // It has at least one property: the library reads the definition of its type.
  bool readsType = false;
  std::string typeId;
  // First values of the text properties; empty when absent.
  std::string id, name, baseTypeId, versionLabel, lastModifiedBy, description, contentStreamFileName, createdBy,
      checkedOutBy, path, checkedOutId, versionSeriesId;
  FeedTypedValue isVersionSeriesCheckedOut, isPrivateWorkingCopy;  // booleans
  FeedTypedValue creationDate, lastModificationDate;               // dates
  FeedTypedValue contentStreamLength;                              // integer
  // The allowable actions the listing shows: -1 not given, else whether allowed.
  enum Action { CheckOut, CheckIn, CancelCheckOut, CreateDocument, CreateFolder, ActionCount };
  bool hasActions = false;
  signed char actions[ActionCount] = {-1, -1, -1, -1, -1};
  // The definition of its type, once ChildrenFeed::Finish has asked it.
  libcmis::ObjectTypePtr type;

  bool allowed(Action action) const { return actions[action] == 1; }
};

// What a typed property comes to once the type's definition is known.
bool FeedFlag(const FeedTypedValue& value, const libcmis::ObjectTypePtr& type, const char* propertyId);
std::int64_t FeedNumber(const FeedTypedValue& value, const libcmis::ObjectTypePtr& type, const char* propertyId,
                        std::int64_t otherwise);
// not_a_date_time when the property gives no date.
boost::posix_time::ptime FeedDate(const FeedTypedValue& value, const libcmis::ObjectTypePtr& type,
                                  const char* propertyId);

// One page read: false when the text is no well-formed XML (nothing is added then).
bool ReadFeedPage(const std::string& page, std::vector<FeedEntry>& entries, std::string& nextHref);
// The same, with the local name of the page's root element.
bool ReadFeedPage(const std::string& page, std::vector<FeedEntry>& entries, std::string& nextHref, std::string& root);

// The page the library receives in place of a read one: only the next link, when there is one.
std::string FeedPageWithOnly(const std::string& nextHref);

// Reads the children feeds that this thread's library calls fetch while it lives; one per
// thread at a time (it does not nest).
class FeedReplyReading;

class ChildrenFeed {
 public:
  ChildrenFeed();
  ~ChildrenFeed();
  ChildrenFeed(const ChildrenFeed&) = delete;
  ChildrenFeed& operator=(const ChildrenFeed&) = delete;

  // The transport's call with a checked reply of this thread: when a feed is open and the
  // body is well-formed XML, its entries are kept and the body becomes FeedPageWithOnly.
  static void TakePage(std::string& body);

  // Ends the reading. The entries read, in the feed's order, without those that the library
  // would have made nothing of; the definitions of their types are asked of `definition` first, once per
  // type, in the order the library would ask them. Throws what that throws.
  std::vector<FeedEntry> Finish(const std::function<libcmis::ObjectTypePtr(const std::string&)>& definition);

 private:
  friend class FeedReplyReading;
  ChildrenFeed* outer_;
  std::vector<FeedEntry> entries_;
};

// A checked reply of this thread read once for both its check (reply_check.h) and the feed
// open on the thread: whether it is well-formed XML, its root element, and its entries, which
// stay in the feed only when the reply passes its check (keep). What TakePage would do, with
// the reading the check needs taken from the same pass.
class FeedReplyReading {
 public:
  // Reads the body when a feed is open on this thread and the body is not empty.
  explicit FeedReplyReading(const std::string& body);
  // Entries of a reply that was not kept leave the feed.
  ~FeedReplyReading();
  FeedReplyReading(const FeedReplyReading&) = delete;
  FeedReplyReading& operator=(const FeedReplyReading&) = delete;

  bool done() const { return feed_ != nullptr; }
  bool wellFormed() const { return wellFormed_; }
  // The local name of the root element (when well-formed).
  const std::string& root() const { return root_; }
  // The reply passed its check: a well-formed one keeps its entries and becomes
  // FeedPageWithOnly; any other is left as it is.
  void keep(std::string& body);

 private:
  ChildrenFeed* feed_;
  std::size_t before_ = 0;
  bool wellFormed_ = false;
  bool kept_ = false;
  std::string next_;
  std::string root_;
};

}  // namespace vesko
