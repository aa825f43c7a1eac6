// Local files behind the content transfer.
#include "repository/local_files.h"

#include "repository/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <istream>
#include <sstream>
#include <vector>

namespace vesko {

namespace {

// Content is copied through one fixed buffer of this size.
constexpr std::size_t kChunkSize = 4096;

// How much of the file's name the temporary file beside it repeats: enough to recognise it,
// short enough that a file name near the system's limit still leaves room for the rest.
constexpr std::size_t kTemporaryStemSize = 64;

// Writes all of `size` bytes, retrying after interruptions and partial writes.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

LocalCopyFault LocalWriteFault(int error) {
  return error == ENOSPC || error == EDQUOT ? LocalCopyFault::DiskFull : LocalCopyFault::WriteFailed;
}

void SplitPath(const std::string& path, std::string& folder, std::string& leaf) {
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder = ".";
    leaf = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    leaf = path.substr(slash + 1);
  }
}

std::uint64_t GetLocalFileSize(const std::wstring& path) {
  const int fd = ::open(WideToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info {};
  const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return ok ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool LoadFileToStream(const std::wstring& path, boost::shared_ptr<std::ostream>& stream) {
  boost::shared_ptr<std::stringstream> buffer(new std::stringstream(std::ios::in | std::ios::out | std::ios::binary));
  stream = buffer;
  try {
    std::FILE* file = std::fopen(WideToUtf8(path).c_str(), "rb");
    if (!file) return false;
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
      std::fclose(file);
      return false;
    }
    std::uint64_t remaining = static_cast<std::uint64_t>(info.st_size);
    char chunk[kChunkSize];
    bool complete = true;
    while (remaining > 0) {
      const std::size_t want = remaining < kChunkSize ? static_cast<std::size_t>(remaining) : kChunkSize;
      const std::size_t got = std::fread(chunk, 1, want, file);
      if (got > 0) buffer->write(chunk, static_cast<std::streamsize>(got));
      if (got != want || !*buffer) {
        complete = false;  // the file shrank or could not be read: never upload half of it
        break;
      }
      remaining -= got;
    }
    const bool closed = std::fclose(file) == 0;
    if (!complete || !closed) return false;
    buffer->seekp(0);
    buffer->seekg(0);
    return static_cast<bool>(*buffer);
  } catch (...) {
    return false;
  }
}

int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
  std::string folder, leaf;
  SplitPath(target, folder, leaf);
  if (leaf.empty()) return -1;
  std::vector<char> name(folder.begin(), folder.end());
  const std::string pattern = "/." + leaf.substr(0, kTemporaryStemSize) + ".XXXXXX";
  name.insert(name.end(), pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) temporary = name.data();
  return fd;
}

bool SaveStreamToFile(const std::wstring& path, const boost::shared_ptr<std::istream>& stream) {
  if (!stream) return false;
  const std::string target = WideToUtf8(path);
  std::string temporary;
  const int fd = CreateTemporaryBeside(target, temporary);
  if (fd < 0) return false;

  bool ok = true;
  try {
    char chunk[kChunkSize];
    while (ok) {
      stream->read(chunk, sizeof chunk);
      const std::streamsize got = stream->gcount();
      if (got > 0 && !WriteAll(fd, chunk, static_cast<std::size_t>(got))) ok = false;
      if (stream->bad()) ok = false;
      if (stream->eof()) break;
      if (!*stream) ok = false;  // failed without reaching the end
    }
  } catch (...) {
    ok = false;
  }
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace vesko
