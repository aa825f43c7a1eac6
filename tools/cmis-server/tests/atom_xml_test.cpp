// The reading of the entries that clients send: what is taken from where, and which bodies
// are refused with which message.
#include "tools/cmis-server/atom_xml.h"

#include <gtest/gtest.h>

#include <random>

#include "tools/server-support/base64.h"

namespace {

using vtools::CmisError;
using vtools::EntryInput;

// Gives hand-written Atom entries to vtools::parseEntry as one string and to vtools::EntryStream
// in pieces, and expects the same EntryInput or the same CmisError from both. kHead, Property and
// kTail build the entries, so a table row states just the markup it is about; kPieces sets the
// cuts. Two larger bodies of seeded pseudo-random bytes follow, one in UTF-8 and one in UTF-16.
// The last test turns to the base64 decoder by itself.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<atom:entry xmlns:atom=\"http://www.w3.org/2005/Atom\" "
    "xmlns:cmis=\"http://docs.oasis-open.org/ns/cmis/core/200908/\""
    " xmlns:cmisra=\"http://docs.oasis-open.org/ns/cmis/restatom/200908/\">";
const std::string kTail = "</atom:entry>";

// `values` goes in as markup, not as text: callers write the cmis:value elements themselves and
// escape what needs it. An empty string gives a property without a value element, which is
// expected to read as an empty value.
std::string Property(const std::string& id, const std::string& values) {
  return "<cmis:propertyString propertyDefinitionId=\"" + id + "\">" + values + "</cmis:propertyString>";
}

// The entry read as it arrives, in pieces of `piece` bytes (EntryStream).
EntryInput ReadInPieces(const std::string& body, size_t piece) {
  vtools::EntryStream stream(body.size());
  // `piece` must not be 0, or `at` would never move on. The last piece is what remains: 10 bytes
  // in pieces of 7 go in as 7 and 3. An empty body feeds nothing, and finish() alone has to refuse
  // it.
  for (size_t at = 0; at < body.size(); at += piece) stream.feed(body.data() + at, std::min(piece, body.size() - at));
  return stream.finish();
}

// Pieces of one byte, of a few, and of what a connection hands over at a time.
const size_t kPieces[] = {1, 7, 4096};

TEST(EntryReading, TakesPropertiesTitleAndContentFromWhereTheyStand) {
  // Members a row leaves out keep their defaults. In the base64 rows Zm9v is foo, YmFy is bar and
  // Zg== is f; character reference 70 is F and 61 is the padding sign.
  struct Row {
    const char* name;
    std::string body;
    std::map<std::string, std::string> properties;
    // nullopt is an entry without content, "" one whose content is empty; comparing the optionals
    // below keeps the two apart.
    std::optional<std::string> content = std::nullopt;
    std::string mediaType = "", fileName = "", title = "";
  } rows[] = {
      {"a whole entry",
       "<atom:title>Report</atom:title><cmisra:object><cmis:properties>" +
           Property("cmis:name", "<cmis:value>a &amp; b.pdf</cmis:value><cmis:value>second</cmis:value>") +
           Property("cmis:objectTypeId", "<cmis:value>cmis:document</cmis:value>") +
           "</cmis:properties></cmisra:object><cmisra:content><cmisra:mediatype>application/pdf</cmisra:mediatype>"
           "<cmisra:filename>r.pdf</cmisra:filename><cmisra:base64>Zm9v\r\nYmE=</cmisra:base64></cmisra:content>",
       {{"cmis:name", "a & b.pdf"}, {"cmis:objectTypeId", "cmis:document"}},
       "fooba",
       "application/pdf",
       "r.pdf",
       "Report"},
      {"the first property of an id counts, its first value element",
       Property("cmis:name", "<x>skipped</x><cmis:value>one<b>two</b></cmis:value><cmis:value>3</cmis:value>") +
           Property("cmis:name", "<cmis:value>later</cmis:value>") + Property("cmis:description", ""),
       {{"cmis:name", "onetwo"}, {"cmis:description", ""}}},
      {"base64 in pieces: character references, CDATA, an element inside",
       "<cmisra:content><cmisra:base64>Zm9v&#13;&#10;<![CDATA[Ym]]><i>Fy</i></cmisra:base64></cmisra:content>",
       {},
       "foobar"},
      {"plain base64 that meets references, white space and padding by reference",
       "<cmisra:content><cmisra:base64>Zm9v\n Ym&#70;y\tZg&#61;=</cmisra:base64></cmisra:content>",
       {},
       "foobarf"},
      {"the last content part of a kind counts; an empty base64 is empty content",
       "<cmisra:content><cmisra:base64>Zm9v</cmisra:base64><cmisra:base64/><cmisra:mediatype>a</cmisra:mediatype>"
       "<cmisra:mediatype>b</cmisra:mediatype></cmisra:content>",
       {},
       "",
       "b"},
      {"a title below the root, a property inside the content and content of another namespace",
       "<cmisra:object><atom:title>inner</atom:title></cmisra:object><cmisra:content>" +
           Property("cmis:name", "<cmis:value>in content</cmis:value>") +
           "</cmisra:content><atom:content><cmisra:base64>Zm9v</cmisra:base64>" +
           Property("cmis:name", "<cmis:value>looked into</cmis:value>") + "</atom:content>",
       {{"cmis:name", "looked into"}}},
      {"no content", "<atom:title>t</atom:title>", {}, std::nullopt, "", "", "t"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<EntryInput> inputs = {vtools::parseEntry(kHead + row.body + kTail)};
    // Four readings for each row: the whole string first, then pieces of 1, 7 and 4096 bytes.
    // Pieces of one byte cut each tag, character reference and base64 group in the middle.
    for (size_t piece : kPieces) inputs.push_back(ReadInPieces(kHead + row.body + kTail, piece));
    for (const EntryInput& input : inputs) {
      EXPECT_EQ(input.properties, row.properties);
      EXPECT_EQ(input.content, row.content);
      EXPECT_EQ(input.mediaType, row.mediaType);
      EXPECT_EQ(input.fileName, row.fileName);
      EXPECT_EQ(input.title, row.title);
    }
  }
}

// Zm9 is one character short of a group of four and Zm*v has a character outside the base64
// alphabet; both are refused with the same message.
TEST(EntryReading, RefusesBodiesThatAreNotEntries) {
  const struct {
    std::string body;
    const char* message;
  } rows[] = {
      {"", "The request body is not well-formed XML"},
      {kHead + "<atom:title>t</atom:title>", "The request body is not well-formed XML"},
      {kHead + "<atom:title>t</atom:tit>" + kTail, "The request body is not well-formed XML"},
      {kHead + "<cmisra:content><cmisra:base64>Zm9</cmisra:base64></cmisra:content>" + kTail,
       "Content is not valid base64"},
      {kHead + "<cmisra:content><cmisra:base64>Zm*v</cmisra:base64></cmisra:content>" + kTail,
       "Content is not valid base64"},
      // Broken XML is named before broken content.
      {kHead + "<cmisra:content><cmisra:base64>Zm*v</cmisra:base64></cmisra:content>",
       "The request body is not well-formed XML"},
      {"<!DOCTYPE x [<!ENTITY e \"v\">]>" + kHead + kTail, "Document type declarations are not accepted"},
      // Declarations are refused wherever they stand, also after what is not well-formed.
      {kHead + "<atom:title>t</atom:tit><!-- <!ENTITY -->" + kTail, "Document type declarations are not accepted"},
  };
  for (const auto& row : rows) {
    // 0 stands for the whole body through parseEntry, as ReadInPieces could not take it for a
    // size.
    for (size_t piece : {size_t(0), size_t(1), size_t(7), size_t(4096)}) {
      try {
        if (piece == 0)
          vtools::parseEntry(row.body);
        else
          ReadInPieces(row.body, piece);
        ADD_FAILURE() << "accepted: " << row.body;
      } catch (const CmisError& e) {
        EXPECT_EQ(e.kind(), CmisError::Kind::InvalidArgument) << row.body;
        EXPECT_STREQ(e.what(), row.message) << row.body << " in pieces of " << piece;
      }
    }
  }
}

TEST(EntryReading, LargeContentArrivesWholeAcrossThePiecesOfTheParse) {
  // 5 MiB become 6,990,508 base64 characters, so the feed in pieces of 4096 needs well over a
  // thousand calls. The fixed seed gives the same bytes in each run.
  std::string bytes(5u << 20, '\0');
  std::mt19937 random(7);
  for (char& c : bytes) c = static_cast<char>(random());
  const std::string plain = vtools::base64Encode(bytes);
  std::string text;  // wrapped, as some clients send it
  for (size_t at = 0; at < plain.size(); at += 76) text += plain.substr(at, 76) + "\r\n";
  const std::string body =
      kHead + "<cmisra:content><cmisra:base64>" + text + "</cmisra:base64></cmisra:content>" + kTail;
  const EntryInput input = vtools::parseEntry(body);
  ASSERT_TRUE(input.content);
  // EXPECT_TRUE on a comparison, because EXPECT_EQ would print megabytes on a mismatch. The ASSERT
  // before it keeps an empty optional from being read.
  EXPECT_TRUE(*input.content == bytes);
  const EntryInput streamed = ReadInPieces(body, 4096);
  ASSERT_TRUE(streamed.content);
  EXPECT_TRUE(*streamed.content == bytes);
}

// The same entry in UTF-16: its bytes are no longer its characters.
TEST(EntryReading, AnEntryInUtf16ReadsAsInUtf8) {
  std::string bytes(40000, '\0');
  std::mt19937 random(11);
  for (char& c : bytes) c = static_cast<char>(random());
  std::string head = kHead;
  head.replace(head.find("UTF-8"), 5, "UTF-16");
  const std::string text = head + "<cmisra:content><cmisra:base64>" + vtools::base64Encode(bytes) +
                           "</cmisra:base64></cmisra:content>" + kTail;
  std::string utf16 = "\xFF\xFE";  // little endian
  // A zero byte after each character makes UTF-16LE, which works because the text is pure ASCII.
  // Pieces of 1 and 7 bytes cut between the two halves of a character; 4096 is even and does not.
  for (char c : text) utf16 += std::string{c, '\0'};
  for (size_t piece : kPieces) {
    const EntryInput input = ReadInPieces(utf16, piece);
    ASSERT_TRUE(input.content) << piece;
    EXPECT_TRUE(*input.content == bytes) << piece;
  }
  const EntryInput whole = vtools::parseEntry(utf16);
  ASSERT_TRUE(whole.content);
  EXPECT_TRUE(*whole.content == bytes);
}

TEST(Base64Decoding, InPiecesAsWhole) {
  const std::string text = "Zm9v\r\nYmFy Zm9vYg==";
  // Up to and including size(), so that either piece can be empty. The 19 characters give 20 cuts,
  // among them 5, between CR and LF, and 18, between the two padding signs.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    vtools::Base64Decoder decoder;
    decoder.feed(std::string_view(text).substr(0, cut));
    decoder.feed(std::string_view(text).substr(cut));
    EXPECT_EQ(decoder.finish(), vtools::base64Decode(text)) << cut;
    // Pins the value itself: the line above alone would pass if both ways were wrong alike.
    EXPECT_EQ(vtools::base64Decode(text), "foobarfoob");
  }
}

}  // namespace
