#include "repository/reply_check.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "repository/handle_tables.h"

extern "C" CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);

namespace vesko {
namespace reply_check {
namespace {

const char kAppNamespace[] = "http://www.w3.org/2007/app";
const char kRestAtomNamespace[] = "http://docs.oasis-open.org/ns/cmis/restatom/200908/";

struct Writer {
  curl_write_callback function = nullptr;
  void* data = nullptr;
  bool unchecked = false;
};

// Made on first use and never destroyed: handles are released from static destructors too.
thread_local std::string lastProblem;

using WriterTable = HandleTable<Writer>;
WriterTable& Writers() { return WriterTable::Get(); }

// One transfer's reply on its way to the caller, copied.
struct Tee {
  Writer caller;
  std::string copy;
};

size_t WriteBoth(char* bytes, size_t size, size_t count, void* data) {
  Tee* tee = static_cast<Tee*>(data);
  tee->copy.append(bytes, size * count);
  return tee->caller.function(bytes, size, count, tee->caller.data);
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

}  // namespace

void NoteOption(CURL* handle, CURLoption option, void* value) {
  if (option != CURLOPT_WRITEFUNCTION && option != CURLOPT_WRITEDATA) return;
  WriterTable& table = Writers();
  std::lock_guard<std::mutex> lock(table.mutex);
  Writer& writer = table.entries[handle];
  if (option == CURLOPT_WRITEFUNCTION)
    writer.function = reinterpret_cast<curl_write_callback>(value);
  else
    writer.data = value;
}

void LeaveUnchecked(CURL* handle) {
  WriterTable& table = Writers();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.entries[handle].unchecked = true;
}

void Forget(CURL* handle) {
  WriterTable& table = Writers();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.Erase(handle);
}

CURLcode Perform(CURL* handle, bool content, CURLcode (*perform)(CURL*), std::string& problem) {
  Writer caller;
  {
    WriterTable& table = Writers();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.entries.find(handle);
    if (found != table.entries.end()) caller = found->second;
  }
  if (content || caller.unchecked || caller.function == nullptr) return perform(handle);

  Tee tee{caller, {}};
  __real_curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteBoth);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEDATA, &tee);
  const CURLcode result = perform(handle);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, caller.function);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEDATA, caller.data);
  if (result != CURLE_OK) return result;
  problem = MissingElements(tee.copy);
  if (problem.empty()) return CURLE_OK;
  lastProblem = problem;
  return CURLE_WEIRD_SERVER_REPLY;
}

std::string TakeProblem() {
  std::string problem;
  problem.swap(lastProblem);
  return problem;
}

std::string MissingElements(const std::string& body) {
  if (body.empty()) return {};
  // No network, no entities, no messages on the terminal: the body is only looked at.
  xmlDocPtr document = xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (document == nullptr) return {};
  // The parser's own depth limit bounds the walk.
  const std::string problem = CheckWorkspaces(xmlDocGetRootElement(document));
  xmlFreeDoc(document);
  return problem;
}

}  // namespace reply_check
}  // namespace vesko
