// What the caller -- libcmis, or the connector's own code -- set on a libcurl easy handle since
// its last reset, as the transport layer (transport.cpp) keeps it for the transfer rules that
// run around curl_easy_perform (type_cache.cpp, reply_check.cpp, content_streams.cpp,
// basic_auth.cpp).
#pragma once

#include <curl/curl.h>

#include <string>

namespace vesko {

struct CallerOptions {
  curl_write_callback writeFunction = nullptr;
  void* writeData = nullptr;
  curl_write_callback headerFunction = nullptr;
  void* headerData = nullptr;
  curl_read_callback readFunction = nullptr;
  void* readData = nullptr;
  bool upload = false;         // CURLOPT_UPLOAD
  bool post = false;           // CURLOPT_POST
  bool customRequest = false;  // CURLOPT_CUSTOMREQUEST
  bool noBody = false;         // CURLOPT_NOBODY
  long httpAuth = 0;           // CURLOPT_HTTPAUTH
  char* errorBuffer = nullptr;
  std::string url;
  // The URL is a document's content URL that ContentDownloadScope rewrote.
  bool contentDownload = false;

  // A plain GET: no body to send, no other method.
  bool isGet() const { return !upload && !post && !customRequest && !noBody; }
};

// The next step of a transfer: the rules further in and, last, the real curl_easy_perform.
// `caller` holds what the caller set, as the step further out hands it on: one that reads the
// reply on its way to the caller (type_cache.cpp) puts its own write and header functions in
// place of the caller's.
using PerformStep = CURLcode (*)(CURL* handle, const CallerOptions& caller);

// Puts `text` into the caller's error buffer, if it gave one.
void SetErrorText(const CallerOptions& caller, const std::string& text);

}  // namespace vesko
