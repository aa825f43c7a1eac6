// The repository's rules without HTTP: version labels, names, check-out ownership, change
// tokens and deletion.
#include "tools/cmis-server/repository.h"

#include <gtest/gtest.h>

#include "tools/cmis-server/options.h"
#include "tools/server-support/base64.h"

namespace {

using vtools::CmisError;
using vtools::Repository;
using Kind = CmisError::Kind;

// Checks the repository by calling it directly, along with the version label, name, Base64 and
// command-line helpers beside it. Most repository tests start from one folder and one document
// that the fixture builds afresh for each test, then run check-outs, uploads, moves or deletions
// as alice or bob. Refusals are turned into a comparable error kind, so a call that wrongly
// succeeds fails the comparison. Within a test the steps build on one another: later expectations
// rely on the state earlier calls left, so reordering them changes what is tested.
vtools::Content text(const std::string& s) { return std::make_shared<const std::string>(s); }

// The kind of CmisError that `action` throws, or nullopt when it throws nothing.
template <typename F>
std::optional<Kind> errorOf(F action) {
  // Only CmisError is turned into a value. Another exception type passes through and GoogleTest
  // reports it as a failure, so it cannot be mistaken for an expected refusal.
  try {
    action();
  } catch (const CmisError& e) {
    return e.kind();
  }
  return std::nullopt;
}

TEST(VersionLabels, FollowMajorAndMinorCheckIns) {
  // The minor part counts as a whole number, not as a decimal fraction: "1.9" goes to "1.10". A
  // major step resets it, so "1.1" becomes "2.0". Labels that do not read as number, dot, number
  // start from nothing: "pwc" gives "0.1", and "1." gives "1.0" rather than "2.0" because its
  // minor part is absent.
  struct Row {
    const char* label;
    bool major;
    const char* next;
  } rows[] = {
      {"1.0", false, "1.1"}, {"1.1", false, "1.2"}, {"1.9", false, "1.10"}, {"1.1", true, "2.0"}, {"0.1", true, "1.0"},
      {"2.0", true, "3.0"},  {"", true, "1.0"},     {"pwc", false, "0.1"},  {"1.", true, "1.0"},  {"x.y", false, "0.1"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(vtools::nextVersionLabel(row.label, row.major), row.next) << row.label << " major=" << row.major;
  }
}

TEST(Names, RejectSeparatorsDotsAndControlCharacters) {
  // Dots are refused only when they are the whole name, "." or "..", which would be ambiguous as
  // path segments; "...x" is an ordinary name. Bytes outside ASCII must not be taken for control
  // characters.
  for (const char* good : {"a", "report.pdf", "with space", "ünïcode", "...x"})
    EXPECT_TRUE(vtools::isValidName(good)) << good;
  for (const char* bad : {"", ".", "..", "a/b", "tab\there", "line\nbreak"})
    EXPECT_FALSE(vtools::isValidName(bad)) << bad;
}

TEST(Base64, RoundTripsAndRejectsBrokenText) {
  // Lengths 0 to 4 cover an empty text and each padding: "f" needs two "=", "fo" one, "foo" none.
  // The last value is built with an explicit length, since its leading NUL would otherwise end the
  // string, and its 0xFF byte catches sign extension.
  for (const std::string& data : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                  std::string("foob"), std::string("\0\xff\x10", 3)}) {
    EXPECT_EQ(vtools::base64Decode(vtools::base64Encode(data)), data);
  }
  EXPECT_EQ(vtools::base64Encode("foobar"), "Zm9vYmFy");
  // "Zm9v" decodes as a whole quantum to "foo". The line break stops that fast path, so the
  // decoder goes on character by character, and "YmE=" adds the two bytes "ba".
  EXPECT_EQ(vtools::base64Decode("Zm9v\r\nYmE="), "fooba") << "line breaks are skipped";
  // Each text fails at a different check: "Zm9" ends with three sextets pending, "*" is outside
  // the alphabet, "Z===" has "=" after a single sextet, "Zg=x" has data inside the padding, and
  // "Zg==Zg==" starts a second quantum after padding.
  for (const char* bad : {"Zm9", "Zm9v*", "Z===", "Zg=x", "Zg==Zg=="})
    EXPECT_EQ(vtools::base64Decode(bad), std::nullopt) << bad;
}

class RepositoryRules : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = repo_.ensureFolderPath("/Reports", "alice");
    // The first version is labelled 1.0, and the tests of check-in and deletion count on doc_
    // staying the id of that version rather than of the series.
    doc_ = repo_.createDocument(folder_, "q1.pdf", "", text("v1"), "application/pdf", "", "major", "alice");
  }
  Repository repo_{"r", "Repo"};
  std::string folder_;
  std::string doc_;
};

TEST_F(RepositoryRules, PathsAndNamesAreUniquePerFolder) {
  EXPECT_EQ(repo_.viewByPath("/Reports/q1.pdf", "alice").object.id, doc_);
  EXPECT_EQ(repo_.viewByPath("/Reports/", "alice").path, "/Reports");
  EXPECT_EQ(repo_.viewByPath("/", "alice").object.id, Repository::kRootId);
  EXPECT_EQ(errorOf([&] { repo_.viewByPath("/Reports/q2.pdf", "alice"); }), Kind::ObjectNotFound);
  EXPECT_EQ(errorOf([&] { repo_.viewByPath("Reports", "alice"); }), Kind::InvalidArgument);
  // Folders and documents share one set of names within a parent, so a folder cannot take a
  // document's name.
  EXPECT_EQ(errorOf([&] { repo_.createFolder(folder_, "q1.pdf", "", "alice"); }), Kind::NameConstraintViolation);
  EXPECT_EQ(errorOf([&] { repo_.createFolder(folder_, "a/b", "", "alice"); }), Kind::InvalidArgument);
  // Renaming only the case must not clash with the document's own present name. It comes last
  // because the lookups above use the old spelling.
  EXPECT_EQ(errorOf([&] {
              repo_.updateProperties(doc_, {{"cmis:name", "Q1.pdf"}}, {}, "alice");
            }),
            std::nullopt)
      << "names differ in case";
  EXPECT_EQ(repo_.pathOf(doc_), "/Reports/Q1.pdf");
}

TEST_F(RepositoryRules, AllowableActionsFollowTheCheckOutAndTheUser) {
  struct Row {
    const char* who;
    bool checkedOutByBob;
    bool canCheckOut, canCheckIn, canCancel, canSetContent;
  } rows[] = {
      {"alice", false, true, false, false, true},
      {"bob", true, false, true, true, true},
      {"alice", true, false, false, false, false},
  };
  // Each row gets its own repository, so bob's check-out in the second row cannot leak into the
  // third.
  for (const Row& row : rows) {
    Repository repo("r", "Repo");
    std::string id = repo.putDocumentAtPath("/d.pdf", text("x"), "", "alice");
    std::string pwc = row.checkedOutByBob ? repo.checkOut(id, "bob") : "";
    auto actions = repo.view(id, row.who).actions;
    SCOPED_TRACE(std::string(row.who) + (row.checkedOutByBob ? " with bob's check-out" : ""));
    EXPECT_EQ(actions["canCheckOut"], row.canCheckOut);
    EXPECT_EQ(actions["canCheckIn"], row.canCheckIn);
    EXPECT_EQ(actions["canCancelCheckOut"], row.canCancel);
    EXPECT_EQ(actions["canSetContentStream"], row.canSetContent);
    if (!pwc.empty()) {
      // The working copy gives the same check-in answer as the document, but it can never be
      // checked out itself, even by its owner.
      auto pwcActions = repo.view(pwc, row.who).actions;
      EXPECT_EQ(pwcActions["canCheckIn"], row.canCheckIn);
      EXPECT_FALSE(pwcActions["canCheckOut"]);
    }
  }
}

// Only content that is there can be deleted, on the document and on its working copy.
TEST_F(RepositoryRules, ADocumentWithoutContentCannotDeleteIt) {
  std::string empty = repo_.createDocument(folder_, "none.pdf", "", nullptr, "", "", "major", "alice");
  EXPECT_FALSE(repo_.view(empty, "alice").actions["canDeleteContentStream"]);
  EXPECT_TRUE(repo_.view(doc_, "alice").actions["canDeleteContentStream"]);
  EXPECT_FALSE(repo_.view(repo_.checkOut(empty, "alice"), "alice").actions["canDeleteContentStream"]);
  EXPECT_TRUE(repo_.view(repo_.checkOut(doc_, "alice"), "alice").actions["canDeleteContentStream"]);
}

TEST_F(RepositoryRules, OnlyTheOwnerChecksInOrCancels) {
  std::string pwc = repo_.checkOut(doc_, "bob");
  // A second check-out is a versioning error, whoever asks, while the calls below fail because
  // alice does not own the check-out.
  EXPECT_EQ(errorOf([&] { repo_.checkOut(doc_, "alice"); }), Kind::Versioning);
  EXPECT_EQ(errorOf([&] { repo_.checkIn(pwc, true, "", {}, nullptr, "", {}, "alice"); }), Kind::PermissionDenied);
  EXPECT_EQ(errorOf([&] { repo_.cancelCheckOut(pwc, "alice"); }), Kind::PermissionDenied);
  EXPECT_EQ(errorOf([&] { repo_.setContent(doc_, text("x"), "", {}, true, {}, "alice"); }), Kind::PermissionDenied);
  // Even the owner cannot delete a checked-out document, so the kind is Constraint and not
  // PermissionDenied.
  EXPECT_EQ(errorOf([&] { repo_.deleteObject(doc_, true, false, "bob"); }), Kind::Constraint);

  // The owner's upload to the document goes to the working copy.
  repo_.setContent(doc_, text("draft"), "application/pdf", {}, true, {}, "bob");
  EXPECT_EQ(*repo_.content(pwc).first, "draft");
  EXPECT_EQ(*repo_.content(doc_).first, "v1");

  // Checking in through the document's id works as well as through the working copy's. With no
  // content passed, the new version keeps the uploaded draft.
  std::string version = repo_.checkIn(doc_, false, "note", {{"cmis:description", "d"}}, nullptr, "", {}, "bob");
  auto view = repo_.view(version, "bob");
  EXPECT_EQ(view.object.versionLabel, "1.1");
  EXPECT_EQ(view.object.description, "d");
  EXPECT_EQ(*view.object.content, "draft");
  EXPECT_TRUE(view.latestVersion);
  EXPECT_FALSE(view.latestMajorVersion);
  // Check-in ends the working copy, so its id no longer resolves.
  EXPECT_EQ(errorOf([&] { repo_.view(pwc, "bob"); }), Kind::ObjectNotFound);
  EXPECT_EQ(errorOf([&] { repo_.checkOut(doc_, "bob"); }), Kind::Versioning) << "1.0 is no longer the latest";
  EXPECT_EQ(repo_.versionLabels(doc_), (std::vector<std::string>{"1.0", "1.1"}));
  // A series id resolves to the newest version, here 1.1, whereas doc_ still means 1.0.
  EXPECT_EQ(repo_.resolveId(view.object.seriesId), version);
}

TEST_F(RepositoryRules, ChangeTokensAndOverwriteGuardContent) {
  // Taken before the first write: that write accepts the token and changes it, so the second use
  // of the same token is stale.
  std::string token = std::to_string(repo_.view(doc_, "alice").object.changeToken);
  repo_.setContent(doc_, text("v2"), "", {}, true, token, "alice");
  EXPECT_EQ(errorOf([&] { repo_.setContent(doc_, text("v3"), "", {}, true, token, "alice"); }), Kind::UpdateConflict);
  // No token means no conflict check, which lets this call reach the overwrite rule.
  EXPECT_EQ(errorOf([&] { repo_.setContent(doc_, text("v3"), "", {}, false, {}, "alice"); }),
            Kind::ContentAlreadyExists);
  EXPECT_EQ(*repo_.content(doc_).first, "v2");
  repo_.deleteContent(doc_, {}, "alice");
  EXPECT_EQ(errorOf([&] { repo_.content(doc_); }), Kind::Constraint);
  // The result tells whether content was replaced. With the content gone, the upload succeeds even
  // though overwriting is not allowed.
  EXPECT_FALSE(repo_.setContent(doc_, text("v4"), "", {}, false, {}, "alice")) << "no content before";
}

TEST_F(RepositoryRules, DeletesFoldersOnlyWhenEmptyUnlessAsATree) {
  EXPECT_EQ(errorOf([&] { repo_.deleteObject(folder_, true, false, "alice"); }), Kind::Constraint);
  // The root is refused even as a tree; only forced removal empties it, and then the root itself
  // stays.
  EXPECT_EQ(errorOf([&] { repo_.deleteObject(Repository::kRootId, true, true, "alice"); }), Kind::Constraint);
  repo_.deleteObject(folder_, true, true, "alice");
  EXPECT_EQ(errorOf([&] { repo_.view(doc_, "alice"); }), Kind::ObjectNotFound);
  EXPECT_TRUE(repo_.children(Repository::kRootId, "alice").empty());
}

TEST_F(RepositoryRules, ForcedRemovalAndReplacementTakeEveryVersion) {
  std::string pwc = repo_.checkOut(doc_, "bob");
  // Takes no user and ignores bob's check-out; the working copy goes with the versions.
  repo_.forceRemove(doc_);
  EXPECT_EQ(errorOf([&] { repo_.view(pwc, "bob"); }), Kind::ObjectNotFound);
  EXPECT_TRUE(repo_.children(folder_, "bob").empty());

  std::string first = repo_.putDocumentAtPath("/Reports/a.pdf", text("1"), "", "alice");
  // Putting to a taken path replaces the document under a new id instead of adding a version, so
  // the first id is gone.
  std::string second = repo_.putDocumentAtPath("/Reports/a.pdf", text("2"), "", "alice");
  EXPECT_EQ(errorOf([&] { repo_.view(first, "alice"); }), Kind::ObjectNotFound);
  EXPECT_EQ(*repo_.content(second).first, "2");
  repo_.forceRemove(Repository::kRootId);
  EXPECT_TRUE(repo_.children(Repository::kRootId, "alice").empty());
}

TEST_F(RepositoryRules, DeletingTheLatestVersionLeavesThePreviousOne) {
  std::string pwc = repo_.checkOut(doc_, "alice");
  std::string second = repo_.checkIn(pwc, true, "", {}, text("v2"), "", {}, "alice");
  // With the first flag false only this version goes, and the path leads to the earlier one again.
  repo_.deleteObject(second, false, false, "alice");
  EXPECT_EQ(repo_.viewByPath("/Reports/q1.pdf", "alice").object.id, doc_);
  EXPECT_TRUE(repo_.view(doc_, "alice").latestVersion);
}

TEST_F(RepositoryRules, MovesFoldersAndWholeVersionSeries) {
  std::string archive = repo_.ensureFolderPath("/Archive", "alice");
  std::string pwc = repo_.checkOut(doc_, "alice");
  // The move is made while a working copy exists, to show that it follows its document.
  repo_.move(doc_, folder_, archive, "alice");
  EXPECT_EQ(repo_.pathOf(doc_), "/Archive/q1.pdf");
  EXPECT_EQ(repo_.pathOf(pwc), "/Archive/q1.pdf");
  EXPECT_TRUE(repo_.children(folder_, "alice").empty());

  repo_.move(archive, Repository::kRootId, folder_, "alice");
  EXPECT_EQ(repo_.pathOf(doc_), "/Reports/Archive/q1.pdf");
  // Archive now lies inside Reports, so this move would make a cycle.
  EXPECT_EQ(errorOf([&] { repo_.move(folder_, Repository::kRootId, archive, "alice"); }), Kind::Constraint)
      << "not below itself";
  // Runs before another q1.pdf is put in the root, so the wrong source folder is the only reason
  // for refusal.
  EXPECT_EQ(errorOf([&] { repo_.move(doc_, folder_, Repository::kRootId, "alice"); }), Kind::InvalidArgument)
      << "not in that folder";
  repo_.putDocumentAtPath("/q1.pdf", text("other"), "", "alice");
  EXPECT_EQ(errorOf([&] { repo_.move(doc_, archive, Repository::kRootId, "alice"); }), Kind::NameConstraintViolation);
}

TEST(Options, ReadTheCommandLine) {
  auto o = vtools::parseOptions({"--listen", "localhost:8080", "--user", "a:p:w", "--repository", "r1:First",
                                 "--binding-path", "/cmis/atom/", "--log", "l.txt"});
  EXPECT_EQ(o.host, "localhost");
  EXPECT_EQ(o.port, 8080);
  EXPECT_EQ(o.users.at("a"), "p:w") << "the password may hold colons";
  EXPECT_EQ(o.repositories, (std::vector<std::pair<std::string, std::string>>{{"r1", "First"}}));
  EXPECT_EQ(o.bindingPath, "/cmis/atom");
  EXPECT_EQ(o.logFile, "l.txt");

  auto defaults = vtools::parseOptions({"--user", "a:b"});
  EXPECT_EQ(defaults.host, "127.0.0.1");
  EXPECT_EQ(defaults.port, 0);
  EXPECT_EQ(defaults.repositories.front().first, "-default-");
  EXPECT_EQ(defaults.bindingPath, "/alfresco/api/-default-/public/cmis/versions/1.1/atom");

  // Apart from the cases about the user itself, each set has a valid --user, so the throw must
  // come from the other option. The port 99999 has only digits but exceeds 65535, and the one
  // ending in UTF-8 bytes must not be read as 8.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--user", "nopassword"},
      {"--user", "alice:"},
      {"--user", "a:b", "--listen", "host"},
      {"--user", "a:b", "--listen", "host:99999"},
      {"--user", "a:b", "--listen", "host:8\xC3\xA9"},
      {"--user", "a:b", "--repository", "bad id:x"},
      {"--user", "a:b", "--repository", "r:x", "--repository", "r:y"},
      {"--user", "a:b", "--tls-cert", "c.pem"},
      {"--user", "a:b", "--binding-path", "relative"},
      {"--user", "a:b", "--unknown"},
      {"--user"},
  };
  for (const auto& args : bad) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_THROW(vtools::parseOptions(args), std::invalid_argument) << joined;
  }
}

}  // namespace
