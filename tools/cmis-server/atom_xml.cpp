// The AtomPub documents of the CMIS binding, written as text.
#include "tools/cmis-server/atom_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <ctime>
#include <limits>
#include <memory>

#include "tools/server-support/base64.h"
#include "tools/server-support/test_harness.h"

namespace vtools {
namespace {

constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr const char* kLinkAllowableActions = "http://docs.oasis-open.org/ns/cmis/link/200908/allowableactions";
constexpr const char* kLinkFolderTree = "http://docs.oasis-open.org/ns/cmis/link/200908/foldertree";
constexpr const char* kLinkTypeDescendants = "http://docs.oasis-open.org/ns/cmis/link/200908/typedescendants";
constexpr const char* kUrnPrefix = "urn:cmis-server:";

std::string namespaces() {
  return std::string(" xmlns:atom=\"") + ns::kAtom + "\" xmlns:app=\"" + ns::kApp + "\" xmlns:cmis=\"" + ns::kCmis +
         "\" xmlns:cmisra=\"" + ns::kCmisRa + "\"";
}

std::string element(const std::string& name, const std::string& text) {
  return "<" + name + ">" + xmlEscape(text) + "</" + name + ">";
}

std::string link(const std::string& rel, const std::string& type, const std::string& href) {
  std::string out = "<atom:link rel=\"" + xmlEscape(rel) + "\"";
  if (!type.empty()) out += " type=\"" + xmlEscape(type) + "\"";
  return out + " href=\"" + xmlEscape(href) + "\"/>";
}

const char* boolText(bool value) { return value ? "true" : "false"; }

// --- property definitions ---------------------------------------------------------------

struct PropertyDefinition {
  const char* id;
  const char* type;  // string, id, integer, boolean, datetime
  const char* displayName;
  bool multi = false;
  const char* updatability = "readonly";
  bool required = false;
};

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

std::string xmlKind(const char* type) {
  std::string t = type;
  if (t == "id") return "Id";
  if (t == "integer") return "Integer";
  if (t == "boolean") return "Boolean";
  if (t == "datetime") return "DateTime";
  return "String";
}

std::string localNameOf(const char* id) {
  std::string s = id;
  size_t colon = s.find(':');
  return colon == std::string::npos ? s : s.substr(colon + 1);
}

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

std::map<std::string, Values> propertyValues(const ObjectView& v) {
  const CmisObject& o = v.object;
  std::map<std::string, Values> p;
  p["cmis:name"] = {o.name};
  p["cmis:description"] = {o.description};
  p["cmis:objectId"] = {o.id};
  p["cmis:baseTypeId"] = {o.typeId()};
  p["cmis:objectTypeId"] = {o.typeId()};
  p["cmis:secondaryObjectTypeIds"] = {};
  p["cmis:createdBy"] = {o.createdBy};
  p["cmis:creationDate"] = {formatDateTime(o.creationDate)};
  p["cmis:lastModifiedBy"] = {o.lastModifiedBy};
  p["cmis:lastModificationDate"] = {formatDateTime(o.lastModificationDate)};
  p["cmis:changeToken"] = {std::to_string(o.changeToken)};
  if (o.isFolder()) {
    p["cmis:parentId"] = o.parentId.empty() ? Values{} : Values{o.parentId};
    p["cmis:path"] = {v.path};
    p["cmis:allowedChildObjectTypeIds"] = {};
    return p;
  }
  bool checkedOut = v.series && !v.series->workingCopyId.empty();
  p["cmis:isImmutable"] = {boolText(!v.latestVersion && !o.privateWorkingCopy)};
  p["cmis:isLatestVersion"] = {boolText(v.latestVersion)};
  p["cmis:isMajorVersion"] = {boolText(o.majorVersion && !o.privateWorkingCopy)};
  p["cmis:isLatestMajorVersion"] = {boolText(v.latestMajorVersion)};
  p["cmis:isPrivateWorkingCopy"] = {boolText(o.privateWorkingCopy)};
  p["cmis:versionLabel"] = {o.versionLabel};
  p["cmis:versionSeriesId"] = {o.seriesId};
  p["cmis:isVersionSeriesCheckedOut"] = {boolText(checkedOut)};
  p["cmis:versionSeriesCheckedOutBy"] = checkedOut ? Values{v.series->checkedOutBy} : Values{};
  p["cmis:versionSeriesCheckedOutId"] = checkedOut ? Values{v.series->workingCopyId} : Values{};
  p["cmis:checkinComment"] = {o.checkinComment};
  if (o.content) {
    p["cmis:contentStreamLength"] = {std::to_string(o.content->size())};
    p["cmis:contentStreamMimeType"] = {o.mimeType};
    p["cmis:contentStreamFileName"] = {o.fileName};
    p["cmis:contentStreamId"] = {o.id + "-content"};
  } else {
    p["cmis:contentStreamLength"] = {};
    p["cmis:contentStreamMimeType"] = {};
    p["cmis:contentStreamFileName"] = {};
    p["cmis:contentStreamId"] = {};
  }
  return p;
}

namespace {

std::string propertiesXml(const ObjectView& v, const EntryOmissions& omit) {
  std::map<std::string, Values> values = propertyValues(v);
  const auto& defs = v.object.isFolder() ? folderProperties() : documentProperties();
  std::string out = "<cmis:properties>";
  for (const PropertyDefinition& d : defs) {
    if (omit.properties.count(d.id) != 0) continue;
    std::string tag = "cmis:property" + xmlKind(d.type);
    out += "<" + tag + " propertyDefinitionId=\"" + d.id + "\" localName=\"" + localNameOf(d.id) + "\" displayName=\"" +
           xmlEscape(d.displayName) + "\" queryName=\"" + d.id + "\">";
    for (const std::string& value : values[d.id]) out += element("cmis:value", value);
    out += "</" + tag + ">";
  }
  return out + "</cmis:properties>";
}

std::string actionsXml(const AllowableActions& actions) {
  std::string out;
  for (const auto& [name, allowed] : actions) out += element("cmis:" + name, boolText(allowed));
  return out;
}

std::string entryXml(const ObjectView& v, const Links& links, const std::string& pathSegmentTag, bool withNamespaces) {
  const CmisObject& o = v.object;
  std::string out = "<atom:entry" + (withNamespaces ? namespaces() : std::string()) + ">";
  out += "<atom:author>" + element("atom:name", o.createdBy) + "</atom:author>";
  out += element("atom:id", kUrnPrefix + o.id);
  out += element("atom:published", formatDateTime(o.creationDate));
  out += element("atom:title", o.name);
  out += element("atom:updated", formatDateTime(o.lastModificationDate));
  out += element("app:edited", formatDateTime(o.lastModificationDate));
  std::string self = links.resource("entry", o.id);
  if (!o.isFolder() && o.content) {
    out += "<atom:content src=\"" + xmlEscape(links.resource("content", o.id)) + "\" type=\"" + xmlEscape(o.mimeType) +
           "\"/>";
  }
  out += link("self", mime::kEntry, self);
  out += link("edit", mime::kEntry, self);
  out += link("describedby", mime::kEntry, links.resource("type", o.typeId()));
  out += link("service", mime::kService, links.binding);
  out += link(kLinkAllowableActions, mime::kAllowableActions, links.resource("allowableactions", o.id));
  if (o.isFolder()) {
    out += link("down", mime::kFeed, links.resource("children", o.id));
    // Where a folder with everything below it is deleted.
    out += link("down", "application/cmistree+xml", links.resource("descendants", o.id));
    out += link(kLinkFolderTree, "application/cmistree+xml", links.resource("foldertree", o.id));
    if (!o.parentId.empty()) out += link("up", mime::kEntry, links.resource("entry", o.parentId));
  } else {
    out += link("up", mime::kFeed, links.resource("parents", o.id));
    out += link("version-history", mime::kFeed, links.resource("versions", o.seriesId));
    if (v.series && !v.series->versions.empty()) {
      out += link("current-version", mime::kEntry, links.resource("entry", v.series->versions.back()));
    }
    if (o.content) {
      out += link("edit-media", o.mimeType, links.resource("content", o.id));
      out += link("enclosure", o.mimeType, links.resource("content", o.id));
    }
    if (v.series && !v.series->workingCopyId.empty()) {
      if (o.privateWorkingCopy) {
        out += link("via", mime::kEntry, links.resource("entry", v.series->versions.back()));
      } else if (!links.omit.workingCopyLink) {
        out += link("working-copy", mime::kEntry, links.resource("entry", v.series->workingCopyId));
      }
    }
  }
  out += "<cmisra:object>" + propertiesXml(v, links.omit) + "<cmis:allowableActions>" + actionsXml(v.actions) +
         "</cmis:allowableActions></cmisra:object>";
  if (!pathSegmentTag.empty()) out += element("cmisra:" + pathSegmentTag, o.name);
  return out + "</atom:entry>";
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
  for (const auto& d : document ? documentProperties() : folderProperties()) out += propertyDefinitionXml(d);
  if (document) {
    out += element("cmis:versionable", "true");
    out += element("cmis:contentStreamAllowed", "allowed");
  }
  return out + "</cmisra:type>";
}

std::string typeEntryXml(const std::string& typeId, const Links& links, bool withNamespaces) {
  std::string out = "<atom:entry" + (withNamespaces ? namespaces() : std::string()) + ">";
  out += "<atom:author>" + element("atom:name", "system") + "</atom:author>";
  out += element("atom:id", kUrnPrefix + typeId);
  out += element("atom:title", typeId);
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

  void parse(const std::string& xml) {
    begin();
    constexpr size_t kPiece = 1 << 20;
    for (size_t at = 0; at < xml.size(); at += kPiece) {
      if (!feed(xml.data() + at, std::min(kPiece, xml.size() - at))) break;
    }
    end();
  }

  void begin() {
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &EntryReader::start;
    sax.endElementNs = &EntryReader::end;
    sax.characters = &EntryReader::text;
    sax.cdataBlock = &EntryReader::text;
    sax.warning = &EntryReader::quiet;
    sax.error = &EntryReader::quiet;
    sax.serror = nullptr;
    context_.reset(xmlCreatePushParserCtxt(&sax, this, nullptr, 0, "entry.xml"));
    if (!context_) throw std::bad_alloc();
    xmlCtxtUseOptions(context_.get(), XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  }

  // False once the parser has stopped at an error: the rest need not be fed.
  bool feed(const char* data, size_t length) {
    constexpr size_t kPiece = 1 << 20;
    while (length > 0) {
      if (decodesTextItself()) {
        const size_t taken = decoder_->take(std::string_view(data, length));
        data += taken;
        length -= taken;
        if (length == 0) break;
      }
      const size_t piece = std::min(kPiece, length);
      if (xmlParseChunk(context_.get(), data, static_cast<int>(piece), 0) != 0) return false;
      parsed_ += piece;
      data += piece;
      length -= piece;
    }
    return true;
  }

  void end() {
    xmlParseChunk(context_.get(), nullptr, 0, 1);
    const bool wellFormed = context_->wellFormed != 0;
    context_.reset();
    if (!wellFormed) throw CmisError(CmisError::Kind::InvalidArgument, "The request body is not well-formed XML");
    if (!sawRoot_) throw CmisError(CmisError::Kind::InvalidArgument, "The request body is empty");
    if (!base64Valid_) throw CmisError(CmisError::Kind::InvalidArgument, "Content is not valid base64");
  }

  EntryInput input;

 private:
  enum class Mode {
    Search,    // look into the children for what is taken
    Property,  // a property: its first "value" child is taken
    Content,   // cmisra:content: its parts are taken
    Text,      // the text of everything inside goes into `target_`
    Base64,    // the text of everything inside is decoded
    Skip,      // nothing inside is read
  };
  struct Frame {
    Mode mode;
    bool valueSeen = false;  // Property: the first value child has come
  };

  static EntryReader& self(void* data) { return *static_cast<EntryReader*>(data); }
  static std::string name(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

  static void start(void* data, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
                    int attributeCount, int, const xmlChar** attributes) {
    EntryReader& reader = self(data);
    const std::string local = name(localName);
    if (!reader.sawRoot_) {
      reader.sawRoot_ = true;
      reader.frames_.push_back({Mode::Search});
      return;
    }
    Frame& parent = reader.frames_.back();
    Mode mode = Mode::Skip;
    switch (parent.mode) {
      case Mode::Search: {
        const char* definition = nullptr;
        for (int i = 0; i < attributeCount && local.rfind("property", 0) == 0; ++i) {
          const xmlChar** attribute = attributes + 5 * i;  // local name, prefix, URI, value, end
          if (name(attribute[0]) == "propertyDefinitionId") {
            reader.propertyId_.assign(reinterpret_cast<const char*>(attribute[3]),
                                      reinterpret_cast<const char*>(attribute[4]));
            definition = "";
            break;
          }
        }
        if (definition) {
          reader.propertyValue_.clear();
          mode = Mode::Property;
        } else if (local == "content" && name(uri) == ns::kCmisRa) {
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
        if (!parent.valueSeen && local == "value") {
          parent.valueSeen = true;
          reader.target_ = &reader.propertyValue_;
          mode = Mode::Text;
        }
        break;
      case Mode::Content:
        if (local == "mediatype" || local == "filename") {
          reader.target_ = local == "mediatype" ? &reader.input.mediaType : &reader.input.fileName;
          reader.target_->clear();
          mode = Mode::Text;
        } else if (local == "base64") {
          reader.decoder_.emplace(reader.bodySize_ / 4 * 3);
          mode = Mode::Base64;
        }
        break;
      case Mode::Text: mode = Mode::Text; break;
      case Mode::Base64: mode = Mode::Base64; break;
      case Mode::Skip: break;
    }
    reader.frames_.push_back({mode});
  }

  static void end(void* data, const xmlChar*, const xmlChar*, const xmlChar*) {
    EntryReader& reader = self(data);
    const Frame frame = reader.frames_.back();
    reader.frames_.pop_back();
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

  static void quiet(void*, const char*, ...) {}

  // Inside a base64 element, with the parser in its text and holding nothing it has not read,
  // the plain base64 that comes next (the alphabet, padding, white space: text the parser
  // would hand over unchanged) goes to the decoder straight away, and the parser reads on from
  // the first other character. Only where the bytes are the characters: no encoding to convert.
  bool decodesTextItself() const {
    if (!decoder_ || frames_.empty() || frames_.back().mode != Mode::Base64) return false;
    const xmlParserCtxt& parser = *context_;
    if (parser.instate != XML_PARSER_CONTENT || parser.inputNr != 1 || parser.input == nullptr) return false;
    if (parser.input->buf != nullptr && parser.input->buf->encoder != nullptr) return false;
    return xmlByteConsumed(context_.get()) == static_cast<long>(parsed_);
  }

  const size_t bodySize_;
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context_{nullptr, &xmlFreeParserCtxt};
  std::vector<Frame> frames_;
  bool sawRoot_ = false;
  bool base64Valid_ = true;
  std::string propertyId_;
  std::string propertyValue_;
  std::string* target_ = nullptr;
  std::optional<Base64Decoder> decoder_;
  size_t parsed_ = 0;  // bytes given to the parser
};

}  // namespace

std::string Links::resource(const std::string& name, const std::string& id) const {
  return repository + "/" + name + "?id=" + percentEncode(id);
}

std::string xmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string formatDateTime(Clock::time_point time) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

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

std::string entryDocument(const ObjectView& view, const Links& links) {
  return kXmlDeclaration + entryXml(view, links, "", true);
}

std::string feedDocument(const FeedInfo& info, const std::vector<ObjectView>& all, const Page& page,
                         const Links& links) {
  const size_t first = std::min(page.skipCount, all.size());
  const size_t count = page.maxItems ? std::min(*page.maxItems, all.size() - first) : all.size() - first;
  const std::vector<ObjectView> entries(all.begin() + first, all.begin() + first + count);
  return feedPageDocument(info, entries, all.size(), page, links);
}

std::string feedPageDocument(const FeedInfo& info, const std::vector<ObjectView>& entries, size_t total,
                             const Page& page, const Links& links) {
  size_t first = std::min(page.skipCount, total);
  size_t count = page.maxItems ? std::min(*page.maxItems, total - first) : total - first;
  count = std::min(count, entries.size());
  bool more = first + count < total;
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
  out += link("self", mime::kFeed, page.skipCount || page.maxItems ? paged(first) : info.selfUrl);
  out += link("service", mime::kService, links.binding);
  if (!info.viaUrl.empty()) out += link("via", mime::kEntry, info.viaUrl);
  if (!info.upUrl.empty()) out += link("up", mime::kEntry, info.upUrl);
  if (page.maxItems) {
    out += link("first", mime::kFeed, paged(0));
    if (more) out += link("next", mime::kFeed, paged(first + count));
    if (first > 0) out += link("previous", mime::kFeed, paged(first > *page.maxItems ? first - *page.maxItems : 0));
  }
  out += element("cmisra:numItems", std::to_string(total));
  out += element("cmisra:hasMoreItems", boolText(more));
  for (size_t i = 0; i < count; ++i) out += entryXml(entries[i], links, info.pathSegmentOf, false);
  return out + "</atom:feed>";
}

bool isKnownType(const std::string& typeId) { return typeId == "cmis:document" || typeId == "cmis:folder"; }

std::string typeEntryDocument(const std::string& typeId, const Links& links) {
  return kXmlDeclaration + typeEntryXml(typeId, links, true);
}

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

std::string allowableActionsDocument(const AllowableActions& actions) {
  return std::string(kXmlDeclaration) + "<cmis:allowableActions xmlns:cmis=\"" + ns::kCmis + "\">" +
         actionsXml(actions) + "</cmis:allowableActions>";
}

namespace {

const char* const kDeclarations[] = {"<!DOCTYPE", "<!ENTITY"};
constexpr size_t kLongestDeclaration = 9;

bool HasDeclaration(std::string_view text) {
  for (const char* declaration : kDeclarations)
    if (text.find(declaration) != std::string_view::npos) return true;
  return false;
}

void RefuseDeclarations() {
  throw CmisError(CmisError::Kind::InvalidArgument, "Document type declarations are not accepted");
}

void RefuseSize(size_t size) {
  if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw CmisError(CmisError::Kind::InvalidArgument, "The request body is too large");
}

}  // namespace

EntryInput parseEntry(const std::string& xml) {
  // No document type declarations: nothing to expand, nothing to fetch.
  if (HasDeclaration(xml)) RefuseDeclarations();
  RefuseSize(xml.size());
  EntryReader reader(xml.size());
  reader.parse(xml);
  return std::move(reader.input);
}

struct EntryStream::Reader : EntryReader {
  using EntryReader::EntryReader;
};

EntryStream::EntryStream(size_t expectedSize) : reader_(new Reader(expectedSize)) { reader_->begin(); }

EntryStream::~EntryStream() = default;

void EntryStream::feed(const char* data, size_t length) {
  if (length == 0) return;
  constexpr size_t kKept = kLongestDeclaration - 1;
  const std::string_view piece(data, length);
  // A declaration may begin in the pieces before.
  if (HasDeclaration(tail_ + std::string(piece.substr(0, kKept))) || HasDeclaration(piece)) declarations_ = true;
  tail_ += piece.substr(length > kKept ? length - kKept : 0);
  if (tail_.size() > kKept) tail_.erase(0, tail_.size() - kKept);
  size_ += length;
  // The parser never sees a declaration, nor more than parseEntry would take.
  if (declarations_ || size_ > static_cast<size_t>(std::numeric_limits<int>::max())) stopped_ = true;
  if (!stopped_ && !reader_->feed(data, length)) stopped_ = true;
}

EntryInput EntryStream::finish() {
  if (declarations_) RefuseDeclarations();
  RefuseSize(size_);
  reader_->end();
  return std::move(reader_->input);
}

}  // namespace vtools
