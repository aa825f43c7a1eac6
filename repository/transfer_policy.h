// The rules every transfer of the module follows, libcmis's requests and the account client's
// alike: how the server is trusted, which protocol versions are spoken, and when a transfer is
// given up (its work asked to stop, a long stall, a reply too large to hold).
//
// The transport layer (transport.h) applies them to every curl_easy_perform of the process;
// the account client applies them to its multi-handle transfers, which do not pass through
// curl_easy_perform.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>

namespace vesko {

// Server trust: verification of the server's certificate and host name on; TLS 1.2 or later.
// When CaCertPath is set it is the whole trust: the bundle is given and libcurl's built-in CA
// folder is cleared, so a certificate authority that only that folder holds is not trusted.
// Without CaCertPath libcurl's default trust store decides.
void ApplyServerTrust(CURL* handle);

// TLS 1.2 or later, also for a transfer whose certificate checks the library switched off.
void RequireModernTls(CURL* handle);

// What a transfer's reply is: content (a document's bytes, any size) or anything else, which
// is held in memory whole and therefore limited to ReplySizeCap().
enum class ReplyKind { Capped, Content };

// Ends the transfer within about a second once its work is asked to stop (TransferStopRequested),
// fails it after StallLimit() without a byte moving (also while connecting), and fails a
// capped reply that grows beyond ReplySizeCap(). Once a request's whole body has been sent,
// the wait for the answer is not cut by the stall limit: the server may take its time to do
// the work, and only a stop request ends that wait. libcurl uses no signals for these.
void ApplyTransferLimits(CURL* handle, ReplyKind kind);

// Both of the above, for a transfer with a capped reply.
void ApplyTransferPolicy(CURL* handle);

// No byte moving for this long fails a transfer; 60 seconds unless changed (tests shorten it).
std::chrono::seconds StallLimit();
void SetStallLimit(std::chrono::seconds limit);

// The largest reply other than content that a transfer takes; 64 MiB unless changed.
std::size_t ReplySizeCap();
void SetReplySizeCap(std::size_t bytes);

// A worker's own stop request. While one is in place on a thread, the transfers that thread
// makes end on it, and so do the account client's listings. The flag must outlive the scope.
// Scopes nest: the innermost one is the thread's (a step that must still run after its work
// was cancelled, such as asking the server what it holds, puts one in place that nobody sets).
class ThreadStopRequest {
 public:
  explicit ThreadStopRequest(const std::atomic<bool>& flag);
  ~ThreadStopRequest();
  ThreadStopRequest(const ThreadStopRequest&) = delete;
  ThreadStopRequest& operator=(const ThreadStopRequest&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

// Every transfer of the process ends from now on, whatever thread makes it, until this is
// called again with false: the module is going, and nothing may hold up its unload.
void SetAllTransfersStopping(bool stopping);

// Whether the calling thread's transfers must end: its own stop request, or all transfers'.
// The session's stop request does not end a transfer by itself: it stops the work that runs
// when it is made (the workers' own requests are set then), and the account client's
// cancellable requests, which watch it (StopRequestedOnThisThread).
bool TransferStopRequested();

// TransferStopRequested, or the session's stop request.
bool StopRequestedOnThisThread();

// Why this thread's last transfer was ended by the limits; None when it was not.
enum class LimitReached { None, StopRequested, Stalled, ReplyTooLarge };
LimitReached TakeLimitReached();

}  // namespace vesko
