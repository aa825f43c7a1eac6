// What the server last held of each working copy.
#include "repository/working_copy_record.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <sstream>

#include "repository/cmis_object.h"
#include "repository/local_files.h"
#include "repository/text.h"
#include "repository/working_copy.h"

namespace vesko {

namespace {

const char kHeader[] = "working copies 1";
const char kHexDigits[] = "0123456789abcdef";
const std::size_t kReadChunk = 65536;

// Record files are read and rewritten whole; one at a time in this process.
std::mutex recordsMutex;

struct Record {
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds since the epoch
  std::string digest;
  std::string owner;
};

using Records = std::map<std::string, Record>;  // by the working copy's file name (UTF-8)

std::string Hex(const unsigned char* data, std::size_t size) {
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text += kHexDigits[data[i] >> 4];
    text += kHexDigits[data[i] & 15];
  }
  return text;
}

std::string Hex(const std::string& bytes) {
  return Hex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool FromHex(const std::string& text, std::string& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int value = 0;
    for (char c : {text[i], text[i + 1]}) {
      const char* at = c == '\0' ? nullptr : std::char_traits<char>::find(kHexDigits, 16, c);
      if (at == nullptr) return false;
      value = value * 16 + static_cast<int>(at - kHexDigits);
    }
    bytes += static_cast<char>(value);
  }
  return true;
}

std::int64_t ModifiedOf(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// The digest, size and modification time of the file at `path`; false when it cannot be read.
bool Measure(const std::string& path, Record& record) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ContentDigest digest;
  char chunk[kReadChunk];
  while (ok) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    digest.add(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!ok) return false;
  const KnownContent content = digest.result();
  record.size = content.size;
  record.modified = ModifiedOf(info);
  record.digest = content.digest;
  return !record.digest.empty();
}

// The content that went between the server and the file at `path`, with the file's
// modification time; false when no file is there.
bool Known(const std::string& path, const KnownContent& known, Record& record) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  record.size = known.size;
  record.modified = ModifiedOf(info);
  record.digest = known.digest;
  return true;
}

// The record file of the folder that holds `path`, and the working copy's name in it.
bool Locate(const std::wstring& path, std::string& recordFile, std::string& name) {
  if (!IsInWorkingCopyFolder(path)) return false;
  std::string folder;
  SplitPath(WideToUtf8(path), folder, name);
  recordFile = folder + ".records";
  return true;
}

// Lines of "name size modified digest owner", name and owner in hexadecimal. A line that does
// not read is left out, and so is every line of a file that does not begin with the header.
Records Load(const std::string& recordFile) {
  Records records;
  const int fd = ::open(recordFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return records;
  std::string text;
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return records;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name, owner, rest;
    Record record;
    if (!(fields >> name >> record.size >> record.modified >> record.digest >> owner) || (fields >> rest)) continue;
    std::string plainName, plainOwner;
    if (!FromHex(name, plainName) || !FromHex(owner, plainOwner) || record.digest.size() != 64) continue;
    record.owner = plainOwner;
    records[plainName] = record;
  }
  return records;
}

// Replaces the record file whole, so that a failed write leaves the former records.
void Store(const std::string& recordFile, const Records& records) {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [name, record] : records) {
    text += Hex(name) + " " + std::to_string(record.size) + " " + std::to_string(record.modified) + " " +
            record.digest + " " + Hex(record.owner) + "\n";
  }
  std::string temporary;
  const int fd = CreateTemporaryBeside(recordFile, temporary);
  if (fd < 0) return;
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) done += static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0) ok = false;
  if (!ok || ::rename(temporary.c_str(), recordFile.c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace

std::string DigestOf(const std::string& bytes) {
  ContentDigest digest;
  digest.add(bytes.data(), bytes.size());
  return digest.result().digest;
}

ContentDigest::ContentDigest() : context_(EVP_MD_CTX_new()) { restart(); }

ContentDigest::~ContentDigest() { EVP_MD_CTX_free(context_); }

void ContentDigest::restart() {
  size_ = 0;
  known_ = context_ != nullptr && EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) == 1;
}

void ContentDigest::add(const void* data, std::size_t size) {
  if (!known_) return;
  size_ += size;
  known_ = EVP_DigestUpdate(context_, data, size) == 1;
}

void ContentDigest::lose() { known_ = false; }

KnownContent ContentDigest::result() const {
  KnownContent content;
  content.size = size_;
  if (!known_) return content;
  // A copy is finished, so that more can still be added.
  EVP_MD_CTX* finished = EVP_MD_CTX_new();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (finished != nullptr && EVP_MD_CTX_copy_ex(finished, context_) == 1 &&
      EVP_DigestFinal_ex(finished, digest, &length) == 1)
    content.digest = Hex(digest, length);
  EVP_MD_CTX_free(finished);
  return content;
}

std::string WorkingCopyOwner(const CmisObject& document) {
  std::string series = document.versionSeriesId();
  if (series.empty()) series = document.id;
  if (series.empty()) series = "path:" + document.path;
  return document.url + "\n" + document.repositoryId + "\n" + series;
}

void RecordWorkingCopy(const std::wstring& path, const std::string& owner, const KnownContent& known) {
  std::string recordFile, name;
  if (!Locate(path, recordFile, name)) return;
  Record record;
  const std::string file = WideToUtf8(path);
  const bool measured = known.digest.empty() ? Measure(file, record) : Known(file, known, record);
  record.owner = owner;
  std::lock_guard<std::mutex> lock(recordsMutex);
  Records records = Load(recordFile);
  if (measured) {
    records[name] = record;
  } else {
    records.erase(name);  // a copy that is gone or cannot be read has nothing the server is known to hold
  }
  Store(recordFile, records);
}

std::string RecordedOwner(const std::wstring& path) {
  std::string recordFile, name;
  if (!Locate(path, recordFile, name)) return std::string();
  std::lock_guard<std::mutex> lock(recordsMutex);
  const Records records = Load(recordFile);
  const auto found = records.find(name);
  return found == records.end() ? std::string() : found->second.owner;
}

bool HoldsUnsentChanges(const std::wstring& path) {
  const std::string file = WideToUtf8(path);
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::string recordFile, name;
  if (!Locate(path, recordFile, name)) return true;
  Record recorded;
  {
    std::lock_guard<std::mutex> lock(recordsMutex);
    const Records records = Load(recordFile);
    const auto found = records.find(name);
    if (found == records.end()) return true;
    recorded = found->second;
  }
  if (static_cast<std::uint64_t>(info.st_size) != recorded.size) return true;
  Record now;
  return !Measure(file, now) || now.digest != recorded.digest;
}

}  // namespace vesko
