// Replies that libcmis would read without checking.
#include "repository/reply_check.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "repository/children_feed.h"
#include "repository/handle_tables.h"
#include "repository/text.h"
#include "repository/xml_document.h"

extern "C" CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);

namespace vesko {
namespace reply_check {
namespace {

const char kAppNamespace[] = "http://www.w3.org/2007/app";
const char kRestAtomNamespace[] = "http://docs.oasis-open.org/ns/cmis/restatom/200908/";

// Made on first use and never destroyed: handles are released from static destructors too.
thread_local std::string lastProblem;
thread_local std::size_t entriesLeftOut = 0;

// The handles whose replies the caller checks itself (LeaveUnchecked), until their reset.
using UncheckedTable = HandleTable<bool>;
UncheckedTable& Unchecked() { return UncheckedTable::Get(); }

const char kWebPage[] = "The server's reply is a web page, not a CMIS document";

// Whether a text that is no XML begins as an HTML page does.
bool IsWebPage(const std::string& body) {
  std::size_t at = body.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < body.size() && std::isspace(static_cast<unsigned char>(body[at]))) ++at;
  const std::string start = AsciiLower(body.substr(at, 14));
  return start.compare(0, 14, "<!doctype html") == 0 || start.compare(0, 5, "<html") == 0;
}

// One transfer's reply, held until it has been checked.
size_t Collect(char* bytes, size_t size, size_t count, void* data) {
  static_cast<std::string*>(data)->append(bytes, size * count);
  return size * count;
}

// The reply handed to the caller's callback; false when the callback took less than all.
bool Deliver(const CallerOptions& caller, std::string& body) {
  constexpr std::size_t kPiece = 64 * 1024;  // what libcurl hands over at most at a time
  for (std::size_t at = 0; at < body.size(); at += kPiece) {
    const std::size_t n = std::min(kPiece, body.size() - at);
    if (caller.writeFunction(&body[at], 1, n, caller.writeData) != n) return false;
  }
  return true;
}

// Where the next start or end tag of an element named `name` (any prefix) begins, from `from`.
struct Tag {
  std::size_t begin = std::string::npos;
  std::size_t end = std::string::npos;  // after its ">"
  bool closing = false;
};

Tag NextTag(const std::string& body, const char* name, std::size_t from) {
  const std::size_t nameLength = std::strlen(name);
  for (std::size_t at = body.find('<', from); at != std::string::npos; at = body.find('<', at + 1)) {
    std::size_t p = at + 1;
    const bool closing = p < body.size() && body[p] == '/';
    if (closing) ++p;
    std::size_t nameEnd = p;
    while (nameEnd < body.size() &&
           (IsAsciiLetterOrDigit(static_cast<unsigned char>(body[nameEnd])) || body[nameEnd] == ':' ||
            body[nameEnd] == '_' || body[nameEnd] == '-' || body[nameEnd] == '.'))
      ++nameEnd;
    const std::string tagName = body.substr(p, nameEnd - p);
    const std::size_t colon = tagName.rfind(':');
    const std::string local = colon == std::string::npos ? tagName : tagName.substr(colon + 1);
    if (local != std::string(name, nameLength)) continue;
    const std::size_t close = body.find('>', nameEnd);
    if (close == std::string::npos) return Tag();
    return Tag{at, close + 1, closing};
  }
  return Tag();
}

// A reply read once without building its tree: whether it is well-formed XML, and its root
// element's local name. Entities, declarations and namespaces are taken as the tree parse of
// XmlDocument takes them; only the nodes are not made.
struct Shape {
  bool wellFormed = false;
  std::string root;
};

void NoteRoot(void* data, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
              const xmlChar**) {
  auto* context = static_cast<xmlParserCtxtPtr>(data);
  Shape& shape = *static_cast<Shape*>(context->_private);
  if (shape.root.empty() && localName != nullptr) shape.root = reinterpret_cast<const char*>(localName);
}

Shape ReadShape(const std::string& body) {
  Shape shape;
  xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(body.data(), static_cast<int>(body.size()));
  if (context == nullptr) return shape;
  xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // The library's own handlers keep the declarations; the content makes no nodes.
  xmlSAXHandlerPtr sax = context->sax;
  sax->startElementNs = &NoteRoot;
  sax->endElementNs = nullptr;
  sax->characters = nullptr;
  sax->ignorableWhitespace = nullptr;
  sax->cdataBlock = nullptr;
  sax->comment = nullptr;
  sax->processingInstruction = nullptr;
  sax->reference = nullptr;
  context->_private = &shape;
  context->userData = context;
  xmlParseDocument(context);
  shape.wellFormed = context->wellFormed != 0;
  if (context->myDoc != nullptr) xmlFreeDoc(context->myDoc);
  context->myDoc = nullptr;
  xmlFreeParserCtxt(context);
  return shape;
}

bool Named(const xmlNode* node, const char* name, const char* ns) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0 &&
         node->ns != nullptr && node->ns->href != nullptr &&
         std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0;
}

const xmlNode* Child(const xmlNode* parent, const char* name, const char* ns) {
  for (const xmlNode* child = parent->children; child != nullptr; child = child->next)
    if (Named(child, name, ns)) return child;
  return nullptr;
}

// Every workspace, wherever it stands, holds its repository information.
std::string CheckWorkspaces(const xmlNode* node) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (Named(node, "workspace", kAppNamespace) && Child(node, "repositoryInfo", kRestAtomNamespace) == nullptr)
      return "The server's service document has a workspace without repository information";
    std::string problem = CheckWorkspaces(node->children);
    if (!problem.empty()) return problem;
  }
  return {};
}

// What MissingElements says of a body that is not empty, once its shape is known.
std::string Judge(const std::string& body, const Shape& shape) {
  // Other text that is no XML the library refuses itself (and content is not checked here).
  if (!shape.wellFormed) return IsWebPage(body) ? kWebPage : std::string();
  if (xmlStrcasecmp(BAD_CAST shape.root.c_str(), BAD_CAST "html") == 0) return kWebPage;
  // Only a service document has workspaces; only it is read whole.
  if (shape.root != "service") return {};
  XmlDocument document(body);
  if (document.doc == nullptr) return {};
  // The parser's own depth limit bounds the walk.
  return CheckWorkspaces(xmlDocGetRootElement(document.doc));
}

// What MissingElements says, and whether the body is well-formed XML.
std::string Inspect(const std::string& body, bool& wellFormed) {
  wellFormed = false;
  if (body.empty()) return {};
  const Shape shape = ReadShape(body);
  wellFormed = shape.wellFormed;
  return Judge(body, shape);
}

}  // namespace

void LeaveUnchecked(CURL* handle) {
  UncheckedTable& table = Unchecked();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.entries[handle] = true;
}

void Forget(CURL* handle) {
  UncheckedTable& table = Unchecked();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.Erase(handle);
}

CURLcode Perform(CURL* handle, const CallerOptions& caller, PerformStep perform, std::string& problem) {
  bool unchecked = false;
  {
    UncheckedTable& table = Unchecked();
    std::lock_guard<std::mutex> lock(table.mutex);
    unchecked = table.entries.count(handle) != 0;
  }
  if (caller.contentDownload || unchecked || caller.writeFunction == nullptr) return perform(handle, caller);

  std::string body;
  __real_curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  const CURLcode result = perform(handle, caller);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, caller.writeFunction);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEDATA, caller.writeData);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // Only a successful reply is read as a CMIS document; anything else reaches the caller as
  // it came, with its failure.
  if (result == CURLE_OK && status < 300) {
    // While a children feed is read, one pass gives both the check and the feed what they read.
    FeedReplyReading page(body);
    bool wellFormed = false;
    if (page.done()) {
      wellFormed = page.wellFormed();
      problem = Judge(body, Shape{wellFormed, page.root()});
    } else {
      problem = Inspect(body, wellFormed);
    }
    bool replaced = false;
    if (problem.empty() && !body.empty() && !wellFormed) {
      std::size_t leftOut = 0;
      std::string readable = LeaveOutUnreadableEntries(body, leftOut);
      if (!readable.empty()) {
        problem = MissingElements(readable);
        body.swap(readable);
        entriesLeftOut += leftOut;
        replaced = true;
      }
    }
    if (!problem.empty()) {
      lastProblem = problem;
      return CURLE_WEIRD_SERVER_REPLY;
    }
    if (page.done() && !replaced)
      page.keep(body);
    else
      ChildrenFeed::TakePage(body);
  }
  if (!Deliver(caller, body)) return result == CURLE_OK ? CURLE_WRITE_ERROR : result;
  return result;
}

std::size_t TakeEntriesLeftOut() { return std::exchange(entriesLeftOut, 0); }

std::string LeaveOutUnreadableEntries(const std::string& body, std::size_t& leftOut) {
  leftOut = 0;
  const Tag feed = NextTag(body, "feed", 0);
  if (feed.begin == std::string::npos || feed.closing) return {};
  Tag first = NextTag(body, "entry", feed.end);
  if (first.begin == std::string::npos || first.closing) return {};
  // The feed's entries, each from its start tag to its own end tag (entries may nest).
  std::vector<std::pair<std::size_t, std::size_t>> entries;
  std::size_t at = first.begin;
  while (true) {
    const Tag start = NextTag(body, "entry", at);
    if (start.begin == std::string::npos || start.closing) break;
    const Tag feedEnd = NextTag(body, "feed", at);
    if (feedEnd.begin != std::string::npos && feedEnd.begin < start.begin) break;  // after the feed's own entries
    int depth = 1;
    std::size_t end = start.end;
    while (depth > 0) {
      const Tag tag = NextTag(body, "entry", end);
      if (tag.begin == std::string::npos) return {};  // an entry that never ends: the reply is cut
      depth += tag.closing ? -1 : 1;
      end = tag.end;
    }
    entries.emplace_back(start.begin, end);
    at = end;
  }
  if (entries.empty()) return {};
  const std::string head = body.substr(0, entries.front().first);
  const std::string tail = body.substr(entries.back().second);
  std::string readable = head;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // What lies between two entries (white space, or a link) goes with the one after it.
    const std::size_t from = i == 0 ? entries[i].first : entries[i - 1].second;
    const std::string entry = body.substr(from, entries[i].second - from);
    if (XmlDocument(head + entry + tail).doc != nullptr)
      readable += entry;
    else
      ++leftOut;
  }
  readable += tail;
  if (leftOut == 0 || XmlDocument(readable).doc == nullptr) return {};
  return readable;
}

std::string TakeProblem() {
  std::string problem;
  problem.swap(lastProblem);
  return problem;
}

std::string MissingElements(const std::string& body) {
  bool wellFormed = false;
  return Inspect(body, wellFormed);
}

}  // namespace reply_check
}  // namespace vesko
