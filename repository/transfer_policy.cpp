// The rules every transfer of the module follows, libcmis's requests and the account client's
// alike.
#include "repository/transfer_policy.h"

#include <atomic>
#include <string>

#include "repository/connector_session.h"

// The options go straight to libcurl: the transport layer's bookkeeping (transport.cpp) is for
// the options the library and the connector set, not for the policy's own.
extern "C" CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);

namespace vesko {
namespace {

std::atomic<long> stallLimitSeconds{60};
std::atomic<std::size_t> replySizeCap{std::size_t(64) << 20};

thread_local LimitReached lastLimit = LimitReached::None;

std::atomic<bool> allTransfersStopping{false};

thread_local const std::atomic<bool>* threadStop = nullptr;

// What the progress callback knows of the transfer this thread runs (one at a time).
struct TransferWatch {
  ReplyKind kind = ReplyKind::Capped;
  curl_off_t moved = -1;  // bytes sent and received when the callback last saw a change
  std::chrono::steady_clock::time_point lastMove;
};
thread_local TransferWatch watch;

// libcurl calls this at least once a second while a transfer runs, also while it connects or
// waits for an answer; a non-zero answer ends the transfer (CURLE_ABORTED_BY_CALLBACK).
int WatchTransfer(void* data, curl_off_t, curl_off_t received, curl_off_t toSend, curl_off_t sent) {
  if (TransferStopRequested()) {
    lastLimit = LimitReached::StopRequested;
    return 1;
  }
  TransferWatch& state = *static_cast<TransferWatch*>(data);
  if (state.kind == ReplyKind::Capped && received > 0 && static_cast<std::size_t>(received) > replySizeCap.load()) {
    lastLimit = LimitReached::ReplyTooLarge;
    return 1;
  }
  const auto now = std::chrono::steady_clock::now();
  if (received + sent != state.moved) {
    state.moved = received + sent;
    state.lastMove = now;
    return 0;
  }
  // The whole body is out and no answer has come yet: the server is at work.
  const bool awaitingAnswer = toSend > 0 && sent >= toSend && received == 0;
  if (!awaitingAnswer && now - state.lastMove >= std::chrono::seconds(stallLimitSeconds.load())) {
    lastLimit = LimitReached::Stalled;
    return 1;
  }
  return 0;
}

}  // namespace

ThreadStopRequest::ThreadStopRequest(const std::atomic<bool>& flag) : previous_(threadStop) { threadStop = &flag; }

ThreadStopRequest::~ThreadStopRequest() { threadStop = previous_; }

void SetAllTransfersStopping(bool stopping) { allTransfersStopping.store(stopping); }

bool TransferStopRequested() { return allTransfersStopping.load() || (threadStop != nullptr && threadStop->load()); }

bool StopRequestedOnThisThread() {
  return TransferStopRequested() || (SessionInstance != nullptr && SessionInstance->stopRequested.load());
}

void RequireModernTls(CURL* handle) {
  __real_curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  __real_curl_easy_setopt(handle, CURLOPT_PROXY_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
}

void ApplyServerTrust(CURL* handle) {
  __real_curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  __real_curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  RequireModernTls(handle);
  const std::string bundle = CaCertPath;
  if (bundle.empty()) return;
  // The bundle alone: libcurl would also trust every authority of its built-in CA folder.
  __real_curl_easy_setopt(handle, CURLOPT_CAINFO, bundle.c_str());
  __real_curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  __real_curl_easy_setopt(handle, CURLOPT_PROXY_CAINFO, bundle.c_str());
  __real_curl_easy_setopt(handle, CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
}

void ApplyTransferLimits(CURL* handle, ReplyKind kind) {
  lastLimit = LimitReached::None;
  const long stall = stallLimitSeconds.load();
  __real_curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  __real_curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, stall);
  // The stall limit is WatchTransfer's: libcurl's low-speed limit would also cut the wait for
  // an answer to a body already sent.
  __real_curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 0L);
  __real_curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 0L);
  if (kind == ReplyKind::Capped)
    __real_curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(replySizeCap.load()));
  else
    __real_curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(0));
  watch = TransferWatch();
  watch.kind = kind;
  watch.lastMove = std::chrono::steady_clock::now();
  __real_curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &WatchTransfer);
  __real_curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &watch);
  __real_curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

void ApplyTransferPolicy(CURL* handle) {
  ApplyServerTrust(handle);
  ApplyTransferLimits(handle, ReplyKind::Capped);
}

std::chrono::seconds StallLimit() { return std::chrono::seconds(stallLimitSeconds.load()); }

void SetStallLimit(std::chrono::seconds limit) { stallLimitSeconds.store(static_cast<long>(limit.count())); }

std::size_t ReplySizeCap() { return replySizeCap.load(); }

void SetReplySizeCap(std::size_t bytes) { replySizeCap.store(bytes); }

LimitReached TakeLimitReached() {
  const LimitReached reached = lastLimit;
  lastLimit = LimitReached::None;
  return reached;
}

}  // namespace vesko
