// A folder's children read straight from the pages of its children feed.
#include "repository/children_feed.h"

#include <libcmis/exception.hxx>
#include <libcmis/xml-utils.hxx>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vesko {

namespace {

// Elements are recognised by these namespace URIs together with their local names, so the prefixes
// a server chooses for them do not matter.
const char kAtom[] = "http://www.w3.org/2005/Atom";
const char kCmis[] = "http://docs.oasis-open.org/ns/cmis/core/200908/";
const char kCmisRa[] = "http://docs.oasis-open.org/ns/cmis/restatom/200908/";

// The innermost open feed of this thread. Each ChildrenFeed keeps the one it displaced in outer_,
// so feeds nest like a stack, and TakePage and FeedReplyReading find their feed here without being
// handed one.
thread_local ChildrenFeed* openFeed = nullptr;

// An attribute value as the tree would hold it. Without entity substitution the parser hands
// an "&" of the text over as the character reference "&#38;", for the tree to decode.
std::string AttributeText(const xmlChar* begin, const xmlChar* end) {
  std::string text(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
  static const std::string kAmpersand = "&#38;";
  // The search resumes one past the "&" just written, so text is decoded once and not again:
  // "&#38;#38;" becomes "&#38;" and stays that way.
  for (std::size_t at = text.find(kAmpersand); at != std::string::npos; at = text.find(kAmpersand, at + 1))
    text.replace(at, kAmpersand.size(), "&");
  return text;
}

// The attributes of an element as SAX2 gives them: local name, prefix, URI, value, end.
struct Attributes {
  // The number of attributes, not of pointers: `values` holds five pointers for each, so attribute
  // i starts at 5 * i. The value runs from a[3] up to a[4] and is not null-terminated, which is
  // why both ends are passed on.
  int count;
  const xmlChar** values;

  // The attribute of no namespace with this name, as XPath's @name reads it.
  bool plain(const char* name, std::string& value) const {
    for (int i = 0; i < count; ++i) {
      const xmlChar** a = values + 5 * i;
      if (a[2] == nullptr && std::strcmp(reinterpret_cast<const char*>(a[0]), name) == 0) {
        value = AttributeText(a[3], a[4]);
        return true;
      }
    }
    return false;
  }
  // The first attribute with this name in any namespace, as xmlGetProp reads it.
  bool any(const char* name, std::string& value) const {
    for (int i = 0; i < count; ++i) {
      const xmlChar** a = values + 5 * i;
      if (std::strcmp(reinterpret_cast<const char*>(a[0]), name) == 0) {
        value = AttributeText(a[3], a[4]);
        return true;
      }
    }
    return false;
  }
  // The same as `any` without a copy of a value that needs no decoding: `value` views the
  // parser's text, or `decoded`.
  bool any(const char* name, std::string_view& value, std::string& decoded) const {
    // When `value` views the parser's text it holds only during the current callback, and when it
    // views `decoded` only as long as that string is left alone. The caller therefore declares
    // `decoded` beside the view and uses both at once.
    for (int i = 0; i < count; ++i) {
      const xmlChar** a = values + 5 * i;
      if (std::strcmp(reinterpret_cast<const char*>(a[0]), name) == 0) {
        value = View(a[3], a[4]);
        if (value.find('&') != std::string_view::npos) {
          decoded = AttributeText(a[3], a[4]);
          value = decoded;
        }
        return true;
      }
    }
    return false;
  }
  bool plainEquals(const char* name, const char* expected) const {
    for (int i = 0; i < count; ++i) {
      const xmlChar** a = values + 5 * i;
      if (a[2] == nullptr && std::strcmp(reinterpret_cast<const char*>(a[0]), name) == 0) {
        const std::string_view raw = View(a[3], a[4]);
        // Without an "&" there is nothing to decode, so the comparison needs no string of its own.
        if (raw.find('&') == std::string_view::npos) return raw == expected;
        return AttributeText(a[3], a[4]) == expected;
      }
    }
    return false;
  }

 private:
  static std::string_view View(const xmlChar* begin, const xmlChar* end) {
    return std::string_view(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
  }
};

// XPath's first text node below candidate elements (a query ending in "value/text()" read by
// its first node): the first text, or CDATA section, directly inside one of them.
struct FirstText {
  // Set by PageReader when a candidate opens and put back to 0 when it closes. Text of elements
  // nested in the candidate arrives at a greater depth and is passed over.
  int openDepth = 0;  // the open candidate's depth; 0 none
  bool reading = false;
  bool done = false;
  std::string text;

  // Anything but text ends a text node.
  void boundary() {
    // A candidate that closes without text leaves `done` false, so a later candidate can still
    // supply the text.
    if (reading) {
      reading = false;
      done = true;
    }
  }
  void characters(int depth, const char* s, int length) {
    if (done || openDepth == 0 || depth != openDepth) return;
    reading = true;
    // The parser may deliver one text node in several calls, so the pieces are joined until a
    // boundary. With a comment in the middle, as in "cmis:fol", comment, "der", the result is
    // "cmis:fol".
    text.append(s, static_cast<std::size_t>(length));
  }
  void cdata(int depth, const char* s, int length) {
    if (done || openDepth == 0 || depth != openDepth) return;
    // PageReader::cdata calls boundary() first, so text already begun has become the result by now
    // and this assignment cannot overwrite it. An empty section counts too and ends the search
    // with an empty text.
    text.assign(s, static_cast<std::size_t>(length));
    done = true;
  }
};

// The properties the listing reads, by id.
enum class Field : signed char {
  None = -1,
  Id,
  Name,
  BaseTypeId,
  VersionLabel,
  LastModifiedBy,
  Description,
  ContentStreamFileName,
  CreatedBy,
  CheckedOutBy,
  Path,
  CheckedOutId,
  VersionSeriesId,
  IsVersionSeriesCheckedOut,
  IsPrivateWorkingCopy,
  CreationDate,
  LastModificationDate,
  ContentStreamLength,
};

Field FieldOf(std::string_view propertyId) {
  // The keys view string literals, which live as long as the program, so a lookup by view copies
  // no string.
  static const std::unordered_map<std::string_view, Field> fields = {
      {"cmis:objectId", Field::Id},
      {"cmis:name", Field::Name},
      {"cmis:baseTypeId", Field::BaseTypeId},
      {"cmis:versionLabel", Field::VersionLabel},
      {"cmis:lastModifiedBy", Field::LastModifiedBy},
      {"cmis:description", Field::Description},
      {"cmis:contentStreamFileName", Field::ContentStreamFileName},
      {"cmis:createdBy", Field::CreatedBy},
      {"cmis:versionSeriesCheckedOutBy", Field::CheckedOutBy},
      {"cmis:path", Field::Path},
      {"cmis:versionSeriesCheckedOutId", Field::CheckedOutId},
      {"cmis:versionSeriesId", Field::VersionSeriesId},
      {"cmis:isVersionSeriesCheckedOut", Field::IsVersionSeriesCheckedOut},
      {"cmis:isPrivateWorkingCopy", Field::IsPrivateWorkingCopy},
      {"cmis:creationDate", Field::CreationDate},
      {"cmis:lastModificationDate", Field::LastModificationDate},
      {"cmis:contentStreamLength", Field::ContentStreamLength},
  };
  const auto found = fields.find(propertyId);
  return found == fields.end() ? Field::None : found->second;
}

// Gives null for a typed field and for None; endInside relies on that to go on to TypedField. The
// pointer leads into an element of the entries vector, so it must not be held across the start of
// another entry, which may move them.
std::string* TextField(FeedEntry& entry, Field field) {
  switch (field) {
    case Field::Id: return &entry.id;
    case Field::Name: return &entry.name;
    case Field::BaseTypeId: return &entry.baseTypeId;
    case Field::VersionLabel: return &entry.versionLabel;
    case Field::LastModifiedBy: return &entry.lastModifiedBy;
    case Field::Description: return &entry.description;
    case Field::ContentStreamFileName: return &entry.contentStreamFileName;
    case Field::CreatedBy: return &entry.createdBy;
    case Field::CheckedOutBy: return &entry.checkedOutBy;
    case Field::Path: return &entry.path;
    case Field::CheckedOutId: return &entry.checkedOutId;
    case Field::VersionSeriesId: return &entry.versionSeriesId;
    default: return nullptr;
  }
}

FeedTypedValue* TypedField(FeedEntry& entry, Field field) {
  switch (field) {
    case Field::IsVersionSeriesCheckedOut: return &entry.isVersionSeriesCheckedOut;
    case Field::IsPrivateWorkingCopy: return &entry.isPrivateWorkingCopy;
    case Field::CreationDate: return &entry.creationDate;
    case Field::LastModificationDate: return &entry.lastModificationDate;
    case Field::ContentStreamLength: return &entry.contentStreamLength;
    default: return nullptr;
  }
}

// The kind the listing reads a typed property as.
libcmis::PropertyType::Type KindOf(Field field) {
  switch (field) {
    case Field::CreationDate:
    case Field::LastModificationDate: return libcmis::PropertyType::DateTime;
    case Field::ContentStreamLength: return libcmis::PropertyType::Integer;
    // Stands for the two flags. startProperty and endInside ask about kinds after TypedField has
    // confirmed a typed field, so text fields do not come this way.
    default: return libcmis::PropertyType::Bool;
  }
}

// One value read as that kind, as the library's property does (an unreadable one is skipped).
void ReadValue(FeedTypedValue& typed, libcmis::PropertyType::Type kind, const std::string& text) {
  // The first readable value wins. A value whose parsing throws leaves hasValue false, so the next
  // value of the same property gets its turn.
  if (typed.hasValue) return;
  try {
    switch (kind) {
      case libcmis::PropertyType::Bool:
        typed.flag = libcmis::parseBool(text);
        typed.hasValue = true;
        break;
      case libcmis::PropertyType::Integer:
        typed.number = libcmis::parseInteger(text);
        typed.hasValue = true;
        break;
      case libcmis::PropertyType::DateTime:
        typed.date = libcmis::parseDateTime(text);
        // A date can come back as not-a-date-time without an exception; that too counts as no
        // value.
        typed.hasValue = !typed.date.is_not_a_date_time();
        break;
      default: break;
    }
  } catch (const libcmis::Exception&) {}
}

// The kind an element's name gives a property whose type has no definition of it
// ("propertyBoolean": boolean), as the library makes its temporary definition.
libcmis::PropertyType::Type ElementKind(const xmlChar* localName) {
  // One cache per thread, so no lock is needed. It spares building a PropertyType for each typed
  // property of each entry.
  static thread_local std::map<std::string, libcmis::PropertyType::Type> kinds;
  std::string name = reinterpret_cast<const char*>(localName);
  const auto known = kinds.find(name);
  if (known != kinds.end()) return known->second;
  std::string xmlType = name;
  // For "propertyDateTime" the first eight characters go and the rest is lowered to "datetime". A
  // name without that start is passed on unchanged.
  if (xmlType.compare(0, 8, "property") == 0) {
    xmlType = xmlType.substr(8);
    for (char& c : xmlType)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const libcmis::PropertyType::Type kind = libcmis::PropertyType(xmlType, "", "", "", "").getType();
  // The names come from the server's reply, so the cache stops growing at 64; further names are
  // worked out anew each time.
  if (kinds.size() < 64) kinds.emplace(name, kind);
  return kind;
}

// The action names the listing reads.
int ActionOf(const xmlChar* localName) {
  // The result indexes FeedEntry::actions, and -1 marks an element to ignore. The namespace is not
  // looked at, only the place directly below cmis:allowableActions, which startInside checks.
  const char* name = reinterpret_cast<const char*>(localName);
  if (std::strcmp(name, "canCheckOut") == 0) return FeedEntry::CheckOut;
  if (std::strcmp(name, "canCheckIn") == 0) return FeedEntry::CheckIn;
  if (std::strcmp(name, "canCancelCheckOut") == 0) return FeedEntry::CancelCheckOut;
  if (std::strcmp(name, "canCreateDocument") == 0) return FeedEntry::CreateDocument;
  if (std::strcmp(name, "canCreateFolder") == 0) return FeedEntry::CreateFolder;
  return -1;
}

// An entry whose element is open.
struct OpenEntry {
  // This and the other int members, actionIndex aside, hold the depth of an open element. The root
  // has depth 1, so 0 can mean "not open" and never equals the depth of an element that closes.
  int depth = 0;         // of the atom:entry element
  // An index and not a pointer, because an entry nested in this one appends to the same vector and
  // may move its elements.
  std::size_t slot = 0;  // its place among the page's entries
  // What it becomes: the first value text of a cmis:propertyId "cmis:baseTypeId" in it.
  int baseTypeProperty = 0;
  FirstText baseType;
  // Its first cmisra:object.
  int object = 0;
  // Stays true once the first object has closed, so that a second cmisra:object in the entry is
  // ignored.
  bool objectRead = false;
  int properties = 0;  // an open cmis:properties child of the object
  int property = 0;    // an open property
  Field field = Field::None;
  libcmis::PropertyType::Type elementKind = libcmis::PropertyType::String;
  // Needed beside firstValue because the first value may itself be empty, and a later one must not
  // then take its place.
  bool valueSeen = false;
  std::string firstValue;
  FeedTypedValue typed;
  int value = 0;  // an open value of the property
  std::string valueText;
  int typeIdProperty = 0;  // an open cmis:propertyId "cmis:objectTypeId" of the object
  FirstText typeId;
  // The first cmis:allowableActions in the object.
  int actions = 0;
  bool actionsRead = false;
  int action = 0;  // an open action
  int actionIndex = -1;
  std::string actionText;
};

// The elements the reader looks for, each told apart once per element.
enum class Element : unsigned char {
  Other,
  AtomFeed,
  AtomEntry,
  AtomLink,
  CmisPropertyId,
  CmisProperties,
  CmisAllowableActions,
  CmisRaObject,
  CmisValue,
  OtherValue,  // a "value" of any other namespace, or of none
};

// Whether `uri` is `ns`; `known` remembers the parser's copy of it (its names are interned,
// so that one comparison of pointers mostly suffices).
bool IsNamespace(const xmlChar* uri, const char* ns, const xmlChar*& known) {
  // Must come before the pointer comparison: `known` starts out null, and an element of no
  // namespace would otherwise match it.
  if (uri == nullptr) return false;
  if (uri == known) return true;
  if (std::strcmp(reinterpret_cast<const char*>(uri), ns) != 0) return false;
  known = uri;
  return true;
}

// One page, read by the SAX callbacks below.
class PageReader {
 public:
  PageReader(std::vector<FeedEntry>& entries) : entries_(entries) {}

  // Appends the page's entries to the caller's vector while parsing, and sets `nextHref` and
  // `root` only when the whole page proved well-formed. The depth, the next link and the open
  // entries belong to a single parse, so each page needs a new PageReader.
  bool read(const std::string& page, std::string& nextHref, std::string& root) {
    const std::size_t before = entries_.size();
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(page.data(), static_cast<int>(page.size()));
    if (context == nullptr) return false;
    // NONET keeps the parser from fetching anything over the network. Entity substitution is not
    // asked for, which is why attribute values need AttributeText.
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // The library's own handlers keep the declarations; the content makes no nodes.
    xmlSAXHandlerPtr sax = context->sax;
    sax->startElementNs = &PageReader::StartElement;
    sax->endElementNs = &PageReader::EndElement;
    sax->characters = &PageReader::Characters;
    // Whitespace the parser deems ignorable is text to an XPath query as well, so it takes the
    // same path.
    sax->ignorableWhitespace = &PageReader::Characters;
    sax->cdataBlock = &PageReader::Cdata;
    sax->comment = &PageReader::Comment;
    sax->processingInstruction = &PageReader::Instruction;
    // The default handler would add a reference node to a tree that is not being built here.
    sax->reference = nullptr;
    // The reader travels in _private because userData has to remain the context: the default
    // handlers still in place, such as the one that starts the document, cast it to a parser
    // context.
    context->_private = this;
    context->userData = context;
    xmlParseDocument(context);
    const bool wellFormed = context->wellFormed != 0;
    // Freeing the context does not free its document, which the default start-of-document handler
    // created, so it is released separately and first.
    if (context->myDoc != nullptr) xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
    xmlFreeParserCtxt(context);
    if (!wellFormed) {
      // Entries read before the error are dropped again, so a page counts whole or not at all.
      entries_.resize(before);
      return false;
    }
    nextHref = next_;
    root = root_;
    return true;
  }

 private:
  static PageReader& Of(void* data) { return *static_cast<PageReader*>(static_cast<xmlParserCtxtPtr>(data)->_private); }

  static void StartElement(void* data, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int,
                           const xmlChar**, int attributeCount, int, const xmlChar** attributeValues) {
    Of(data).start(localName, uri, Attributes{attributeCount, attributeValues});
  }
  static void EndElement(void* data, const xmlChar*, const xmlChar*, const xmlChar*) { Of(data).end(); }
  static void Characters(void* data, const xmlChar* text, int length) {
    Of(data).characters(reinterpret_cast<const char*>(text), length);
  }
  static void Cdata(void* data, const xmlChar* text, int length) {
    Of(data).cdata(reinterpret_cast<const char*>(text), length);
  }
  // A comment separates two text nodes, and so does a processing instruction. This matters to the
  // FirstText members; the texts of values and actions are joined across both.
  static void Comment(void* data, const xmlChar*) { Of(data).boundary(); }
  static void Instruction(void* data, const xmlChar*, const xmlChar*) { Of(data).boundary(); }

  void boundary() {
    for (OpenEntry& e : open_) {
      e.baseType.boundary();
      e.typeId.boundary();
    }
  }

  Element classify(const xmlChar* localName, const xmlChar* uri) {
    const char* name = reinterpret_cast<const char*>(localName);
    const auto is = [name](const char* wanted) { return std::strcmp(name, wanted) == 0; };
    // The first letter rules out most names, so an element costs few string comparisons.
    switch (name[0]) {
      case 'f':
        if (is("feed") && IsNamespace(uri, kAtom, atom_)) return Element::AtomFeed;
        break;
      case 'e':
        if (is("entry") && IsNamespace(uri, kAtom, atom_)) return Element::AtomEntry;
        break;
      case 'l':
        if (is("link") && IsNamespace(uri, kAtom, atom_)) return Element::AtomLink;
        break;
      case 'p':
        if (is("propertyId") && IsNamespace(uri, kCmis, cmis_)) return Element::CmisPropertyId;
        if (is("properties") && IsNamespace(uri, kCmis, cmis_)) return Element::CmisProperties;
        break;
      case 'a':
        if (is("allowableActions") && IsNamespace(uri, kCmis, cmis_)) return Element::CmisAllowableActions;
        break;
      case 'o':
        if (is("object") && IsNamespace(uri, kCmisRa, cmisRa_)) return Element::CmisRaObject;
        break;
      case 'v':
        // Both results count as values of a property the listing reads, but base type and type id
        // accept the CMIS one alone.
        if (is("value")) return IsNamespace(uri, kCmis, cmis_) ? Element::CmisValue : Element::OtherValue;
        break;
      default: break;
    }
    return Element::Other;
  }

  void start(const xmlChar* localName, const xmlChar* uri, const Attributes& attributes) {
    // An opening tag ends the text before it, so this runs before a new candidate can be opened.
    boundary();
    const int depth = ++depth_;
    const Element element = classify(localName, uri);
    if (depth == 1) {
      root_ = reinterpret_cast<const char*>(localName);
      rootIsFeed_ = element == Element::AtomFeed;
    }
    // Depth 2 means a direct child of the feed; the links inside entries lie deeper and are left
    // out. A next link without an href leaves nextFound_ false, so a later one can still serve.
    if (depth == 2 && rootIsFeed_ && !nextFound_ && element == Element::AtomLink &&
        attributes.plainEquals("rel", "next")) {
      nextFound_ = attributes.plain("href", next_);
    }
    // Runs before the new entry is pushed, so an atom:entry is not treated as content of itself,
    // though the entries around it do see it.
    for (OpenEntry& e : open_) startInside(e, depth, element, localName, attributes);
    if (element == Element::AtomEntry) {
      OpenEntry entry;
      entry.depth = depth;
      // The slot is taken before the element is added, so it is the new element's index. Nested
      // entries land after the one that encloses them.
      entry.slot = entries_.size();
      entries_.emplace_back();
      open_.push_back(std::move(entry));
    }
  }

  void startInside(OpenEntry& e, int depth, Element element, const xmlChar* localName, const Attributes& attributes) {
    // The base type is looked for anywhere in the entry, outside the object too. With the property
    // at depth 6, a cmis:value at depth 7 becomes a candidate.
    if (e.baseTypeProperty == 0) {
      if (element == Element::CmisPropertyId && attributes.plainEquals("propertyDefinitionId", "cmis:baseTypeId"))
        e.baseTypeProperty = depth;
    } else if (depth == e.baseTypeProperty + 1 && element == Element::CmisValue) {
      e.baseType.openDepth = depth;
    }

    if (e.object == 0) {
      // From here on the depths below are measured against this object. Its own start tag has
      // nothing more to give, hence the return.
      if (!e.objectRead && element == Element::CmisRaObject) e.object = depth;
      return;
    }
    if (!e.actionsRead && e.actions == 0 && element == Element::CmisAllowableActions) {
      e.actions = depth;
      // Set at the start tag, so an empty list of actions still counts as present.
      entries_[e.slot].hasActions = true;
    } else if (e.actions != 0 && depth == e.actions + 1) {
      e.action = depth;
      e.actionIndex = ActionOf(localName);
      e.actionText.clear();
    }
    if (depth == e.object + 1) {
      if (element == Element::CmisProperties) e.properties = depth;
    } else if (e.properties != 0 && depth == e.properties + 1) {
      startProperty(e, depth, element, localName, attributes);
    } else if (e.property != 0 && depth == e.property + 1) {
      // Only the values of a property the listing reads are kept.
      if (e.field != Field::None && (element == Element::CmisValue || element == Element::OtherValue)) {
        e.value = depth;
        e.valueText.clear();
      }
      if (e.typeIdProperty != 0 && element == Element::CmisValue) e.typeId.openDepth = depth;
    }
  }

  void startProperty(OpenEntry& e, int depth, Element element, const xmlChar* localName, const Attributes& attributes) {
    FeedEntry& entry = entries_[e.slot];
    // Any child element of cmis:properties sets this, whatever its id. Finish asks for a type
    // definition only for entries that carry it.
    entry.readsType = true;
    e.property = depth;
    std::string_view id;
    std::string decoded;
    attributes.any("propertyDefinitionId", id, decoded);
    e.field = id.empty() ? Field::None : FieldOf(id);
    // What the previous property left behind is cleared here, so a property without values ends up
    // empty and does not inherit them.
    e.valueSeen = false;
    e.firstValue.clear();
    e.typed = FeedTypedValue();
    // The kind matters to typed fields alone, so the lookup is skipped for the rest.
    if (TypedField(entry, e.field) != nullptr) e.elementKind = ElementKind(localName);
    if (element == Element::CmisPropertyId && attributes.plainEquals("propertyDefinitionId", "cmis:objectTypeId"))
      e.typeIdProperty = depth;
  }

  void end() {
    boundary();
    // `depth` is that of the closing element, while depth_ already names its parent, to which any
    // text that follows belongs.
    const int depth = depth_--;
    // The entry that is closing takes part as well, before its results are gathered below.
    for (OpenEntry& e : open_) endInside(e, depth);
    // Inner entries close before outer ones, so only the last open entry can match.
    if (!open_.empty() && open_.back().depth == depth) {
      OpenEntry& e = open_.back();
      FeedEntry& entry = entries_[e.slot];
      if (e.baseType.done || e.baseType.reading) {
        // Any other base type leaves entry.made as it was; Finish drops the entries for which it
        // is Nothing.
        if (e.baseType.text == "cmis:folder")
          entry.made = FeedEntry::Made::Folder;
        else if (e.baseType.text == "cmis:document")
          entry.made = FeedEntry::Made::Document;
      }
      if (e.typeId.done || e.typeId.reading) entry.typeId = std::move(e.typeId.text);
      open_.pop_back();
    }
  }

  void endInside(OpenEntry& e, int depth) {
    if (depth == e.baseType.openDepth) e.baseType.openDepth = 0;
    if (depth == e.baseTypeProperty) e.baseTypeProperty = 0;
    if (e.object == 0) return;
    FeedEntry& entry = entries_[e.slot];
    if (depth == e.action) {
      // A negative number means the action has not been read yet, so the first element of a name
      // decides. Text that parseBool rejects is recorded as 0, not allowed, and not left unread.
      if (e.actionIndex >= 0 && entry.actions[e.actionIndex] < 0) {
        bool allowed = false;
        try {
          allowed = libcmis::parseBool(e.actionText);
        } catch (const libcmis::Exception&) {}
        entry.actions[e.actionIndex] = allowed ? 1 : 0;
      }
      e.action = 0;
    }
    if (depth == e.actions) {
      e.actions = 0;
      e.actionsRead = true;
    }
    if (depth == e.value) {
      // Has to precede the swap below, which takes the text out of valueText.
      if (TypedField(entry, e.field) != nullptr) ReadValue(e.typed, KindOf(e.field), e.valueText);
      if (!e.valueSeen) {
        e.valueSeen = true;
        e.firstValue.swap(e.valueText);
      }
      e.value = 0;
    }
    if (depth == e.typeId.openDepth) e.typeId.openDepth = 0;
    if (depth == e.property) {
      // The last property of an id is the one the library keeps.
      if (std::string* text = TextField(entry, e.field)) {
        *text = std::move(e.firstValue);
      } else if (FeedTypedValue* typed = TypedField(entry, e.field)) {
        *typed = e.typed;
        // Set even when no value could be read; Counts tests `present` and hasValue separately.
        typed->present = true;
        typed->elementType = e.elementKind;
      }
      e.property = 0;
      e.field = Field::None;
      e.typeIdProperty = 0;
    }
    if (depth == e.properties) e.properties = 0;
    if (depth == e.object) {
      e.object = 0;
      e.objectRead = true;
    }
  }

  // FirstText compares depths and takes direct text only, whereas an open value or action also
  // collects the text of elements nested in it.
  void characters(const char* text, int length) {
    for (OpenEntry& e : open_) {
      e.baseType.characters(depth_, text, length);
      e.typeId.characters(depth_, text, length);
      if (e.value != 0) e.valueText.append(text, static_cast<std::size_t>(length));
      if (e.action != 0) e.actionText.append(text, static_cast<std::size_t>(length));
    }
  }

  void cdata(const char* text, int length) {
    // Ends a text node before the section starts. For "cmis:doc" followed by a section "ument",
    // the base type reads "cmis:doc", while a property value becomes "cmis:document".
    boundary();
    for (OpenEntry& e : open_) {
      e.baseType.cdata(depth_, text, length);
      e.typeId.cdata(depth_, text, length);
      if (e.value != 0) e.valueText.append(text, static_cast<std::size_t>(length));
      if (e.action != 0) e.actionText.append(text, static_cast<std::size_t>(length));
    }
  }

  std::vector<FeedEntry>& entries_;
  // A stack with the innermost entry last; it is empty outside any atom:entry.
  std::vector<OpenEntry> open_;
  int depth_ = 0;
  bool rootIsFeed_ = false;
  bool nextFound_ = false;
  std::string next_;
  std::string root_;
  // The parser's copies of the namespaces (IsNamespace).
  const xmlChar* atom_ = nullptr;
  const xmlChar* cmis_ = nullptr;
  const xmlChar* cmisRa_ = nullptr;
};

libcmis::PropertyType::Type KindIn(const FeedTypedValue& value, const libcmis::ObjectTypePtr& type,
                                   const char* propertyId) {
  // A definition in the type outranks the kind suggested by the element's name, which serves when
  // there is no type or it lacks the property.
  if (type) {
    std::map<std::string, libcmis::PropertyTypePtr>& definitions = type->getPropertiesTypes();
    const auto found = definitions.find(propertyId);
    if (found != definitions.end() && found->second) return found->second->getType();
  }
  return value.elementType;
}

bool Counts(const FeedTypedValue& value, const libcmis::ObjectTypePtr& type, const char* propertyId,
            libcmis::PropertyType::Type kind) {
  // The value was parsed as the kind the listing expects before the type was known. Here the
  // declared kind is checked, so a date the type defines as a string, for example, does not count.
  return value.present && value.hasValue && KindIn(value, type, propertyId) == kind;
}

}  // namespace

bool FeedFlag(const FeedTypedValue& value, const libcmis::ObjectTypePtr& type, const char* propertyId) {
  return Counts(value, type, propertyId, libcmis::PropertyType::Bool) && value.flag;
}

std::int64_t FeedNumber(const FeedTypedValue& value, const libcmis::ObjectTypePtr& type, const char* propertyId,
                        std::int64_t otherwise) {
  return Counts(value, type, propertyId, libcmis::PropertyType::Integer) ? value.number : otherwise;
}

boost::posix_time::ptime FeedDate(const FeedTypedValue& value, const libcmis::ObjectTypePtr& type,
                                  const char* propertyId) {
  // A default-constructed ptime is not-a-date-time, which tells the caller that there is no date.
  return Counts(value, type, propertyId, libcmis::PropertyType::DateTime) ? value.date : boost::posix_time::ptime();
}

bool ReadFeedPage(const std::string& page, std::vector<FeedEntry>& entries, std::string& nextHref) {
  std::string root;
  return ReadFeedPage(page, entries, nextHref, root);
}

bool ReadFeedPage(const std::string& page, std::vector<FeedEntry>& entries, std::string& nextHref, std::string& root) {
  // Cleared first, so that a failed read leaves no link or root name from an earlier page.
  nextHref.clear();
  root.clear();
  if (page.empty()) return false;
  return PageReader(entries).read(page, nextHref, root);
}

// Builds a feed with no entries and at most a next link, to stand in for a page whose entries have
// been taken. A reader of it still finds the way to the next page.
std::string FeedPageWithOnly(const std::string& nextHref) {
  std::string page = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><atom:feed xmlns:atom=\"") + kAtom + "\">";
  if (!nextHref.empty()) {
    page += "<atom:link rel=\"next\" href=\"";
    for (const char c : nextHref) {
      switch (c) {
        case '&': page += "&amp;"; break;
        case '<': page += "&lt;"; break;
        case '>': page += "&gt;"; break;
        case '"': page += "&quot;"; break;
        // Written raw, a tab or line break in an attribute would be normalised to a space by the
        // parser; as character references they survive.
        case '\t': page += "&#9;"; break;
        case '\n': page += "&#10;"; break;
        case '\r': page += "&#13;"; break;
        default: page += c;
      }
    }
    page += "\"/>";
  }
  return page + "</atom:feed>";
}

ChildrenFeed::ChildrenFeed() : outer_(openFeed) { openFeed = this; }

ChildrenFeed::~ChildrenFeed() {
  // Finish may already have closed this feed, and another may be open by now; then openFeed is
  // left alone.
  if (openFeed == this) openFeed = outer_;
}

void ChildrenFeed::TakePage(std::string& body) {
  ChildrenFeed* feed = openFeed;
  if (feed == nullptr) return;
  std::string next;
  // A page that cannot be read keeps its body unchanged, and ReadFeedPage has added nothing to the
  // feed.
  if (ReadFeedPage(body, feed->entries_, next)) body = FeedPageWithOnly(next);
}

// With an empty body or no open feed, feed_ stays null and both keep() and the destructor do
// nothing.
FeedReplyReading::FeedReplyReading(const std::string& body) : feed_(body.empty() ? nullptr : openFeed) {
  if (feed_ == nullptr) return;
  // Remembered before reading, since the entries join the feed at once and are provisional until
  // keep() is called.
  before_ = feed_->entries_.size();
  wellFormed_ = ReadFeedPage(body, feed_->entries_, next_, root_);
}

// The feed is touched only while it is still the open one: after Finish its entries have been
// handed over, and the feed itself may no longer exist.
FeedReplyReading::~FeedReplyReading() {
  // A reply that failed its check adds nothing to the feed.
  if (feed_ != nullptr && wellFormed_ && !kept_ && openFeed == feed_) feed_->entries_.resize(before_);
}

void FeedReplyReading::keep(std::string& body) {
  if (feed_ == nullptr || !wellFormed_ || kept_) return;
  // Marks the entries as final for the destructor and makes a second call leave the body alone.
  kept_ = true;
  body = FeedPageWithOnly(next_);
}

std::vector<FeedEntry> ChildrenFeed::Finish(
    const std::function<libcmis::ObjectTypePtr(const std::string&)>& definition) {
  // The definitions are replies of their own, not pages.
  if (openFeed == this) openFeed = outer_;
  // The entries made something are moved to the front, in their order.
  std::vector<FeedEntry> made;
  // The feed is left empty, so a second Finish returns nothing.
  made.swap(entries_);
  std::size_t kept = 0;
  // Each distinct type id is asked for once, and a null answer is remembered too. Three documents
  // sharing one type id cost one call of `definition`.
  std::map<std::string, libcmis::ObjectTypePtr> asked;
  for (FeedEntry& entry : made) {
    if (entry.made == FeedEntry::Made::Nothing) continue;
    if (entry.readsType) {
      auto known = asked.find(entry.typeId);
      if (known == asked.end()) known = asked.emplace(entry.typeId, definition(entry.typeId)).first;
      entry.type = known->second;
    }
    // `kept` never runs ahead of the entry being looked at, so no unread entry is overwritten.
    // With entries A, Nothing, B, the third moves to index 1. The test avoids moving an entry onto
    // itself, which could empty its strings.
    if (&made[kept] != &entry) made[kept] = std::move(entry);
    ++kept;
  }
  made.resize(kept);
  return made;
}

}  // namespace vesko
