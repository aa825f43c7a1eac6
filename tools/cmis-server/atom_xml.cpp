// The AtomPub documents of the CMIS binding, written as text.
#include "tools/cmis-server/atom_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <string_view>

#include "tools/server-support/base64.h"
#include "tools/server-support/test_harness.h"

namespace vtools {
namespace {

// Writes the service, entry, feed, type and allowable-action documents as text, and reads posted
// entries back into an EntryInput. On the way out, an ObjectView is turned into values by
// valuesInOrder, paired by position with the static property tables, and appended to one growing
// string by appendEntry, alone or inside a feed. On the way in, parseEntry takes a whole body and
// EntryStream takes it in pieces; both drive an EntryReader through begin, feed and end in that
// order. The reader's callbacks share a stack of modes, one for each open element. Refused bodies
// end in a CmisError of kind InvalidArgument.
constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr const char* kLinkAllowableActions = "http://docs.oasis-open.org/ns/cmis/link/200908/allowableactions";
constexpr const char* kLinkFolderTree = "http://docs.oasis-open.org/ns/cmis/link/200908/foldertree";
constexpr const char* kLinkTypeDescendants = "http://docs.oasis-open.org/ns/cmis/link/200908/typedescendants";
// Put before an object or type id to form the atom:id, so object "42" becomes
// "urn:cmis-server:42".
constexpr const char* kUrnPrefix = "urn:cmis-server:";

// Starts with a space because it is placed directly after the name of a root element. Entries
// inside a feed go without it, since they inherit the declarations of the feed element.
std::string namespaces() {
  return std::string(" xmlns:atom=\"") + ns::kAtom + "\" xmlns:app=\"" + ns::kApp + "\" xmlns:cmis=\"" + ns::kCmis +
         "\" xmlns:cmisra=\"" + ns::kCmisRa + "\"";
}

// The writers of entries append to one text; the others put their parts together.
void appendEscaped(std::string& out, std::string_view text) {
  // Unescaped stretches are copied whole, and `from` marks where the next one starts. For "a<b"
  // the loop meets "<" at 1, appends "a" and "&lt;", and sets `from` to 2; the append after the
  // loop then adds "b".
  std::size_t from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char* entity = nullptr;
    switch (text[at]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      case '\'': entity = "&apos;"; break;
      // This continues the for loop, not the switch, so an ordinary character skips the copying
      // below and stays part of the current stretch.
      default: continue;
    }
    out.append(text.data() + from, at - from);
    out += entity;
    from = at + 1;
  }
  // Adds what follows the last escaped character, or the whole text if nothing needed escaping.
  out.append(text.data() + from, text.size() - from);
}

// The name goes in as it is, so it must already be a legal XML name; the text alone is escaped. An
// empty text still gives a start and an end tag.
void appendElement(std::string& out, std::string_view name, std::string_view text) {
  out += '<';
  out += name;
  out += '>';
  appendEscaped(out, text);
  out += "</";
  out += name;
  out += '>';
}

// An empty type leaves the attribute out altogether. All three values are escaped here, so callers
// pass them raw; escaping beforehand would turn "&" into "&amp;amp;".
void appendLink(std::string& out, std::string_view rel, std::string_view type, std::string_view href) {
  out += "<atom:link rel=\"";
  appendEscaped(out, rel);
  out += '"';
  if (!type.empty()) {
    out += " type=\"";
    appendEscaped(out, type);
    out += '"';
  }
  out += " href=\"";
  appendEscaped(out, href);
  out += "\"/>";
}

// For the documents that are joined with "+"; it costs a string per element, which the entry
// writers avoid by appending to their own text.
std::string element(const std::string& name, const std::string& text) {
  std::string out;
  appendElement(out, name, text);
  return out;
}

std::string link(const std::string& rel, const std::string& type, const std::string& href) {
  std::string out;
  appendLink(out, rel, type, href);
  return out;
}

const char* boolText(bool value) { return value ? "true" : "false"; }

// --- property definitions ---------------------------------------------------------------

struct PropertyDefinition {
  // Written both as the property's id and as its query name, prefix included.
  const char* id;
  const char* type;  // string, id, integer, boolean, datetime
  const char* displayName;
  // From here on the fields have defaults, so a table row that stops after the display name
  // describes a single-valued, read-only property that is not required.
  bool multi = false;
  const char* updatability = "readonly";
  bool required = false;
};

// The order of the rows is a contract: valuesInOrder pushes its values by position, with no names
// to check against. A row added, removed or moved here needs the same change there, or values
// appear under the wrong property.
const std::vector<PropertyDefinition>& commonProperties() {
  static const std::vector<PropertyDefinition> defs = {
      {"cmis:name", "string", "Name", false, "readwrite", true},
      {"cmis:description", "string", "Description", false, "readwrite"},
      {"cmis:objectId", "id", "Object Id"},
      {"cmis:baseTypeId", "id", "Base Type Id"},
      {"cmis:objectTypeId", "id", "Object Type Id", false, "oncreate", true},
      {"cmis:secondaryObjectTypeIds", "id", "Secondary Object Type Ids", true, "readwrite"},
      {"cmis:createdBy", "string", "Created by"},
      {"cmis:creationDate", "datetime", "Creation Date"},
      {"cmis:lastModifiedBy", "string", "Last Modified By"},
      {"cmis:lastModificationDate", "datetime", "Last Modification Date"},
      {"cmis:changeToken", "string", "Change token"},
  };
  return defs;
}

// The eleven common rows come first and the fifteen document rows after them, the sequence in
// which valuesInOrder fills a document's values. The list is built on the first call and the same
// object is returned from then on, which tagsOf relies on.
const std::vector<PropertyDefinition>& documentProperties() {
  static const std::vector<PropertyDefinition> defs = [] {
    std::vector<PropertyDefinition> d = commonProperties();
    std::vector<PropertyDefinition> more = {
        {"cmis:isImmutable", "boolean", "Is Immutable"},
        {"cmis:isLatestVersion", "boolean", "Is Latest Version"},
        {"cmis:isMajorVersion", "boolean", "Is Major Version"},
        {"cmis:isLatestMajorVersion", "boolean", "Is Latest Major Version"},
        {"cmis:isPrivateWorkingCopy", "boolean", "Is Private Working Copy"},
        {"cmis:versionLabel", "string", "Version Label"},
        {"cmis:versionSeriesId", "id", "Version Series Id"},
        {"cmis:isVersionSeriesCheckedOut", "boolean", "Is Version Series Checked Out"},
        {"cmis:versionSeriesCheckedOutBy", "string", "Version Series Checked Out By"},
        {"cmis:versionSeriesCheckedOutId", "id", "Version Series Checked Out Id"},
        {"cmis:checkinComment", "string", "Checkin Comment"},
        {"cmis:contentStreamLength", "integer", "Content Stream Length"},
        {"cmis:contentStreamMimeType", "string", "MIME Type"},
        {"cmis:contentStreamFileName", "string", "Filename"},
        {"cmis:contentStreamId", "id", "Content Stream Id"},
    };
    d.insert(d.end(), more.begin(), more.end());
    return d;
  }();
  return defs;
}

// The common rows and then three of the folder's own, matched by position in the folder branch of
// valuesInOrder. As with documents, callers get a reference to one static list, whose address
// identifies the kind.
const std::vector<PropertyDefinition>& folderProperties() {
  static const std::vector<PropertyDefinition> defs = [] {
    std::vector<PropertyDefinition> d = commonProperties();
    d.push_back({"cmis:parentId", "id", "Parent Id"});
    d.push_back({"cmis:path", "string", "Path"});
    d.push_back({"cmis:allowedChildObjectTypeIds", "id", "Allowed Child Object Types Ids", true});
    return d;
  }();
  return defs;
}

// Gives the middle part of an element name: "datetime" leads to cmis:propertyDateTime in an entry
// and cmis:propertyDateTimeDefinition in a type. A type that is not listed is written as String.
std::string xmlKind(const char* type) {
  std::string t = type;
  if (t == "id") return "Id";
  if (t == "integer") return "Integer";
  if (t == "boolean") return "Boolean";
  if (t == "datetime") return "DateTime";
  return "String";
}

// Takes what follows the first colon, "cmis:name" giving "name"; an id with no colon is returned
// whole.
std::string localNameOf(const char* id) {
  std::string s = id;
  size_t colon = s.find(':');
  return colon == std::string::npos ? s : s.substr(colon + 1);
}

// Describes a property within a type, as opposed to tagsOf, which makes the elements that carry an
// object's values. Multi-valued properties are declared as not orderable, single-valued ones as
// orderable.
std::string propertyDefinitionXml(const PropertyDefinition& d) {
  std::string tag = "cmis:property" + xmlKind(d.type) + "Definition";
  std::string out = "<" + tag + ">";
  out += element("cmis:id", d.id);
  out += element("cmis:localName", localNameOf(d.id));
  out += element("cmis:displayName", d.displayName);
  out += element("cmis:queryName", d.id);
  out += element("cmis:propertyType", d.type);
  out += element("cmis:cardinality", d.multi ? "multi" : "single");
  out += element("cmis:updatability", d.updatability);
  out += element("cmis:inherited", "false");
  out += element("cmis:required", boolText(d.required));
  out += element("cmis:queryable", "true");
  out += element("cmis:orderable", d.multi ? "false" : "true");
  return out + "</" + tag + ">";
}

}  // namespace

using Values = std::vector<std::string>;

namespace {

// Every property's values, in the order of the definitions of the object's kind
// (folderProperties or documentProperties).
std::vector<Values> valuesInOrder(const ObjectView& v) {
  const CmisObject& o = v.object;
  std::vector<Values> p;
  // Enough for the 26 values of a document or the 14 of a folder without growing.
  p.reserve(32);
  p.push_back({o.name});
  // An empty string inside the braces is still one value and yields an empty cmis:value element,
  // unlike the bare {} used for properties that have no value at all.
  p.push_back({o.description});
  p.push_back({o.id});
  // The same id serves as base type and as object type, since the types described here are the two
  // base types themselves.
  p.push_back({o.typeId()});
  p.push_back({o.typeId()});
  p.push_back({});  // cmis:secondaryObjectTypeIds
  p.push_back({o.createdBy});
  p.push_back({formatDateTime(o.creationDate)});
  p.push_back({o.lastModifiedBy});
  p.push_back({formatDateTime(o.lastModificationDate)});
  p.push_back({std::to_string(o.changeToken)});
  if (o.isFolder()) {
    // An object without a parent id gets no value here rather than an empty one; appendEntry
    // likewise leaves out its "up" link.
    p.push_back(o.parentId.empty() ? Values{} : Values{o.parentId});
    p.push_back({v.path});
    p.push_back({});  // cmis:allowedChildObjectTypeIds
    return p;
  }
  // A series counts as checked out while it names a working copy. The three check-out properties
  // below all hang on this one test, so they agree with each other on every version of the series.
  bool checkedOut = v.series && !v.series->workingCopyId.empty();
  // A superseded version is immutable; the latest version and the working copy are not.
  p.push_back({boolText(!v.latestVersion && !o.privateWorkingCopy)});
  p.push_back({boolText(v.latestVersion)});
  // A working copy is reported as not major whatever its own flag says.
  p.push_back({boolText(o.majorVersion && !o.privateWorkingCopy)});
  p.push_back({boolText(v.latestMajorVersion)});
  p.push_back({boolText(o.privateWorkingCopy)});
  p.push_back({o.versionLabel});
  p.push_back({o.seriesId});
  p.push_back({boolText(checkedOut)});
  p.push_back(checkedOut ? Values{v.series->checkedOutBy} : Values{});
  p.push_back(checkedOut ? Values{v.series->workingCopyId} : Values{});
  p.push_back({o.checkinComment});
  if (o.content) {
    p.push_back({std::to_string(o.content->size())});
    p.push_back({o.mimeType});
    p.push_back({o.fileName});
    // The stream id is derived from the object's id, so object "42" has the stream "42-content".
    p.push_back({o.id + "-content"});
  } else {
    // Adds four empty lists so that the positions still line up with the definitions; the count
    // must match the four pushes of the other branch.
    p.resize(p.size() + 4);  // no content: no length, type, name or id
  }
  return p;
}

// Returns the static list itself, not a copy, because tagsOf tells the two kinds apart by address.
const std::vector<PropertyDefinition>& definitionsOf(const ObjectView& v) {
  return v.object.isFolder() ? folderProperties() : documentProperties();
}

}  // namespace

// The same values as in an entry, but keyed by property id. Properties without a value are present
// with an empty list, so a lookup can tell "no value" from "no such property for this kind".
std::map<std::string, Values> propertyValues(const ObjectView& v) {
  const std::vector<PropertyDefinition>& defs = definitionsOf(v);
  std::vector<Values> values = valuesInOrder(v);
  std::map<std::string, Values> p;
  for (std::size_t i = 0; i < defs.size() && i < values.size(); ++i) p[defs[i].id] = std::move(values[i]);
  return p;
}

namespace {

// A property element's start and end tags, the same for every object.
struct PropertyTags {
  std::string open, close;
};

// Builds both lists once, then picks one by comparing the address of `defs` with the folder table.
// A copy of the folder table would therefore get the document tags. For cmis:name the start tag is
// a cmis:propertyString with localName "name" and queryName "cmis:name".
const std::vector<PropertyTags>& tagsOf(const std::vector<PropertyDefinition>& defs) {
  static const auto make = [](const std::vector<PropertyDefinition>& list) {
    std::vector<PropertyTags> tags;
    for (const PropertyDefinition& d : list) {
      std::string tag = "cmis:property" + xmlKind(d.type);
      tags.push_back({"<" + tag + " propertyDefinitionId=\"" + d.id + "\" localName=\"" + localNameOf(d.id) +
                          "\" displayName=\"" + xmlEscape(d.displayName) + "\" queryName=\"" + d.id + "\">",
                      "</" + tag + ">"});
    }
    return tags;
  };
  static const std::vector<PropertyTags> folder = make(folderProperties());
  static const std::vector<PropertyTags> document = make(documentProperties());
  return &defs == &folderProperties() ? folder : document;
}

// Walks definitions, tags and values side by side by index; all three must come from the same kind
// of object, which definitionsOf settles once at the top.
void appendProperties(std::string& out, const ObjectView& v, const EntryOmissions& omit) {
  const std::vector<PropertyDefinition>& defs = definitionsOf(v);
  const std::vector<PropertyTags>& tags = tagsOf(defs);
  const std::vector<Values> values = valuesInOrder(v);
  out += "<cmis:properties>";
  for (std::size_t i = 0; i < defs.size(); ++i) {
    // An omitted property disappears with its element, while a property that merely has no value
    // keeps its element with nothing in it.
    if (!omit.properties.empty() && omit.properties.count(defs[i].id) != 0) continue;
    out += tags[i].open;
    // A list with several values gives several cmis:value elements, and an empty list gives none.
    if (i < values.size())
      for (const std::string& value : values[i]) appendElement(out, "cmis:value", value);
    out += tags[i].close;
  }
  out += "</cmis:properties>";
}

// Each action's name becomes the element name unescaped, so the names must be legal XML names. The
// caller writes the enclosing element, because an entry and a stand-alone document declare
// namespaces differently.
void appendActions(std::string& out, const AllowableActions& actions) {
  for (const auto& [name, allowed] : actions) {
    out += "<cmis:";
    out += name;
    out += '>';
    out += boolText(allowed);
    out += "</cmis:";
    out += name;
    out += '>';
  }
}

// An atom:link to one of the object's resources (Links::resource), written in place.
void appendResourceLink(std::string& out, std::string_view rel, std::string_view type, const Links& links,
                        const char* resource, const std::string& id, std::string& scratch) {
  // The buffer is the caller's and is overwritten on each call, which lets one string serve all
  // the links of an entry. It must not be the string passed as `id`.
  scratch.clear();
  links.appendResource(scratch, resource, id);
  appendLink(out, rel, type, scratch);
}

// Writes one object as an Atom entry. `withNamespaces` is true for an entry that is a document of
// its own and false inside a feed. `pathSegmentTag` names a cmisra element that carries the
// object's name; when empty, that element is left out.
void appendEntry(std::string& out, const ObjectView& v, const Links& links, const std::string& pathSegmentTag,
                 bool withNamespaces) {
  const CmisObject& o = v.object;
  std::string href;
  out += "<atom:entry";
  if (withNamespaces) out += namespaces();
  out += "><atom:author>";
  appendElement(out, "atom:name", o.createdBy);
  out += "</atom:author>";
  appendElement(out, "atom:id", kUrnPrefix + o.id);
  appendElement(out, "atom:published", formatDateTime(o.creationDate));
  appendElement(out, "atom:title", o.name);
  // Formatted once because atom:updated and app:edited carry the same time.
  const std::string modified = formatDateTime(o.lastModificationDate);
  appendElement(out, "atom:updated", modified);
  appendElement(out, "app:edited", modified);
  // A document without a content stream has no atom:content element, and further down no
  // edit-media or enclosure link either.
  if (!o.isFolder() && o.content) {
    out += "<atom:content src=\"";
    appendEscaped(out, links.resource("content", o.id));
    out += "\" type=\"";
    appendEscaped(out, o.mimeType);
    out += "\"/>";
  }
  // Reading and editing go to the same address; the HTTP method tells them apart.
  appendResourceLink(out, "self", mime::kEntry, links, "entry", o.id, href);
  appendResourceLink(out, "edit", mime::kEntry, links, "entry", o.id, href);
  appendResourceLink(out, "describedby", mime::kEntry, links, "type", o.typeId(), href);
  appendLink(out, "service", mime::kService, links.binding);
  appendResourceLink(out, kLinkAllowableActions, mime::kAllowableActions, links, "allowableactions", o.id, href);
  if (o.isFolder()) {
    appendResourceLink(out, "down", mime::kFeed, links, "children", o.id, href);
    // Where a folder with everything below it is deleted.
    appendResourceLink(out, "down", "application/cmistree+xml", links, "descendants", o.id, href);
    appendResourceLink(out, kLinkFolderTree, "application/cmistree+xml", links, "foldertree", o.id, href);
    // A folder has one parent and links straight to its entry, while a document links to a feed of
    // parents. A folder with no parent id has no "up" link.
    if (!o.parentId.empty()) appendResourceLink(out, "up", mime::kEntry, links, "entry", o.parentId, href);
  } else {
    appendResourceLink(out, "up", mime::kFeed, links, "parents", o.id, href);
    appendResourceLink(out, "version-history", mime::kFeed, links, "versions", o.seriesId, href);
    // The last element of the series' version list is taken as the current version.
    if (v.series && !v.series->versions.empty()) {
      appendResourceLink(out, "current-version", mime::kEntry, links, "entry", v.series->versions.back(), href);
    }
    if (o.content) {
      appendResourceLink(out, "edit-media", o.mimeType, links, "content", o.id, href);
      appendResourceLink(out, "enclosure", o.mimeType, links, "content", o.id, href);
    }
    // While the series is checked out, the working copy points back to the latest version through
    // "via", and the other versions point to the working copy through "working-copy". The latter
    // link can be switched off by the omissions in `links`, the former cannot.
    if (v.series && !v.series->workingCopyId.empty()) {
      if (o.privateWorkingCopy) {
        appendResourceLink(out, "via", mime::kEntry, links, "entry", v.series->versions.back(), href);
      } else if (!links.omit.workingCopyLink) {
        appendResourceLink(out, "working-copy", mime::kEntry, links, "entry", v.series->workingCopyId, href);
      }
    }
  }
  out += "<cmisra:object>";
  appendProperties(out, v, links.omit);
  out += "<cmis:allowableActions>";
  appendActions(out, v.actions);
  out += "</cmis:allowableActions></cmisra:object>";
  // The element carries the object's name, its last path step, under whichever tag the feed asked
  // for.
  if (!pathSegmentTag.empty()) appendElement(out, "cmisra:" + pathSegmentTag, o.name);
  out += "</atom:entry>";
}

std::string entryXml(const ObjectView& v, const Links& links, const std::string& pathSegmentTag, bool withNamespaces) {
  std::string out;
  appendEntry(out, v, links, pathSegmentTag, withNamespaces);
  return out;
}

// --- types ------------------------------------------------------------------------------

std::string typeXml(const std::string& typeId) {
  bool document = typeId == "cmis:document";
  std::string out = "<cmisra:type xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"";
  out += document ? "cmis:cmisTypeDocumentDefinitionType\">" : "cmis:cmisTypeFolderDefinitionType\">";
  out += element("cmis:id", typeId);
  out += element("cmis:localName", document ? "document" : "folder");
  out += element("cmis:localNamespace", ns::kCmis);
  out += element("cmis:displayName", document ? "Document" : "Folder");
  out += element("cmis:queryName", typeId);
  out += element("cmis:description", document ? "Document" : "Folder");
  out += element("cmis:baseId", typeId);
  out += element("cmis:creatable", "true");
  out += element("cmis:fileable", "true");
  out += element("cmis:queryable", "false");
  out += element("cmis:fulltextIndexed", "false");
  out += element("cmis:includedInSupertypeQuery", "true");
  out += element("cmis:controllablePolicy", "false");
  out += element("cmis:controllableACL", "false");
  // The same tables that shape the entries are listed here, so a row added to them shows up in the
  // type's description as well.
  for (const auto& d : document ? documentProperties() : folderProperties()) out += propertyDefinitionXml(d);
  if (document) {
    out += element("cmis:versionable", "true");
    out += element("cmis:contentStreamAllowed", "allowed");
  }
  return out + "</cmisra:type>";
}

// With `withNamespaces` false the result is a fragment that is legal only inside an element that
// declares the prefixes, as typeFeedDocument does.
std::string typeEntryXml(const std::string& typeId, const Links& links, bool withNamespaces) {
  std::string out = "<atom:entry" + (withNamespaces ? namespaces() : std::string()) + ">";
  out += "<atom:author>" + element("atom:name", "system") + "</atom:author>";
  out += element("atom:id", kUrnPrefix + typeId);
  out += element("atom:title", typeId);
  // Types carry no modification time, so the moment of the reply stands in and the value differs
  // from one request to the next.
  out += element("atom:updated", formatDateTime(Clock::now()));
  out += link("self", mime::kEntry, links.resource("type", typeId));
  out += link("service", mime::kService, links.binding);
  out += link("down", mime::kFeed, links.resource("typechildren", typeId));
  out += link("down", "application/cmistree+xml", links.resource("typedesc", typeId));
  out += link("describedby", mime::kEntry, links.resource("type", typeId));
  out += typeXml(typeId);
  return out + "</atom:entry>";
}

// --- reading ----------------------------------------------------------------------------

// An entry read as it is parsed (SAX), so that its content is decoded straight into the
// bytes that will be stored and no tree of a large entry is ever built. What is taken:
//  * every element whose local name begins with "property" and that has a
//    propertyDefinitionId attribute: the text of its first "value" child (the first such
//    property of an id counts); nothing inside it is read otherwise;
//  * cmisra:content: the texts of its "mediatype", "filename" and "base64" children (the last
//    of each counts); nothing else inside it;
//  * a "title" child of the root element;
//  * everything else is looked into for these.
// The text of an element is all the text inside it, also that of elements within it.
class EntryReader {
 public:
  explicit EntryReader(size_t bodySize) : bodySize_(bodySize) {}

  // For a body that is already whole in memory. Stopping at the first failure loses nothing,
  // because end() finds the context marked as not well-formed and throws.
  void parse(const std::string& xml) {
    begin();
    constexpr size_t kPiece = 1 << 20;
    for (size_t at = 0; at < xml.size(); at += kPiece) {
      if (!feed(xml.data() + at, std::min(kPiece, xml.size() - at))) break;
    }
    end();
  }

  // Sets up a fresh push parser whose callbacks receive this object as their data pointer. The
  // reader must therefore stay at the same address until end(); a move or copy while parsing would
  // leave the callbacks with the old one.
  void begin() {
    xmlSAXHandler sax{};
    // Without this mark libxml2 ignores the namespace-aware callbacks set below and would look for
    // the older SAX1 ones, which are left null.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &EntryReader::start;
    sax.endElementNs = &EntryReader::end;
    sax.characters = &EntryReader::text;
    // CDATA sections arrive through a callback of their own; sending them to the same function
    // makes their text count like any other.
    sax.cdataBlock = &EntryReader::text;
    sax.warning = &EntryReader::quiet;
    sax.error = &EntryReader::quiet;
    // A structured error handler would be used instead of the two quiet ones above.
    sax.serror = nullptr;
    context_.reset(xmlCreatePushParserCtxt(&sax, this, nullptr, 0, "entry.xml"));
    if (!context_) throw std::bad_alloc();
    // HUGE lifts the parser's built-in limits on the size of a text, which large base64 content
    // would exceed; NONET forbids network access.
    xmlCtxtUseOptions(context_.get(), XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  }

  // False once the parser has stopped at an error: the rest need not be fed.
  bool feed(const char* data, size_t length) {
    constexpr size_t kPiece = 1 << 20;
    // Each round first offers the bytes to the decoder and then hands at most 1 MiB to the parser.
    // The piece in which a base64 element opens goes through the parser whole; from the next round
    // on, the plain base64 can bypass it.
    while (length > 0) {
      if (decodesTextItself()) {
        // The decoder stops at the first character it does not take, such as the "<" of the end
        // tag, and the parser continues from there. The bytes taken are not added to parsed_,
        // because the parser has not seen them and its own count must stay comparable.
        const size_t taken = decoder_->take(std::string_view(data, length));
        data += taken;
        length -= taken;
        if (length == 0) break;
      }
      const size_t piece = std::min(kPiece, length);
      // The cast cannot overflow, since a piece is at most 1048576 bytes.
      if (xmlParseChunk(context_.get(), data, static_cast<int>(piece), 0) != 0) return false;
      parsed_ += piece;
      data += piece;
      length -= piece;
    }
    return true;
  }

  // Must follow the last feed, once only, because it releases the context that feed works on. The
  // result in `input` may be used once this returns without throwing.
  void end() {
    xmlParseChunk(context_.get(), nullptr, 0, 1);
    // Read before the reset below, which frees the context. Well-formedness is judged first, so a
    // body that breaks off within its base64 is reported as bad XML and not as bad base64.
    const bool wellFormed = context_->wellFormed != 0;
    context_.reset();
    if (!wellFormed) throw CmisError(CmisError::Kind::InvalidArgument, "The request body is not well-formed XML");
    if (!sawRoot_) throw CmisError(CmisError::Kind::InvalidArgument, "The request body is empty");
    if (!base64Valid_) throw CmisError(CmisError::Kind::InvalidArgument, "Content is not valid base64");
  }

  // Filled by the callbacks as elements come and go, so it is incomplete until end() has returned.
  // parseEntry and EntryStream::finish move it out.
  EntryInput input;

 private:
  // What an open element means for what is inside it. The mode of a new element follows from its
  // parent's mode and its own name; Text, Base64 and Skip pass on to everything below them.
  enum class Mode {
    Search,    // look into the children for what is taken
    Property,  // a property: its first "value" child is taken
    Content,   // cmisra:content: its parts are taken
    Text,      // the text of everything inside goes into `target_`
    Base64,    // the text of everything inside is decoded
    Skip,      // nothing inside is read
  };
  // One per open element, pushed by start and popped by end, so the last in the list is the
  // innermost.
  struct Frame {
    Mode mode;
    bool valueSeen = false;  // Property: the first value child has come
  };

  static EntryReader& self(void* data) { return *static_cast<EntryReader*>(data); }
  // A null pointer becomes an empty string, which is what an element without a namespace gives for
  // its URI; it then simply fails the comparison with the cmisra namespace.
  static std::string name(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

  static void start(void* data, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
                    int attributeCount, int, const xmlChar** attributes) {
    EntryReader& reader = self(data);
    const std::string local = name(localName);
    // The root is searched whatever its name, and its own attributes are not looked at. From here
    // on the stack is not empty while an element starts, so back() below is valid.
    if (!reader.sawRoot_) {
      reader.sawRoot_ = true;
      reader.frames_.push_back({Mode::Search});
      return;
    }
    // A reference into the vector, so it must not be used after the push_back at the end, which
    // may move the frames.
    Frame& parent = reader.frames_.back();
    Mode mode = Mode::Skip;
    switch (parent.mode) {
      case Mode::Search: {
        const char* definition = nullptr;
        // The name test sits in the loop condition, so the attributes of other elements are not
        // visited at all. The prefix match covers propertyString, propertyId and the rest alike.
        for (int i = 0; i < attributeCount && local.rfind("property", 0) == 0; ++i) {
          const xmlChar** attribute = attributes + 5 * i;  // local name, prefix, URI, value, end
          if (name(attribute[0]) == "propertyDefinitionId") {
            // An attribute value from libxml2 is not null-terminated; it is bounded by the fourth
            // and fifth pointers of its group of five.
            reader.propertyId_.assign(reinterpret_cast<const char*>(attribute[3]),
                                      reinterpret_cast<const char*>(attribute[4]));
            // Used as a flag: a non-null pointer says the attribute was found, while the id itself
            // is in propertyId_. An empty id therefore still makes a property.
            definition = "";
            break;
          }
        }
        if (definition) {
          // Cleared at the start tag, so a property without a value child is recorded with an
          // empty value and not with that of the property before it.
          reader.propertyValue_.clear();
          mode = Mode::Property;
        } else if (local == "content" && name(uri) == ns::kCmisRa) {
          // One open frame means the parent is the root, so a title nested deeper is searched like
          // any other element. Clearing the string makes the last title count.
          mode = Mode::Content;
        } else if (local == "title" && reader.frames_.size() == 1) {
          reader.input.title.clear();
          reader.target_ = &reader.input.title;
          mode = Mode::Text;
        } else {
          mode = Mode::Search;
        }
        break;
      }
      case Mode::Property:
        // A second value, or any other child, keeps the mode Skip set above. A multi-valued
        // property thus yields its first value alone.
        if (!parent.valueSeen && local == "value") {
          parent.valueSeen = true;
          reader.target_ = &reader.propertyValue_;
          mode = Mode::Text;
        }
        break;
      case Mode::Content:
        if (local == "mediatype" || local == "filename") {
          reader.target_ = local == "mediatype" ? &reader.input.mediaType : &reader.input.fileName;
          // Text arrives in pieces that are appended, so the target has to be emptied at the start
          // tag, or a repeated element would run on from the first.
          reader.target_->clear();
          mode = Mode::Text;
        } else if (local == "base64") {
          // Four base64 characters hold three bytes, so a body of 4000 bytes gives an estimate of
          // 3000. A new decoder for each element means that a later base64 child starts afresh.
          reader.decoder_.emplace(reader.bodySize_ / 4 * 3);
          mode = Mode::Base64;
        }
        break;
      // target_ is left alone, so text in nested elements goes on into the same string.
      case Mode::Text: mode = Mode::Text; break;
      case Mode::Base64: mode = Mode::Base64; break;
      case Mode::Skip: break;
    }
    reader.frames_.push_back({mode});
  }

  // Pops the element and stores what was gathered for it. Title, media type and file name need
  // nothing here, as their text went directly into `input`.
  static void end(void* data, const xmlChar*, const xmlChar*, const xmlChar*) {
    EntryReader& reader = self(data);
    const Frame frame = reader.frames_.back();
    reader.frames_.pop_back();
    // The mode around the closed element. When the root itself closes there is none left, and
    // Search stands in.
    const Mode outer = reader.frames_.empty() ? Mode::Search : reader.frames_.back().mode;
    if (frame.mode == Mode::Property) {
      reader.input.properties.emplace(reader.propertyId_, reader.propertyValue_);
    } else if (frame.mode == Mode::Base64 && outer != Mode::Base64) {
      std::optional<std::string> decoded = reader.decoder_->finish();
      reader.decoder_.reset();
      if (decoded)
        reader.input.content = std::move(*decoded);
      else
        reader.base64Valid_ = false;
    }
  }

  // May be called several times for a single text, hence the append and the decoder's feed. Modes
  // other than Text and Base64 drop what they get, such as the white space between elements.
  static void text(void* data, const xmlChar* characters, int length) {
    EntryReader& reader = self(data);
    if (reader.frames_.empty()) return;
    const char* bytes = reinterpret_cast<const char*>(characters);
    const Mode mode = reader.frames_.back().mode;
    if (mode == Mode::Text)
      reader.target_->append(bytes, static_cast<size_t>(length));
    else if (mode == Mode::Base64)
      reader.decoder_->feed(std::string_view(bytes, static_cast<size_t>(length)));
  }

  // Discards the parser's messages, so that nothing is printed; the verdict is taken from
  // wellFormed in end().
  static void quiet(void*, const char*, ...) {}

  // Inside a base64 element, with the parser in its text and holding nothing it has not read,
  // the plain base64 that comes next (the alphabet, padding, white space: text the parser
  // would hand over unchanged) goes to the decoder straight away, and the parser reads on from
  // the first other character. Only where the bytes are the characters: no encoding to convert.
  bool decodesTextItself() const {
    if (!decoder_ || frames_.empty() || frames_.back().mode != Mode::Base64) return false;
    const xmlParserCtxt& parser = *context_;
    // More than one input would mean that the parser is reading the replacement text of an entity,
    // and the next bytes of the body would not be the next characters of the element.
    if (parser.instate != XML_PARSER_CONTENT || parser.inputNr != 1 || parser.input == nullptr) return false;
    if (parser.input->buf != nullptr && parser.input->buf->encoder != nullptr) return false;
    // Equal counts mean that the parser has no unread bytes in its buffer. If it held some back,
    // passing the following bytes to the decoder would put them ahead of those.
    return xmlByteConsumed(context_.get()) == static_cast<long>(parsed_);
  }

  // Used for nothing but the decoder's size estimate, so a wrong figure from a streaming caller
  // does not affect what is parsed.
  const size_t bodySize_;
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context_{nullptr, &xmlFreeParserCtxt};
  std::vector<Frame> frames_;
  bool sawRoot_ = false;
  // True from the start, so an entry without any content passes.
  bool base64Valid_ = true;
  // One id and one value are enough, because properties do not nest: inside a property there are
  // just the modes Text and Skip.
  std::string propertyId_;
  std::string propertyValue_;
  // Points into this object, at propertyValue_ or a member of `input`. It is set whenever an
  // element enters Text from another mode, so it is valid while that mode is on top.
  std::string* target_ = nullptr;
  std::optional<Base64Decoder> decoder_;
  // Leaves out the bytes that went straight to the decoder, to match what xmlByteConsumed counts.
  size_t parsed_ = 0;  // bytes given to the parser
};

}  // namespace

std::string Links::resource(const std::string& name, const std::string& id) const {
  std::string out;
  appendResource(out, name.c_str(), id);
  return out;
}

// Percent-encodes the id alone; `name` is expected to be a plain path word. With repository
// "/b/r", name "entry" and id "x" it appends "/b/r/entry?id=x". The result is not escaped for XML,
// which is left to the link writers.
void Links::appendResource(std::string& out, const char* name, const std::string& id) const {
  out += repository;
  out += '/';
  out += name;
  out += "?id=";
  out += percentEncode(id);
}

std::string xmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

// Writes UTC with milliseconds: 1500 ms after the epoch gives "1970-01-01T00:00:01.500Z". Anything
// finer than a millisecond is cut off, not rounded.
std::string formatDateTime(Clock::time_point time) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  // The variant with a buffer of the caller's, since gmtime shares one static result between
  // threads.
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

// One workspace per repository. The capabilities are fixed text and not asked of the Repository,
// so a change in what the server supports has to be entered here by hand.
std::string serviceDocument(const std::vector<RepositoryInfo>& repositories) {
  std::string out = kXmlDeclaration;
  out += "<app:service" + namespaces() + ">";
  for (const RepositoryInfo& info : repositories) {
    const Repository& r = *info.repository;
    const Links& l = info.links;
    out += "<app:workspace>";
    out += element("atom:title", r.name());
    out += "<cmisra:repositoryInfo>";
    out += element("cmis:repositoryId", r.id());
    out += element("cmis:repositoryName", r.name());
    out += element("cmis:repositoryDescription", r.name());
    out += element("cmis:vendorName", "cmis-server");
    out += element("cmis:productName", "cmis-server test repository");
    out += element("cmis:productVersion", "1.0");
    out += element("cmis:rootFolderId", Repository::kRootId);
    out += element("cmis:latestChangeLogToken", "");
    out += "<cmis:capabilities>";
    out += element("cmis:capabilityACL", "none");
    out += element("cmis:capabilityAllVersionsSearchable", "false");
    out += element("cmis:capabilityChanges", "none");
    out += element("cmis:capabilityContentStreamUpdatability", "anytime");
    out += element("cmis:capabilityGetDescendants", "false");
    out += element("cmis:capabilityGetFolderTree", "false");
    out += element("cmis:capabilityOrderBy", "none");
    out += element("cmis:capabilityMultifiling", "false");
    out += element("cmis:capabilityPWCSearchable", "false");
    out += element("cmis:capabilityPWCUpdatable", "true");
    out += element("cmis:capabilityQuery", "none");
    out += element("cmis:capabilityRenditions", "none");
    out += element("cmis:capabilityUnfiling", "false");
    out += element("cmis:capabilityVersionSpecificFiling", "false");
    out += element("cmis:capabilityJoin", "none");
    out += "</cmis:capabilities>";
    out += element("cmis:cmisVersionSupported", "1.1");
    out += element("cmis:changesIncomplete", "true");
    out += element("cmis:principalAnonymous", "anonymous");
    out += element("cmis:principalAnyone", "anyone");
    out += "</cmisra:repositoryInfo>";
    // A null `accept` leaves out app:accept, as for the collection of types. The address and the
    // title are escaped here, so they are passed raw.
    auto collection = [&](const std::string& href, const char* title, const char* type, const char* accept) {
      out += "<app:collection href=\"" + xmlEscape(href) + "\">";
      out += "<atom:title type=\"text\">" + xmlEscape(title) + "</atom:title>";
      if (accept) out += element("app:accept", accept);
      out += element("cmisra:collectionType", type);
      out += "</app:collection>";
    };
    collection(l.resource("children", Repository::kRootId), "Root Collection", "root", mime::kEntry);
    collection(l.repository + "/types", "Types Collection", "types", nullptr);
    collection(l.repository + "/checkedout", "Checked Out Collection", "checkedout", mime::kEntry);
    out += link(kLinkTypeDescendants, mime::kFeed, l.repository + "/typedesc");
    // The braces in the patterns are meant literally: the client puts its own id or path in their
    // place.
    auto uriTemplate = [&](const std::string& pattern, const char* type, const char* mediaType) {
      out += "<cmisra:uritemplate>" + element("cmisra:template", pattern) + element("cmisra:type", type) +
             element("cmisra:mediatype", mediaType) + "</cmisra:uritemplate>";
    };
    uriTemplate(l.repository + "/id?id={id}", "objectbyid", mime::kEntry);
    uriTemplate(l.repository + "/path?path={path}", "objectbypath", mime::kEntry);
    uriTemplate(l.repository + "/type?id={id}", "typebyid", mime::kEntry);
    out += "</app:workspace>";
  }
  return out + "</app:service>";
}

// An entry on its own is the root element, so it declares the namespaces, and it has no path
// segment because no folder feed surrounds it.
std::string entryDocument(const ObjectView& view, const Links& links) {
  return kXmlDeclaration + entryXml(view, links, "", true);
}

// For callers that hold the complete list. It cuts out the page and passes on the full size, from
// which feedPageDocument works out the same bounds again.
std::string feedDocument(const FeedInfo& info, const std::vector<ObjectView>& all, const Page& page,
                         const Links& links) {
  // Capped so that the iterators below stay within the list. Of 10 objects, a skip of 8 with
  // maxItems 5 gives first 8 and count 2; a skip of 20 gives first 10 and count 0.
  const size_t first = std::min(page.skipCount, all.size());
  const size_t count = page.maxItems ? std::min(*page.maxItems, all.size() - first) : all.size() - first;
  const std::vector<ObjectView> entries(all.begin() + first, all.begin() + first + count);
  return feedPageDocument(info, entries, all.size(), page, links);
}

// `entries` holds just the page, starting with the object at skipCount, while `total` counts the
// whole feed. Passing the full list here would show its beginning on every page.
std::string feedPageDocument(const FeedInfo& info, const std::vector<ObjectView>& entries, size_t total,
                             const Page& page, const Links& links) {
  size_t first = std::min(page.skipCount, total);
  size_t count = page.maxItems ? std::min(*page.maxItems, total - first) : total - first;
  // With fewer entries than the total suggests, the smaller number wins, and both hasMoreItems and
  // the "next" link go by what is really written.
  count = std::min(count, entries.size());
  bool more = first + count < total;
  // Appends to a URL that may already have a query, as children?id= does, and then needs "&" in
  // place of "?". maxItems is repeated so that the following pages keep their size.
  auto paged = [&](size_t skip) {
    std::string url = info.selfUrl + (info.selfUrl.find('?') == std::string::npos ? "?" : "&");
    url += "skipCount=" + std::to_string(skip);
    if (page.maxItems) url += "&maxItems=" + std::to_string(*page.maxItems);
    return url;
  };

  std::string out = kXmlDeclaration;
  out += "<atom:feed" + namespaces() + ">";
  out += "<atom:author>" + element("atom:name", "system") + "</atom:author>";
  out += element("atom:id", kUrnPrefix + info.id);
  out += element("atom:title", info.title);
  out += element("atom:updated", formatDateTime(Clock::now()));
  // A request without paging gets its plain address back. The skip in a paged address is the
  // capped one, so it does not exceed the total.
  out += link("self", mime::kFeed, page.skipCount || page.maxItems ? paged(first) : info.selfUrl);
  out += link("service", mime::kService, links.binding);
  if (!info.viaUrl.empty()) out += link("via", mime::kEntry, info.viaUrl);
  if (!info.upUrl.empty()) out += link("up", mime::kEntry, info.upUrl);
  // Without maxItems there is no page size to step by, so these links are left out.
  if (page.maxItems) {
    out += link("first", mime::kFeed, paged(0));
    if (more) out += link("next", mime::kFeed, paged(first + count));
    // The comparison keeps the unsigned subtraction from wrapping: with pages of 5, a skip of 12
    // leads back to 7 and a skip of 3 to 0.
    if (first > 0) out += link("previous", mime::kFeed, paged(first > *page.maxItems ? first - *page.maxItems : 0));
  }
  // The size of the whole feed, not of this page.
  out += element("cmisra:numItems", std::to_string(total));
  out += element("cmisra:hasMoreItems", boolText(more));
  for (size_t i = 0; i < count; ++i) appendEntry(out, entries[i], links, info.pathSegmentOf, false);
  return out + "</atom:feed>";
}

// The gate for typeXml, which would describe any other id as a folder. A further type needs
// changes in both places.
bool isKnownType(const std::string& typeId) { return typeId == "cmis:document" || typeId == "cmis:folder"; }

std::string typeEntryDocument(const std::string& typeId, const Links& links) {
  return kXmlDeclaration + typeEntryXml(typeId, links, true);
}

// Lists all the given types at once, with no paging links. The feed's id is built from the title,
// so feeds with different titles have different ids.
std::string typeFeedDocument(const std::string& title, const std::string& selfUrl,
                             const std::vector<std::string>& typeIds, const Links& links) {
  std::string out = kXmlDeclaration;
  out += "<atom:feed" + namespaces() + ">";
  out += "<atom:author>" + element("atom:name", "system") + "</atom:author>";
  out += element("atom:id", std::string(kUrnPrefix) + "types:" + title);
  out += element("atom:title", title);
  out += element("atom:updated", formatDateTime(Clock::now()));
  out += link("self", mime::kFeed, selfUrl);
  out += link("service", mime::kService, links.binding);
  out += element("cmisra:numItems", std::to_string(typeIds.size()));
  for (const auto& id : typeIds) out += typeEntryXml(id, links, false);
  return out + "</atom:feed>";
}

// Declares just the cmis prefix, as no other occurs in it; inside an entry the same actions rely
// on the namespaces of the root.
std::string allowableActionsDocument(const AllowableActions& actions) {
  std::string out = std::string(kXmlDeclaration) + "<cmis:allowableActions xmlns:cmis=\"" + ns::kCmis + "\">";
  appendActions(out, actions);
  return out + "</cmis:allowableActions>";
}

namespace {

// Compared byte for byte and in upper case, the one spelling XML allows for these keywords.
const char* const kDeclarations[] = {"<!DOCTYPE", "<!ENTITY"};
// The length of "<!DOCTYPE". EntryStream::feed sizes its overlap by it, so it has to grow along
// with any longer entry in the list above.
constexpr size_t kLongestDeclaration = 9;

bool HasDeclaration(std::string_view text) {
  for (const char* declaration : kDeclarations)
    if (text.find(declaration) != std::string_view::npos) return true;
  return false;
}

void RefuseDeclarations() {
  throw CmisError(CmisError::Kind::InvalidArgument, "Document type declarations are not accepted");
}

// Despite its name it returns quietly for sizes that fit an int, the type in which libxml2 takes
// lengths, and throws for larger ones.
void RefuseSize(size_t size) {
  if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw CmisError(CmisError::Kind::InvalidArgument, "The request body is too large");
}

}  // namespace

// Both checks come before a reader exists, so a refused body costs no parsing. EntryStream applies
// the same rules to a body that arrives in pieces.
EntryInput parseEntry(const std::string& xml) {
  // No document type declarations: nothing to expand, nothing to fetch.
  if (HasDeclaration(xml)) RefuseDeclarations();
  RefuseSize(xml.size());
  EntryReader reader(xml.size());
  reader.parse(xml);
  return std::move(reader.input);
}

// Adds nothing to EntryReader; it gives the nested type a definition here, as the base lives in an
// unnamed namespace of this source file.
struct EntryStream::Reader : EntryReader {
  using EntryReader::EntryReader;
};

// Starts the parser at once, so feed may follow directly. The size is an estimate for the decoder
// and not a limit.
EntryStream::EntryStream(size_t expectedSize) : reader_(new Reader(expectedSize)) { reader_->begin(); }

// Defaulted here, where Reader is a complete type, so that destroying reader_ can see all of it.
EntryStream::~EntryStream() = default;

void EntryStream::feed(const char* data, size_t length) {
  if (length == 0) return;
  // A declaration split between pieces has at least one character on each side, so eight from
  // either side are enough. If one piece ends in "<!DOC" and the next begins with "TYPE", the
  // joined text contains the whole word.
  constexpr size_t kKept = kLongestDeclaration - 1;
  const std::string_view piece(data, length);
  // A declaration may begin in the pieces before.
  if (HasDeclaration(tail_ + std::string(piece.substr(0, kKept))) || HasDeclaration(piece)) declarations_ = true;
  // Keeps the last eight bytes of the stream, also when pieces are shorter than that: with one
  // byte per call the tail gains one at the end and loses one at the front. It is updated after
  // the check, which needs the tail of the earlier pieces.
  tail_ += piece.substr(length > kKept ? length - kKept : 0);
  if (tail_.size() > kKept) tail_.erase(0, tail_.size() - kKept);
  // Counted, like the search for declarations, even after the parser has stopped, so that finish
  // can name the real reason for refusing the body.
  size_ += length;
  // The parser never sees a declaration, nor more than parseEntry would take.
  if (declarations_ || size_ > static_cast<size_t>(std::numeric_limits<int>::max())) stopped_ = true;
  // Once set, stopped_ stays set and later pieces skip the parser. A parse error is not thrown
  // here but surfaces in finish.
  if (!stopped_ && !reader_->feed(data, length)) stopped_ = true;
}

// Ends the stream and may be called once, since end() releases the parser. A declaration is
// reported before excess size, and both before malformed XML, because in those two cases the
// parser was cut off early and its own verdict would mislead.
EntryInput EntryStream::finish() {
  if (declarations_) RefuseDeclarations();
  RefuseSize(size_);
  reader_->end();
  return std::move(reader_->input);
}

}  // namespace vtools
