// The connector's own rules inside libcmis's HTTP transport.
//
// libcmis sends every request with libcurl. The binaries that link vesko_repository route
// curl_easy_setopt, curl_easy_perform, curl_easy_reset and curl_easy_cleanup -- libcmis's
// calls and the connector's own -- through this layer (the linker's --wrap), which adds:
//
//  * Server trust and limits, on every transfer (transfer_policy.h): unless the library itself
//    switched certificate checks off for the request (a session whose no-certificate-check
//    flag is set), the server's certificate and host name are verified, against the bundle
//    CaCertPath alone when it is set, otherwise against the default trust store; TLS 1.2 or
//    later; the work's stop request, a long stall and an oversized reply (other than a
//    document's content) end the transfer.
//  * No request after a failed verification: when the library re-runs a transfer on the same
//    handle after it failed certificate verification (which it does to obtain the
//    certificate for its validation handler), only a TLS handshake runs -- enough to read
//    the certificate -- and the transfer keeps its verification failure. Nothing of the
//    request (request line, headers, credentials, body) reaches that server.
//  * Content download: see ContentDownloadScope.
//  * Content upload: see UploadContentStream.
//
// Besides, the cookie engine that the library switches on before every request is switched on
// in a way that does not leak (libcurl loses its list of cookie files at curl_easy_reset).
//
// The per-handle bookkeeping is thread-safe; the two content scopes belong to the thread that
// opens them.
#pragma once

#include <curl/curl.h>
#include <libcmis/document.hxx>

#include <boost/shared_ptr.hpp>

#include <ostream>
#include <string>

namespace vesko {

// While alive, the next request URL that this thread gives libcurl -- the document's content
// URL -- gets "redirectFollow=1" appended ("&" when it already holds a "?", otherwise "?").
// Open it right around libcmis::Document::getContentStream (scopes do not nest):
//
//   { ContentDownloadScope download; content = document->getContentStream(); }
class ContentDownloadScope {
 public:
  ContentDownloadScope();
  ~ContentDownloadScope();
  ContentDownloadScope(const ContentDownloadScope&) = delete;
  ContentDownloadScope& operator=(const ContentDownloadScope&) = delete;
};

// The first transfer of this thread that failed while the scope is alive: its libcurl result
// and the HTTP status it was answered with. When the library cannot open a session on a
// binding it goes on to try other bindings at other addresses, and the error it reports is
// theirs; what went wrong with the binding itself is the first failure. A transfer fails when
// libcurl reports an error or the server answers with a status of 400 or above. An inner
// scope records for itself.
class FirstTransferFailure {
 public:
  FirstTransferFailure();
  ~FirstTransferFailure();
  FirstTransferFailure(const FirstTransferFailure&) = delete;
  FirstTransferFailure& operator=(const FirstTransferFailure&) = delete;

  bool failed() const { return failed_; }
  CURLcode code() const { return code_; }
  long httpStatus() const { return httpStatus_; }
  // The failed transfer went to another origin than its handle's (a link or a redirect of
  // the server's), or was refused for going there.
  bool leftOrigin() const { return leftOrigin_; }

  // The transport's call after each transfer of this thread.
  static void Note(CURL* handle, CURLcode result);

 private:
  FirstTransferFailure* outer_;
  bool failed_ = false;
  CURLcode code_ = CURLE_OK;
  long httpStatus_ = 0;
  bool leftOrigin_ = false;
};

// The content URL with the download parameter added.
std::string WithRedirectFollow(const std::string& contentUrl);

// Whether this thread's last transfer ended without an answer from the server (no status line
// came, or only an interim one): its request may or may not have been carried out, so only
// asking the server again tells what it holds.
bool LastTransferGotNoAnswer();

// libcmis::Document::setContentStream with the connector's failure rules:
//  1. The library's own retry: an HTTP 400 to the plain body is answered by sending the body
//     again base64-encoded. That retry happens once; a second 400 fails with the library's
//     usual conversion of a 400 (type "invalidArgument").
//  2. A transfer that could not connect (libcurl result 7) fails with
//     libcmis::Exception(message = the transfer's error text, type "CURLE_COULDNT_CONNECT").
//  3. Every other failure passes on as the library converted it.
void UploadContentStream(libcmis::Document& document, boost::shared_ptr<std::ostream> stream,
                         const std::string& contentType, const std::string& fileName, bool overwrite);

}  // namespace vesko
