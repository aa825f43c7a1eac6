// The rows of a folder listing read straight from its feed pages, held against what the library
// makes of the same pages: every row as a CmisObject read from the library's own object would
// be, the same rows left out, and the same failures.
#include "repository/children_feed.h"

#include "repository/cmis_client_factory.h"
#include "repository/connector_session.h"

#include "tests/fixtures/cmis_server.h"

#include <libcmis/exception.hxx>
#include <libcmis/folder.hxx>

#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>
#include <sstream>

namespace vesko {
namespace {

using vtest::CmisServer;

// The server kind that FreshClient signs in with. FreshClient and TearDown also pass it when they
// drop clients, so the three calls have to agree on it.
constexpr int kAlfrescoOpen = 2;

// Leaves atom:feed open; Feed appends the entries and the closing tag. It binds prefixes only and
// sets no default namespace, which is why the bare <value> element in one of the cases below
// belongs to no namespace.
const char kFeedStart[] =
    "<?xml version='1.0' encoding='UTF-8'?><atom:feed xmlns:atom='http://www.w3.org/2005/Atom' "
    "xmlns:app='http://www.w3.org/2007/app' xmlns:cmis='http://docs.oasis-open.org/ns/cmis/core/200908/' "
    "xmlns:cmisra='http://docs.oasis-open.org/ns/cmis/restatom/200908/'><atom:title>F</atom:title>";

// Pastes the values in without escaping them, so that a case can pass entities, CDATA or comments
// as raw XML; plain text with & or < has to come already escaped. An empty list gives a property
// element with no value in it.
std::string Property(const std::string& element, const std::string& id, const std::vector<std::string>& values) {
  std::string xml = "<cmis:" + element + " propertyDefinitionId='" + id + "' queryName='" + id + "'>";
  for (const std::string& value : values) xml += "<cmis:value>" + value + "</cmis:value>";
  return xml + "</cmis:" + element + ">";
}

// The properties of a document as the server lists them, with `extra` after them.
std::string DocumentProperties(const std::string& id, const std::string& name, const std::string& extra = {}) {
  // `extra` stands last on purpose: where a property is given twice the last one counts, so a case
  // changes a default by adding the property again. The false checked-out flag here, for instance,
  // gives way to a true one in `extra`.
  return Property("propertyId", "cmis:objectId", {id}) + Property("propertyId", "cmis:baseTypeId", {"cmis:document"}) +
         Property("propertyId", "cmis:objectTypeId", {"cmis:document"}) +
         Property("propertyString", "cmis:name", {name}) + Property("propertyString", "cmis:description", {"Figures"}) +
         Property("propertyString", "cmis:createdBy", {"alice"}) +
         Property("propertyDateTime", "cmis:creationDate", {"2024-03-01T10:20:30.123Z"}) +
         Property("propertyString", "cmis:lastModifiedBy", {"bob"}) +
         Property("propertyDateTime", "cmis:lastModificationDate", {"2024-03-02T11:00:00+02:00"}) +
         Property("propertyString", "cmis:versionLabel", {"1.0"}) +
         Property("propertyId", "cmis:versionSeriesId", {"series-" + id}) +
         Property("propertyBoolean", "cmis:isVersionSeriesCheckedOut", {"false"}) +
         Property("propertyBoolean", "cmis:isPrivateWorkingCopy", {"false"}) +
         Property("propertyInteger", "cmis:contentStreamLength", {"2048"}) +
         Property("propertyString", "cmis:contentStreamFileName", {name}) + extra;
}

// One permission is true and two are false, so a row that mixed them up would describe itself
// differently.
const char kDocumentActions[] =
    "<cmis:allowableActions><cmis:canCheckOut>true</cmis:canCheckOut><cmis:canCheckIn>false</cmis:canCheckIn>"
    "<cmis:canCancelCheckOut>false</cmis:canCancelCheckOut></cmis:allowableActions>";

// `around` lands inside the entry but outside its object, which lets a case put a link there that
// belongs to the entry and not to the feed. Empty `actions` leave the allowable actions out
// altogether instead of giving an empty element.
std::string Entry(const std::string& properties, const std::string& actions = kDocumentActions,
                  const std::string& around = {}) {
  return "<atom:entry><atom:title>t</atom:title>" + around + "<cmisra:object><cmis:properties>" + properties +
         "</cmis:properties>" + actions + "</cmisra:object></atom:entry>";
}

std::string Document(const std::string& id, const std::string& name, const std::string& extra = {}) {
  return Entry(DocumentProperties(id, name, extra));
}

// The href goes into a single-quoted attribute as it is, so it must already be escaped, as
// PageHref writes it. Without one the feed has no next link and is the last page.
std::string Feed(const std::string& entries, const std::string& nextHref = {}) {
  std::string feed = kFeedStart;
  if (!nextHref.empty()) feed += "<atom:link rel='next' href='" + nextHref + "'/>";
  return feed + entries + "</atom:feed>";
}

// Every member of a row that the browser and the workflow read.
std::string Describe(const CmisObject& o) {
  // Flattening a row to text lets whole listings be compared with EXPECT_EQ and printed when they
  // differ. Flags print as 0 or 1, and one test searches for "checkedOut=1 by=bob", so the labels
  // and their order matter. A member left out here could differ between the two listings without a
  // test failing.
  std::ostringstream text;
  text << "kind=" << o.kind << " id=" << o.id << " name=" << o.name << " path=" << o.path
       << " file=" << o.contentStreamFileName << " createdBy=" << o.createdBy << " created=" << o.creationDate
       << " modifiedBy=" << o.lastModifiedBy << " modified=" << o.lastModificationDate
       << " description=" << o.description << " label=" << o.versionLabel << " canCheckOut=" << o.canCheckOut
       << " canCheckIn=" << o.canCheckIn << " canCancel=" << o.canCancelCheckOut
       << " checkedOut=" << o.isVersionSeriesCheckedOut << " by=" << o.checkedOutBy
       << " canCreateDocument=" << o.canCreateDocument << " canCreateFolder=" << o.canCreateFolder
       << " length=" << o.contentLength << " pwc=" << o.isPrivateWorkingCopy() << " copy=" << o.checkedOutCopyId()
       << " series=" << o.versionSeriesId();
  return text.str();
}

// A listing's rows described, or its failure.
struct Outcome {
  // A failure does not clear this list by itself: rows pushed before an exception stay in it, and
  // the failure test checks that the connector's list is empty.
  std::vector<std::string> rows;
  std::string failure;  // message and type
};

class ChildrenFeedTest : public ::testing::Test {
 protected:
  // The folder really exists on the server, so looking it up gets a genuine answer and ServePages
  // has to replace only the replies for its children. The one document is what the listing shows
  // when no pages are served.
  void SetUp() override {
    ConnectorSession::Instance();  // the XML parser keeps the servers' bytes off the terminal
    folderId_ = server_.addFolder("/F");
    server_.addDocument("/F/real.pdf", "%PDF-1.4 real");
  }
  // Runs while server_ still stands, because the fixture's members are destroyed only after
  // TearDown.
  void TearDown() override {
    CCmisClientFactory::Instance()->removeClients(server_.bindingUrl(), "", "", kAlfrescoOpen);
    ConnectorSession::Destroy();
  }

  boost::shared_ptr<CCmisClient> FreshClient() {
    auto factory = CCmisClientFactory::Instance();
    // A client answers getChildren from its listing cache when it can. Dropping the former client
    // first makes the next listing ask the server, without which a case could be answered with the
    // rows of the one before.
    factory->removeClients(server_.bindingUrl(), "", "", kAlfrescoOpen);
    return factory->getClient(server_.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword,
                              server_.repositoryId(), kAlfrescoOpen);
  }

  // Every request for the folder's children answered with `pages` (the first for the feed's
  // own address, the others for the hrefs "...&page=N" of the next links).
  void ServePages(const std::vector<std::string>& pages) {
    // Both patterns are anchored at the end. The first page's must not match an address that goes
    // on with "&skipCount=1&page=2", and index 1 serves "page=2", index 2 "page=3". With times at
    // 0 the reply stays in force, since Library and Connector each fetch the same pages after a
    // single call of this method.
    for (std::size_t i = 0; i < pages.size(); ++i) {
      vtest::Fault fault;
      fault.method = "GET";
      fault.pattern = i == 0 ? "/children\\?id=" + folderId_ + "$" : "page=" + std::to_string(i + 1) + "$";
      fault.status = 200;
      fault.body = pages[i];
      fault.times = 0;
      server_.addFault(fault);
    }
  }

  // The href of page `n`, as a feed writes it.
  std::string PageHref(int n) const {
    // The ampersands are escaped because the text goes into an XML attribute; once parsed, the
    // address ends in "&skipCount=1&page=2" for n = 2. The page number has to stay the last
    // parameter, or the anchored pattern in ServePages no longer matches.
    return server_.bindingUrl() + "/" + server_.repositoryId() + "/children?id=" + folderId_ +
           "&amp;skipCount=1&amp;page=" + std::to_string(n);
  }

  // The client is made inside the try, so a failed sign-in also ends up in `failure`. getChildren
  // returns before the first row is pushed, so when it throws no rows are left behind. An
  // exception that is not a libcmis one passes through and fails the test.
  Outcome Connector() {
    Outcome outcome;
    try {
      for (const CmisObjectPtr& row : FreshClient()->getChildren("/F")) outcome.rows.push_back(Describe(*row));
    } catch (const libcmis::Exception& e) {
      outcome.failure = std::string(e.what()) + " / " + e.getType();
    }
    return outcome;
  }

  // What the library makes of the same pages, each object read into a CmisObject.
  Outcome Library() {
    // Takes the long way on purpose: the library parses the feed and builds its objects, and
    // wrapObject turns them into rows. This is the yardstick for Connector, so it must not go
    // through the client's own getChildren.
    Outcome outcome;
    try {
      auto client = FreshClient();
      libcmis::FolderPtr folder = client->session->getFolder(folderId_);
      const std::string folderPath = folder->getPath();
      for (const libcmis::ObjectPtr& child : folder->getChildren()) {
        // wrapObject gives null for a child that makes no row, such as a policy. The document
        // entries state no path, which is why the folder's is handed over.
        if (CmisObjectPtr row = client->wrapObject(child, folderPath)) outcome.rows.push_back(Describe(*row));
      }
    } catch (const libcmis::Exception& e) {
      outcome.failure = std::string(e.what()) + " / " + e.getType();
    }
    return outcome;
  }

  // The folder listed both ways with its children's requests answered with `pages`.
  void ListBothWays(const std::vector<std::string>& pages, Outcome& library, Outcome& connector) {
    // Pages of the case before must go first: they match the same addresses, and a leftover second
    // page could answer a link that this case does not serve.
    server_.clearFaults();
    ServePages(pages);
    library = Library();
    connector = Connector();
  }

  // The server's own definition of cmis:document, without the definition of `propertyId`.
  std::string DocumentTypeWithout(const std::string& propertyId) {
    // Asks the server directly, past the connector and the library, so that the definition is the
    // raw XML which a fault can later send back.
    httplib::Client http("127.0.0.1", server_.port());
    http.set_basic_auth(CmisServer::kAlice, CmisServer::kAlicePassword);
    auto reply = http.Get(std::string(CmisServer::kDefaultBindingPath) + "/" + server_.repositoryId() +
                          "/type?id=cmis%3Adocument");
    // An empty text makes the caller's first assertion fail, so a failed request cannot pass for a
    // definition with the property removed.
    if (!reply || reply->status != 200) return {};
    // The id must be followed at once by its closing tag, so a longer id that merely starts with
    // the same text is not matched. The lazy .*? stops at the first closing definition tag; a
    // greedy one would swallow the definitions after it. The dot does not match a line break, so
    // each definition has to stand on one line.
    const std::regex definition("<cmis:property[A-Za-z]*Definition><cmis:id>" + propertyId +
                                "</cmis:id>.*?</cmis:property[A-Za-z]*Definition>");
    return std::regex_replace(reply->body, definition, "");
  }

  CmisServer server_;
  std::string folderId_;
};

// The library's answer is the expected value here, so a case states its pages and a row count but
// no row contents. Most cases start from the full document d1 and change it through `extra`. The
// name given twice, for example, follows "a.pdf" with the values "second.PDF" and "third.pdf", and
// the row is named "second.PDF".
TEST_F(ChildrenFeedTest, RowsAreWhatTheLibrarysObjectsShow) {
  // The folder states its own path and has one create permission true and the other false, so a
  // row that took the path from elsewhere or swapped the two flags would show it.
  const std::string folder = Entry(
      Property("propertyId", "cmis:objectId", {"f9"}) + Property("propertyId", "cmis:baseTypeId", {"cmis:folder"}) +
          Property("propertyId", "cmis:objectTypeId", {"cmis:folder"}) +
          Property("propertyString", "cmis:name", {"Sub"}) + Property("propertyString", "cmis:path", {"/F/Sub"}) +
          Property("propertyDateTime", "cmis:lastModificationDate", {"2023-12-31T23:59:59Z"}),
      "<cmis:allowableActions><cmis:canCreateDocument>true</cmis:canCreateDocument>"
      "<cmis:canCreateFolder>false</cmis:canCreateFolder></cmis:allowableActions>");
  // Some cases hold a trap for one shortcut. In the case of unreadable values "yes" is no boolean
  // and is passed over for "1". In the last case a "previous" link and an entry's own "next" link
  // both point to page 2, which is served; following either would add never.pdf and give 2 rows
  // instead of 1.
  const struct {
    const char* name;
    std::vector<std::string> pages;
    // Written out because two listings that are wrong in the same way, both empty for instance,
    // would still equal each other.
    std::size_t rows;  // what the listing shows; the library must agree
  } cases[] = {
      {"a document with every property a row reads", {Feed(Document("d1", "a.pdf"))}, 1},
      {"a folder: its own path and its create permissions", {Feed(folder)}, 1},
      {"folders and documents in the server's order, a text document among them",
       {Feed(Document("d1", "b.pdf") + folder + Document("d2", "notes.txt"))},
       3},
      {"a folder without a path",
       {Feed(Entry(Property("propertyId", "cmis:objectId", {"f1"}) +
                   Property("propertyId", "cmis:baseTypeId", {"cmis:folder"}) +
                   Property("propertyId", "cmis:objectTypeId", {"cmis:folder"}) +
                   Property("propertyString", "cmis:name", {"NoPath"})))},
       1},
      {"a checked-out document names who holds it, and its working copy",
       {Feed(Document("d1", "a.pdf",
                      Property("propertyBoolean", "cmis:isVersionSeriesCheckedOut", {"true"}) +
                          Property("propertyString", "cmis:versionSeriesCheckedOutBy", {"bob"}) +
                          Property("propertyId", "cmis:versionSeriesCheckedOutId", {"pwc-1"})))},
       1},
      {"who holds it counts only while it is checked out",
       {Feed(Document("d1", "a.pdf", Property("propertyString", "cmis:versionSeriesCheckedOutBy", {"bob"})))},
       1},
      {"a working copy among the children",
       {Feed(Document("pwc-1", "a.pdf",
                      Property("propertyBoolean", "cmis:isPrivateWorkingCopy", {"true"}) +
                          Property("propertyString", "cmis:versionLabel", {"pwc"})))},
       1},
      {"a property given twice: the last counts; of several values the first",
       {Feed(Document("d1", "a.pdf", Property("propertyString", "cmis:name", {"second.PDF", "third.pdf"})))},
       1},
      {"a value of another namespace, or of none, is a value too",
       {Feed(Document("d1", "a.pdf",
                      "<cmis:propertyString propertyDefinitionId='cmis:name'><value>plain.pdf</value>"
                      "</cmis:propertyString><cmis:propertyString propertyDefinitionId='cmis:description'>"
                      "<atom:value>Atom</atom:value></cmis:propertyString>"))},
       1},
      {"values that do not read as their kind: the next one that does counts",
       {Feed(Document("d1", "a.pdf",
                      Property("propertyBoolean", "cmis:isVersionSeriesCheckedOut", {"yes", "1"}) +
                          Property("propertyInteger", "cmis:contentStreamLength", {"big", "0x10"}) +
                          Property("propertyDateTime", "cmis:creationDate", {"yesterday"}) +
                          Property("propertyString", "cmis:versionSeriesCheckedOutBy", {"carol"})))},
       1},
      {"a boolean written as a text element is read as its definition says",
       {Feed(Document("d1", "a.pdf",
                      Property("propertyString", "cmis:isVersionSeriesCheckedOut", {"true"}) +
                          Property("propertyString", "cmis:versionSeriesCheckedOutBy", {"bob"})))},
       1},
      {"properties without values, and without the ones a row reads",
       {Feed(Document("d1", "a.pdf",
                      Property("propertyString", "cmis:description", {}) +
                          Property("propertyDateTime", "cmis:lastModificationDate", {}) +
                          Property("propertyInteger", "cmis:contentStreamLength", {})) +
             Entry(Property("propertyId", "cmis:baseTypeId", {"cmis:document"}) +
                   Property("propertyId", "cmis:objectTypeId", {"cmis:document"})))},
       2},
      {"no allowable actions; an action that is no boolean, and one given twice",
       {Feed(Entry(DocumentProperties("d1", "a.pdf"), "") +
             Entry(DocumentProperties("d2", "b.pdf"),
                   "<cmis:allowableActions><cmis:canCheckOut>maybe</cmis:canCheckOut><cmis:canCheckIn>true"
                   "</cmis:canCheckIn><cmis:canCheckIn>false</cmis:canCheckIn><cmis:unknownAction>true"
                   "</cmis:unknownAction></cmis:allowableActions>"))},
       2},
      {"texts with entities, character references, CDATA and comments",
       {Feed(Document("d&amp;1", "R&amp;D &lt;&#x4E2D;&gt;<!-- x --> <![CDATA[<b>]]>.pdf",
                      Property("propertyString", "cmis:description", {"line\nbreak &quot;q&quot;"})))},
       1},
      {"entries of other base types and entries without an object make nothing",
       {Feed(Entry(Property("propertyId", "cmis:baseTypeId", {"cmis:policy"}) +
                   Property("propertyString", "cmis:name", {"policy"})) +
             "<atom:entry><atom:title>bare</atom:title></atom:entry>" + Document("d1", "a.pdf"))},
       1},
      {"the base type is read anywhere in the entry; the properties from its first object",
       {Feed("<atom:entry><x><cmis:propertyId propertyDefinitionId='cmis:baseTypeId'><cmis:value>cmis:document"
             "</cmis:value></cmis:propertyId></x><cmisra:object><cmis:properties>" +
             Property("propertyId", "cmis:objectTypeId", {"cmis:document"}) +
             Property("propertyString", "cmis:name", {"first.pdf"}) +
             "</cmis:properties></cmisra:object><cmisra:object><cmis:properties>" +
             Property("propertyString", "cmis:name", {"second.pdf"}) +
             "</cmis:properties></cmisra:object></atom:entry>")},
       1},
      {"an entry inside an entry is a row of its own, after it",
       {Feed("<atom:entry><cmisra:object><cmis:properties>" + DocumentProperties("outer", "outer.pdf") +
             "</cmis:properties></cmisra:object>" + Document("inner", "inner.pdf") + "</atom:entry>")},
       2},
      {"pages follow the next link; its href keeps its escaped characters",
       {Feed(Document("d1", "a.pdf"), PageHref(2)), Feed(Document("d2", "b.pdf"), PageHref(3)),
        Feed(Document("d3", "c.pdf"))},
       3},
      {"a next link that is not the feed's own, or has no href, is no next page",
       {kFeedStart + std::string("<atom:link rel='next'/><atom:link rel='previous' href='") + PageHref(2) + "'/>" +
            Entry(DocumentProperties("d1", "a.pdf"), kDocumentActions,
                  "<atom:link rel='next' href='" + PageHref(2) + "'/>") +
            "</atom:feed>",
        Feed(Document("d2", "never.pdf"))},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome library, connector;
    ListBothWays(c.pages, library, connector);
    // Checked first, since two equal failures with no rows would otherwise look like agreement.
    EXPECT_EQ(library.failure, "");
    EXPECT_EQ(connector.failure, library.failure);
    EXPECT_EQ(connector.rows, library.rows);
    EXPECT_EQ(connector.rows.size(), c.rows);
  }
}

// A property that the type's definition lacks is read as its element says.
TEST_F(ChildrenFeedTest, APropertyTheDefinitionLacksIsReadAsItsElementSays) {
  // Fetched before the type fault is in place, so this is the server's real definition and not the
  // altered one.
  const std::string definition = DocumentTypeWithout("cmis:isVersionSeriesCheckedOut");
  // Shows that the request succeeded and that the pattern did not remove more than it should; the
  // next assertion shows that it removed the property at all.
  ASSERT_NE(definition.find("cmis:isPrivateWorkingCopy"), std::string::npos);
  ASSERT_EQ(definition.find("cmis:isVersionSeriesCheckedOut"), std::string::npos);
  vtest::Fault type;
  type.method = "GET";
  // Accepts the colon of the type id both escaped and plain, so the fault applies whichever way
  // the request writes it.
  type.pattern = "/type\\?id=cmis(%3A|:)document";
  type.status = 200;
  type.body = definition;
  type.times = 0;
  // The same text "true" is sent in two kinds of element. As propertyBoolean it is a boolean and
  // the row shows "checkedOut=1 by=bob"; as propertyString it stays a text, the flag is not set,
  // and so the holder is not shown either.
  for (const char* element : {"propertyBoolean", "propertyString"}) {
    SCOPED_TRACE(element);
    // This clears the type fault as well, so it has to be added again in each pass, before the
    // listing reads the type.
    server_.clearFaults();
    server_.addFault(type);
    ServePages({Feed(Document("d1", "a.pdf",
                              Property(element, "cmis:isVersionSeriesCheckedOut", {"true"}) +
                                  Property("propertyString", "cmis:versionSeriesCheckedOutBy", {"bob"})))});
    const Outcome library = Library();
    const Outcome connector = Connector();
    EXPECT_EQ(connector.rows, library.rows);
    // An assertion and not an expectation, because the next check reads rows[0].
    ASSERT_EQ(connector.rows.size(), 1u);
    // Both sides are truth values: the text must be found for propertyBoolean and must be missing
    // for propertyString.
    EXPECT_EQ(connector.rows[0].find("checkedOut=1 by=bob") != std::string::npos,
              std::string(element) == "propertyBoolean")
        << connector.rows[0];
  }
}

// Pages that the library cannot read fail the listing as they failed it before, with the same
// message and type; a listing that failed keeps nothing.
TEST_F(ChildrenFeedTest, UnreadablePagesFailAsTheLibraryFails) {
  // The cut at 700 characters falls among the properties of the first entry, past the feed's
  // opening. In the case with two pages the first is sound and yields a row, so it shows that rows
  // read earlier are dropped when a later page fails.
  const struct {
    const char* name;
    std::vector<std::string> pages;
  } cases[] = {
      {"no XML at all", {"this is no feed"}},
      {"an empty reply", {""}},
      {"a web page", {"<!DOCTYPE html><html><body>maintenance</body></html>"}},
      {"a feed cut short", {Feed(Document("d1", "a.pdf")).substr(0, 700)}},
      {"a second page that is no XML", {Feed(Document("d1", "a.pdf"), PageHref(2)), "<feed"}},
      {"an entry whose type the server does not know",
       {Feed(Entry(Property("propertyId", "cmis:baseTypeId", {"cmis:document"}) +
                   Property("propertyId", "cmis:objectTypeId", {"vesko:unknown"}) +
                   Property("propertyString", "cmis:name", {"odd.pdf"})))}},
      {"an entry with properties but no type",
       {Feed(Entry(Property("propertyId", "cmis:baseTypeId", {"cmis:document"}) +
                   Property("propertyString", "cmis:name", {"odd.pdf"})))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome library, connector;
    ListBothWays(c.pages, library, connector);
    // Without this a page that both sides accept would pass as an equal, empty failure.
    EXPECT_NE(library.failure, "");
    EXPECT_EQ(connector.failure, library.failure);
    EXPECT_TRUE(connector.rows.empty());
  }
  // An entry that is no XML is left out, as the reply check leaves it out for the library.
  Outcome library, connector;
  // The character \x01 is not allowed in XML, and the escape ends at the dot because that is no
  // hex digit. Of the three entries d1 and d3 remain, so one bad entry does not fail the whole
  // page.
  ListBothWays({Feed(Document("d1", "a.pdf") + Document("d2", "bad\x01.pdf") + Document("d3", "c.pdf"))}, library,
               connector);
  EXPECT_EQ(connector.failure, "");
  EXPECT_EQ(connector.rows, library.rows);
  EXPECT_EQ(connector.rows.size(), 2u);
}

// A row holds no library object until something is done with it; then it reads the listed
// object again by its id, and the row shows the server's state from then on.
TEST_F(ChildrenFeedTest, ARowReadsItsLibraryObjectWhenWorkedOn) {
  // No pages are served here, so the listing is the server's own, with the document that SetUp
  // added.
  auto client = FreshClient();
  const CmisObjectList rows = client->getChildren("/F");
  ASSERT_EQ(rows.size(), 1u);
  const CmisObjectPtr row = rows.front();
  EXPECT_FALSE(row->object);
  EXPECT_EQ(row->path, "/F/real.pdf");
  // Emptied after the listing, so the counts below cover only what the download causes.
  server_.clearLog();
  const std::wstring local = L"/nonexistent-dir/real.pdf";
  EXPECT_FALSE(row->downloadContent(local));  // the local file cannot be made; the object was read
  // Stays set although the download as a whole failed: reading the object comes before the local
  // file is made. It must hold before the next line follows the pointer.
  ASSERT_TRUE(row->object);
  EXPECT_EQ(row->object->getId(), row->id);
  // One request in all, and it is the GET by id checked next, so the content was not asked for
  // once the local file could not be made.
  EXPECT_EQ(server_.log().size(), 1u);
  EXPECT_EQ(server_.countRequests("GET", "id=" + row->id + "$"), 1u);
  // A row whose document is gone fails its work like any object of it.
  const CmisObjectList again = FreshClient()->getChildren("/F");
  // Removed only after the row was listed: the row still knows its id, the read by that id fails,
  // and the row is left without a library object.
  server_.remove("/F/real.pdf");
  EXPECT_FALSE(again.front()->downloadContent(local));
  EXPECT_FALSE(again.front()->object);
}

}  // namespace
}  // namespace vesko
