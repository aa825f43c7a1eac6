// Type definitions asked for once per session.
#include "repository/type_cache.h"

#include <libcmis/object.hxx>
#include <libcmis/session.hxx>

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "repository/handle_tables.h"

// Keeps type definitions at two levels, so that a repeated lookup can be answered without a
// transfer. At the lower one, type_cache::Perform is a step of the transfer chain and keeps raw
// HTTP answers by handle and URL: it records a first answer while that streams to the caller and
// replays it later. At the upper one, parsed definitions are shared by session address and type
// id, through SessionTypeDefinition and the wrapped getTypeDescription, but only for sessions that
// ShareSessionTypes registered. Each level has its own mutex, and DropTypeDefinitions empties
// both.
extern "C" CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);

namespace vesko {

namespace {

// Bounds, so that a server with endless types cannot fill the memory.
constexpr std::size_t kMaxEntriesPerHandle = 256;
// In bytes: a body of exactly 1048576 is still kept, one byte more is passed on but not kept.
constexpr std::size_t kMaxAnswerSize = 1 << 20;
// Body pieces handed to the caller's write function, as libcurl would.
constexpr std::size_t kPieceSize = CURL_MAX_WRITE_SIZE;

struct Answer {
  std::vector<std::string> headerLines;  // of the final response, status line first
  std::string body;
};

using Kept = HandleTable<std::map<std::string, Answer>>;
Kept& Table() { return Kept::Get(); }

// One answer on its way to the caller, kept as it passes.
struct Recorder {
  const CallerOptions* caller = nullptr;
  Answer answer;
  bool tooBig = false;
};

size_t RecordHeader(char* data, size_t size, size_t count, void* userdata) {
  Recorder& recorder = *static_cast<Recorder*>(userdata);
  const std::string line(data, size * count);
  // Each status line starts a new response, so the headers of an interim answer or a redirect are
  // dropped here and only the last response is replayed.
  if (line.compare(0, 5, "HTTP/") == 0) recorder.answer.headerLines.clear();
  recorder.answer.headerLines.push_back(line);
  const CallerOptions& caller = *recorder.caller;
  // Without a header function the full length is reported as taken; any other count would make
  // libcurl fail the transfer.
  return caller.headerFunction != nullptr ? caller.headerFunction(data, size, count, caller.headerData) : size * count;
}

size_t RecordBody(char* data, size_t size, size_t count, void* userdata) {
  Recorder& recorder = *static_cast<Recorder*>(userdata);
  const size_t length = size * count;
  if (!recorder.tooBig) {
    if (recorder.answer.body.size() + length > kMaxAnswerSize) {
      // Stays set for the rest of the transfer, so a later small piece cannot start a body that
      // lacks its beginning.
      recorder.tooBig = true;
      recorder.answer.body.clear();
    } else {
      recorder.answer.body.append(data, length);
    }
  }
  const CallerOptions& caller = *recorder.caller;
  return caller.writeFunction(data, size, count, caller.writeData);
}

// Hands a kept answer to the caller's functions as libcurl would have.
CURLcode Replay(const CallerOptions& caller, Answer answer) {
  for (std::string& line : answer.headerLines) {
    if (caller.headerFunction != nullptr &&
        caller.headerFunction(&line[0], 1, line.size(), caller.headerData) != line.size())
      return CURLE_WRITE_ERROR;
  }
  // With the usual piece size of 16384, a body of 40000 bytes goes out as 16384, 16384 and 7232.
  // An empty body causes no write call.
  for (std::size_t at = 0; at < answer.body.size(); at += kPieceSize) {
    const std::size_t length = std::min(kPieceSize, answer.body.size() - at);
    if (caller.writeFunction(&answer.body[at], 1, length, caller.writeData) != length) return CURLE_WRITE_ERROR;
  }
  return CURLE_OK;
}

// The shared definitions of the registered sessions, by type id.
struct SharedTypes {
  std::mutex mutex;
  // The presence of a key, even with an empty map, is what marks a session as registered.
  std::unordered_map<const void*, std::map<std::string, libcmis::ObjectTypePtr>> sessions;
};
// Made on first use in static storage and never destroyed, since sessions end in static
// destructors too; its map holds heap memory only while a session is registered, so nothing of
// it is left behind when the module is unloaded.
SharedTypes& Shared() {
  alignas(SharedTypes) static unsigned char storage[sizeof(SharedTypes)];
  static SharedTypes* const shared = new (storage) SharedTypes();
  return *shared;
}

// The object's own members that the library's type reading fills.
struct ObjectMembers : libcmis::Object {
  // Naming the member through the derived struct gives access to it, while the pointer's type is
  // still that of a libcmis::Object member. It therefore applies to any object, and no
  // ObjectMembers is ever created.
  static constexpr libcmis::ObjectTypePtr libcmis::Object::*kType = &ObjectMembers::m_typeDescription;
  static constexpr libcmis::Session* libcmis::Object::*kSession = &ObjectMembers::m_session;
};

}  // namespace

void DropTypeDefinitions() {
  {
    Kept& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The swap also frees the table's own buckets, which clear() may keep.
    decltype(table.entries)().swap(table.entries);
  }
  SharedTypes& shared = Shared();
  std::lock_guard<std::mutex> lock(shared.mutex);
  // Only the definitions go; the sessions stay registered and fill up again on the next lookups.
  for (auto& session : shared.sessions) session.second.clear();
}

void ShareSessionTypes(const void* session) {
  if (session == nullptr) return;
  SharedTypes& shared = Shared();
  std::lock_guard<std::mutex> lock(shared.mutex);
  // Inserts an empty map for a new session; for one already registered it changes nothing.
  shared.sessions[session];
}

// The key is a bare address, so this has to run when a session ends: a later session at the same
// address would otherwise be given its types.
void ForgetSessionTypes(const void* session) {
  SharedTypes& shared = Shared();
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.sessions.erase(session);
  if (shared.sessions.empty()) decltype(shared.sessions)().swap(shared.sessions);
}

libcmis::ObjectTypePtr SessionTypeDefinition(libcmis::Session& session, const std::string& typeId) {
  SharedTypes& shared = Shared();
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    const auto registered = shared.sessions.find(&session);
    if (registered != shared.sessions.end()) {
      const auto found = registered->second.find(typeId);
      if (found != registered->second.end()) return found->second;
    }
  }
  // The library is asked with the mutex released, so other threads' lookups need not wait for it.
  // The session is then looked up again, since it may have been forgotten meanwhile. If two
  // threads read the same type, emplace keeps the first one stored.
  libcmis::ObjectTypePtr type = session.getType(typeId);
  if (type) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    const auto registered = shared.sessions.find(&session);
    if (registered != shared.sessions.end()) registered->second.emplace(typeId, type);
  }
  return type;
}

bool IsTypeDefinitionUrl(const std::string& url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return false;
  bool matches = false;
  char* path = nullptr;
  char* query = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_PATH, &path, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_QUERY, &query, 0) == CURLUE_OK) {
    // The "&" put in front lets the first parameter match like any later one: "/a/type?id=x" gives
    // "&id=x" and matches, while "/a/type?typeid=x" and "/a/types?id=x" do not. A URL without a
    // query has already failed at curl_url_get.
    const std::string p(path), q("&" + std::string(query));
    const bool typePath = p.size() >= 5 && p.compare(p.size() - 5, 5, "/type") == 0;
    matches = typePath && q.find("&id=") != std::string::npos;
  }
  curl_free(path);
  curl_free(query);
  curl_url_cleanup(parsed);
  return matches;
}

namespace type_cache {

CURLcode Perform(CURL* handle, const CallerOptions& caller, PerformStep next) {
  // A caller without a write function is passed on untouched, because RecordBody and Replay call
  // that function unchecked.
  if (!caller.isGet() || caller.writeFunction == nullptr || !IsTypeDefinitionUrl(caller.url))
    return next(handle, caller);
  Kept& table = Table();
  {
    std::unique_lock<std::mutex> lock(table.mutex);
    const auto session = table.entries.find(handle);
    if (session != table.entries.end()) {
      const auto found = session->second.find(caller.url);
      if (found != session->second.end()) {
        // Copied under the lock and replayed after unlocking, so the caller's functions run
        // without the table's mutex and the entry may be dropped meanwhile.
        Answer answer = found->second;
        lock.unlock();
        return Replay(caller, std::move(answer));
      }
    }
  }

  Recorder recorder;
  recorder.caller = &caller;
  // Set through the real function, so the transport layer's record of the handle still names the
  // caller's own functions.
  __real_curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, RecordHeader);
  __real_curl_easy_setopt(handle, CURLOPT_HEADERDATA, &recorder);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, RecordBody);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEDATA, &recorder);
  // The reply checks further in hand the reply they checked to the recorder.
  CallerOptions recording = caller;
  recording.headerFunction = RecordHeader;
  recording.headerData = &recorder;
  recording.writeFunction = RecordBody;
  recording.writeData = &recorder;
  const CURLcode result = next(handle, recording);
  // The recorder lives on this stack frame, so the caller's functions go back on the handle
  // whatever the result; otherwise it would keep pointers to a dead object.
  __real_curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, caller.headerFunction);
  __real_curl_easy_setopt(handle, CURLOPT_HEADERDATA, caller.headerData);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, caller.writeFunction);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEDATA, caller.writeData);

  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // Failed transfers, other statuses and oversized bodies are not kept, so the next request for
  // that URL goes to the server again.
  if (result == CURLE_OK && status == 200 && !recorder.tooBig) {
    std::lock_guard<std::mutex> lock(table.mutex);
    std::map<std::string, Answer>& session = table.entries[handle];
    // Nothing is evicted: once a handle holds 256 answers, further URLs are transferred every
    // time.
    if (session.size() < kMaxEntriesPerHandle) session[caller.url] = std::move(recorder.answer);
  }
  return result;
}

// The transport layer calls this at curl_easy_cleanup but not at curl_easy_reset, so kept answers
// outlive a reset, yet never pass to a new handle at the same address.
void Forget(CURL* handle) {
  Kept& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.Erase(handle);
}

}  // namespace type_cache
}  // namespace vesko

extern "C" {
// The linker's --wrap names for the mangled member function; the object it is called on arrives as
// an ordinary first argument.
libcmis::ObjectTypePtr __real__ZN7libcmis6Object18getTypeDescriptionEv(libcmis::Object* object);

// libcmis::Object::getTypeDescription.
libcmis::ObjectTypePtr __wrap__ZN7libcmis6Object18getTypeDescriptionEv(libcmis::Object* object) {
  using vesko::ObjectMembers;
  // A reference to the object's own member, so the assignment further down also fills the object
  // and its next call goes straight to the library's function.
  libcmis::ObjectTypePtr& own = object->*ObjectMembers::kType;
  const libcmis::Session* session = object->*ObjectMembers::kSession;
  if (own || session == nullptr) return __real__ZN7libcmis6Object18getTypeDescriptionEv(object);
  const std::string typeId = object->getType();
  vesko::SharedTypes& shared = vesko::Shared();
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    const auto registered = shared.sessions.find(session);
    if (registered == shared.sessions.end()) return __real__ZN7libcmis6Object18getTypeDescriptionEv(object);
    const auto found = registered->second.find(typeId);
    if (found != registered->second.end()) return own = found->second;
  }
  // Read as the library does (a failure keeps nothing), then shared.
  libcmis::ObjectTypePtr type = __real__ZN7libcmis6Object18getTypeDescriptionEv(object);
  if (type) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    const auto registered = shared.sessions.find(session);
    // Skipped when the session was forgotten during the read, so that an ended session is not
    // registered anew.
    if (registered != shared.sessions.end()) registered->second.emplace(typeId, type);
  }
  return type;
}
}
