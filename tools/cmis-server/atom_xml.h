// The AtomPub documents of the CMIS binding, written as text: the service document, object
// entries, feeds, type definitions and allowable actions; and the reading of the entries that
// clients post and put.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/cmis-server/repository.h"

namespace vtools {

namespace ns {
constexpr const char* kAtom = "http://www.w3.org/2005/Atom";
constexpr const char* kApp = "http://www.w3.org/2007/app";
constexpr const char* kCmis = "http://docs.oasis-open.org/ns/cmis/core/200908/";
constexpr const char* kCmisRa = "http://docs.oasis-open.org/ns/cmis/restatom/200908/";
constexpr const char* kCmisM = "http://docs.oasis-open.org/ns/cmis/messaging/200908/";
}  // namespace ns

namespace mime {
constexpr const char* kEntry = "application/atom+xml;type=entry";
constexpr const char* kFeed = "application/atom+xml;type=feed";
constexpr const char* kService = "application/atomsvc+xml";
constexpr const char* kAllowableActions = "application/cmisallowableactions+xml";
}  // namespace mime

// What the entries leave out, as some servers do.
struct EntryOmissions {
  bool workingCopyLink = false;      // a checked-out document's "working-copy" link
  std::set<std::string> properties;  // these properties, on every object
};

// Where a repository's resources live: "<binding URL>/<repository id>"; and what its entries
// leave out.
struct Links {
  std::string binding;     // the binding URL, e.g. "http://127.0.0.1:8080/cmis/atom"
  std::string repository;  // binding + "/" + encoded repository id
  EntryOmissions omit;
  std::string resource(const std::string& name, const std::string& id) const;            // repository/name?id=...
  void appendResource(std::string& out, const char* name, const std::string& id) const;  // the same, onto out
};

std::string xmlEscape(const std::string& text);
std::string formatDateTime(Clock::time_point time);

struct RepositoryInfo {
  const Repository* repository;
  Links links;
};
std::string serviceDocument(const std::vector<RepositoryInfo>& repositories);

// A single entry as a whole document.
std::string entryDocument(const ObjectView& view, const Links& links);

struct Page {
  size_t skipCount = 0;
  std::optional<size_t> maxItems;  // none: everything
};

struct FeedInfo {
  std::string id;
  std::string title;
  std::string selfUrl;        // without paging parameters
  std::string viaUrl;         // the entry the feed belongs to, or empty
  std::string upUrl;          // the feed owner's parent, or empty
  std::string pathSegmentOf;  // "pathSegment" for children, "relativePathSegment" for parents, or empty
};
std::string feedDocument(const FeedInfo& info, const std::vector<ObjectView>& all, const Page& page,
                         const Links& links);
// The same feed from its page alone: `entries` are the objects from page.skipCount on (as far
// as the page goes) of `total` objects.
std::string feedPageDocument(const FeedInfo& info, const std::vector<ObjectView>& entries, size_t total,
                             const Page& page, const Links& links);

// Type definitions: the base types this server knows.
bool isKnownType(const std::string& typeId);
std::string typeEntryDocument(const std::string& typeId, const Links& links);
// typeIds: the types to list (for the types collection, the base types).
std::string typeFeedDocument(const std::string& title, const std::string& selfUrl,
                             const std::vector<std::string>& typeIds, const Links& links);

std::string allowableActionsDocument(const AllowableActions& actions);

// Every property of the object as the entries show it, by property id.
std::map<std::string, std::vector<std::string>> propertyValues(const ObjectView& view);

// An entry a client sent (create, update, check-in, check-out).
struct EntryInput {
  std::map<std::string, std::string> properties;  // first value of each property
  std::optional<std::string> content;             // cmisra:content, decoded
  std::string mediaType;
  std::string fileName;  // cmisra:content/cmisra:filename, when given
  std::string title;     // atom:title
};
// Throws CmisError InvalidArgument when the text is not a well-formed entry.
EntryInput parseEntry(const std::string& xml);

// An entry read while its body arrives, piece by piece: finish() gives what parseEntry gives for
// the whole body, and throws what it throws.
class EntryStream {
 public:
  // `expectedSize`: the body's announced length, room for its content is made at once.
  explicit EntryStream(size_t expectedSize);
  ~EntryStream();
  EntryStream(const EntryStream&) = delete;
  EntryStream& operator=(const EntryStream&) = delete;

  void feed(const char* data, size_t length);
  EntryInput finish();

 private:
  struct Reader;
  std::unique_ptr<Reader> reader_;
  std::string tail_;  // the last bytes fed, where a declaration may begin
  size_t size_ = 0;
  bool declarations_ = false;
  bool stopped_ = false;  // the parser has seen all it needs
};

}  // namespace vtools
