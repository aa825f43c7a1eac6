/*
 * Exercises loading a local file into a stream, saving a stream over a file and asking for a
 * file's size, with real files in a temporary folder for each test. Paths are built as UTF-8 and
 * widened just before each call, while results are read back independently of the code under test.
 * The saving tests hold to one rule: the target gets the complete new content or keeps its old
 * one, and no other entry stays in the folder.
 */
#include "repository/local_files.h"

#include "repository/text.h"
#include "tests/fixtures/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vesko {
namespace {

std::wstring Wide(const std::string& path) { return Utf8ToWide(path); }

std::string StreamText(const boost::shared_ptr<std::ostream>& stream) {
  std::ostringstream copy;
  // An ostream has no read functions, so the content is taken from its buffer. For an empty buffer
  // this sets failbit on copy, and str() still gives the empty text.
  copy << stream->rdbuf();
  return copy.str();
}

// Every folder entry but the given file: leftovers of a temporary file would show up here.
std::vector<std::string> OtherEntries(const vtest::TempDir& dir, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename() != keep) names.push_back(entry.path().filename());
  return names;
}

TEST(LocalFilesTest, LoadFileToStreamReadsTheWholeFileFromItsStart) {
  vtest::TempDir dir;
  // 12305 bytes are no multiple of 4096, so the last, partly filled block must not be lost or
  // padded. The pattern runs through all 256 byte values, NUL and line breaks included.
  std::string content(3 * 4096 + 17, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  const std::string path = dir.write("big.pdf", content);

  boost::shared_ptr<std::ostream> stream;
  ASSERT_TRUE(LoadFileToStream(Wide(path), stream));
  EXPECT_EQ(StreamText(stream), content);

  const std::string empty = dir.write("empty.pdf", "");
  ASSERT_TRUE(LoadFileToStream(Wide(empty), stream));
  EXPECT_EQ(StreamText(stream), "");
}

TEST(LocalFilesTest, LoadFileToStreamFailsOnAMissingFileOrAFolderButStillGivesAStream) {
  vtest::TempDir dir;
  for (const std::string& path : {dir.file("missing.pdf"), dir.path()}) {
    boost::shared_ptr<std::ostream> stream;
    EXPECT_FALSE(LoadFileToStream(Wide(path), stream)) << path;
    // The pointer starts out null in each round, so the failed call itself must set it; only the
    // return value tells of the failure.
    EXPECT_TRUE(stream) << path;
  }
}

TEST(LocalFilesTest, LoadFileToStreamFailsWhenTheFileDeliversLessThanItsSize) {
  // sysfs files claim a size of one page and deliver a few bytes, as a file that is cut short
  // while it is read does.
  const char* shortFile = "/sys/devices/system/cpu/online";
  struct stat info {};
  // Unless the claimed size is well above the few bytes delivered, nothing would be cut short and
  // the test would prove nothing.
  if (::stat(shortFile, &info) != 0 || info.st_size <= 64) GTEST_SKIP() << "no sysfs here";
  boost::shared_ptr<std::ostream> stream;
  EXPECT_FALSE(LoadFileToStream(Wide(shortFile), stream));
}

TEST(LocalFilesTest, SaveStreamToFileWritesFromTheCurrentPositionToTheEnd) {
  vtest::TempDir dir;
  std::string content(2 * 4096 + 5, 'x');
  content += "tail";
  boost::shared_ptr<std::istream> stream(new std::istringstream("skipped:" + content));
  // Moves past the 8 characters of "skipped:", which must not reach the file.
  stream->seekg(8);
  const std::string path = dir.file("copy.pdf");

  ASSERT_TRUE(SaveStreamToFile(Wide(path), stream));
  EXPECT_EQ(vtest::readFile(path), content);
  EXPECT_TRUE(OtherEntries(dir, "copy.pdf").empty());
}

TEST(LocalFilesTest, SaveStreamToFileTakesNamesUpToTheSystemsLimit) {
  vtest::TempDir dir;
  // A temporary file named after the target plus a suffix would exceed the limit here and could
  // not be created.
  const std::string leaf = std::string(251, 'n') + ".pdf";  // 255 bytes, the most a name holds
  const std::string path = dir.write(leaf, "previous content");
  ASSERT_TRUE(SaveStreamToFile(Wide(path), boost::shared_ptr<std::istream>(new std::istringstream("new"))));
  EXPECT_EQ(vtest::readFile(path), "new");
  EXPECT_TRUE(OtherEntries(dir, leaf).empty());
}

TEST(LocalFilesTest, SaveStreamToFileOfAnEmptyStreamLeavesAnEmptyFile) {
  vtest::TempDir dir;
  const std::string path = dir.write("old.pdf", "previous content");
  ASSERT_TRUE(SaveStreamToFile(Wide(path), boost::shared_ptr<std::istream>(new std::istringstream)));
  EXPECT_EQ(vtest::readFile(path), "");
}

// A stream that fails after handing out part of its content, as a broken transfer does.
class BrokenStreamBuf : public std::streambuf {
 public:
  explicit BrokenStreamBuf(std::string head) : head_(std::move(head)) {
    setg(head_.data(), head_.data(), head_.data() + head_.size());
  }

 protected:
  // The read functions of istream catch this and set badbit, so the end of the head differs from
  // an ordinary end of file.
  int_type underflow() override { throw std::ios_base::failure("connection lost"); }

 private:
  std::string head_;
};

TEST(LocalFilesTest, FailedSaveKeepsTheExistingFileAndLeavesNoTemporaryFile) {
  vtest::TempDir dir;
  const std::string path = dir.write("doc.pdf", "the local copy");
  // Declared before the stream that uses it, as an istream does not own its buffer and must not
  // outlive it.
  BrokenStreamBuf broken(std::string(10000, 'n'));
  boost::shared_ptr<std::istream> stream(new std::istream(&broken));

  EXPECT_FALSE(SaveStreamToFile(Wide(path), stream));
  EXPECT_EQ(vtest::readFile(path), "the local copy");
  EXPECT_TRUE(OtherEntries(dir, "doc.pdf").empty());

  // A write that fails part-way: the file size limit stops it (EFBIG), whoever runs the test.
  struct sigaction ignore {
  }, previous{};
  // By default SIGXFSZ ends the process; ignored, it lets the write return an error.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  // The limit of 4196 bytes lets a first block of 4096 through and stops the 12000 bytes after
  // that. Only the soft limit is lowered, so it can be raised again without privileges.
  limit.rlim_cur = 4096 + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool written =
      SaveStreamToFile(Wide(path), boost::shared_ptr<std::istream>(new std::istringstream(std::string(12000, 'w'))));
  // Limit and signal action hold for the whole process, so both are put back before the results
  // are checked.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(written);
  EXPECT_EQ(vtest::readFile(path), "the local copy");
  EXPECT_TRUE(OtherEntries(dir, "doc.pdf").empty());

  EXPECT_FALSE(SaveStreamToFile(Wide(dir.file("no-such-folder/doc.pdf")),
                                boost::shared_ptr<std::istream>(new std::istringstream("x"))));
  EXPECT_FALSE(SaveStreamToFile(Wide(path), boost::shared_ptr<std::istream>()));
}

TEST(LocalFilesTest, GetLocalFileSizeIsZeroForWhatIsNoReadableFile) {
  vtest::TempDir dir;
  const std::string path = dir.write("five.pdf", "12345");
  EXPECT_EQ(GetLocalFileSize(Wide(path)), 5u);
  EXPECT_EQ(GetLocalFileSize(Wide(dir.file("missing.pdf"))), 0u);
  // A folder has a size of its own in the file system, which must not be reported. Zero is also
  // the size of an empty file, so it does not prove that a file is missing.
  EXPECT_EQ(GetLocalFileSize(Wide(dir.path())), 0u);
}

TEST(LocalFilesTest, GetLocalFileSizeReportsSizesBeyondFourGigabytes) {
  vtest::TempDir dir;
  const std::string path = dir.file("sparse.pdf");
  // 5368709123 bytes; cut to 32 bits this would read as 1073741827.
  const std::uint64_t size = (std::uint64_t(5) << 30) + 3;
  // Extending a file this way leaves a hole, so file systems with sparse files store next to
  // nothing.
  std::filesystem::resize_file(dir.write("sparse.pdf", ""), size);
  EXPECT_EQ(GetLocalFileSize(Wide(path)), size);
}

TEST(LocalFilesTest, NonAsciiPathsWork) {
  vtest::TempDir dir;
  // The literal is split because a hex escape takes in all hex digits after it: the b and e of
  // "ber" would join \xBC.
  const std::string path = dir.write(
      "Bericht \xC3\xBC"
      "ber M\xC3\xA4rz.pdf",
      "abc");
  EXPECT_EQ(GetLocalFileSize(Wide(path)), 3u);
  boost::shared_ptr<std::ostream> stream;
  EXPECT_TRUE(LoadFileToStream(Wide(path), stream));
  EXPECT_EQ(StreamText(stream), "abc");
}

}  // namespace
}  // namespace vesko
