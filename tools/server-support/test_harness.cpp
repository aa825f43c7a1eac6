// What every test server of this project shares.
#include "tools/server-support/test_harness.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <regex.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "tools/server-support/base64.h"

namespace vtools {
namespace {

thread_local bool droppedOnThisThread = false;
thread_local std::optional<Fault> deferredFault;
thread_local std::optional<size_t> truncateAfter;
thread_local std::optional<int> trickleEvery;
thread_local std::optional<int> answerLate;
thread_local std::optional<size_t> shortenTo;

// The answer of a status or redirect fault; a redirect's body already holds its Location.
void answerWith(const Fault& fault, httplib::Response& res) {
  res.status = fault.status;
  if (fault.action == Fault::Action::Redirect) {
    res.set_header("Location", fault.body);
    res.set_content("", "text/plain");
  } else {
    res.set_content(fault.body, "text/plain");
  }
}

// Lets only the first `limit` bytes of the answer's body out; then the connection is closed,
// as if the server had gone away in the middle of the transfer. The headers still announce the
// whole length.
void truncateBody(httplib::Response& res, size_t limit) {
  if (res.content_provider_) {
    // httplib keeps the provider in a public member of Response; it has no accessor.
    httplib::ContentProvider inner = std::move(res.content_provider_);
    res.content_provider_ = [inner, limit](size_t offset, size_t length, httplib::DataSink& sink) {
      if (offset >= limit) return false;
      return inner(offset, std::min(length, limit - offset), sink);
    };
    return;
  }
  auto body = std::make_shared<std::string>(std::move(res.body));
  res.body.clear();
  std::string type = res.get_header_value("Content-Type");
  res.headers.erase("Content-Type");
  res.set_content_provider(body->size(), type, [body, limit](size_t offset, size_t length, httplib::DataSink& sink) {
    if (offset >= limit) return false;
    return sink.write(body->data() + offset, std::min(length, limit - offset));
  });
}

// Lets the answer's body out one byte at a time, `pause` before each: a server that never
// stalls long enough for a low-speed limit, and never ends in good time either.
void trickleBody(httplib::Response& res, std::function<void()> pause) {
  std::shared_ptr<std::string> body;
  httplib::ContentProvider inner;
  size_t length = 0;
  if (res.content_provider_) {
    inner = std::move(res.content_provider_);
    length = res.content_length_;
  } else {
    body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    length = body->size();
  }
  std::string type = res.get_header_value("Content-Type");
  res.headers.erase("Content-Type");
  res.set_content_provider(length, type, [body, inner, pause](size_t offset, size_t, httplib::DataSink& sink) {
    pause();
    if (body) return offset < body->size() && sink.write(body->data() + offset, 1);
    return inner(offset, 1, sink);
  });
}

// The answer's body becomes its first `limit` bytes, and its headers announce just that: a
// whole, well-formed answer that is shorter than what was asked for. httplib has put the
// length into the headers before this runs, so it is put there again.
void shortenBody(httplib::Response& res, size_t limit) {
  if (res.content_provider_) {
    if (res.is_chunked_content_provider_ || res.content_length_ <= limit) return;
    res.content_length_ = limit;  // the provider is asked for this much and no more
  } else if (res.body.size() > limit) {
    res.body.resize(limit);
  } else {
    return;
  }
  res.headers.erase("Content-Length");
  res.set_header("Content-Length", std::to_string(limit));
}

std::string textOfAddress(const sockaddr_storage& address, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  }
  return text;
}

// Calls `visit(fd, localPort, peerAddress, peerPort)` for each connected socket of the
// process until it returns false.
template <typename Visit>
void forEachConnection(Visit visit) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) {
    int fd = std::atoi(entry->d_name);
    if (fd <= 2) continue;
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) continue;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) continue;
    int localPort = 0, peerPort = 0;
    textOfAddress(local, localPort);
    std::string peerAddress = textOfAddress(peer, peerPort);
    if (!visit(fd, localPort, peerAddress, peerPort)) break;
  }
  ::closedir(dir);
}

// The connection a request came on, found among the process's sockets by its two ends.
int socketOf(const httplib::Request& request) {
  int found = -1;
  forEachConnection([&](int fd, int localPort, const std::string& peerAddress, int peerPort) {
    if (localPort == request.local_port && peerPort == request.remote_port && peerAddress == request.remote_addr) {
      found = fd;
      return false;
    }
    return true;
  });
  return found;
}

// httplib's workers look whether their server still listens only between requests, so a
// stopped server would wait out the keep-alive time-out of every idle connection. Shutting the
// reading side of the connections ends the idle ones at once; an answer being written still
// goes out whole.
void endConnectionsOn(int port) {
  forEachConnection([port](int fd, int localPort, const std::string&, int) {
    if (localPort == port) ::shutdown(fd, SHUT_RD);
    return true;
  });
}

// Resets the connection: the client gets no answer at all. The descriptor stays open for
// httplib, which then fails to write and closes it.
void dropConnection(const httplib::Request& request) {
  int fd = socketOf(request);
  if (fd < 0) return;
  linger hard{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::shutdown(fd, SHUT_RDWR);
}

std::string bindAddressOf(const std::string& host) {
  const std::string suffix = ".localhost";
  if (host == "localhost" ||
      (host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0)) {
    return "127.0.0.1";
  }
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

// httplib's default options add SO_REUSEPORT, with which a second server on a port another one
// holds starts and takes a share of its connections. SO_REUSEADDR alone only lets a server
// listen again on its port while old connections linger.
void reuseAddressOnly(socket_t sock) {
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Why a listener on host:port cannot be had, found by trying as httplib does.
std::string whyNotListening(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0) return gai_strerror(error);
  std::string why = "no address to listen on";
  for (addrinfo* at = found; at; at = at->ai_next) {
    int sock = ::socket(at->ai_family, at->ai_socktype, at->ai_protocol);
    if (sock < 0) {
      why = std::strerror(errno);
      continue;
    }
    reuseAddressOnly(sock);
    int failed = ::bind(sock, at->ai_addr, at->ai_addrlen) != 0 || ::listen(sock, 5) != 0;
    int error = errno;
    ::close(sock);
    if (!failed) {
      why = "the address could not be used";
      continue;
    }
    why = error == EADDRINUSE ? "the port is in use by another program" : std::strerror(error);
    break;
  }
  ::freeaddrinfo(found);
  return why;
}

int intParam(const httplib::Request& request, const char* name, int fallback) {
  if (!request.has_param(name)) return fallback;
  try {
    return std::stoi(request.get_param_value(name));
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace

// --- RequestLog -------------------------------------------------------------------------

bool RequestLog::openFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "a");
  return file_ != nullptr;
}

RequestLog::~RequestLog() {
  if (file_) std::fclose(file_);
}

void RequestLog::add(const std::string& method, const std::string& target, const std::string& user, int status) {
  // Targets come percent-encoded from the wire; a raw space or control character would
  // break the line format, so it is encoded here as well.
  std::string safeTarget;
  for (unsigned char c : targetFilter_ ? targetFilter_(target) : target) {
    if (c <= 0x20 || c == 0x7F) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      safeTarget += hex;
    } else {
      safeTarget += static_cast<char>(c);
    }
  }
  std::string safeUser = user.empty() ? "-" : percentEncode(user);
  std::string line =
      method + " " + (safeTarget.empty() ? "-" : safeTarget) + " " + safeUser + " " + std::to_string(status);
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(line);
  if (file_) {
    std::fprintf(file_, "%s\n", line.c_str());
    std::fflush(file_);
  }
}

std::string RequestLog::text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string all;
  for (const auto& line : lines_) all += line + "\n";
  return all;
}

void RequestLog::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

// --- Pattern ----------------------------------------------------------------------------

Pattern::Pattern(const std::string& expression) {
  auto* compiled = new regex_t;
  int error = ::regcomp(compiled, expression.c_str(), REG_EXTENDED | REG_NOSUB);
  if (error != 0) {
    char message[256];
    ::regerror(error, compiled, message, sizeof message);
    delete compiled;
    throw std::invalid_argument(message);
  }
  compiled_ = std::shared_ptr<void>(compiled, [](void* p) {
    ::regfree(static_cast<regex_t*>(p));
    delete static_cast<regex_t*>(p);
  });
}

bool Pattern::foundIn(const std::string& text) const {
  return ::regexec(static_cast<const regex_t*>(compiled_.get()), text.c_str(), 0, nullptr, 0) == 0;
}

// --- FaultSet ---------------------------------------------------------------------------

void FaultSet::add(Fault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(std::move(fault));
}

void FaultSet::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

std::optional<Fault> FaultSet::take(const std::string& method, const std::string& target) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (!it->method.empty() && it->method != method) continue;
    if (it->pattern && !it->pattern->foundIn(target)) continue;
    Fault taken = *it;
    if (it->remaining > 0 && --it->remaining == 0) faults_.erase(it);
    return taken;
  }
  return std::nullopt;
}

// --- credentials ------------------------------------------------------------------------

bool hasRequestBody(const httplib::Request& request) {
  if (request.has_header("Transfer-Encoding")) return true;
  return request.has_header("Content-Length") && request.get_header_value("Content-Length") != "0";
}

std::optional<std::pair<std::string, std::string>> basicCredentialsOf(const httplib::Request& request) {
  if (!request.has_header("Authorization")) return std::nullopt;
  std::string value = request.get_header_value("Authorization");
  const std::string scheme = "basic ";
  if (value.size() <= scheme.size()) return std::nullopt;
  for (size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(value[i])) != scheme[i]) return std::nullopt;
  }
  auto decoded = base64Decode(value.substr(scheme.size()));
  if (!decoded) return std::nullopt;
  size_t colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return std::make_pair(decoded->substr(0, colon), decoded->substr(colon + 1));
}

std::string basicUserOf(const httplib::Request& request) {
  auto credentials = basicCredentialsOf(request);
  return credentials ? credentials->first : std::string();
}

// --- URL components ---------------------------------------------------------------------

std::string percentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string percentEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// --- ServerRunner -----------------------------------------------------------------------

ServerRunner::ServerRunner(std::unique_ptr<httplib::Server> service) : service_(std::move(service)) {
  // Enough workers that a few stalled requests do not hold up the others.
  service_->new_task_queue = [] { return new httplib::ThreadPool(24); };
  control_.new_task_queue = [] { return new httplib::ThreadPool(4); };
  // Answers go out at once: without this, the headers and body of an answer on a kept-alive
  // connection wait out the client's delayed acknowledgement (some 40 ms a request).
  service_->set_tcp_nodelay(true);
  // A client may take its time before its first bytes: one whose TLS library reads the system's
  // whole CA folder first (seconds under the sanitizers) must not find its handshake given up.
  service_->set_read_timeout(30, 0);
  service_->set_socket_options(reuseAddressOnly);
  control_.set_socket_options(reuseAddressOnly);
  // A request that gives neither a length nor chunks has no body (curl -X POST URL sends such
  // a POST); httplib would wait for one and answer 400, so the control channel says so.
  control_.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    if (!req.has_header("Content-Length") && req.get_header_value("Transfer-Encoding").empty())
      const_cast<httplib::Request&>(req).headers.emplace("Content-Length", "0");
    return httplib::Server::HandlerResponse::Unhandled;
  });
}

ServerRunner::~ServerRunner() {
  stopping_ = true;
  sleepWake_.notify_all();
  control_.stop();  // no new timers from here on
  if (controlThread_.joinable()) controlThread_.join();
  {
    std::lock_guard<std::mutex> lock(timersMutex_);
    for (auto& timer : timers_) timer.join();
  }
  std::lock_guard<std::mutex> lock(listenMutex_);
  stopService();
}

void ServerRunner::sleepFor(std::chrono::milliseconds ms) {
  std::unique_lock<std::mutex> lock(sleepMutex_);
  sleepWake_.wait_for(lock, ms, [this] { return stopping_.load(); });
}

void ServerRunner::installHooks() {
  service_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    droppedOnThisThread = false;
    deferredFault.reset();
    truncateAfter.reset();
    trickleEvery.reset();
    answerLate.reset();
    shortenTo.reset();
    if (auto fault = faults_.take(req.method, req.target)) {
      switch (fault->action) {
        case Fault::Action::Status:
          if (deferBodyFaults_ && hasRequestBody(req)) {
            deferredFault = std::move(fault);
            break;
          }
          answerWith(*fault, res);
          return httplib::Server::HandlerResponse::Handled;
        case Fault::Action::Drop:
          droppedOnThisThread = true;
          log_.add(req.method, req.target, basicUserOf(req), 0);
          dropConnection(req);
          res.status = 500;
          return httplib::Server::HandlerResponse::Handled;
        case Fault::Action::Stall: sleepFor(std::chrono::milliseconds(fault->milliseconds)); break;
        case Fault::Action::Truncate: truncateAfter = fault->bytes; break;
        case Fault::Action::Trickle: trickleEvery = fault->milliseconds; break;
        case Fault::Action::Late: answerLate = fault->milliseconds; break;
        case Fault::Action::Shorten: shortenTo = fault->bytes; break;
        case Fault::Action::Endless:
          // Filler, chunked, for as long as the client reads it.
          res.status = fault->status;
          res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
            static const std::string filler(16384, 'x');
            return !stopping_ && sink.write(filler.data(), filler.size());
          });
          return httplib::Server::HandlerResponse::Handled;
        case Fault::Action::Flood: {
          // `bytes` of filler, chunked: no length announced up front.
          const size_t total = fault->bytes;
          res.status = fault->status;
          res.set_chunked_content_provider("application/atom+xml;type=entry",
                                           [total, sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
                                             if (sent >= total) {
                                               sink.done();
                                               return true;
                                             }
                                             const std::string filler(std::min<size_t>(total - sent, 16384), 'x');
                                             sent += filler.size();
                                             return sink.write(filler.data(), filler.size());
                                           });
          return httplib::Server::HandlerResponse::Handled;
        }
        case Fault::Action::Redirect:
          // To the same target on the origin in `body`.
          fault->body += req.target;
          if (deferBodyFaults_ && hasRequestBody(req)) {
            deferredFault = std::move(fault);
            break;
          }
          answerWith(*fault, res);
          return httplib::Server::HandlerResponse::Handled;
      }
    }
    if (preRouting_) return preRouting_(req, res);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Logged just before the answer is written, so the log follows the order of the answers.
  service_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    deferredFault.reset();
    if (droppedOnThisThread) {
      droppedOnThisThread = false;  // logged with status 0 already
      return;
    }
    if (truncateAfter) {
      truncateBody(res, *truncateAfter);
      truncateAfter.reset();
    }
    if (answerLate) {
      // The work is done; its answer waits.
      sleepFor(std::chrono::milliseconds(*answerLate));
      answerLate.reset();
    }
    if (trickleEvery) {
      const auto every = std::chrono::milliseconds(*trickleEvery);
      trickleBody(res, [this, every] { sleepFor(every); });
      trickleEvery.reset();
    }
    if (shortenTo) {
      shortenBody(res, *shortenTo);
      shortenTo.reset();
    }
    log_.add(req.method, req.target, basicUserOf(req), res.status);
  });
}

bool ServerRunner::answerDeferredFault(httplib::Response& res) {
  if (!deferredFault) return false;
  answerWith(*deferredFault, res);
  deferredFault.reset();
  return true;
}

void ServerRunner::addControlRoutes() {
  control_.Get("/log",
               [this](const httplib::Request&, httplib::Response& res) { res.set_content(log_.text(), "text/plain"); });
  control_.Post("/log/clear", [this](const httplib::Request&, httplib::Response& res) {
    log_.clear();
    res.set_content("", "text/plain");
  });
  control_.Post("/faults", [this](const httplib::Request& req, httplib::Response& res) {
    Fault fault;
    fault.method = req.get_param_value("method");
    try {
      fault.pattern.emplace(req.get_param_value("pattern"));
    } catch (const std::invalid_argument& e) {
      res.status = 400;
      res.set_content(std::string("bad pattern: ") + e.what(), "text/plain");
      return;
    }
    std::string action = req.has_param("action") ? req.get_param_value("action") : "status";
    if (action == "status") {
      fault.action = Fault::Action::Status;
    } else if (action == "drop") {
      fault.action = Fault::Action::Drop;
    } else if (action == "stall") {
      fault.action = Fault::Action::Stall;
    } else if (action == "truncate") {
      fault.action = Fault::Action::Truncate;
    } else if (action == "flood") {
      fault.action = Fault::Action::Flood;
    } else if (action == "redirect") {
      fault.action = Fault::Action::Redirect;
    } else if (action == "trickle") {
      fault.action = Fault::Action::Trickle;
    } else if (action == "late") {
      fault.action = Fault::Action::Late;
    } else if (action == "shorten") {
      fault.action = Fault::Action::Shorten;
    } else if (action == "endless") {
      fault.action = Fault::Action::Endless;
    } else {
      res.status = 400;
      res.set_content("unknown action: " + action, "text/plain");
      return;
    }
    fault.status = intParam(req, "status", 500);
    // A body too long for a query comes as the request's own.
    fault.body = req.body.empty() ? req.get_param_value("body") : req.body;
    fault.milliseconds = intParam(req, "ms", 0);
    fault.bytes = static_cast<size_t>(std::max(0, intParam(req, "bytes", 0)));
    fault.remaining = intParam(req, "times", 1);
    if (fault.status < 100 || fault.status > 599 || fault.milliseconds < 0 || fault.remaining < 0) {
      res.status = 400;
      res.set_content("bad status, ms or times", "text/plain");
      return;
    }
    faults_.add(std::move(fault));
    res.set_content("", "text/plain");
  });
  control_.Post("/faults/clear", [this](const httplib::Request&, httplib::Response& res) {
    faults_.clear();
    res.set_content("", "text/plain");
  });
  control_.Post("/refuse", [this](const httplib::Request& req, httplib::Response& res) {
    refuse(std::chrono::milliseconds(std::max(0, intParam(req, "ms", 0))));
    res.set_content("", "text/plain");
  });
  control_.Post("/accept", [this](const httplib::Request&, httplib::Response& res) {
    accept();
    res.set_content("", "text/plain");
  });
}

bool ServerRunner::listenService() {
  // listenMutex_ held by the caller
  if (!service_->bind_to_port(bindHost_, port_)) return false;
  startServiceThread();
  return true;
}

void ServerRunner::startServiceThread() {
  // listenMutex_ held by the caller. httplib's stop() does nothing until the thread has
  // started serving, so the caller waits for that; then a refusal right after can stop it.
  serviceThread_ = std::thread([this] { service_->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!service_->is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ServerRunner::stopService() {
  // listenMutex_ held by the caller
  service_->stop();
  endConnectionsOn(port_);
  if (serviceThread_.joinable()) serviceThread_.join();
}

void ServerRunner::refuse(std::chrono::milliseconds duration) {
  uint64_t generation;
  {
    std::lock_guard<std::mutex> lock(listenMutex_);
    if (!refusing_) {
      refusing_ = true;
      stopService();
    }
    generation = ++refuseGeneration_;
  }
  if (duration.count() > 0) {
    std::lock_guard<std::mutex> lock(timersMutex_);
    timers_.emplace_back([this, duration, generation] {
      sleepFor(duration);
      std::lock_guard<std::mutex> listening(listenMutex_);
      if (!stopping_ && refusing_ && generation == refuseGeneration_) {
        refusing_ = !listenService();
      }
    });
  }
}

void ServerRunner::accept() {
  std::lock_guard<std::mutex> lock(listenMutex_);
  if (refusing_ && !stopping_) refusing_ = !listenService();
}

int ServerRunner::run(const std::string& host, int port, const std::function<std::string(int)>& serviceUrl) {
  // Signals are taken by sigwait below; every thread started from here on blocks them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  installHooks();
  addControlRoutes();

  bindHost_ = bindAddressOf(host);
  int controlPort = control_.bind_to_any_port("127.0.0.1");
  if (controlPort <= 0) {
    std::cerr << "cannot listen on 127.0.0.1 for the control channel\n";
    return 1;
  }
  {
    std::lock_guard<std::mutex> lock(listenMutex_);
    if (port == 0) {
      port_ = service_->bind_to_any_port(bindHost_);
      if (port_ <= 0) {
        std::cerr << "cannot listen on " << host << ": " << whyNotListening(bindHost_, 0) << "\n";
        return 1;
      }
      startServiceThread();
    } else {
      port_ = port;
      if (!listenService()) {
        std::cerr << "cannot listen on " << host << ":" << port << ": " << whyNotListening(bindHost_, port) << "\n";
        return 1;
      }
    }
  }
  controlThread_ = std::thread([this] { control_.listen_after_bind(); });
  // As for the service: a SIGTERM right after the start-up lines must find the control channel
  // serving, or its stop() would do nothing and the join below would wait for ever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!control_.is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::printf("%s\ncontrol http://127.0.0.1:%d\n", serviceUrl(port_).c_str(), controlPort);
  std::fflush(stdout);

  int received = 0;
  sigwait(&signals, &received);

  stopping_ = true;
  sleepWake_.notify_all();
  {
    std::lock_guard<std::mutex> lock(listenMutex_);
    stopService();
  }
  control_.stop();
  if (controlThread_.joinable()) controlThread_.join();
  return 0;
}

}  // namespace vtools
