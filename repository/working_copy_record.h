// What the server last held of each working copy. After every download into a working copy
// and every upload from it that the server accepted, the copy's size, modification time and
// digest are recorded, with the server document it belongs to. A copy that no longer matches
// its record holds the user's changes that the server has not accepted yet, and no download
// may replace it. The size and digest are those of the bytes the transfer wrote or sent where
// it saw them all (a copy changed since then differs from its record, and is kept), else of
// the copy as it is just after the transfer.
//
// The records of one working-copy folder are kept in one file beside that folder, named
// after it with ".records" added (working-copy folder names hold no "."), so they last
// across runs and no document's name can meet them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;

namespace vesko {

class CmisObject;

// SHA-256 of `bytes`, as 64 lower-case hexadecimal digits.
std::string DigestOf(const std::string& bytes);

// Content known by the bytes that went between the server and the working copy: its size and
// digest. An empty digest: not known.
struct KnownContent {
  std::uint64_t size = 0;
  std::string digest;
};

// The SHA-256 of bytes as they go by, and how many there were.
class ContentDigest {
 public:
  ContentDigest();
  ~ContentDigest();
  ContentDigest(const ContentDigest&) = delete;
  ContentDigest& operator=(const ContentDigest&) = delete;

  // Begins again with no bytes.
  void restart();
  void add(const void* data, std::size_t size);
  // Some bytes went by unseen: nothing is known until the next restart().
  void lose();
  std::uint64_t size() const { return size_; }
  // What was added since the last restart(); an empty digest when that is not known.
  KnownContent result() const;

 private:
  evp_md_ctx_st* context_;
  std::uint64_t size_ = 0;
  bool known_ = false;
};

// Which server document a working copy belongs to: the server, the repository and the version
// series (a private working copy and the version it was checked out from are one document).
std::string WorkingCopyOwner(const CmisObject& document);

// Records the file at `path` as what the server holds of `owner`'s content: with `known`'s size
// and digest, the content that went between them; with none known, the file as it is now.
// Nothing happens for a file outside the working-copy folders.
void RecordWorkingCopy(const std::wstring& path, const std::string& owner, const KnownContent& known = {});

// The document recorded for `path`; empty when no readable record names one.
std::string RecordedOwner(const std::wstring& path);

// True when a file is at `path` whose content is not what its record says the server holds,
// or which has no readable record: it may hold changes the server does not have.
bool HoldsUnsentChanges(const std::wstring& path);

}  // namespace vesko
