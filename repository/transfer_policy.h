// The rules every transfer of the module follows, libcmis's requests and the account client's
// alike: how the server is trusted, which protocol versions are spoken, and when a transfer is
// given up (the session's stop request, a long stall, a reply too large to hold).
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

// Ends the transfer within about a second once the session's stop request (or the thread's
// own, ThreadStopRequest) is set, fails it
// after StallLimit() without a byte moving (also while connecting), and fails a capped reply
// that grows beyond ReplySizeCap(). libcurl uses no signals for these.
void ApplyTransferLimits(CURL* handle, ReplyKind kind);

// Both of the above, for a transfer with a capped reply.
void ApplyTransferPolicy(CURL* handle);

// No byte moving for this long fails a transfer; 60 seconds unless changed (tests shorten it).
std::chrono::seconds StallLimit();
void SetStallLimit(std::chrono::seconds limit);

// The largest reply other than content that a transfer takes; 64 MiB unless changed.
std::size_t ReplySizeCap();
void SetReplySizeCap(std::size_t bytes);

// A worker's own stop request, besides the session's. While one is in place on a thread, the
// transfers that thread makes end on it exactly as they end on the session's stop request, and
// so do the account client's listings. The flag must outlive the scope.
class ThreadStopRequest {
 public:
  explicit ThreadStopRequest(const std::atomic<bool>& flag);
  ~ThreadStopRequest();
  ThreadStopRequest(const ThreadStopRequest&) = delete;
  ThreadStopRequest& operator=(const ThreadStopRequest&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

// Whether the session's stop request or the calling thread's own is set.
bool StopRequestedOnThisThread();

// Why this thread's last transfer was ended by the limits; None when it was not.
enum class LimitReached { None, StopRequested, ReplyTooLarge };
LimitReached TakeLimitReached();

}  // namespace vesko
