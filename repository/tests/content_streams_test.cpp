// Content streamed between the local file and the wire: the requests a server sees are the
// ones the library sends with the whole content in memory, the library holds none of it, and
// no fault leaves a damaged local copy behind.
#include "repository/content_streams.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <libcmis/document.hxx>
#include <libcmis/folder.hxx>
#include <libcmis/object-type.hxx>
#include <libcmis/property.hxx>

#include <unistd.h>

#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/win/files.h"
#include "repository/cmis_client_factory.h"
#include "repository/local_files.h"
#include "repository/text.h"
#include "repository/transport.h"
#include "repository/type_cache.h"
#include "repository/working_copy_record.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

using vtest::CmisServer;

// Every byte value, and a length that leaves a base64 group unfinished.
std::string BinaryContent(size_t size) {
  std::string content = "%PDF-1.7 ";
  for (size_t i = content.size(); i < size; ++i) content += static_cast<char>((i * 37) % 256);
  return content;
}

std::vector<std::string> LogLines(const CmisServer& server) {
  std::vector<std::string> lines;
  for (const auto& r : server.log())
    lines.push_back(r.method + " " + r.target + " " + r.user + " " + std::to_string(r.status));
  return lines;
}

std::string WithoutLineBreaks(const std::string& text) {
  std::string kept;
  for (char c : text)
    if (c != '\r' && c != '\n') kept += c;
  return kept;
}

// One repository with a checked-out document, reached through the connector's client.
struct Stage {
  explicit Stage(const std::string& content = "%PDF-1.4 first") {
    server.addDocument("/Reports/q1.pdf", content);
    server.addFolder("/Inbox");
    client = CCmisClientFactory::Instance()->getClient(server.bindingUrl(), CmisServer::kAlice,
                                                       CmisServer::kAlicePassword, server.repositoryId(), 2);
    document = client->getObjectByPath("/Reports/q1.pdf", false);
    document->checkOut(workingCopy);
  }
  ~Stage() { CCmisClientFactory::Instance()->removeClients(server.bindingUrl(), "", "", 2); }

  libcmis::DocumentPtr libraryCopy() const {
    return boost::dynamic_pointer_cast<libcmis::Document>(workingCopy->object);
  }

  CmisServer server;
  vtest::TempDir dir;
  boost::shared_ptr<CCmisClient> client;
  CmisObjectPtr document;
  CmisObjectPtr workingCopy;
};

// The library's own way, with the whole file in memory, next to the connector's.
struct Operation {
  const char* name;
  std::function<bool(Stage&, const std::string& file)> inMemory;
  std::function<bool(Stage&, const std::string& file)> streamed;
};

boost::shared_ptr<std::ostream> Loaded(const std::string& file) {
  boost::shared_ptr<std::ostream> content;
  LoadFileToStream(Utf8ToWide(file), content);
  return content;
}

const Operation kOperations[] = {
    {"download",
     [](Stage& s, const std::string& file) {
       boost::shared_ptr<std::istream> content;
       {
         ContentDownloadScope download;
         content = s.libraryCopy()->getContentStream();
       }
       return SaveStreamToFile(Utf8ToWide(file), content);
     },
     [](Stage& s, const std::string& file) { return s.workingCopy->downloadContent(Utf8ToWide(file)); }},
    {"upload",
     [](Stage& s, const std::string& file) {
       UploadContentStream(*s.libraryCopy(), Loaded(file), "application/pdf", "", true);
       s.workingCopy->refresh();
       return true;
     },
     [](Stage& s, const std::string& file) {
       s.workingCopy->setLocalFilePath(Utf8ToWide(file));
       return s.workingCopy->uploadContent();
     }},
    {"check-in",
     // The content as the working copy's own (sent without the change token), then the
     // check-in without content.
     [](Stage& s, const std::string& file) {
       s.libraryCopy()->getProperties().erase("cmis:changeToken");
       UploadContentStream(*s.libraryCopy(), Loaded(file), "application/pdf", "", true);
       libcmis::DocumentPtr version = s.libraryCopy()->checkIn(
           true, "", libcmis::PropertyPtrMap(), boost::shared_ptr<std::ostream>(), "application/pdf", "q1.pdf");
       s.workingCopy->readFrom(version);
       return bool(version);
     },
     [](Stage& s, const std::string& file) {
       s.workingCopy->setLocalFilePath(Utf8ToWide(file));
       return s.workingCopy->checkIn("q1.pdf", true);
     }},
    {"create",
     [](Stage& s, const std::string& file) {
       libcmis::ObjectPtr target = s.client->session->getObjectByPath("/Inbox");
       libcmis::ObjectTypePtr type = s.client->session->getType("cmis:document");
       libcmis::PropertyPtrMap properties;
       for (const char* id : {"cmis:name", "cmis:objectTypeId"}) {
         properties[id] = libcmis::PropertyPtr(new libcmis::Property(
             type->getPropertiesTypes()[id],
             std::vector<std::string>(1, std::string(id) == "cmis:name" ? "new.pdf" : "cmis:document")));
       }
       auto folder = boost::dynamic_pointer_cast<libcmis::Folder>(target);
       return bool(
           s.client->wrapObject(folder->createDocument(properties, Loaded(file), "application/pdf", "new.pdf")));
     },
     [](Stage& s, const std::string& file) {
       return bool(s.client->createDocument(Utf8ToWide(file), "new.pdf", "/Inbox", "cmis:document"));
     }},
};

// Where each operation's content ends up.
std::string Stored(const Stage& s, const std::string& operation, const std::string& file) {
  if (operation == "download") return vtest::readFile(file);
  if (operation == "upload") return s.server.content(s.workingCopy->id).value_or("<none>");
  if (operation == "check-in") return s.server.content("/Reports/q1.pdf").value_or("<none>");
  return s.server.content("/Inbox/new.pdf").value_or("<none>");
}

TEST(ContentStreamsTest, EachOperationSendsTheRequestsOfTheInMemoryWay) {
  const std::string content = BinaryContent(300001);
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.name);
    std::vector<std::string> logs[2];
    std::string stored[2];
    for (int streamed = 0; streamed < 2; ++streamed) {
      // A new server each time: the same ids, the same change tokens.
      Stage stage(std::string(operation.name) == "download" ? content : "%PDF-1.4 first");
      ASSERT_TRUE(stage.workingCopy);
      const std::string file = stage.dir.write("local.pdf", content);
      stage.server.clearLog();
      ASSERT_TRUE(streamed ? operation.streamed(stage, file) : operation.inMemory(stage, file));
      logs[streamed] = LogLines(stage.server);
      stored[streamed] = Stored(stage, operation.name, file);
    }
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_TRUE(stored[0] == content);
    EXPECT_TRUE(stored[1] == content);
  }
}

// The check-in sends the content ahead of itself; the server ends as with one check-in that
// carries the content: the same versions, content, properties and comment.
TEST(ContentStreamsTest, CheckInEndsAsTheCheckInWithContentDoes) {
  const std::string content = BinaryContent(300001);
  for (const bool major : {true, false}) {
    SCOPED_TRACE(major ? "major" : "minor");
    std::map<std::string, std::string> properties[2];
    std::vector<std::string> labels[2];
    std::string stored[2];
    for (int connector = 0; connector < 2; ++connector) {
      Stage stage;
      ASSERT_TRUE(stage.workingCopy);
      const std::string file = stage.dir.write("local.pdf", content);
      if (connector) {
        // A change token that the server no longer has does not keep the check-in back.
        stage.libraryCopy()->getProperties()["cmis:changeToken"]->setValues({"stale"});
        stage.workingCopy->setLocalFilePath(Utf8ToWide(file));
        ASSERT_TRUE(stage.workingCopy->checkIn("q1.pdf", major));
      } else {
        ASSERT_TRUE(stage.libraryCopy()->checkIn(major, "", libcmis::PropertyPtrMap(), Loaded(file), "application/pdf",
                                                 "q1.pdf"));
      }
      properties[connector] = stage.server.properties("/Reports/q1.pdf").value_or(std::map<std::string, std::string>());
      for (const char* moment : {"cmis:creationDate", "cmis:lastModificationDate"})
        EXPECT_EQ(properties[connector].erase(moment), 1u) << moment;
      labels[connector] = stage.server.versionLabels("/Reports/q1.pdf");
      stored[connector] = stage.server.content("/Reports/q1.pdf").value_or("<none>");
    }
    EXPECT_EQ(properties[1], properties[0]);
    EXPECT_EQ(properties[1]["cmis:versionLabel"], major ? "2.0" : "1.1");
    EXPECT_EQ(properties[1].count("cmis:checkinComment"), 1u);
    EXPECT_EQ(labels[1], labels[0]);
    EXPECT_TRUE(stored[0] == content);
    EXPECT_TRUE(stored[1] == content);
  }
}

// What the file does between the start of an upload and the end of its body.
void Shrink(const std::string& file) { ASSERT_EQ(::truncate(file.c_str(), 1000), 0); }
void Grow(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "ab");
  std::fputs("appended", f);
  std::fclose(f);
}

TEST(ContentStreamsTest, FaultsLeaveTheLocalCopyIntact) {
  const std::string content = BinaryContent(200000);
  enum Op { Download, Upload, CheckIn };
  const struct Row {
    const char* name;
    Op op;
    std::function<void(const CmisServer&)> fault;
    bool succeeds;
    std::function<void(const std::string&)> changeFile;  // after the upload began
    bool stored = succeeds;                              // the server holds the new content
  } rows[] = {
      // The library sends the request again without "Expect: 100-continue", from the first
      // byte, and the server stores it whole -- but the library still reports the 417.
      {"417 then resent", Upload, [](const CmisServer& s) { s.failOnce("PUT", "/content", 417); }, false, nullptr,
       true},
      {"417 on check-in", CheckIn, [](const CmisServer& s) { s.failOnce("PUT", "checkin=true", 417); }, false, nullptr,
       true},
      {"dropped during the body", Upload, [](const CmisServer& s) { s.dropOnce("PUT", "/content"); }, false, nullptr},
      {"refused", Upload, [](const CmisServer& s) { s.refuseConnections(); }, false, nullptr},
      {"stalled upload", Upload,
       [](const CmisServer& s) { s.stall("PUT", "/content", std::chrono::milliseconds(300)); }, true, nullptr},
      {"file shrinks", Upload, nullptr, false, Shrink},
      {"file grows", Upload, nullptr, false, Grow},
      {"file shrinks on check-in", CheckIn, nullptr, false, Shrink},
      {"stalled download", Download,
       [](const CmisServer& s) { s.stall("GET", "/content", std::chrono::milliseconds(300)); }, true, nullptr},
      {"truncated download", Download, [](const CmisServer& s) { s.truncateOnce("GET", "/content", 5000); }, false,
       nullptr},
      {"refused download", Download, [](const CmisServer& s) { s.refuseConnections(); }, false, nullptr},
      // A whole answer, but shorter than the document's content length.
      {"short download", Download, [](const CmisServer& s) { s.shortenOnce("GET", "/content", 9); }, false, nullptr},
      // Cut off once it passes the content length, long before it could fill a disk.
      {"endless download", Download, [](const CmisServer& s) { s.endless("GET", "/content"); }, false, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Stage stage(row.op == Download ? content : "%PDF-1.4 first");
    ASSERT_TRUE(stage.workingCopy);
    const std::string local = stage.dir.write("q1.pdf", row.op == Download ? "local edits" : content);
    const std::string before =
        row.op == CheckIn ? *stage.server.content("/Reports/q1.pdf") : *stage.server.content(stage.workingCopy->id);
    if (row.fault) row.fault(stage.server);
    bool ok = false;
    if (row.op == Download) {
      ok = stage.workingCopy->downloadContent(Utf8ToWide(local));
    } else if (row.changeFile) {
      // The transfer takes the file's size when it begins.
      StreamedUpload upload(Utf8ToWide(local), row.op == Upload ? StreamedUpload::Content : StreamedUpload::Entry);
      row.changeFile(local);
      try {
        if (row.op == Upload)
          UploadContentStream(*stage.libraryCopy(), EmptyContentStream(), "application/pdf", "", true);
        else
          stage.libraryCopy()->checkIn(true, "", libcmis::PropertyPtrMap(), EmptyContentStream(), "application/pdf",
                                       "q1.pdf");
        ok = true;
      } catch (const libcmis::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("changed its size"), std::string::npos) << e.what();
      }
    } else {
      stage.workingCopy->setLocalFilePath(Utf8ToWide(local));
      ok = row.op == Upload ? stage.workingCopy->uploadContent() : stage.workingCopy->checkIn("q1.pdf", true);
    }
    stage.server.acceptConnections();
    stage.server.clearFaults();
    EXPECT_EQ(ok, row.succeeds);
    if (row.op == Download) {
      EXPECT_EQ(stage.workingCopy->downloadFault, row.succeeds ? LocalCopyFault::None : LocalCopyFault::NotReceived);
    }

    // The local copy: replaced only by a whole download, never touched by an upload.
    if (row.op == Download) {
      EXPECT_TRUE(vtest::readFile(local) == (row.succeeds ? content : "local edits"));
    } else if (!row.changeFile) {
      EXPECT_TRUE(vtest::readFile(local) == content);
    }
    EXPECT_EQ(vtest::filesIn(stage.dir.path()), std::vector<std::string>{"q1.pdf"});  // no temporary left
    // The server: the new content whole, or what it had.
    if (row.op == Upload) {
      const std::string now = *stage.server.content(stage.workingCopy->id);
      EXPECT_TRUE(now == (row.stored ? content : before));
    } else if (row.op == CheckIn) {
      const std::string now = *stage.server.content("/Reports/q1.pdf");
      EXPECT_TRUE(now == (row.stored ? content : before));
    }
  }
}

// A working copy's record after a transfer is the one that measuring the copy makes; a failed
// transfer leaves the record as it was.
TEST(ContentStreamsTest, ATransferRecordsTheCopyAsMeasuringItWould) {
  const std::string content = BinaryContent(300001);
  enum Op { Download, Upload, CheckIn };
  const struct Row {
    const char* name;
    Op op;
    std::function<void(const CmisServer&)> fault;
    bool succeeds;
    std::string served = "%PDF-1.4 first";  // the server's content before
  } rows[] = {
      {"download", Download, nullptr, true, content},
      {"empty download", Download, nullptr, true, ""},
      {"upload", Upload, nullptr, true},
      // The content goes again as base64 text: the file is measured.
      {"upload resent as base64", Upload, [](const CmisServer& s) { s.failOnce("PUT", "/content", 400); }, true},
      {"check-in", CheckIn, nullptr, true},
      {"truncated download", Download, [](const CmisServer& s) { s.truncateOnce("GET", "/content", 5000); }, false,
       content},
      {"short download", Download, [](const CmisServer& s) { s.shortenOnce("GET", "/content", 9); }, false, content},
      {"refused upload", Upload, [](const CmisServer& s) { s.failOnce("PUT", "/content", 500); }, false},
  };
  struct TempFolderBack {
    ~TempFolderBack() { platform::SetTempFolder(L""); }
  } back;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Stage stage(row.served);
    ASSERT_TRUE(stage.workingCopy);
    platform::SetTempFolder(Utf8ToWide(stage.dir.path()));
    const std::string copy = stage.dir.write("ALF_2_records/q1.pdf", "local edits");
    const std::string records = stage.dir.file("ALF_2_records.records");
    const std::wstring path = Utf8ToWide(copy);
    RecordWorkingCopy(path, "earlier");
    const std::string before = vtest::readFile(records);
    if (row.op != Download) vtest::writeFile(copy, content);  // the user's edit goes up
    if (row.fault) row.fault(stage.server);
    stage.workingCopy->setLocalFilePath(path);
    const bool ok = row.op == Download ? stage.workingCopy->downloadContent(path)
                    : row.op == Upload ? stage.workingCopy->uploadContent()
                                       : stage.workingCopy->checkIn("q1.pdf", true);
    stage.server.clearFaults();
    EXPECT_EQ(ok, row.succeeds);
    const std::string after = vtest::readFile(records);
    if (!row.succeeds) {
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_TRUE(vtest::readFile(copy) == (row.op == Download ? row.served : content));
    RecordWorkingCopy(path, RecordedOwner(path));
    EXPECT_EQ(after, vtest::readFile(records));
  }
}

TEST(ContentStreamsTest, RejectedContentIsSentAgainAsStreamedBase64) {
  Stage stage;
  ASSERT_TRUE(stage.workingCopy);
  for (size_t size : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(100000)}) {
    SCOPED_TRACE(size);
    const std::string content = size == 0 ? std::string() : BinaryContent(size).substr(0, size);
    stage.workingCopy->setLocalFilePath(Utf8ToWide(stage.dir.write("q1.pdf", content)));
    stage.server.clearLog();
    stage.server.failOnce("PUT", "/content", 400);
    ASSERT_TRUE(stage.workingCopy->uploadContent());
    EXPECT_EQ(stage.server.countRequests("PUT", "/content"), 2u);
    // The library names no transfer encoding, so the server keeps the base64 text as it came.
    EXPECT_TRUE(stage.server.content(stage.workingCopy->id) == WithoutLineBreaks(Base64Encode(content)));
  }
  EXPECT_EQ(content_streams::Base64Size(0), 0u);
  EXPECT_EQ(content_streams::Base64Size(1), 4u);
  EXPECT_EQ(content_streams::Base64Size(3), 4u);
  EXPECT_EQ(content_streams::Base64Size(4), 8u);
}

// A loopback server whose first answer to a request with a body is a Basic challenge, sent
// once the body has been read; it keeps every body it receives.
class ChallengeAfterBody {
 public:
  ChallengeAfterBody() {
    server_.Put(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      bodies_.push_back(req.body);
      if (req.get_header_value("Authorization").empty()) {
        res.status = 401;
        res.set_header("WWW-Authenticate", "Basic realm=\"r\"");
      }
    });
    // The first answer base64, every later one as it is.
    server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (gets_++ == 0) {
        res.set_header("Content-Transfer-Encoding", "base64");
        res.set_content(Base64Encode(kFirstAnswer), "application/pdf");
      } else {
        res.set_content(kLaterAnswer, "application/pdf");
      }
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ChallengeAfterBody() {
    server_.stop();
    thread_.join();
  }
  static constexpr const char* kFirstAnswer = "%PDF-1.4 decoded as it arrives";
  static constexpr const char* kLaterAnswer = "%PDF-1.4 later";
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/content"; }
  std::vector<std::string> bodies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bodies_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> bodies_;
  int gets_ = 0;
};

size_t ReadStream(char* buffer, size_t size, size_t count, void* data) {
  std::istream& in = *static_cast<std::istream*>(data);
  in.read(buffer, static_cast<std::streamsize>(size * count));
  return static_cast<size_t>(in.gcount());
}
size_t KeepBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}
size_t IgnoreHeader(char*, size_t size, size_t count, void*) { return size * count; }

// A PUT set up as the library sets it up, over a stream with nothing in it.
TEST(ContentStreamsTest, A401AfterTheBodyRewindsToTheFirstByte) {
  ChallengeAfterBody server;
  vtest::TempDir dir;
  const std::string content = BinaryContent(150000);
  const std::string file = dir.write("a.pdf", content);
  StreamedUpload upload(Utf8ToWide(file), StreamedUpload::Content, true);
  std::istringstream nothing;
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_URL, server.url().c_str());
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(handle, CURLOPT_INFILESIZE, 0L);
  curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadStream);
  curl_easy_setopt(handle, CURLOPT_READDATA, &nothing);
  curl_easy_setopt(handle, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
  curl_easy_setopt(handle, CURLOPT_USERNAME, "alice");
  curl_easy_setopt(handle, CURLOPT_PASSWORD, "secret");
  struct curl_slist* headers = curl_slist_append(nullptr, "Expect:");  // the body goes before the challenge
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  std::string answer;
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, KeepBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, 20L);
  EXPECT_EQ(curl_easy_perform(handle), CURLE_OK);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  EXPECT_EQ(status, 200);
  curl_slist_free_all(headers);
  curl_easy_cleanup(handle);
  const auto bodies = server.bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_TRUE(bodies[0] == content);
  EXPECT_TRUE(bodies[1] == content);
  // The bytes sent once, not twice.
  EXPECT_EQ(upload.sent().size, content.size());
  EXPECT_EQ(upload.sent().digest, DigestOf(content));
}

// The handle's first request takes the base64 answer; a second one on the same scope starts the
// temporary file, and what the copy took, again.
TEST(ContentStreamsTest, ADownloadIsDecodedIntoTheFileAndStartsAgainWithEachRequest) {
  for (const int requests : {1, 2}) {
    SCOPED_TRACE(requests);
    ChallengeAfterBody server;
    vtest::TempDir dir;
    const std::string file = dir.write("a.pdf", "old");
    std::string held;
    KnownContent content;
    {
      StreamedDownload body(Utf8ToWide(file), -1, true);
      ASSERT_TRUE(body.ready());
      ContentDownloadScope download;
      CURL* handle = curl_easy_init();
      curl_easy_setopt(handle, CURLOPT_URL, server.url().c_str());
      curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, KeepBody);
      curl_easy_setopt(handle, CURLOPT_WRITEDATA, &held);
      curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, IgnoreHeader);
      curl_easy_setopt(handle, CURLOPT_TIMEOUT, 20L);
      for (int i = 0; i < requests; ++i) EXPECT_EQ(curl_easy_perform(handle), CURLE_OK);
      curl_easy_cleanup(handle);
      EXPECT_EQ(vtest::readFile(file), "old");  // not before it is complete
      ASSERT_TRUE(body.commit());
      content = body.content();
    }
    const std::string expected = requests == 1 ? ChallengeAfterBody::kFirstAnswer : ChallengeAfterBody::kLaterAnswer;
    EXPECT_EQ(held, "");
    EXPECT_EQ(vtest::readFile(file), expected);
    EXPECT_EQ(content.size, expected.size());
    EXPECT_EQ(content.digest, DigestOf(expected));
    EXPECT_EQ(vtest::filesIn(dir.path()), std::vector<std::string>{"a.pdf"});
  }
}

// A listing builds every child with its type's definition; the session asks for it once.
TEST(TypeDefinitionsTest, AskedForOncePerSessionUntilTheCachesAreDropped) {
  CmisServer server;
  for (int i = 0; i < 30; ++i) server.addDocument("/Many/d" + std::to_string(i) + ".pdf", "%PDF");
  auto client = CCmisClientFactory::Instance()->getClient(server.bindingUrl(), CmisServer::kAlice,
                                                          CmisServer::kAlicePassword, server.repositoryId(), 2);
  server.clearLog();
  EXPECT_EQ(client->getChildren("/Many").size(), 30u);
  const size_t typeRequests = server.countRequests("GET", "/type\\?id=");
  EXPECT_GE(typeRequests, 1u);
  EXPECT_LE(typeRequests, 3u);  // the document and folder types, at most once each
  EXPECT_EQ(server.countRequests("GET", "/type\\?id=cmis%3Adocument|/type\\?id=cmis:document"), 1u);

  client->clearCaches();
  server.clearLog();
  EXPECT_EQ(client->getChildren("/Many").size(), 30u);
  EXPECT_EQ(server.countRequests("GET", "/type\\?id=cmis%3Adocument|/type\\?id=cmis:document"), 1u);

  // A failed answer is not kept.
  client->clearCaches();
  server.failOnce("GET", "/type\\?id=", 500);
  EXPECT_THROW(client->getChildren("/Many"), libcmis::Exception);
  server.clearLog();
  EXPECT_EQ(client->getChildren("/Many").size(), 30u);
  EXPECT_GE(server.countRequests("GET", "/type\\?id="), 1u);
  CCmisClientFactory::Instance()->removeClients(server.bindingUrl(), "", "", 2);
}

// The children of one session, once their library objects are read (as opening them does),
// share one parsed definition of their type; another session reads its own, and dropped caches
// read it again.
TEST(TypeDefinitionsTest, ParsedOncePerSession) {
  CmisServer server;
  for (int i = 0; i < 3; ++i) server.addDocument("/Many/d" + std::to_string(i) + ".pdf", "%PDF");
  auto factory = CCmisClientFactory::Instance();
  auto alice =
      factory->getClient(server.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword, server.repositoryId(), 2);
  auto bob =
      factory->getClient(server.bindingUrl(), CmisServer::kBob, CmisServer::kBobPassword, server.repositoryId(), 2);
  auto typeOf = [](const CmisObjectPtr& child) {
    if (!child->object) {
      EXPECT_TRUE(child->tryRefresh());
    }
    return child->object->getTypeDescription().get();
  };
  const CmisObjectList children = alice->getChildren("/Many");
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(typeOf(children[0]), typeOf(children[1]));
  EXPECT_EQ(typeOf(children[0]), typeOf(children[2]));
  EXPECT_EQ(typeOf(children[0])->getId(), "cmis:document");
  const CmisObjectList bobs = bob->getChildren("/Many");
  ASSERT_EQ(bobs.size(), 3u);
  EXPECT_NE(typeOf(bobs[0]), typeOf(children[0]));
  EXPECT_EQ(typeOf(bobs[0]), typeOf(bobs[2]));
  alice->clearCaches();
  EXPECT_NE(typeOf(alice->getChildren("/Many")[0]), typeOf(children[0]));
  factory->removeClients(server.bindingUrl(), "", "", 2);
}

TEST(TypeDefinitionsTest, TypeUrls) {
  EXPECT_TRUE(IsTypeDefinitionUrl("http://h/atom/r/type?id=cmis%3Adocument"));
  EXPECT_TRUE(IsTypeDefinitionUrl("http://h/atom/r/type?x=1&id=D"));
  EXPECT_FALSE(IsTypeDefinitionUrl("http://h/atom/r/types?id=D"));
  EXPECT_FALSE(IsTypeDefinitionUrl("http://h/atom/r/type?typeid=D"));
  EXPECT_FALSE(IsTypeDefinitionUrl("http://h/atom/r/entry?id=type"));
}

}  // namespace
}  // namespace vesko
