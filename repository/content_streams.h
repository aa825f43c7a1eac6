// Document content straight between the local file and the wire.
//
// libcmis holds a document's content in memory, several times over: an upload stream is read
// into a string and copied twice more for the transfer; check-in and creation put the content
// base64-encoded into an atom entry built in memory; a download is buffered whole before it
// is written. While one of the scopes below is open on a thread, libcmis is given a stream
// that holds nothing, and the transport layer (transport.cpp) moves the bytes itself:
//
//  * StreamedUpload, Content: the content PUT sends the file, read as libcurl asks for it,
//    with the file's size. After an HTTP 400 the library sends the content again
//    base64-encoded; that request sends the file's base64 text, made as it is sent (its size
//    is known: 4 x ceil(n/3)).
//  * StreamedUpload, Entry: the atom entry that libcmis sends to check in or create a document
//    has an empty content element; the file's base64 text is sent in its place.
//  * StreamedDownload: the body of the document's content request (the request whose URL
//    ContentDownloadScope rewrote) goes into a temporary file beside the working copy,
//    decoded as the library decodes a body that comes with a Content-Transfer-Encoding.
//    Only a body of the document's content length is taken: one that grows past it is cut
//    off at once (a body that never ends cannot fill the disk), one that ends short fails.
//
// A scope opened with `digest` takes the digest of the content it moves (ContentDigest), so
// that the working copy's record needs no second read of the copy: a download's of the decoded
// bytes that went into the temporary file, an upload's of the file's bytes that its last
// plain content PUT sent (none for base64 text).
//
// Every request and every body byte is what libcmis would have sent with the whole content in
// memory. Resends within one request (after a 401 challenge or an HTTP 417) start again from
// the first byte. A file that changes size while it is sent fails the transfer; the content
// already sent is never reported as stored.
#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>

#include "repository/local_files.h"
#include "repository/transfer_options.h"
#include "repository/working_copy_record.h"

namespace vesko {

// A stream with nothing in it: what libcmis is given while a StreamedUpload is open.
boost::shared_ptr<std::ostream> EmptyContentStream();

class StreamedUpload {
 public:
  enum Shape {
    Content,  // the body is the file (setContentStream)
    Entry,    // the body is an atom entry that carries the file in base64 (checkIn, createDocument)
  };
  // Opens the file; see ready(). With `digest`, see sent().
  StreamedUpload(const std::wstring& localPath, Shape shape, bool digest = false);
  ~StreamedUpload();
  StreamedUpload(const StreamedUpload&) = delete;
  StreamedUpload& operator=(const StreamedUpload&) = delete;

  // The file is open (a regular file that could be read).
  bool ready() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }
  // The file's bytes that the last content request sent, all of them and in order; not known
  // (an empty digest) without `digest`, for base64 or after an incomplete body.
  KnownContent sent() const;

  // For the transport layer.
  int fd() const { return fd_; }
  Shape shape() const { return shape_; }
  // Where the bytes sent go by; null without `digest`.
  ContentDigest* digest() { return digest_.get(); }
  // The server answered the plain content with HTTP 400: the next attempt is base64.
  bool base64Next = false;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  Shape shape_;
  std::unique_ptr<ContentDigest> digest_;
};

class StreamedDownload {
 public:
  // Makes the temporary file beside `localPath`; see ready(). `expectedLength` is the
  // document's content length, -1 when the server gives none: a body that grows past it is
  // cut off, and one that ends at another length is not taken. With `digest`, see content().
  explicit StreamedDownload(const std::wstring& localPath, std::int64_t expectedLength = -1, bool digest = false);
  // Removes the temporary file unless commit() moved it into place.
  ~StreamedDownload();
  StreamedDownload(const StreamedDownload&) = delete;
  StreamedDownload& operator=(const StreamedDownload&) = delete;

  bool ready() const { return file_ != nullptr; }
  // A content request's body went into the temporary file and arrived whole.
  bool received() const { return received_; }
  // Replaces the working copy with the temporary file once the content has arrived whole;
  // false (and the working copy untouched) otherwise.
  bool commit();
  // Why the content is not in the working copy; None until something failed.
  LocalCopyFault fault() const { return fault_; }
  // After a commit(), the size and digest of every byte the working copy took; not known (an
  // empty digest) without `digest` or when the transfer did not see them all.
  const KnownContent& content() const { return content_; }

  // For the transport layer.
  std::FILE* file() const { return file_; }
  // Where the bytes written go by; null without `digest`.
  ContentDigest* digest() { return digest_.get(); }
  std::int64_t expectedLength() const { return expectedLength_; }
  void markReceived() { received_ = true; }
  void fail(LocalCopyFault fault) { fault_ = fault; }
  // Starts the temporary file again (a new content request on the same scope).
  bool restart();

 private:
  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  std::int64_t expectedLength_;
  bool received_ = false;
  LocalCopyFault fault_ = LocalCopyFault::None;
  std::unique_ptr<ContentDigest> digest_;
  KnownContent content_;
};

namespace content_streams {

// Runs the transfer through `next` with the bodies of the open scopes of this thread.
CURLcode Perform(CURL* handle, const CallerOptions& caller, PerformStep next);

// The size of the base64 text of `size` bytes.
std::uint64_t Base64Size(std::uint64_t size);

}  // namespace content_streams
}  // namespace vesko
