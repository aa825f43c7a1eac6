// What every test server of this project shares: the request log, fault injection, a control
// channel on its own loopback listener, a service listener that can refuse connections for a
// while, and the start-up protocol (two lines on standard output) that tests/fixtures/
// server_process.h reads. A server builds its httplib::Server, hands it to a ServerRunner,
// adds its own routes and control read-outs, and calls run().
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vtools {

// One line per request: "METHOD TARGET USER STATUS" (USER "-" when none, STATUS 0 for a
// connection dropped on purpose). Kept in memory for the control channel and, when a file is
// given, appended to it and flushed line by line.
class RequestLog {
 public:
  bool openFile(const std::string& path);
  void add(const std::string& method, const std::string& target, const std::string& user, int status);
  // Rewrites every target before it is kept, for a server whose URLs carry secrets. Set it
  // before the server starts.
  void setTargetFilter(std::function<std::string(const std::string&)> filter) { targetFilter_ = std::move(filter); }
  std::string text() const;
  void clear();
  ~RequestLog();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::FILE* file_ = nullptr;
  std::function<std::string(const std::string&)> targetFilter_;
};

// A POSIX extended regular expression, searched for in a text.
class Pattern {
 public:
  // Throws std::invalid_argument with the compiler's message when the expression is bad.
  explicit Pattern(const std::string& expression);
  bool foundIn(const std::string& text) const;

 private:
  std::shared_ptr<void> compiled_;
};

struct Fault {
  enum class Action { Status, Drop, Stall, Truncate, Flood, Redirect, Trickle, Late, Shorten, Endless };
  std::string method;              // empty: any
  std::optional<Pattern> pattern;  // searched in the request target
  Action action = Action::Status;
  int status = 500;
  std::string body;
  int milliseconds = 0;  // Stall: the wait before the request is handled; Trickle: the wait between bytes
  // Truncate: body bytes sent before the connection is closed; Flood: body size; Shorten: the
  // length the answer is cut to
  size_t bytes = 0;
  int remaining = 1;  // 0: for ever
};

class FaultSet {
 public:
  void add(Fault fault);
  void clear();
  // The first fault that matches and has uses left, with one use taken.
  std::optional<Fault> take(const std::string& method, const std::string& target);

 private:
  std::mutex mutex_;
  std::vector<Fault> faults_;
};

// True when the request announces a body (Content-Length above 0, or chunked).
bool hasRequestBody(const httplib::Request& request);

// The Basic-authentication user name of a request, as sent; empty when there is none.
std::string basicUserOf(const httplib::Request& request);
// User name and password of a Basic Authorization header; nullopt when absent or malformed.
std::optional<std::pair<std::string, std::string>> basicCredentialsOf(const httplib::Request& request);

class ServerRunner {
 public:
  // `service` is an httplib::Server or httplib::SSLServer.
  explicit ServerRunner(std::unique_ptr<httplib::Server> service);
  ~ServerRunner();

  httplib::Server& service() { return *service_; }
  httplib::Server& control() { return control_; }
  RequestLog& log() { return log_; }
  FaultSet& faults() { return faults_; }

  // Handling before the service's routes, run after the faults: authentication, say.
  void setPreRouting(httplib::Server::HandlerWithResponse preRouting) { preRouting_ = std::move(preRouting); }

  // httplib runs the pre-routing step before it reads a request's body, and leaves an unread
  // body on the connection when that step answers. A server whose handlers read bodies turns
  // this on: a status or redirect fault for a request that carries a body is then kept until
  // the handler has read the body and calls answerDeferredFault.
  void deferFaultsOnRequestsWithBody(bool defer) { deferBodyFaults_ = defer; }
  // True when a fault was kept for the current request; `res` then holds its answer.
  bool answerDeferredFault(httplib::Response& res);

  // Binds the service to host:port (port 0: a free one) and the control channel to
  // 127.0.0.1, prints "<serviceUrl(port)>" and "control http://127.0.0.1:<port>" on standard
  // output, and serves until SIGTERM or SIGINT. Returns the process exit code.
  int run(const std::string& host, int port, const std::function<std::string(int)>& serviceUrl);

  // Waits `ms`, or less when the server stops meanwhile.
  void sleepFor(std::chrono::milliseconds ms);

 private:
  void installHooks();
  void addControlRoutes();
  bool listenService();
  void startServiceThread();
  void stopService();
  void refuse(std::chrono::milliseconds duration);
  void accept();

  std::unique_ptr<httplib::Server> service_;
  httplib::Server control_;
  RequestLog log_;
  FaultSet faults_;
  httplib::Server::HandlerWithResponse preRouting_;
  bool deferBodyFaults_ = false;

  std::string bindHost_;
  int port_ = 0;
  std::mutex listenMutex_;
  std::thread serviceThread_;
  std::thread controlThread_;
  std::mutex timersMutex_;
  std::vector<std::thread> timers_;  // re-open the listener after a timed refusal
  bool refusing_ = false;
  uint64_t refuseGeneration_ = 0;

  std::mutex sleepMutex_;
  std::condition_variable sleepWake_;
  std::atomic<bool> stopping_{false};
};

// Percent-decoding of a URL component ("+" stays "+").
std::string percentDecode(const std::string& text);
// Percent-encoding for a query value: everything but unreserved characters.
std::string percentEncode(const std::string& text);

}  // namespace vtools
