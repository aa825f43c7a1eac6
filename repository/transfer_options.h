// What the caller -- libcmis, or the connector's own code -- set on a libcurl easy handle since
// its last reset, as the transport layer (transport.cpp) keeps it for the transfer rules that
// run around curl_easy_perform (type_cache.cpp, content_streams.cpp).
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
  char* errorBuffer = nullptr;
  std::string url;
  // The URL is a document's content URL that ContentDownloadScope rewrote.
  bool contentDownload = false;

  // A plain GET: no body to send, no other method.
  bool isGet() const { return !upload && !post && !customRequest && !noBody; }
};

// The next step of a transfer: the rules further in and, last, the real curl_easy_perform.
using PerformStep = CURLcode (*)(CURL* handle);

// Puts `text` into the caller's error buffer, if it gave one.
void SetErrorText(const CallerOptions& caller, const std::string& text);

}  // namespace vesko
