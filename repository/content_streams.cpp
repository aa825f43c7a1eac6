// Document content straight between the local file and the wire.
#include "repository/content_streams.h"

#include <libcmis/xml-utils.hxx>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <vector>

#include "repository/local_files.h"
#include "repository/text.h"

// Under the GNU linker's --wrap option, the __real_ prefix names the wrapped symbol's own
// definition, so the options set through it below reach libcurl directly.
extern "C" CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);

namespace vesko {

namespace {

// Non-owning. A scope's constructor puts itself here and its destructor takes it out, which lets
// Perform find the scope although libcmis sits between the two and passes nothing along. There is
// one slot per thread and direction: a later scope replaces an earlier one, and the earlier one is
// not put back.
thread_local StreamedUpload* openUpload = nullptr;
thread_local StreamedDownload* openDownload = nullptr;

// File bytes read at once for the base64 text (a multiple of 3).
constexpr std::size_t kRawPieceSize = 3 * 16384;
// Where the content goes in the atom entry that libcmis writes around an empty stream.
const char kEmptyContentElement[] = "<cmisra:base64/>";
const char kContentStart[] = "<cmisra:base64>";
const char kContentEnd[] = "</cmisra:base64>";

const char kChangedSize[] = "The local file changed its size while it was being sent";
const char kUnreadable[] = "The local file could not be read while it was being sent";

// Reads exactly `size` bytes at `offset`; false at a short read (the file shrank) or an error.
bool ReadAt(int fd, char* out, std::size_t size, std::uint64_t offset, bool& shrank) {
  // pread may give fewer bytes than asked for, so the loop goes on from where it stopped. It
  // leaves the descriptor's own offset alone, which is why a rewind needs no seek on the file.
  while (size > 0) {
    const ssize_t got = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (got < 0) {
      // A signal that interrupts the read is no fault of the file; the same piece is asked for
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) {
      shrank = true;
      return false;
    }
    out += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The body of one request: `prefix`, the file (as it is, or its base64 text), `suffix`.
// Read by libcurl in order; a rewind starts it again.
struct BodyReader {
  int fd = -1;
  std::uint64_t fileSize = 0;
  bool base64 = false;
  std::string prefix;
  std::string suffix;
  // Counts over the whole body, prefix and suffix included, not over the file. SeekBody sets it
  // and read() advances it.
  std::uint64_t position = 0;
  // Empty while nothing has gone wrong. PerformUpload reads it after the transfer to replace
  // libcurl's general error text with the real cause.
  std::string fault;                // why the body was cut short
  std::vector<char> raw;            // file bytes on their way into base64
  ContentDigest* digest = nullptr;  // of the plain content, read in order from its first byte

  std::uint64_t contentSize() const { return base64 ? content_streams::Base64Size(fileSize) : fileSize; }
  // The length announced to the server, so read() must deliver exactly this many bytes. With a
  // prefix of 100, a 4-byte file in base64 (8 digits) and a suffix of 50, it is 158.
  std::uint64_t total() const { return prefix.size() + contentSize() + suffix.size(); }

  // The file must still have the size it had when the upload began.
  bool sizeUnchanged() {
    // Asks the open descriptor and not the path, so a file renamed or replaced under the same name
    // does not matter here. This also catches growth, which the reads miss because they stop at
    // fileSize.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) != fileSize) {
      fault = kChangedSize;
      return false;
    }
    return true;
  }

  // Up to `room` bytes of the content from `offset` (within the content) into `out`; the
  // number written, or -1 when the file let the body down.
  long long content(char* out, std::size_t room, std::uint64_t offset) {
    bool shrank = false;
    if (!base64) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, fileSize - offset));
      if (!ReadAt(fd, out, want, offset, shrank)) {
        fault = shrank ? kChangedSize : kUnreadable;
        return -1;
      }
      if (digest != nullptr) {
        // A rewind to the first byte sends the content again; one to elsewhere leaves bytes unseen.
        if (offset == 0) digest->restart();
        // The digest's size is the number of bytes seen so far, so a piece that starts right there
        // continues the sequence. After 16384 bytes, a rewind to 8000 does not match, and the
        // digest is given up instead of counting bytes twice.
        if (offset == digest->size())
          digest->add(out, want);
        else
          digest->lose();
      }
      return static_cast<long long>(want);
    }
    // Whole groups of 3 bytes -> 4 digits, encoded straight into libcurl's buffer; a group cut
    // by the buffer's end or by a rewind to an odd place is made whole aside and only its
    // needed digits are given.
    const std::uint64_t groupCount = (fileSize + 2) / 3;
    // The offset counts base64 digits, 4 to a group. For a 7-byte file and offset 10, group is 2
    // and skip is 2: the group is made from the single byte at 6, and its last two characters, the
    // padding, are given.
    std::uint64_t group = offset / 4;
    std::size_t skip = static_cast<std::size_t>(offset % 4);
    std::size_t given = 0;
    while (given < room && group < groupCount) {
      // How many whole groups fit in the room that is left. It is 0 when starting inside a group
      // or with fewer than 4 places left, and either case takes the path through the digits
      // buffer.
      const std::size_t fit = skip == 0 ? (room - given) / 4 : 0;
      // At least one group, so that the loop moves on even when none fits whole, and at most
      // 16384, the number whose bytes fill the raw buffer.
      const std::size_t groups = static_cast<std::size_t>(
          std::min<std::uint64_t>(groupCount - group, std::max<std::size_t>(1, std::min(fit, kRawPieceSize / 3))));
      const std::uint64_t from = group * 3;
      // The file's last group may hold just 1 or 2 bytes. All the earlier ones are full, so
      // padding can appear nowhere but at the end of the text.
      const std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(groups * 3, fileSize - from));
      if (raw.size() < bytes) raw.resize(kRawPieceSize);
      if (!ReadAt(fd, raw.data(), bytes, from, shrank)) {
        fault = shrank ? kChangedSize : kUnreadable;
        return -1;
      }
      const unsigned char* data = reinterpret_cast<const unsigned char*>(raw.data());
      if (fit > 0) {
        // The encoder returns the end of what it wrote, so the difference from out is the new
        // running total, not the size of this piece.
        given = static_cast<std::size_t>(Base64EncodeTo(data, bytes, out + given) - out);
      } else {
        char digits[4];
        Base64EncodeTo(data, bytes, digits);
        // Bounded by the digits left in the group and by the room. If the room cuts the group, the
        // loop ends here, and the next call works out group and skip afresh from its offset.
        const std::size_t n = std::min<std::size_t>(4 - skip, room - given);
        std::memcpy(out + given, digits + skip, n);
        given += n;
        skip = 0;
      }
      group += groups;
    }
    return static_cast<long long>(given);
  }

  // Fills libcurl's buffer across the borders between prefix, content and suffix, so one call may
  // take from all three. Returning 0 means the end of the body, which happens once position has
  // reached total().
  size_t read(char* out, size_t room) {
    size_t written = 0;
    const std::uint64_t contentEnd = prefix.size() + contentSize();
    while (written < room && position < total()) {
      if (position < prefix.size()) {
        const std::size_t n = std::min<std::size_t>(room - written, prefix.size() - position);
        std::memcpy(out + written, prefix.data() + position, n);
        written += n;
        position += n;
      } else if (position < contentEnd) {
        const long long n = content(out + written, room - written, position - prefix.size());
        // Ends the transfer at once. Returning the short count instead would leave libcurl asking
        // for more of a body that cannot be completed.
        if (n < 0) return CURL_READFUNC_ABORT;
        written += static_cast<size_t>(n);
        position += static_cast<std::uint64_t>(n);
        // The last of the content leaves only once the file is known to be whole.
        if (position == contentEnd && !sizeUnchanged()) return CURL_READFUNC_ABORT;
      } else {
        const std::uint64_t at = position - contentEnd;
        const std::size_t n = std::min<std::size_t>(room - written, suffix.size() - at);
        std::memcpy(out + written, suffix.data() + at, n);
        written += n;
        position += n;
      }
    }
    return written;
  }
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* userdata) {
  return static_cast<BodyReader*>(userdata)->read(buffer, size * count);
}

// libcurl calls this when it has to send the body again, for example after an authentication
// challenge. Moving position is enough, since each piece of content is read by its offset. An
// offset equal to the total is accepted and leaves nothing more to read.
int SeekBody(void* userdata, curl_off_t offset, int origin) {
  BodyReader& reader = *static_cast<BodyReader*>(userdata);
  if (origin != SEEK_SET || offset < 0 || static_cast<std::uint64_t>(offset) > reader.total())
    return CURL_SEEKFUNC_CANTSEEK;
  reader.position = static_cast<std::uint64_t>(offset);
  return CURL_SEEKFUNC_OK;
}

// The atom entry that libcmis wrote, read through its own read function.
bool ReadCallerBody(const CallerOptions& caller, std::string& body) {
  if (caller.readFunction == nullptr) return false;
  char chunk[4096];
  for (;;) {
    const size_t got = caller.readFunction(chunk, 1, sizeof chunk, caller.readData);
    if (got == 0) return true;
    // libcurl's abort and pause codes are far larger than the chunk, so a count above its size
    // can't be data. Without this test, append would read past the array.
    if (got > sizeof chunk) return false;  // abort or pause
    body.append(chunk, got);
  }
}

// Splits the entry at its empty content element.
bool SplitEntry(const std::string& entry, std::string& prefix, std::string& suffix) {
  std::string::size_type at = entry.find(kEmptyContentElement);
  if (at != std::string::npos) {
    prefix = entry.substr(0, at) + kContentStart;
    suffix = kContentEnd + entry.substr(at + std::strlen(kEmptyContentElement));
    return true;
  }
  // The other spelling of an empty element, a start tag directly followed by its end tag. Here the
  // entry is cut between the two, so both tags are kept as they were written.
  const std::string empty = std::string(kContentStart) + kContentEnd;
  at = entry.find(empty);
  if (at == std::string::npos) return false;
  prefix = entry.substr(0, at + std::strlen(kContentStart));
  suffix = entry.substr(at + std::strlen(kContentStart));
  return true;
}

// Replaces the caller's body with a BodyReader for this one request, runs it through next, then
// puts the caller's read callback back. The reader lives on this stack frame, so the handle must
// not keep a pointer to it after the return.
CURLcode PerformUpload(CURL* handle, const CallerOptions& caller, PerformStep next, StreamedUpload& upload) {
  BodyReader reader;
  reader.fd = upload.fd();
  reader.fileSize = upload.size();
  if (upload.shape() == StreamedUpload::Entry) {
    std::string entry;
    if (!ReadCallerBody(caller, entry) || !SplitEntry(entry, reader.prefix, reader.suffix)) {
      SetErrorText(caller, "The request has no place for the document's content");
      return CURLE_READ_ERROR;
    }
    reader.base64 = true;
  } else {
    // Set by an earlier request on the same scope that was answered with HTTP 400; see the end of
    // this function.
    reader.base64 = upload.base64Next;
  }
  if (ContentDigest* digest = upload.digest()) {
    // Only this request's bytes count, and base64 text is not the file's bytes.
    digest->restart();
    if (reader.base64)
      digest->lose();
    else
      reader.digest = digest;
  }

  const curl_off_t total = static_cast<curl_off_t>(reader.total());
  __real_curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadBody);
  __real_curl_easy_setopt(handle, CURLOPT_READDATA, &reader);
  __real_curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, SeekBody);
  __real_curl_easy_setopt(handle, CURLOPT_SEEKDATA, &reader);
  // libcurl takes the body's length from a different option for an upload than for a POST. The
  // caller's value was for the body libcmis holds, without the file's content.
  __real_curl_easy_setopt(handle, caller.upload ? CURLOPT_INFILESIZE_LARGE : CURLOPT_POSTFIELDSIZE_LARGE, total);
  CURLcode result = next(handle, caller);
  // The casts matter because the function is variadic: the argument must arrive with the pointer
  // type that libcurl reads.
  __real_curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, static_cast<curl_seek_callback>(nullptr));
  __real_curl_easy_setopt(handle, CURLOPT_SEEKDATA, static_cast<void*>(nullptr));
  __real_curl_easy_setopt(handle, CURLOPT_READFUNCTION, caller.readFunction);
  __real_curl_easy_setopt(handle, CURLOPT_READDATA, caller.readData);

  if (!reader.fault.empty()) {
    SetErrorText(caller, reader.fault);
    // A body that was cut short must not count as stored, even if the transfer itself ended
    // without an error.
    if (result == CURLE_OK) result = CURLE_ABORTED_BY_CALLBACK;
  }
  // A 400 to the plain content changes how the next request on this scope is sent; this one still
  // fails. An Entry is already base64 and has no second form to try.
  if (upload.shape() == StreamedUpload::Content && result == CURLE_HTTP_RETURNED_ERROR) {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status == 400) upload.base64Next = true;
  }
  return result;
}

const char kUnwritable[] = "The temporary file beside the working copy could not be written";
const char kLongerThanDocument[] = "The content is longer than the document";
const char kShorterThanDocument[] = "The content is shorter than the document";

// What the decoder writes goes into the temporary file, and by the download's digest.
class DecodedOutput : public std::streambuf {
 public:
  // No put area is set up, so single characters come through overflow and blocks through xsputn,
  // and both pass the digest. The only buffering is that of the FILE.
  DecodedOutput(std::FILE* file, ContentDigest* digest) : file_(file), digest_(digest) {}

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    const std::size_t wanted = static_cast<std::size_t>(size);
    const std::size_t written = std::fwrite(data, 1, wanted, file_);
    if (digest_ != nullptr) {
      // After a short write the file and the digest would no longer agree, so the digest is given
      // up. The returned count lets the ostream notice the failure.
      if (written == wanted)
        digest_->add(data, written);
      else
        digest_->lose();
    }
    return static_cast<std::streamsize>(written);
  }
  int_type overflow(int_type c) override {
    // An end-of-file argument carries no character to write; any value other than eof reports
    // success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

 private:
  std::FILE* file_;
  ContentDigest* digest_;
};

// One content response on its way into the temporary file.
struct DownloadSink {
  // Members are initialised in the order of their declaration: output needs file, and out needs
  // output. Keep that order when adding fields.
  DownloadSink(const CallerOptions& caller, StreamedDownload& download)
      : caller(&caller), download(&download), file(download.file()), output(file, download.digest()), out(&output) {}
  const CallerOptions* caller;
  StreamedDownload* download;
  std::FILE* file;
  DecodedOutput output;
  std::ostream out;
  std::string encoding;  // of the response now arriving
  std::unique_ptr<libcmis::EncodedData> decoder;
  bool tooLong = false;
};

// Whether the decoded content written so far is more than the document holds.
bool PastExpectedLength(const DownloadSink& sink) {
  // A negative length means the server gave none and nothing is cut off. ftello counts bytes still
  // in the FILE's buffer, so the test needs no flush.
  const std::int64_t expected = sink.download->expectedLength();
  return expected >= 0 && ::ftello(sink.file) > expected;
}

// Header lines arrive with their line end. " base64\r\n" has its first wanted character at 1 and
// its last at 6, which gives the 6 characters "base64".
std::string Trimmed(const std::string& text) {
  const std::string::size_type first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

size_t WatchHeader(char* data, size_t size, size_t count, void* userdata) {
  DownloadSink& sink = *static_cast<DownloadSink*>(userdata);
  const std::string line(data, size * count);
  // A status line begins a new response, so an encoding named by an earlier one, such as a 401 or
  // a redirect, must not be applied to the body that follows.
  if (line.compare(0, 5, "HTTP/") == 0) sink.encoding.clear();
  const std::string::size_type colon = line.find(':');
  // The library takes the header under this exact name.
  if (colon != std::string::npos && line.compare(0, colon, "Content-Transfer-Encoding") == 0)
    sink.encoding = Trimmed(line.substr(colon + 1));
  const CallerOptions& caller = *sink.caller;
  // The caller still sees the headers. Without a callback the full count is returned, because
  // libcurl treats any other number as a failure.
  return caller.headerFunction != nullptr ? caller.headerFunction(data, size, count, caller.headerData) : size * count;
}

size_t WriteBody(char* data, size_t size, size_t count, void* userdata) {
  DownloadSink& sink = *static_cast<DownloadSink*>(userdata);
  // Made at the first piece of the body, when the headers that name the encoding have been seen.
  if (!sink.decoder) {
    sink.decoder.reset(new libcmis::EncodedData(&sink.out));
    sink.decoder->setEncoding(sink.encoding);
  }
  sink.decoder->decode(data, size, count);
  // The decoder does not report a failed write, but the FILE's error mark stays set and shows it
  // here. Returning 0 makes libcurl stop with a write error.
  if (std::ferror(sink.file)) {
    sink.download->fail(LocalWriteFault(errno));
    return 0;
  }
  if (PastExpectedLength(sink)) {
    sink.tooLong = true;
    return 0;
  }
  return size * count;
}

// Directs one response through WatchHeader and WriteBody into the temporary file, then judges the
// outcome. The sink is local, so the caller's callbacks and their data are put back before the
// return.
CURLcode PerformDownload(CURL* handle, const CallerOptions& caller, PerformStep next, StreamedDownload& download) {
  if (download.received() && !download.restart()) {
    download.fail(LocalWriteFault(errno));
    SetErrorText(caller, kUnwritable);
    return CURLE_WRITE_ERROR;
  }
  // Forgets the fault of an earlier request, so that fault() tells of this one.
  download.fail(LocalCopyFault::None);
  DownloadSink sink(caller, download);
  __real_curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, WatchHeader);
  __real_curl_easy_setopt(handle, CURLOPT_HEADERDATA, &sink);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  CURLcode result = next(handle, caller);
  __real_curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, caller.headerFunction);
  __real_curl_easy_setopt(handle, CURLOPT_HEADERDATA, caller.headerData);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, caller.writeFunction);
  __real_curl_easy_setopt(handle, CURLOPT_WRITEDATA, caller.writeData);

  // The decoder may hold back an incomplete group; it must write it out before the length is
  // compared below.
  if (sink.decoder) sink.decoder->finish();
  if (sink.tooLong) {
    SetErrorText(caller, kLongerThanDocument);
    result = CURLE_WRITE_ERROR;
  } else if (download.fault() != LocalCopyFault::None) {
    // Small bodies may still sit wholly in the FILE's buffer, so a full disk can first show up at
    // this flush.
    SetErrorText(caller, kUnwritable);
  } else if (result == CURLE_OK && (std::fflush(sink.file) != 0 || std::ferror(sink.file))) {
    download.fail(LocalWriteFault(errno));
    SetErrorText(caller, kUnwritable);
    result = CURLE_WRITE_ERROR;
  } else if (result == CURLE_OK && download.expectedLength() >= 0 && ::ftello(sink.file) != download.expectedLength()) {
    SetErrorText(caller, kShorterThanDocument);
    result = CURLE_PARTIAL_FILE;
  }
  // The mark is what commit() requires. On failure a local write fault is kept, as it says more
  // than NotReceived.
  if (result == CURLE_OK) {
    download.markReceived();
  } else if (download.fault() == LocalCopyFault::None) {
    download.fail(LocalCopyFault::NotReceived);
  }
  return result;
}

}  // namespace

// Open for reading and writing, but empty: the first read finds the end at once.
boost::shared_ptr<std::ostream> EmptyContentStream() {
  return boost::shared_ptr<std::ostream>(new std::stringstream(std::ios::in | std::ios::out | std::ios::binary));
}

StreamedUpload::StreamedUpload(const std::wstring& localPath, Shape shape, bool digest)
    : shape_(shape), digest_(digest ? new ContentDigest : nullptr) {
  const int fd = ::open(WideToUtf8(localPath).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  // Only a regular file has a size that can be announced beforehand. The size taken here is the
  // one the reads and the later check hold to.
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
  } else if (fd >= 0) {
    ::close(fd);
  }
  // Registered even when the file could not be opened: Perform then refuses the request instead of
  // letting libcmis send its empty stream as the document.
  openUpload = this;
}

StreamedUpload::~StreamedUpload() {
  if (openUpload == this) openUpload = nullptr;
  if (fd_ >= 0) ::close(fd_);
}

// A digest that covers fewer bytes than the file had at opening does not describe the file, so an
// unknown content is returned.
KnownContent StreamedUpload::sent() const {
  if (!digest_ || digest_->size() != size_) return KnownContent();
  return digest_->result();
}

StreamedDownload::StreamedDownload(const std::wstring& localPath, std::int64_t expectedLength, bool digest)
    : target_(WideToUtf8(localPath)), expectedLength_(expectedLength), digest_(digest ? new ContentDigest : nullptr) {
  // Being in the same folder as the working copy, the temporary file can later take its place by a
  // plain rename.
  const int fd = CreateTemporaryBeside(target_, temporary_);
  if (fd >= 0) {
    // On success the FILE owns the descriptor and fclose closes it; on failure it is still ours to
    // close.
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      ::close(fd);
      ::unlink(temporary_.c_str());
    }
  }
  if (file_ == nullptr) fault_ = LocalWriteFault(errno);
  // Registered even without a file, so that Perform fails the content request and does not pass it
  // on to be buffered by libcmis.
  openDownload = this;
}

StreamedDownload::~StreamedDownload() {
  if (openDownload == this) openDownload = nullptr;
  // After commit() the pointer is null, so neither the moved file nor the temporary name is
  // touched.
  if (file_ != nullptr) {
    std::fclose(file_);
    ::unlink(temporary_.c_str());
  }
}

bool StreamedDownload::restart() {
  received_ = false;
  if (digest_) digest_->restart();
  // The order counts. Flushing first keeps old buffered bytes from landing after the cut, and the
  // seek is needed because truncating does not move the file position: the next write would
  // otherwise leave a gap at the start.
  return file_ != nullptr && std::fflush(file_) == 0 && ::ftruncate(::fileno(file_), 0) == 0 &&
         std::fseek(file_, 0, SEEK_SET) == 0;
}

bool StreamedDownload::commit() {
  if (file_ == nullptr || !received_) return false;
  // The digest stands for the file only if it saw every byte the file holds.
  KnownContent written;
  struct stat info {};
  // fstat does not see bytes in the FILE's buffer, so the flush must come before the size is
  // compared.
  if (digest_ && std::fflush(file_) == 0 && ::fstat(::fileno(file_), &info) == 0 &&
      static_cast<std::uint64_t>(info.st_size) == digest_->size())
    written = digest_->result();
  // Closing comes before the rename because it can still report a failed write. The pointer is
  // cleared either way, since a FILE may not be used after fclose, and ready() is false from then
  // on.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (closed && ::rename(temporary_.c_str(), target_.c_str()) == 0) {
    content_ = written;
    return true;
  }
  // The destructor no longer sees a file, so the temporary one has to be removed here.
  fault_ = LocalWriteFault(errno);
  ::unlink(temporary_.c_str());
  return false;
}

namespace content_streams {

// The integer division rounds up to whole groups before multiplying: 4 bytes give 6 / 3 * 4 = 8,
// and 0 bytes give 0.
std::uint64_t Base64Size(std::uint64_t size) { return (size + 2) / 3 * 4; }

CURLcode Perform(CURL* handle, const CallerOptions& caller, PerformStep next) {
  // Requests that carry no body, such as a GET made while an upload is open, fall through and run
  // unchanged.
  if (openUpload != nullptr && (caller.upload || caller.post)) {
    if (!openUpload->ready()) {
      SetErrorText(caller, kUnreadable);
      return CURLE_READ_ERROR;
    }
    return PerformUpload(handle, caller, next, *openUpload);
  }
  if (openDownload != nullptr && caller.contentDownload && caller.isGet()) {
    if (!openDownload->ready()) {
      SetErrorText(caller, "The temporary file beside the working copy could not be made");
      // A reason recorded by the constructor is kept; the general one fills in where there is
      // none.
      if (openDownload->fault() == LocalCopyFault::None) openDownload->fail(LocalCopyFault::WriteFailed);
      return CURLE_WRITE_ERROR;
    }
    return PerformDownload(handle, caller, next, *openDownload);
  }
  return next(handle, caller);
}

}  // namespace content_streams
}  // namespace vesko
