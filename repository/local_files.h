// Local files behind the content transfer: reading a working copy into a stream for an
// upload, writing downloaded content to a working copy, and the size of a local file.
#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <iosfwd>
#include <string>

namespace vesko {

// Why a document's content did not reach its local working copy.
enum class LocalCopyFault {
  None,
  NotReceived,    // the server's answer failed, or its body was not the document's length
  NoTempFolder,   // the system names no temporary folder, or not a full path
  FolderRefused,  // the working-copy folder is a link, or another user's
  WriteFailed,    // the content could not be written to the local file
  DiskFull,       // ... because the disk is full
};

// The fault of a local write that failed with `error` (an errno value).
LocalCopyFault LocalWriteFault(int error);

// Size of the file in bytes; 0 when it cannot be opened (missing, no access, not a file).
std::uint64_t GetLocalFileSize(const std::wstring& path);

// Reads the whole file into a new in-memory binary stream, positioned at its start. `stream`
// receives the new stream also when the read fails. False when the file cannot be opened or
// delivers fewer bytes than its size.
bool LoadFileToStream(const std::wstring& path, boost::shared_ptr<std::ostream>& stream);

// Writes everything from the stream's current position to its end into the file. The content
// goes to a temporary file in the same folder first, which replaces `path` only when every
// byte has been written and the file closed, so a failed write never damages an existing copy.
bool SaveStreamToFile(const std::wstring& path, const boost::shared_ptr<std::istream>& stream);

// Creates a new, empty temporary file in the folder of `target` (a UTF-8 path), named after
// it, that only this user can read; returns its descriptor and puts its path in `temporary`,
// or -1 when it cannot be made. The caller renames it onto `target` or removes it.
int CreateTemporaryBeside(const std::string& target, std::string& temporary);

// The folder part of a path ("." when it has none, "/" for the top folder) and its last component.
void SplitPath(const std::string& path, std::string& folder, std::string& leaf);

}  // namespace vesko
