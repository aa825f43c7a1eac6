// The connector's own rules inside libcmis's HTTP transport.
#include "repository/transport.h"

#include <curl/curl.h>

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "repository/basic_auth.h"
#include "repository/connector_session.h"
#include "repository/content_streams.h"
#include "repository/handle_tables.h"
#include "repository/library_state.h"
#include "repository/reply_check.h"
#include "repository/session_origin.h"
#include "repository/transfer_policy.h"
#include "repository/type_cache.h"

extern "C" {
CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);
CURLcode __real_curl_easy_perform(CURL* handle);
void __real_curl_easy_reset(CURL* handle);
void __real_curl_easy_cleanup(CURL* handle);
}

namespace vesko {

namespace {

// What this layer knows of one easy handle since its last reset.
struct HandleState {
  // The library asked for certificate checks to be off (its no-certificate-check flag).
  bool checksOffRequested = false;
  // The last transfer failed certificate verification; the handle has not been reset since.
  bool failedVerification = false;
  std::string verificationError;
  // What the caller set; options.contentDownload: the URL is a document's content URL
  // (ContentDownloadScope), whose reply is not capped.
  CallerOptions options;
};

// What the layer knows of every handle.
using StateTable = HandleTable<HandleState>;
StateTable& Handles() { return StateTable::Get(); }

HandleState Snapshot(CURL* handle) {
  StateTable& table = Handles();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto found = table.entries.find(handle);
  return found == table.entries.end() ? HandleState() : found->second;
}

template <typename Change>
void Update(CURL* handle, Change change) {
  StateTable& table = Handles();
  std::lock_guard<std::mutex> lock(table.mutex);
  change(table.entries[handle]);
}

void Forget(CURL* handle) {
  StateTable& table = Handles();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.Erase(handle);
}

// One content upload running on this thread (UploadContentStream).
struct UploadAttempts {
  int rejectedWith400 = 0;
  // A second HTTP 400: the transfer was reported to the library as done so that it stops
  // retrying; the failure itself is kept here.
  bool rejectedAgain = false;
  std::string rejectionText;
  std::string rejectionUrl;
  CURLcode lastResult = CURLE_OK;
  std::string lastErrorText;
};

thread_local bool downloadUrlPending = false;
thread_local bool lastTransferUnanswered = false;
thread_local FirstTransferFailure* firstFailure = nullptr;
thread_local UploadAttempts* currentUpload = nullptr;

std::string ErrorText(const HandleState& state, CURLcode code) {
  if (state.options.errorBuffer != nullptr && state.options.errorBuffer[0] != '\0') return state.options.errorBuffer;
  return curl_easy_strerror(code);
}

// Trust and limits of every transfer (transfer_policy.h). A session whose certificate checks
// the library switched off keeps them off, but still speaks TLS 1.2 or later only.
void ApplyPolicy(CURL* handle, const HandleState& state) {
  if (state.checksOffRequested)
    RequireModernTls(handle);
  else
    ApplyServerTrust(handle);
  ApplyTransferLimits(handle, state.options.contentDownload ? ReplyKind::Content : ReplyKind::Capped);
}

// A transfer the limits ended says why in its error text.
CURLcode ExplainLimit(const HandleState& state, CURLcode result) {
  if (result != CURLE_ABORTED_BY_CALLBACK) return result;
  const LimitReached reached = TakeLimitReached();
  std::string text;
  if (reached == LimitReached::StopRequested)
    text = "The transfer was stopped";
  else if (reached == LimitReached::Stalled)
    text = "No data moved for " + std::to_string(StallLimit().count()) + " seconds";
  else if (reached == LimitReached::ReplyTooLarge)
    text = "The server's reply is larger than " + std::to_string(ReplySizeCap()) + " bytes";
  else
    return result;
  SetErrorText(state.options, text);
  if (reached == LimitReached::Stalled) return CURLE_OPERATION_TIMEDOUT;
  return reached == LimitReached::ReplyTooLarge ? CURLE_FILESIZE_EXCEEDED : result;
}

// The transfer is being run again after its server failed verification: connect and shake
// hands only, with checks off, so that the certificate can be read (CURLINFO_CERTINFO), close
// that connection at once, and keep the verification failure as the transfer's result.
CURLcode ReadCertificateOnly(CURL* handle, const HandleState& state) {
  __real_curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
  __real_curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
  __real_curl_easy_setopt(handle, CURLOPT_CONNECT_ONLY, 1L);
  __real_curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
  ApplyTransferLimits(handle, ReplyKind::Capped);
  __real_curl_easy_perform(handle);
  __real_curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 0L);
  __real_curl_easy_setopt(handle, CURLOPT_CONNECT_ONLY, 0L);
  SetErrorText(state.options, state.verificationError);
  return CURLE_PEER_FAILED_VERIFICATION;
}

// Follows the transfers of a content upload (the PUTs and the library's re-read after them);
// returns the result to give the library.
//
// The library answers an HTTP 400 to an upload by sending the body again base64-encoded, and
// would go on doing so for as long as the server keeps answering 400. The second 400 is
// therefore handed to the library as a finished transfer: its own status check fails the
// upload without a further retry, and UploadContentStream puts the 400's usual conversion in
// place of that failure.
CURLcode FollowUpload(CURL* handle, const HandleState& state, CURLcode result, UploadAttempts& upload) {
  upload.lastResult = result;
  upload.lastErrorText = result == CURLE_OK ? std::string() : ErrorText(state, result);
  if (!state.options.upload || result != CURLE_HTTP_RETURNED_ERROR) return result;
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (status == 400 && ++upload.rejectedWith400 > 1) {
    upload.rejectedAgain = true;
    upload.rejectionText = upload.lastErrorText;
    upload.rejectionUrl = state.options.url;
    return CURLE_OK;
  }
  return result;
}

// The library's conversion of a transfer answered with HTTP 400.
libcmis::Exception RejectedUploadError(const UploadAttempts& upload) {
  return libcmis::Exception("CURL error - " + std::to_string(int(CURLE_HTTP_RETURNED_ERROR)) + ": " +
                                upload.rejectionText + ": " + upload.rejectionUrl,
                            "invalidArgument");
}

// A transfer below the kept type definitions: the reply checks, the content streams, the
// credentials, then libcurl. The content streams put the caller's own functions back after
// a download: they work with what the caller set, not with the kept definitions' recorder.
CURLcode CheckedTransfer(CURL* handle, const CallerOptions& caller) {
  std::string problem;
  const CURLcode result = reply_check::Perform(
      handle, caller,
      [](CURL* h, const CallerOptions&) {
        return content_streams::Perform(h, Snapshot(h).options, [](CURL* inner, const CallerOptions& options) {
          return basic_auth::Perform(inner, options, __real_curl_easy_perform);
        });
      },
      problem);
  if (!problem.empty()) SetErrorText(caller, problem);
  return result;
}

}  // namespace

void SetErrorText(const CallerOptions& caller, const std::string& text) {
  if (caller.errorBuffer == nullptr) return;
  std::strncpy(caller.errorBuffer, text.c_str(), CURL_ERROR_SIZE - 1);
  caller.errorBuffer[CURL_ERROR_SIZE - 1] = '\0';
}

bool LastTransferGotNoAnswer() { return lastTransferUnanswered; }

ContentDownloadScope::ContentDownloadScope() { downloadUrlPending = true; }

ContentDownloadScope::~ContentDownloadScope() { downloadUrlPending = false; }

FirstTransferFailure::FirstTransferFailure() : outer_(firstFailure) { firstFailure = this; }

FirstTransferFailure::~FirstTransferFailure() { firstFailure = outer_; }

void FirstTransferFailure::Note(CURL* handle, CURLcode result) {
  FirstTransferFailure* record = firstFailure;
  if (record == nullptr || record->failed_) return;
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (result == CURLE_OK && status < 400) return;
  record->failed_ = true;
  record->code_ = result;
  record->httpStatus_ = status;
  record->leftOrigin_ = result == CURLE_UNSUPPORTED_PROTOCOL || LeftHandleOrigin(handle);
}

std::string WithRedirectFollow(const std::string& contentUrl) {
  return contentUrl + (contentUrl.find('?') == std::string::npos ? "?" : "&") + "redirectFollow=1";
}

void UploadContentStream(libcmis::Document& document, boost::shared_ptr<std::ostream> stream,
                         const std::string& contentType, const std::string& fileName, bool overwrite) {
  UploadAttempts upload;
  currentUpload = &upload;
  struct EndOfUpload {
    ~EndOfUpload() { currentUpload = nullptr; }
  } endOfUpload;

  try {
    document.setContentStream(stream, contentType, fileName, overwrite);
  } catch (const libcmis::Exception&) {
    if (upload.rejectedAgain) throw RejectedUploadError(upload);
    if (upload.lastResult == CURLE_COULDNT_CONNECT)
      throw libcmis::Exception(upload.lastErrorText, "CURLE_COULDNT_CONNECT");
    throw;
  }
  if (upload.rejectedAgain) throw RejectedUploadError(upload);
}

}  // namespace vesko

using vesko::HandleState;

extern "C" {

CURLcode __wrap_curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    const long value = va_arg(arguments, long);
    result = __real_curl_easy_setopt(handle, option, value);
    if (result == CURLE_OK &&
        (option == CURLOPT_SSL_VERIFYPEER || option == CURLOPT_SSL_VERIFYHOST || option == CURLOPT_UPLOAD ||
         option == CURLOPT_POST || option == CURLOPT_NOBODY || option == CURLOPT_HTTPAUTH)) {
      vesko::Update(handle, [&](HandleState& state) {
        if (option == CURLOPT_HTTPAUTH)
          state.options.httpAuth = value;
        else if (option == CURLOPT_UPLOAD)
          state.options.upload = value != 0;
        else if (option == CURLOPT_POST)
          state.options.post = value != 0;
        else if (option == CURLOPT_NOBODY)
          state.options.noBody = value != 0;
        else if (value == 0)
          state.checksOffRequested = true;
      });
    }
  } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
    result = __real_curl_easy_setopt(handle, option, va_arg(arguments, curl_off_t));
  } else {
    // Object, string and function pointers, and blobs.
    void* value = va_arg(arguments, void*);
    std::string rewrittenUrl;
    if (option == CURLOPT_URL && value != nullptr && vesko::downloadUrlPending) {
      vesko::downloadUrlPending = false;
      rewrittenUrl = vesko::WithRedirectFollow(static_cast<const char*>(value));
      value = &rewrittenUrl[0];  // libcurl keeps its own copy
    }
    if (option == CURLOPT_COOKIEFILE && value != nullptr && *static_cast<const char*>(value) == '\0') {
      // "" names no file and only switches the cookie engine on (the library does so before
      // every request). libcurl keeps such names in a list that curl_easy_reset loses without
      // freeing it; COOKIELIST switches the engine on without that list. The handle's cookies
      // live on across resets either way.
      result = __real_curl_easy_setopt(handle, CURLOPT_COOKIELIST, "");
    } else {
      result = __real_curl_easy_setopt(handle, option, value);
    }
    if (result == CURLE_OK)
      vesko::Update(handle, [&](HandleState& state) {
        vesko::CallerOptions& options = state.options;
        switch (option) {
          case CURLOPT_URL:
            options.url = value != nullptr ? static_cast<const char*>(value) : "";
            options.contentDownload = !rewrittenUrl.empty();
            break;
          case CURLOPT_ERRORBUFFER: options.errorBuffer = static_cast<char*>(value); break;
          case CURLOPT_WRITEFUNCTION: options.writeFunction = reinterpret_cast<curl_write_callback>(value); break;
          case CURLOPT_WRITEDATA: options.writeData = value; break;
          case CURLOPT_HEADERFUNCTION: options.headerFunction = reinterpret_cast<curl_write_callback>(value); break;
          case CURLOPT_HEADERDATA: options.headerData = value; break;
          case CURLOPT_READFUNCTION: options.readFunction = reinterpret_cast<curl_read_callback>(value); break;
          case CURLOPT_READDATA: options.readData = value; break;
          case CURLOPT_CUSTOMREQUEST: options.customRequest = value != nullptr; break;
          default: break;
        }
      });
  }
  va_end(arguments);
  return result;
}

CURLcode __wrap_curl_easy_perform(CURL* handle) {
  // A transfer refused before anything was sent has a known outcome: nothing was done.
  vesko::lastTransferUnanswered = false;
  const HandleState state = vesko::Snapshot(handle);
  if (state.failedVerification) return vesko::ReadCertificateOnly(handle, state);

  std::string refusal;
  CURLcode result = vesko::ApplyOriginRules(handle, state.options.url, refusal);
  if (result != CURLE_OK) {
    vesko::SetErrorText(state.options, refusal);
  } else {
    vesko::ApplyPolicy(handle, state);
    // Type definitions kept for the session first: a kept one needs no transfer at all.
    result = vesko::ExplainLimit(state, vesko::type_cache::Perform(handle, state.options, vesko::CheckedTransfer));
  }
  long status = 0;
  if (result != CURLE_OK) curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  vesko::lastTransferUnanswered = result != CURLE_OK && status < 200;
  if (result == CURLE_PEER_FAILED_VERIFICATION) {
    const std::string error = vesko::ErrorText(state, result);
    vesko::Update(handle, [&](HandleState& s) {
      s.failedVerification = true;
      s.verificationError = error;
    });
  }
  vesko::FirstTransferFailure::Note(handle, result);
  if (vesko::currentUpload != nullptr) result = vesko::FollowUpload(handle, state, result, *vesko::currentUpload);
  return result;
}

void __wrap_curl_easy_reset(CURL* handle) {
  __real_curl_easy_reset(handle);
  vesko::Forget(handle);
  vesko::reply_check::Forget(handle);
}

void __wrap_curl_easy_cleanup(CURL* handle) {
  vesko::basic_auth::Forget(handle);
  vesko::type_cache::Forget(handle);
  vesko::Forget(handle);
  vesko::ForgetHandleOrigin(handle);
  vesko::reply_check::Forget(handle);
  __real_curl_easy_cleanup(handle);
  if (handle != nullptr) vesko::NoteHandleGone();
}

}  // extern "C"
