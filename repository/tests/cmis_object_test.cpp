/*
 * Checks how CmisObject reads a library object into its own members and how its workflow calls act
 * on the object it holds. Most tests use in-memory objects derived from the library's classes: a
 * test fills their properties and prepared answers, readFrom copies the properties into the
 * wrapper, and the workflow calls end in overrides that return those answers or record what was
 * sent. A fake therefore has to be filled before it is read or worked on. Where the wrapper must
 * read an object again, a server on loopback stands behind it. Name matching and date formatting
 * are checked on their own.
 */
#include "repository/cmis_object.h"

#include "repository/cmis_client_factory.h"
#include "repository/text.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

#include <libcmis/allowable-actions.hxx>
#include <libcmis/document.hxx>
#include <libcmis/exception.hxx>
#include <libcmis/property-type.hxx>
#include <libcmis/property.hxx>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <gtest/gtest.h>

#include <sstream>

namespace vesko {
namespace {

// The dot is part of the suffix, so "apdf" and "pdf" do not match while a bare ".pdf" does. Only
// the end of the name counts, hence "a.pdf.txt" is no PDF.
TEST(IsPdfNameTest, MatchesBothSuffixesInAnyCase) {
  const struct {
    const char* name;
    bool pdf;
  } rows[] = {
      {"report.pdf", true}, {"REPORT.PDF", true}, {"a.PdF", true}, {"x.ppdf", true},
      {"x.PPDF", true},     {".pdf", true},       {"pdf", false},  {"a.txt", false},
      {"a.pdf.txt", false}, {"apdf", false},      {"", false},     {"x.p", false},
  };
  for (const auto& row : rows) EXPECT_EQ(IsPdfName(row.name), row.pdf) << row.name;
}

TEST(FormatCmisDateTimeTest, PrintsSecondsWithoutFractionOrZone) {
  using namespace boost::posix_time;
  using boost::gregorian::date;
  // The 250 milliseconds are cut off, and single digits are padded to two places.
  EXPECT_EQ(FormatCmisDateTime(ptime(date(2026, 3, 7), hours(14) + minutes(5) + seconds(9) + milliseconds(250))),
            "2026-03-07 14:05:09");
  EXPECT_EQ(FormatCmisDateTime(ptime(date(2027, 12, 31), seconds(0))), "2027-12-31 00:00:00");
  // A default ptime holds no date, and this text is what readFrom leaves in a date member whose
  // property is missing.
  EXPECT_EQ(FormatCmisDateTime(ptime()), "not-a-date-time");
}

TEST(CmisObjectTest, NewObjectHoldsItsConnectionDataAndNothingElse) {
  CmisObject o("http://127.0.0.1:1/atom", "repo", "ann", "pw", 3, libcmis::ObjectPtr());
  EXPECT_EQ(o.url, "http://127.0.0.1:1/atom");
  EXPECT_EQ(o.repositoryId, "repo");
  EXPECT_EQ(o.user, "ann");
  EXPECT_EQ(o.password, "pw");
  EXPECT_EQ(o.serverKind, 3);
  EXPECT_EQ(o.kind, CmisKindUnread);
  // The two compound checks hold only if each member in them is empty or false.
  EXPECT_TRUE(o.name.empty() && o.path.empty() && o.localFilePath.empty());
  EXPECT_FALSE(o.canCheckOut || o.canCheckIn || o.canCancelCheckOut);
  EXPECT_EQ(o.contentLength, 0);

  // Without a held object every workflow operation fails before any request.
  boost::shared_ptr<CmisObject> copy;
  // From here on the held object is null, so each call must return false before it follows the
  // pointer. The working copy and the local path must come out as they went in.
  EXPECT_FALSE(o.tryRefresh());
  EXPECT_FALSE(o.checkOut(copy));
  EXPECT_FALSE(copy);
  EXPECT_FALSE(o.cancelCheckOut());
  EXPECT_FALSE(o.checkIn("", true));
  EXPECT_FALSE(o.uploadContent());
  EXPECT_FALSE(o.downloadContent(L"/tmp/never-written.pdf"));
  EXPECT_FALSE(o.updateProperty("cmis:description", "x"));
  EXPECT_FALSE(o.updateProperties({{"cmis:description", "x"}}));
  EXPECT_TRUE(o.localFilePath.empty());
}

// Library objects built in memory, as the AtomPub binding would have parsed them.
class Actions : public libcmis::AllowableActions {
 public:
  // The library's class fills m_states by parsing XML; deriving from it gives access to the
  // protected map.
  explicit Actions(std::map<libcmis::ObjectAction::Type, bool> states) { m_states = states; }
};

// The type has to be set before the Property is made, because the constructor converts the text by
// it: "true" becomes a boolean only under Bool. Setting an id a second time replaces the earlier
// property.
void SetProperty(libcmis::Object& o, const std::string& id, libcmis::PropertyType::Type type,
                 const std::string& value) {
  libcmis::PropertyTypePtr definition(new libcmis::PropertyType());
  definition->setId(id);
  definition->setType(type);
  o.getProperties()[id] = libcmis::PropertyPtr(new libcmis::Property(definition, std::vector<std::string>(1, value)));
}

void SetText(libcmis::Object& o, const std::string& id, const std::string& value) {
  SetProperty(o, id, libcmis::PropertyType::String, value);
}

// What every in-memory object answers alike: its paths as set, and the update's answer.
template <class Base>
class Offline : public Base {
 public:
  using Base::Base;
  // readFrom takes the first of these as the wrapper's path; an empty list leaves the path as it
  // was.
  std::vector<std::string> getPaths() override { return paths; }
  void refresh() override {}
  void remove(bool) override {}
  void move(boost::shared_ptr<libcmis::Folder>, boost::shared_ptr<libcmis::Folder>) override {}
  // The properties passed in are ignored, so a test sets beforehand what the server is to answer.
  // A null `updated` stands for a failed request.
  libcmis::ObjectPtr updateProperties(const libcmis::PropertyPtrMap&) override {
    if (!updated) throw libcmis::Exception("no server here", "runtime");
    return updated;
  }

  std::vector<std::string> paths;
  libcmis::ObjectPtr updated;  // what updateProperties answers
};

class FakeFolder : public Offline<libcmis::Object> {
 public:
  // This is a plain libcmis::Object and not a libcmis::Folder, so the base type id is what marks
  // it as a folder. The null session means that nothing here can reach a server.
  FakeFolder() : Offline(nullptr) { SetText(*this, "cmis:baseTypeId", "cmis:folder"); }
  // Without this call the object has no allowable actions at all, which is the state the fake
  // documents are in.
  void setActions(std::map<libcmis::ObjectAction::Type, bool> states) { m_allowableActions.reset(new Actions(states)); }
};

// What a check-in sent, and the content set ahead of it.
struct SentCheckIn {
  // The two counters tell "not called" from "called with defaults"; the other members hold the
  // values of the latest call.
  int calls = 0;
  bool major = false;
  bool withContent = false;
  std::string contentType;
  std::string fileName;
  int contentSets = 0;
  std::string setContentType;
};

class FakeDocument : public Offline<libcmis::Document> {
 public:
  // libcmis::Object is a virtual base of Document, so the most derived class has to construct it
  // itself; Offline cannot do that on its behalf.
  FakeDocument() : libcmis::Object(nullptr), Offline(nullptr) { SetText(*this, "cmis:baseTypeId", "cmis:document"); }
  std::vector<boost::shared_ptr<libcmis::Folder>> getParents() override { return {}; }
  boost::shared_ptr<std::istream> getContentStream(std::string) override {
    // No stream prepared means that the request fails, which is how a test plays a lost
    // connection.
    if (!content) throw libcmis::Exception("connection lost", "runtime");
    return content;
  }
  // The stream is not looked at, so the tests see that content was set and under which type, but
  // not its bytes.
  void setContentStream(boost::shared_ptr<std::ostream>, std::string contentType, std::string, bool) override {
    sent.contentSets++;
    sent.setContentType = contentType;
  }
  // A null answer makes the wrapper's checkOut fail.
  libcmis::DocumentPtr checkOut() override { return workingCopy; }
  void cancelCheckout() override {}
  libcmis::DocumentPtr checkIn(bool major, std::string, const libcmis::PropertyPtrMap&,
                               boost::shared_ptr<std::ostream> stream, std::string contentType,
                               std::string fileName) override {
    // Recorded before the answer is given, so a check-in that returns no version still counts as
    // sent.
    sent.calls++;
    sent.major = major;
    // A null stream is a check-in without content.
    sent.withContent = stream != nullptr;
    sent.contentType = contentType;
    sent.fileName = fileName;
    return newVersion;
  }
  std::vector<libcmis::DocumentPtr> getAllVersions() override { return {}; }

  boost::shared_ptr<std::istream> content;
  libcmis::DocumentPtr workingCopy;  // what checkOut answers
  libcmis::DocumentPtr newVersion;   // what checkIn answers
  SentCheckIn sent;
};

CmisObject Wrapper() { return CmisObject("http://127.0.0.1:1/atom", "repo", "ann", "pw", 2, libcmis::ObjectPtr()); }

// Two paths are set and the first is taken. The create flags differ from each other so that a swap
// would show, and the check-out permission is read for a folder just as for a document.
TEST(ReadFromTest, FolderReadsItsCreatePermissionsAndKind) {
  using libcmis::ObjectAction;
  boost::shared_ptr<FakeFolder> folder(new FakeFolder());
  SetText(*folder, "cmis:objectId", "f-1");
  SetText(*folder, "cmis:name", "Reports.pdf");  // a folder stays a folder whatever its name
  folder->paths = {"/Reports.pdf", "/Other"};
  folder->setActions(
      {{ObjectAction::CreateDocument, true}, {ObjectAction::CreateFolder, false}, {ObjectAction::CheckOut, true}});
  CmisObject o = Wrapper();
  o.readFrom(folder);
  EXPECT_EQ(o.kind, CmisKindFolder);
  EXPECT_EQ(o.id, "f-1");
  EXPECT_EQ(o.path, "/Reports.pdf");
  EXPECT_TRUE(o.canCreateDocument);
  EXPECT_FALSE(o.canCreateFolder);
  EXPECT_TRUE(o.canCheckOut);
  EXPECT_EQ(o.object, folder);
}

// Kind follows the same suffix rule as IsPdfName: "q1.ppdf" counts as a PDF, and a name without a
// matching suffix, or an empty one, gives a plain document.
TEST(ReadFromTest, DocumentKindFollowsItsName) {
  const struct {
    const char* name;
    int kind;
  } rows[] = {{"Q1.PDF", CmisKindPdf},
              {"q1.ppdf", CmisKindPdf},
              {"notes.txt", CmisKindDocument},
              {"pdf", CmisKindDocument},
              {"", CmisKindDocument}};
  for (const auto& row : rows) {
    boost::shared_ptr<FakeDocument> document(new FakeDocument());
    SetText(*document, "cmis:name", row.name);
    CmisObject o = Wrapper();
    o.readFrom(document);
    EXPECT_EQ(o.kind, row.kind) << row.name;
  }
}

// A holder is given without the checked-out flag, so the name must be dropped: a document that is
// not checked out shows nobody.
TEST(ReadFromTest, MissingPropertiesReadAsEmptyFalseAndNotADate) {
  boost::shared_ptr<FakeDocument> document(new FakeDocument());
  SetText(*document, "cmis:name", "a.pdf");
  SetText(*document, "cmis:versionSeriesCheckedOutBy", "bob");  // without the checked-out flag
  SetProperty(*document, "cmis:lastModificationDate", libcmis::PropertyType::DateTime, "2026-05-04T03:02:01.123Z");
  CmisObject o = Wrapper();
  // The path and the folder flag are set before the read, because only values that differ from the
  // defaults can show that readFrom left them alone.
  o.path = "/kept/a.pdf";
  o.canCreateFolder = true;
  o.readFrom(document);
  EXPECT_FALSE(o.canCheckOut || o.canCheckIn || o.canCancelCheckOut);
  EXPECT_FALSE(o.isVersionSeriesCheckedOut);
  EXPECT_EQ(o.checkedOutBy, "");
  EXPECT_EQ(o.creationDate, "not-a-date-time");
  EXPECT_EQ(o.lastModificationDate, "2026-05-04 03:02:01");
  EXPECT_EQ(o.path, "/kept/a.pdf");  // no path reported: the former one stays
  EXPECT_TRUE(o.canCreateFolder);    // folder flags are read for folders only
  EXPECT_EQ(o.description, "");
  EXPECT_EQ(o.versionLabel, "");
}

TEST(ReadFromTest, CheckedOutDocumentNamesItsHolderAndKeepsLengthsBeyondTwoGigabytes) {
  boost::shared_ptr<FakeDocument> document(new FakeDocument());
  SetText(*document, "cmis:name", "big.pdf");
  SetProperty(*document, "cmis:isVersionSeriesCheckedOut", libcmis::PropertyType::Bool, "true");
  SetText(*document, "cmis:versionSeriesCheckedOutBy", "bob");
  SetText(*document, "cmis:versionLabel", "2.1");
  SetText(*document, "cmis:description", "Quarterly figures");
  // 3000000123 is above 2147483647, the largest signed 32-bit number, so a length squeezed through
  // such a type would come out changed.
  SetProperty(*document, "cmis:contentStreamLength", libcmis::PropertyType::Integer, "3000000123");
  document->paths = {"/A/big.pdf"};
  CmisObject o = Wrapper();
  o.readFrom(document);
  EXPECT_TRUE(o.isVersionSeriesCheckedOut);
  EXPECT_EQ(o.checkedOutBy, "bob");
  EXPECT_EQ(o.versionLabel, "2.1");
  EXPECT_EQ(o.description, "Quarterly figures");
  EXPECT_EQ(o.contentLength, 3000000123LL);
  EXPECT_EQ(o.path, "/A/big.pdf");
}

// The failing download has to come first, since the successful one overwrites the file. It shows
// that the local copy is not emptied before the server has answered, which would lose the user's
// edits.
TEST(DownloadContentTest, FailedDownloadKeepsTheLocalCopyAndItsPath) {
  vtest::TempDir dir;
  const std::string copy = dir.write("a.pdf", "edited locally");
  boost::shared_ptr<FakeDocument> document(new FakeDocument());
  CmisObject o("http://127.0.0.1:1/atom", "repo", "ann", "pw", 2, document);
  // A path other than the download's target, so that a change of localFilePath on failure would be
  // seen.
  o.setLocalFilePath(L"/before.pdf");

  EXPECT_FALSE(o.downloadContent(Utf8ToWide(copy)));  // the server fails the request
  EXPECT_EQ(vtest::readFile(copy), "edited locally");
  EXPECT_EQ(o.localFilePath, L"/before.pdf");

  // The second attempt now has content: the file is replaced as a whole, and the local path moves
  // to it only after this success.
  document->content.reset(new std::istringstream("%PDF-1.7 new content"));
  EXPECT_TRUE(o.downloadContent(Utf8ToWide(copy)));
  EXPECT_EQ(vtest::readFile(copy), "%PDF-1.7 new content");
  EXPECT_EQ(o.localFilePath, Utf8ToWide(copy));
}

TEST(WorkflowTest, FolderRefusesDocumentOperationsWithoutARequest) {
  boost::shared_ptr<FakeFolder> folder(new FakeFolder());
  CmisObject o("http://127.0.0.1:1/atom", "repo", "ann", "pw", 2, folder);
  // A local path is set so that a missing one cannot be the reason for the refusals below.
  o.setLocalFilePath(L"/tmp/whatever.pdf");
  boost::shared_ptr<CmisObject> copy;
  EXPECT_FALSE(o.checkOut(copy));
  EXPECT_FALSE(o.cancelCheckOut());
  EXPECT_FALSE(o.checkIn("x.pdf", true));
  EXPECT_FALSE(o.uploadContent());
  EXPECT_FALSE(o.downloadContent(L"/tmp/never-written.pdf"));
  // Ids the object does not have: nothing to send.
  EXPECT_FALSE(o.updateProperties({{"cmis:nothing", "x"}}));
  EXPECT_FALSE(o.updateProperty("cmis:nothing", "x"));
}

TEST(CheckInTest, SendsTheLocalCopyUnderTheGivenNameOrTheObjectsOwn) {
  vtest::TempDir dir;
  // The local file's name differs from each name expected in the check-in, so a name taken from
  // the path would be caught.
  const std::string local = dir.write("working copy.pdf", "%PDF edited");
  const struct {
    const char* fileName;
    const char* sent;
    const char* answeredLabel;
  } rows[] = {
      {"", "q1.pdf", "2.0"},
      {"Q1 final.pdf", "Q1 final.pdf", "2.0"},
      {"x.pdf", "x.pdf", ""},  // no label in the answer: reading it again fails here, ignored
  };
  // An empty file name falls back to the object's own name, "q1.pdf"; a given one is sent as it
  // is. In the third row the answer has no version label, so the wrapper tries to read the object
  // again, and the check-in still counts as done when that fails.
  for (const auto& row : rows) {
    boost::shared_ptr<FakeDocument> document(new FakeDocument());
    SetText(*document, "cmis:name", "q1.pdf");
    boost::shared_ptr<FakeDocument> version(new FakeDocument());
    SetText(*version, "cmis:versionLabel", row.answeredLabel);
    document->newVersion = version;
    CmisObject o("http://127.0.0.1:1/atom", "repo", "ann", "pw", 2, document);
    // Needed for the first row: it puts cmis:name into the wrapper, from where the fallback name
    // comes.
    o.readFrom(document);
    o.setLocalFilePath(Utf8ToWide(local));

    EXPECT_TRUE(o.checkIn(row.fileName, false)) << row.fileName;
    EXPECT_EQ(document->sent.fileName, row.sent);
    // The content goes first as the copy's own (the transport sends it from the file), and
    // the check-in carries none.
    EXPECT_EQ(document->sent.contentSets, 1);
    EXPECT_EQ(document->sent.setContentType, "application/pdf");
    EXPECT_FALSE(document->sent.withContent);
    // checkIn was called with false, so a minor version must arrive.
    EXPECT_FALSE(document->sent.major);
    // The wrapper moves on to the new version, so later work does not act on the one before it.
    EXPECT_EQ(o.object, version);
  }

  // No new version in the answer: the check-in failed.
  boost::shared_ptr<FakeDocument> document(new FakeDocument());
  CmisObject o("http://127.0.0.1:1/atom", "repo", "ann", "pw", 2, document);
  o.setLocalFilePath(Utf8ToWide(local));
  // The request did go out, as the call count shows, but without a version in the answer the
  // wrapper reports failure and keeps the object it had.
  EXPECT_FALSE(o.checkIn("a.pdf", true));
  EXPECT_EQ(document->sent.calls, 1);
  EXPECT_EQ(o.object, document);
}

// Library objects in memory whose re-reads go to cmis-server on loopback.
class ServerBackedTest : public ::testing::Test {
 protected:
  // Drops the clients for this server's address while the server is still there, as a re-read may
  // have made one in the shared factory.
  void TearDown() override { CCmisClientFactory::Instance()->removeClients(server.bindingUrl(), "", "", 2); }
  // Unlike Wrapper, this carries the running server's address and a valid account, so reading an
  // object again can succeed.
  CmisObjectPtr Wrap(const libcmis::ObjectPtr& o) {
    return CmisObjectPtr(new CmisObject(server.bindingUrl(), server.repositoryId(), vtest::CmisServer::kAlice,
                                        vtest::CmisServer::kAlicePassword, 2, o));
  }

  vtest::CmisServer server;
};

TEST_F(ServerBackedTest, DescriptionUpdateReadsAgainOnlyWhenTheAnswerDiffers) {
  // The document behind the path set below, which is what a re-read finds.
  server.addDocument("/A/a.pdf", "%PDF");
  // An answer that repeats the sent "Figures" is taken over as the new object. An answer with
  // other text makes the wrapper read the document again, and it then holds an object that is not
  // `answer`.
  const struct {
    const char* answered;
    bool readAgain;
  } rows[] = {{"Figures", false}, {"Figures (edited by the server)", true}};
  for (const auto& row : rows) {
    boost::shared_ptr<FakeDocument> document(new FakeDocument());
    SetText(*document, "cmis:description", "old");
    boost::shared_ptr<FakeDocument> answer(new FakeDocument());
    SetText(*answer, "cmis:description", row.answered);
    document->updated = answer;
    CmisObjectPtr o = Wrap(document);
    // The fake has neither an object id nor a path of its own, so this path is what leads to the
    // server's document.
    o->path = "/A/a.pdf";

    EXPECT_TRUE(o->updateProperty("cmis:description", "Figures"));
    // The held object's own property carries the new value.
    EXPECT_EQ(ReadStringProperty(document, "cmis:description"), "Figures");
    EXPECT_EQ(o->object != answer, row.readAgain) << row.answered;
  }
}

TEST_F(ServerBackedTest, CheckOutThatCannotReadTheDocumentAgainHandsOverNoWorkingCopy) {
  boost::shared_ptr<FakeDocument> document(new FakeDocument());
  // The server has no object of this id, so the check-out itself succeeds in memory and the read
  // that follows it fails.
  SetText(*document, "cmis:objectId", "unknown-to-the-server");
  document->workingCopy.reset(new FakeDocument());
  CmisObjectPtr o = Wrap(document);
  // A non-null marker: `copy` must come back as exactly this pointer, which tells "left alone"
  // from "reset to null".
  const CmisObjectPtr before = Wrap(libcmis::ObjectPtr());
  CmisObjectPtr copy = before;

  // The result reports the check-out and not the re-read. Returning false would make the caller
  // believe that the document is still free.
  EXPECT_TRUE(o->checkOut(copy));  // checked out on the server, all the same
  EXPECT_EQ(copy, before);

  // With no working copy in the answer the check-out itself has failed, so this time the result is
  // false; `copy` is left alone as before.
  document->workingCopy.reset();
  EXPECT_FALSE(o->checkOut(copy));
  EXPECT_EQ(copy, before);
}

}  // namespace
}  // namespace vesko
