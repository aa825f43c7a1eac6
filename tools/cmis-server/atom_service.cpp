// The CMIS AtomPub binding over HTTP.
#include "tools/cmis-server/atom_service.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <sstream>

#include "tools/cmis-server/atom_xml.h"
#include "tools/server-support/base64.h"

namespace vtools {
namespace {

using Kind = CmisError::Kind;
// Upper bound for one write in sendContent: 1,048,576 bytes, so large content goes out in pieces.
constexpr size_t kContentChunk = 1 << 20;
constexpr const char* kRealm = "Basic realm=\"CMIS repository\"";

// Splits the raw target first and decodes afterwards, so an encoded separator stays inside its
// value: "/x?id=a%26b&id=c" yields one entry, id = "a&b". Decoding first would cut that value at
// the ampersand.
std::map<std::string, std::string> parseQuery(const std::string& target) {
  std::map<std::string, std::string> query;
  size_t q = target.find('?');
  if (q == std::string::npos) return query;
  std::istringstream in(target.substr(q + 1));
  std::string pair;
  while (std::getline(in, pair, '&')) {
    if (pair.empty()) continue;
    // A pair without '=' becomes a key with an empty value. sizeParam, boolParam and optionalParam
    // treat that as absent, so a bare "checkin" does not switch check-in on.
    size_t eq = pair.find('=');
    std::string key = percentDecode(pair.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1));
    query.emplace(key, value);  // the first of repeated keys counts
  }
  return query;
}

// The Host header is copied into the links of the answer, so only characters of host names, IPv4
// addresses, bracketed IPv6 addresses and a port are let through. On false, handle() builds the
// links from the local address and port instead.
bool hostIsPlain(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  return std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
}

// Used at three stages that must answer alike: pre-routing, the "100 Continue" check and handle().
// The WWW-Authenticate header is what makes a client offer Basic credentials.
void refuseCredentials(httplib::Response& res) {
  res.status = 401;
  res.set_header("WWW-Authenticate", kRealm);
  res.set_content("permissionDenied: authentication required", "text/plain");
}

// The sizes are compared first because std::equal reads b for the full length of a. The characters
// are taken as unsigned char because std::tolower is undefined for negative values other than EOF.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Lets a media type match with its parameters still attached: "application/atom+xml;type=entry"
// starts with "application/atom+xml".
bool startsWithIgnoringCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() && equalsIgnoringCase(text.substr(0, start.size()), start);
}

// filename="..." or filename*=UTF-8''... of a Content-Disposition header.
std::optional<std::string> fileNameOf(const std::string& disposition) {
  // The extended form wins wherever it stands in the header, since it can carry characters beyond
  // ASCII. For filename="a.txt"; filename*=UTF-8''b%20c.txt the result is "b c.txt". Without the
  // two adjacent quotes the search falls through to the plain form, which the extended one cannot
  // match because of its star.
  size_t star = disposition.find("filename*=");
  if (star != std::string::npos) {
    std::string value = disposition.substr(star + 10);
    value = value.substr(0, value.find(';'));
    size_t quotes = value.find("''");
    if (quotes != std::string::npos) return percentDecode(value.substr(quotes + 2));
  }
  size_t plain = disposition.find("filename=");
  if (plain == std::string::npos) return std::nullopt;
  std::string value = disposition.substr(plain + 9);
  // A quoted name may contain ';', so it ends at the closing quote and not at the semicolon. For
  // "a.txt" in quotes the closing quote is at index 6 and the length taken is 5. When the closing
  // quote is missing, the rest of the header is the name.
  if (!value.empty() && value[0] == '"') {
    size_t end = value.find('"', 1);
    return value.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  }
  return value.substr(0, value.find(';'));
}

// Quotes and backslashes would need escaping inside a quoted string, and control characters could
// break the header line, so a name holding one of them is sent percent-encoded, as is a name with
// bytes outside ASCII. fileNameOf reads both forms back.
std::string contentDisposition(const std::string& fileName) {
  bool ascii = std::all_of(fileName.begin(), fileName.end(),
                           [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
  if (ascii) return "attachment; filename=\"" + fileName + "\"";
  return "attachment; filename*=UTF-8''" + percentEncode(fileName);
}

// Returns nullopt for an absent or empty parameter, so the caller chooses the default; an explicit
// 0 is returned as 0.
std::optional<size_t> sizeParam(const std::map<std::string, std::string>& query, const char* name) {
  auto it = query.find(name);
  if (it == query.end() || it->second.empty()) return std::nullopt;
  // Nine digits at most means 999,999,999 at most, which fits a 32-bit unsigned long, so
  // std::stoul below cannot throw. The digit test also turns away "-1", which std::stoul would
  // accept and wrap around.
  if (it->second.find_first_not_of("0123456789") != std::string::npos || it->second.size() > 9) {
    throw CmisError(Kind::InvalidArgument, std::string(name) + " must be a non-negative number");
  }
  return static_cast<size_t>(std::stoul(it->second));
}

// The resource a request names below "<binding path>/<repository id>/"; empty when it names none.
std::string resourceOf(const std::string& path, const std::string& base) {
  // With base "/cmis", the path "/cmis/repo1/children" gives "children", while "/cmis/repo1" and
  // "/cmis/" give "". Comparing with the slash included keeps "/cmisx/repo1/children" from
  // counting as below the base.
  if (path.size() <= base.size() + 1 || path.compare(0, base.size() + 1, base + "/") != 0) return "";
  const size_t slash = path.find('/', base.size() + 1);
  return slash == std::string::npos ? "" : path.substr(slash + 1);
}

// What the trace shows of a body.
constexpr size_t kTracedBody = 4096;

// A value that is present and not "true" means false, whatever the fallback: "major=1" is false
// although handlePut passes true as the fallback.
bool boolParam(const std::map<std::string, std::string>& query, const char* name, bool fallback) {
  auto it = query.find(name);
  if (it == query.end() || it->second.empty()) return fallback;
  return equalsIgnoringCase(it->second, "true");
}

}  // namespace

// The state of one request, handed by reference from handle() to the handlers. It refers to the
// request, response and body and does not own them, so it must not outlive handle(). It is filled
// there by position, so reordering the fields means changing that initializer too.
struct AtomService::Call {
  const httplib::Request& req;
  httplib::Response& res;
  std::string& body;    // moved from when it becomes content; only the beginning of a streamed entry
  EntryStream* stream;  // the body read as an entry while it arrived, or none
  std::string user;
  // Null until handle() has found the repository. The handlers dereference it without a check, so
  // they may be called only after that.
  Repository* repository = nullptr;
  // What follows the repository id in the path, such as "children"; empty for the repository
  // itself. The handlers choose their action by it.
  std::string resource;
  Links links;
  std::map<std::string, std::string> query;

  // The body read as an entry (parseEntry).
  EntryInput entry() {
    // Meant to be called once per request. The stream pointer is cleared before finish(), so
    // finish() cannot run twice; a second call would parse the body text instead, and for a
    // streamed entry that holds just the beginning.
    if (stream == nullptr) return parseEntry(body);
    EntryStream* read = stream;
    stream = nullptr;
    return read->finish();
  }

  // Absent and empty parameters look the same to the caller: both give an empty string.
  std::string param(const char* name) const {
    auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
  }
  // nullopt when the parameter is absent or empty
  std::optional<std::string> optionalParam(const char* name) const {
    std::string value = param(name);
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
  }
  std::string requiredId() const {
    std::string id = param("id");
    if (id.empty()) throw CmisError(Kind::InvalidArgument, "The id parameter is missing");
    return id;
  }
};

AtomService::AtomService(AtomServiceOptions options, std::vector<std::unique_ptr<Repository>> repositories)
    : options_(std::move(options)), repositories_(std::move(repositories)) {}

// The pointer is borrowed: the service keeps ownership. An unknown id gives nullptr, which callers
// turn into ObjectNotFound.
Repository* AtomService::repository(const std::string& id) {
  for (auto& r : repositories_) {
    if (r->id() == id) return r.get();
  }
  return nullptr;
}

// A configured callback replaces the user table entirely; the table is not consulted when the
// callback says no. Without a callback, a request that carries no Basic credentials is refused
// before the lookup.
bool AtomService::authenticate(const httplib::Request& req) const {
  if (options_.authenticate) return options_.authenticate(req);
  auto credentials = basicCredentialsOf(req);
  if (!credentials) return false;
  auto user = options_.users.find(credentials->first);
  return user != options_.users.end() && user->second == credentials->second;
}

// The handlers registered here capture this service and the runner by pointer or reference, so
// both must outlive the serving of requests. Control requests get their own routes through
// installControl.
void AtomService::install(ServerRunner& runner) {
  httplib::Server& service = runner.service();
  // Goes with the answerDeferredFault calls below: withBody makes its call only after reading the
  // body, so that the connection is left at the start of the next request.
  runner.deferFaultsOnRequestsWithBody(true);
  // A request with a body is refused only once the body has been read (in `withBody`):
  // answering earlier would leave the body on the connection.
  runner.setPreRouting([this](const httplib::Request& req, httplib::Response& res) {
    // Unhandled lets httplib go on to the routes. A request with a body passes here even without
    // valid credentials and is refused in handle().
    if (hasRequestBody(req) || authenticate(req)) return httplib::Server::HandlerResponse::Unhandled;
    refuseCredentials(res);
    return httplib::Server::HandlerResponse::Handled;
  });
  // A client that waits for "100 Continue" learns about missing credentials before it sends
  // the body, and sends none.
  service.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (authenticate(req)) return 100;
    refuseCredentials(res);  // httplib answers with res.status, not with the returned code
    return 401;
  });
  // The handlers take a mutable body, so a request without one gets an empty local string. No
  // entry stream exists here, and Call::entry() would parse that string.
  auto withoutBody = [this, &runner](const httplib::Request& req, httplib::Response& res) {
    if (runner.answerDeferredFault(res)) return;
    std::string none;
    handle(req, res, none, nullptr);
  };
  auto withBody = [this, &runner](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) {
    size_t announced = 0;
    if (req.has_header("Content-Length")) {
      try {
        // The announced length is just a hint for reserving memory, capped at 1 GiB: a header
        // saying 5000000000 gives 1073741824. If the number cannot be parsed, the hint stays 0 and
        // the body is still read in full.
        announced = std::min<size_t>(std::stoull(req.get_header_value("Content-Length")), size_t(1) << 30);
      } catch (const std::exception&) {}
    }
    // An entry is read as it arrives, while the rest of it is still on its way, and of its body
    // only the beginning is kept: what the trace shows, and whether there was more. Content put
    // with an entry's type is content all the same, kept whole.
    std::unique_ptr<EntryStream> entry;
    if (startsWithIgnoringCase(req.get_header_value("Content-Type"), "application/atom+xml") &&
        resourceOf(req.path, options_.bindingPath) != "content")
      entry = std::make_unique<EntryStream>(announced);
    // One byte more than the trace shows lets handle() tell a longer body from one that just fits:
    // 4096 bytes are printed as they are, while 5000 bytes are kept as 4097 and printed with
    // "...". A streamed body also stays non-empty, which handlePost and handlePut test for.
    const size_t kept = entry ? kTracedBody + 1 : std::numeric_limits<size_t>::max();
    std::string body;
    body.reserve(std::min(announced, kept));
    const bool whole = reader([&body, &entry, kept](const char* data, size_t length) {
      // The size test keeps the subtraction from wrapping below zero. The stream is fed the whole
      // piece even when the kept beginning is already full.
      if (body.size() < kept) body.append(data, std::min(length, kept - body.size()));
      if (entry) entry->feed(data, length);
      return true;
    });
    // A body cut short (the client stopped sending, the connection closed) is never stored.
    if (!whole) {
      res.status = 400;
      return;
    }
    if (runner.answerDeferredFault(res)) return;
    // The stream is lent to handle() and destroyed when this handler returns.
    handle(req, res, body, entry.get());
  };
  // The patterns match every path, because handle() does the routing itself from the binding path.
  // httplib also sends HEAD requests to the Get handler.
  service.Get(".*", withoutBody);
  service.Delete(".*", withoutBody);
  service.Post(".*", withBody);
  service.Put(".*", withBody);
  installControl(runner.control());
}

void AtomService::handle(const httplib::Request& req, httplib::Response& res, std::string& body, EntryStream* entry) {
  // The check that counts for requests with a body, which pre-routing let through unchecked. It
  // comes before the trace, so refused requests are not traced.
  if (!authenticate(req)) {
    refuseCredentials(res);
    return;
  }
  if (options_.verbose) {
    // The text is built completely and written in one go, which keeps the lines of one request
    // together better than many small writes would.
    std::ostringstream trace;
    trace << req.method << " " << req.target << "\n";
    for (const auto& [name, value] : req.headers) {
      trace << "  " << name << ": " << (equalsIgnoringCase(name, "Authorization") ? "(not shown)" : value) << "\n";
    }
    if (!body.empty())
      trace << "  body: " << body.substr(0, kTracedBody) << (body.size() > kTracedBody ? "..." : "") << "\n";
    std::cerr << trace.str();
  }

  std::string host = req.get_header_value("Host");
  if (!hostIsPlain(host)) host = req.local_addr + ":" + std::to_string(req.local_port);
  std::string binding =
      (options_.linkOrigin.empty() ? options_.scheme + "://" + host : options_.linkOrigin) + options_.bindingPath;

  Call call{req, res, body, entry, basicUserOf(req), nullptr, {}, {}, parseQuery(req.target)};
  try {
    const std::string& path = req.path;
    const std::string& base = options_.bindingPath;
    // The binding path itself, with or without the final slash, lists the repositories in one
    // service document. It is handled first because no repository id exists to look up.
    if (path == base || path == base + "/") {
      if (req.method != "GET" && req.method != "HEAD")
        throw CmisError(Kind::NotSupported, "The service document is read-only");
      std::vector<RepositoryInfo> infos;
      for (auto& r : repositories_) {
        infos.push_back({r.get(), {binding, binding + "/" + percentEncode(r->id()), options_.omit}});
      }
      res.set_content(serviceDocument(infos), mime::kService);
      return;
    }
    // Guards the substr below, which needs at least one character after "<base>/".
    if (path.size() <= base.size() + 1 || path.compare(0, base.size() + 1, base + "/") != 0) {
      throw CmisError(Kind::ObjectNotFound, "Nothing at " + path);
    }
    // For "/cmis/repo1/children" the rest is "repo1/children" and the id "repo1". Without a
    // further slash, find gives npos and the whole rest is the id.
    std::string rest = path.substr(base.size() + 1);
    std::string repositoryId = rest.substr(0, rest.find('/'));
    call.resource = resourceOf(path, base);
    call.repository = repository(repositoryId);
    if (!call.repository) throw CmisError(Kind::ObjectNotFound, "No repository " + repositoryId);
    // The id came from the decoded path, so it is encoded again before it goes into links.
    call.links = {binding, binding + "/" + percentEncode(repositoryId), options_.omit};

    // HEAD answers as GET does; httplib leaves the body out.
    if (req.method == "GET" || req.method == "HEAD") {
      handleGet(call);
    } else if (req.method == "POST") {
      handlePost(call);
    } else if (req.method == "PUT") {
      handlePut(call);
    } else if (req.method == "DELETE") {
      handleDelete(call);
    } else {
      throw CmisError(Kind::NotSupported, req.method + " is not supported");
    }
  } catch (const CmisError& e) {
    // Handlers report errors by throwing; the status and body set here replace what they had
    // already set on the response. A CmisError brings its own status and name, and other standard
    // exceptions become 500.
    res.status = e.httpStatus();
    res.set_content(std::string(e.name()) + ": " + e.what(), "text/plain");
  } catch (const std::exception& e) {
    res.status = 500;
    res.set_content(std::string("runtime: ") + e.what(), "text/plain");
  }
}

// Reads the object afresh, so after a change the client sees the resulting state, as the calling
// user may view it. With 201 the headers also tell the client where the new object is.
void AtomService::sendEntry(Call& call, const std::string& objectId, int status) {
  ObjectView view = call.repository->view(objectId, call.user);
  call.res.status = status;
  if (status == 201) {
    std::string self = call.links.resource("entry", objectId);
    call.res.set_header("Location", self);
    call.res.set_header("Content-Location", self);
  }
  call.res.set_content(entryDocument(view, call.links), mime::kEntry);
}

void AtomService::sendContent(Call& call) {
  // The id is resolved once, so the file name from the view and the content below belong to the
  // same object.
  std::string id = call.repository->resolveId(call.requiredId());
  ObjectView view = call.repository->view(id, call.user);
  auto [content, mimeType] = call.repository->content(id);
  if (mimeType.empty()) mimeType = "application/octet-stream";
  if (!view.object.fileName.empty())
    call.res.set_header("Content-Disposition", contentDisposition(view.object.fileName));
  // Zero bytes leave nothing for a content provider to deliver, so empty content is answered as an
  // ordinary empty body.
  if (content->empty()) {
    call.res.set_content("", mimeType);
    return;
  }
  // The stored text is shared with the provider: no copy, however large it is.
  call.res.set_content_provider(content->size(), mimeType,
                                [content = content](size_t offset, size_t length, httplib::DataSink& sink) {
                                  size_t n = std::min(length, kContentChunk);
                                  return sink.write(content->data() + offset, n);
                                });
}

void AtomService::handleGet(Call& call) {
  Repository& repo = *call.repository;
  const std::string& r = call.resource;
  // Parsed before the resource is looked at, so a malformed skipCount or maxItems fails a GET on a
  // resource without paging too.
  Page page{sizeParam(call.query, "skipCount").value_or(0), sizeParam(call.query, "maxItems")};
  if (r.empty()) {
    call.res.set_content(serviceDocument({{&repo, call.links}}), mime::kService);
  } else if (r == "children") {
    std::string id = call.param("id").empty() ? Repository::kRootId : call.param("id");
    ObjectView folder = repo.view(id, call.user);
    if (!folder.object.isFolder()) throw CmisError(Kind::InvalidArgument, "Object " + id + " is not a folder");
    // The root needs two special cases: an empty name is shown as "Root", and an empty parent id
    // leaves the parent link empty.
    FeedInfo info{"children:" + id,
                  folder.object.name.empty() ? "Root" : folder.object.name,
                  call.links.resource("children", id),
                  call.links.resource("entry", id),
                  folder.object.parentId.empty() ? "" : call.links.resource("entry", folder.object.parentId),
                  "pathSegment"};
    // The test is for presence, not for zero: a client's maxItems=0 is kept, and the configured
    // page size fills in only when the client named none. A page size of 0 means no limit is
    // added.
    if (!page.maxItems && options_.pageSize > 0) page.maxItems = options_.pageSize;
    size_t total = 0;
    // The repository cuts the page itself and reports the full count through total, so this call
    // must come before the feed is written. The feeds further down pass their complete list to
    // feedDocument along with the page.
    const std::vector<ObjectView> entries = repo.childrenPage(id, call.user, page.skipCount, page.maxItems, total);
    call.res.set_content(feedPageDocument(info, entries, total, page, call.links), mime::kFeed);
  } else if (r == "entry" || r == "id") {
    sendEntry(call, repo.resolveId(call.requiredId()));
  } else if (r == "path") {
    std::string path = call.param("path");
    if (path.empty()) throw CmisError(Kind::InvalidArgument, "The path parameter is missing");
    call.res.set_content(entryDocument(repo.viewByPath(path, call.user), call.links), mime::kEntry);
  } else if (r == "content") {
    sendContent(call);
  } else if (r == "parents") {
    std::string id = repo.resolveId(call.requiredId());
    FeedInfo info{
        "parents:" + id,      "Parents", call.links.resource("parents", id), call.links.resource("entry", id), "",
        "relativePathSegment"};
    call.res.set_content(feedDocument(info, repo.parents(id, call.user), page, call.links), mime::kFeed);
  } else if (r == "versions") {
    std::string id = call.requiredId();
    FeedInfo info{"versions:" + id, "Versions", call.links.resource("versions", id), "", "", ""};
    call.res.set_content(feedDocument(info, repo.allVersions(id, call.user), page, call.links), mime::kFeed);
  } else if (r == "checkedout") {
    FeedInfo info{"checkedout", "Checked out", call.links.repository + "/checkedout", "", "", ""};
    call.res.set_content(feedDocument(info, repo.checkedOut(call.user), page, call.links), mime::kFeed);
  } else if (r == "allowableactions") {
    call.res.set_content(allowableActionsDocument(repo.view(repo.resolveId(call.requiredId()), call.user).actions),
                         mime::kAllowableActions);
  } else if (r == "type") {
    std::string id = call.requiredId();
    if (!isKnownType(id)) throw CmisError(Kind::ObjectNotFound, "No type " + id);
    call.res.set_content(typeEntryDocument(id, call.links), mime::kEntry);
  } else if (r == "types" || r == "typechildren" || r == "typedesc") {
    // typeId wins when both parameters are given.
    std::string id = call.param("typeId").empty() ? call.param("id") : call.param("typeId");
    std::vector<std::string> types;
    // Without an id the feed lists the two base types. A known id gives a feed with no entries,
    // and an unknown one is an error.
    if (id.empty()) {
      types = {"cmis:document", "cmis:folder"};
    } else if (!isKnownType(id)) {
      throw CmisError(Kind::ObjectNotFound, "No type " + id);
    }
    std::string self = call.links.repository + "/" + r + (id.empty() ? "" : "?id=" + percentEncode(id));
    call.res.set_content(typeFeedDocument(id.empty() ? "Types" : id, self, types, call.links), mime::kFeed);
  } else {
    throw CmisError(Kind::ObjectNotFound, "No resource " + r);
  }
}

void AtomService::handlePost(Call& call) {
  Repository& repo = *call.repository;
  if (call.resource == "children") {
    // A missing folder id means the root folder, as it does when children are read.
    std::string folderId = call.param("id").empty() ? Repository::kRootId : call.param("id");
    EntryInput entry = call.entry();
    // The presence of sourceFolderId alone separates a move from a creation. The target folder is
    // the one in the id parameter, and the moved object is answered with 201 like a new one.
    if (!call.param("sourceFolderId").empty()) {  // a move: the entry names the object
      auto idIt = entry.properties.find("cmis:objectId");
      if (idIt == entry.properties.end()) throw CmisError(Kind::InvalidArgument, "No object to move");
      repo.move(idIt->second, call.param("sourceFolderId"), folderId, call.user);
      sendEntry(call, idIt->second, 201);
      return;
    }
    auto typeIt = entry.properties.find("cmis:objectTypeId");
    std::string typeId = typeIt == entry.properties.end() ? "" : typeIt->second;
    auto nameIt = entry.properties.find("cmis:name");
    // The entry's title serves as the name when the cmis:name property is absent.
    std::string name = nameIt == entry.properties.end() ? entry.title : nameIt->second;
    auto descriptionIt = entry.properties.find("cmis:description");
    std::string description = descriptionIt == entry.properties.end() ? "" : descriptionIt->second;
    std::string id;
    if (typeId == "cmis:folder") {
      // An entry that states no type is taken as a document; types other than the two base types
      // are refused.
      id = repo.createFolder(folderId, name, description, call.user);
    } else if (typeId.empty() || typeId == "cmis:document") {
      Content content;
      // The text is moved into the shared string, not copied, so entry.content must not be read
      // afterwards. An entry without content leaves the pointer null, which keeps "no content"
      // apart from content of zero length.
      if (entry.content) content = std::make_shared<const std::string>(std::move(*entry.content));
      id = repo.createDocument(folderId, name, description, std::move(content), entry.mediaType, entry.fileName,
                               call.param("versioningState"), call.user);
    } else {
      throw CmisError(Kind::Constraint, "Objects of type " + typeId + " cannot be made here");
    }
    sendEntry(call, id, 201);
  } else if (call.resource == "checkedout") {
    std::string objectId = call.param("objectId");
    // The query parameter wins, and the entry is parsed only when it is missing. Testing the body
    // for emptiness also works for a streamed entry, whose beginning is kept there.
    if (objectId.empty() && !call.body.empty()) {
      EntryInput entry = call.entry();
      auto it = entry.properties.find("cmis:objectId");
      if (it != entry.properties.end()) objectId = it->second;
    }
    if (objectId.empty()) throw CmisError(Kind::InvalidArgument, "No object to check out");
    // Answers with the object whose id checkOut returns, not with the one named in the request.
    sendEntry(call, repo.checkOut(objectId, call.user), 201);
  } else {
    throw CmisError(Kind::NotSupported, "POST is not supported on " + call.resource);
  }
}

void AtomService::handlePut(Call& call) {
  Repository& repo = *call.repository;
  if (call.resource == "entry" || call.resource == "id") {
    std::string id = call.requiredId();
    // An empty body is allowed and counts as an entry without properties, so a check-in can be
    // requested by parameters alone.
    EntryInput entry = call.body.empty() ? EntryInput{} : call.entry();
    if (boolParam(call.query, "checkin", false)) {
      Content content;
      if (entry.content) content = std::make_shared<const std::string>(std::move(*entry.content));
      // The name comes from the entry's own file name, then from the cmis:contentStreamFileName
      // property. It stays nullopt when both are missing or empty, so checkIn can tell that no
      // name was sent.
      std::optional<std::string> fileName;
      if (!entry.fileName.empty()) fileName = entry.fileName;
      auto fileProperty = entry.properties.find("cmis:contentStreamFileName");
      if (!fileName && fileProperty != entry.properties.end() && !fileProperty->second.empty()) {
        fileName = fileProperty->second;
      }
      // A check-in makes a major version unless the request says otherwise. The answer shows the
      // object under the id checkIn returns, which need not be the id in the request.
      std::string version = repo.checkIn(id, boolParam(call.query, "major", true), call.param("checkinComment"),
                                         entry.properties, std::move(content), entry.mediaType, fileName, call.user);
      sendEntry(call, version);
      return;
    }
    std::optional<std::string> token;
    if (auto it = entry.properties.find("cmis:changeToken"); it != entry.properties.end()) token = it->second;
    // A change token in the query overrides the one in the entry; with neither, nullopt is passed
    // on.
    if (auto sent = call.optionalParam("changeToken")) token = sent;
    sendEntry(call, repo.updateProperties(id, entry.properties, token, call.user));
  } else if (call.resource == "content") {
    std::string id = call.requiredId();
    std::string encoding = call.req.get_header_value("Content-Transfer-Encoding");
    Content content;
    // A missing header gives an empty string, so the body is then taken as raw bytes. Decoding
    // happens before the repository is touched, so invalid base64 changes nothing.
    if (equalsIgnoringCase(encoding, "base64")) {
      auto decoded = base64Decode(call.body);
      if (!decoded) throw CmisError(Kind::InvalidArgument, "The body is not valid base64");
      content = std::make_shared<const std::string>(std::move(*decoded));
    } else {
      // Takes the body over without copying it. This is why withBody keeps content whole, and
      // call.body must not be used after this point.
      content = std::make_shared<const std::string>(std::move(call.body));
    }
    std::optional<std::string> fileName;
    if (call.req.has_header("Content-Disposition"))
      fileName = fileNameOf(call.req.get_header_value("Content-Disposition"));
    // The result tells whether content was there before: replacing it answers 204, adding it for
    // the first time answers 201 with a Location. Overwriting is allowed unless overwriteFlag says
    // otherwise.
    bool had =
        repo.setContent(id, std::move(content), call.req.get_header_value("Content-Type"), fileName,
                        boolParam(call.query, "overwriteFlag", true), call.optionalParam("changeToken"), call.user);
    std::string location = call.links.resource("content", id);
    call.res.set_header("Content-Location", location);
    if (had) {
      call.res.status = 204;
    } else {
      call.res.status = 201;
      call.res.set_header("Location", location);
    }
  } else {
    throw CmisError(Kind::NotSupported, "PUT is not supported on " + call.resource);
  }
}

void AtomService::handleDelete(Call& call) {
  Repository& repo = *call.repository;
  // Read before the resource is examined, so a missing id is reported first, even for a resource
  // that does not support DELETE.
  std::string id = call.requiredId();
  if (call.resource == "entry" || call.resource == "id") {
    ObjectView view = repo.view(id, call.user);
    // Deleting a private working copy means giving up the checkout, so it goes to cancelCheckOut
    // and the allVersions parameter plays no part. For other objects allVersions defaults to true.
    if (view.object.privateWorkingCopy) {
      repo.cancelCheckOut(id, call.user);
    } else {
      repo.deleteObject(id, boolParam(call.query, "allVersions", true), false, call.user);
    }
  } else if (call.resource == "content") {
    repo.deleteContent(id, call.optionalParam("changeToken"), call.user);
  } else if (call.resource == "descendants" || call.resource == "tree" || call.resource == "foldertree") {
    // These three names share one action. The third argument is true here and false for a single
    // entry, and the allVersions parameter is not consulted.
    repo.deleteObject(id, true, true, call.user);
  } else {
    throw CmisError(Kind::NotSupported, "DELETE is not supported on " + call.resource);
  }
  // Reached only when nothing was thrown; on an error handle() sets the status.
  call.res.status = 204;
}

void AtomService::installControl(httplib::Server& control) {
  // Every read-out names a repository (the first when absent) and an object by path or id.
  auto repositoryOf = [this](const httplib::Request& req) {
    const std::string id = req.get_param_value("repository");
    // Relies on the service having at least one repository, because front() of an empty vector is
    // undefined.
    Repository* repo = id.empty() ? repositories_.front().get() : repository(id);
    if (!repo) throw CmisError(Kind::ObjectNotFound, "No repository " + id);
    return repo;
  };
  // Gives the repository together with an object id. A path parameter takes precedence over id,
  // even when it is empty, since only its presence is tested.
  auto locate = [repositoryOf](const httplib::Request& req) -> std::pair<Repository*, std::string> {
    Repository* repo = repositoryOf(req);
    if (req.has_param("path")) return {repo, repo->viewByPath(req.get_param_value("path"), "").object.id};
    return {repo, repo->resolveId(req.get_param_value("id"))};
  };
  // These routes do not pass through handle(), so they need their own translation of exceptions
  // into answers. The wrapped body is captured by value because httplib keeps the handler after
  // installControl has returned.
  auto guarded = [](auto body) {
    return [body](const httplib::Request& req, httplib::Response& res) {
      try {
        body(req, res);
      } catch (const CmisError& e) {
        res.status = e.httpStatus();
        res.set_content(std::string(e.name()) + ": " + e.what(), "text/plain");
      } catch (const std::exception& e) {
        res.status = 500;
        res.set_content(e.what(), "text/plain");
      }
    };
  };
  control.Get("/object", guarded([locate](const httplib::Request& req, httplib::Response& res) {
                auto [repo, id] = locate(req);
                ObjectView view = repo->view(id, req.get_param_value("user"));
                std::string text;
                // Writes one line per property, with multiple values joined by commas: the values
                // a and b give "name=a,b".
                for (const auto& [name, values] : propertyValues(view)) {
                  std::string joined;
                  for (const auto& value : values) joined += (joined.empty() ? "" : ",") + value;
                  text += name + "=" + joined + "\n";
                }
                res.set_content(text, "text/plain");
              }));
  control.Get("/content", guarded([locate](const httplib::Request& req, httplib::Response& res) {
                auto [repo, id] = locate(req);
                auto [content, type] = repo->content(id);
                // Copies the content into the response in one piece, unlike sendContent, which
                // streams it from the shared text.
                res.set_content(*content, type.empty() ? "application/octet-stream" : type);
              }));
  control.Get("/versions", guarded([locate](const httplib::Request& req, httplib::Response& res) {
                auto [repo, id] = locate(req);
                std::string text;
                for (const auto& label : repo->versionLabels(id)) text += label + "\n";
                res.set_content(text, "text/plain");
              }));
  control.Get("/children", guarded([locate](const httplib::Request& req, httplib::Response& res) {
                auto [repo, id] = locate(req);
                std::string text;
                for (const auto& child : repo->children(id, "")) text += child.object.name + "\n";
                res.set_content(text, "text/plain");
              }));
  control.Post("/folder", guarded([repositoryOf](const httplib::Request& req, httplib::Response& res) {
                 Repository* repo = repositoryOf(req);
                 res.set_content(repo->ensureFolderPath(req.get_param_value("path"), "system"), "text/plain");
               }));
  control.Post("/document", guarded([repositoryOf](const httplib::Request& req, httplib::Response& res) {
                 Repository* repo = repositoryOf(req);
                 // An absent or empty user parameter means the document is stored in the name of
                 // "system".
                 std::string user = req.get_param_value("user").empty() ? "system" : req.get_param_value("user");
                 std::string id =
                     repo->putDocumentAtPath(req.get_param_value("path"), std::make_shared<const std::string>(req.body),
                                             req.get_param_value("mimeType"), user);
                 res.set_content(id, "text/plain");
               }));
  control.Post("/checkout", guarded([locate](const httplib::Request& req, httplib::Response& res) {
                 auto [repo, id] = locate(req);
                 res.set_content(repo->checkOutAs(id, req.get_param_value("user")), "text/plain");
               }));
  control.Post("/remove", guarded([locate](const httplib::Request& req, httplib::Response& res) {
                 auto [repo, id] = locate(req);
                 repo->forceRemove(id);
                 res.set_content("", "text/plain");
               }));
}

}  // namespace vtools
