// cmis-server against Debian's cmis-client, a CMIS client that owes nothing to this project.
#include <gtest/gtest.h>

#include "tests/fixtures/child_process.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

namespace {

using vtest::CmisServer;

// Runs the cmis-client program as a child process and checks both what it prints and what the
// server then holds. Each test has a server of its own with one document in /Reports. run() puts
// the connection options in front of a command and returns its output, from which printed() picks
// a property. Changes made through the client are looked up again through server_, and ids that a
// command needs, such as that of a working copy, come from there too.
class CmisClientAgainstServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // 22 bytes, the length that a later test expects the client to print. The folder /Reports
    // comes into being with the document, so its id can be read next.
    q1Id_ = server_.addDocument("/Reports/q1.pdf", "%PDF-1.4 first quarter");
    reportsId_ = server_.properties("/Reports")->at("cmis:objectId");
  }

  // Runs cmis-client as alice on the default repository; fails the test when it fails.
  std::string run(std::vector<std::string> arguments, const std::string& workingDirectory = {}) {
    // The connection options go before the command, which is the first of `arguments`; the list
    // must not be empty, as front() is called on it below.
    std::vector<std::string> all = {"--url", server_.bindingUrl(),       "-u", CmisServer::kAlice,
                                    "-p",    CmisServer::kAlicePassword, "-r", CmisServer::kDefaultRepositoryId};
    all.insert(all.end(), arguments.begin(), arguments.end());
    vtest::ChildProcessOptions options;
    options.workingDirectory = workingDirectory;
    vtest::ProcessResult result = vtest::runProcess("cmis-client", all, std::chrono::seconds(30), options);
    EXPECT_EQ(result.exitStatus, 0) << arguments.front() << ": " << result.standardOutput << result.standardError;
    // A zero exit is not enough: ERROR in either stream fails the test too. These are EXPECTs,
    // since an ASSERT needs a function returning void, so the test goes on after a failure.
    EXPECT_EQ((result.standardOutput + result.standardError).find("ERROR"), std::string::npos)
        << result.standardOutput << result.standardError;
    return result.standardOutput;
  }

  // The value printed under a property's heading: "Name( cmis:id ): \n\tvalue".
  static std::string printed(const std::string& output, const std::string& propertyId) {
    const std::string heading = "( " + propertyId + " ): \n\t";
    size_t at = output.find(heading);
    // A marker, so that an absent heading differs from an empty value.
    if (at == std::string::npos) return "<missing>";
    at += heading.size();
    // Without a line break after the value, npos minus `at` still reaches past the end and substr
    // takes the rest.
    return output.substr(at, output.find('\n', at) - at);
  }

  CmisServer server_;
  std::string q1Id_;
  std::string reportsId_;
};

TEST_F(CmisClientAgainstServer, ShowsRepositoriesAndTheRoot) {
  std::string repos = run({"list-repos"});
  EXPECT_NE(repos.find("Main Repository (-default-)"), std::string::npos) << repos;

  std::string infos = run({"repo-infos"});
  EXPECT_NE(infos.find("Root Id:     root"), std::string::npos) << infos;
  EXPECT_NE(infos.find("Supported CMIS Version: 1.1"), std::string::npos) << infos;
  EXPECT_NE(infos.find("PWCUpdatable: true"), std::string::npos) << infos;

  std::string root = run({"show-root"});
  EXPECT_NE(root.find("Path: /"), std::string::npos) << root;
  EXPECT_NE(root.find("Reports (" + reportsId_ + ")"), std::string::npos) << root;

  std::string document = run({"show-by-path", "/Reports/q1.pdf"});
  EXPECT_EQ(printed(document, "cmis:versionLabel"), "1.0");
  EXPECT_EQ(printed(document, "cmis:contentStreamLength"), "22");
  EXPECT_NE(document.find("Parents ids: '" + reportsId_ + "'"), std::string::npos) << document;

  std::string type = run({"type-by-id", "cmis:document"});
  EXPECT_NE(type.find("Id: cmis:document"), std::string::npos) << type;
  EXPECT_NE(type.find("(cmis:versionLabel)"), std::string::npos) << type;
}

TEST_F(CmisClientAgainstServer, CreatesFoldersAndDocuments) {
  std::string folder = run({"create-folder", reportsId_, "2026"});
  EXPECT_NE(folder.find("Path: /Reports/2026"), std::string::npos) << folder;
  std::string folderId = server_.property("/Reports/2026", "cmis:objectId");
  ASSERT_FALSE(folderId.empty());

  vtest::TempDir local;
  std::string file = local.write("local.pdf", "%PDF-1.4 made by cmis-client");
  run({"create-document", "--input-file", file, "--input-type", "application/pdf", "--object-type", "cmis:document",
       folderId, "annual.pdf"});
  EXPECT_EQ(server_.content("/Reports/2026/annual.pdf"), "%PDF-1.4 made by cmis-client");
  EXPECT_EQ(server_.property("/Reports/2026/annual.pdf", "cmis:contentStreamMimeType"), "application/pdf");
}

TEST_F(CmisClientAgainstServer, ChecksOutChecksInAndListsVersions) {
  std::string checkedOut = run({"checkout", q1Id_});
  EXPECT_EQ(printed(checkedOut, "cmis:isPrivateWorkingCopy"), "true");
  EXPECT_EQ(printed(checkedOut, "cmis:versionSeriesCheckedOutBy"), CmisServer::kAlice);
  std::string pwcId = server_.property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutId");
  ASSERT_FALSE(pwcId.empty());

  vtest::TempDir local;
  std::string file = local.write("v2.pdf", "%PDF-1.4 second version");
  std::string checkedIn = run(
      {"checkin", "--major", "-m", "quarter closed", "--input-file", file, "--input-type", "application/pdf", pwcId});
  EXPECT_EQ(printed(checkedIn, "cmis:versionLabel"), "2.0");
  EXPECT_EQ(printed(checkedIn, "cmis:checkinComment"), "quarter closed");
  EXPECT_EQ(server_.content("/Reports/q1.pdf"), "%PDF-1.4 second version");

  // Asked by the id of the first version, the client must list the later one too. The places of
  // both labels in the output then give the order.
  std::string versions = run({"get-versions", q1Id_});
  size_t second = versions.find("Version Label( cmis:versionLabel ): \n\t2.0");
  size_t first = versions.find("Version Label( cmis:versionLabel ): \n\t1.0");
  ASSERT_NE(second, std::string::npos) << versions;
  ASSERT_NE(first, std::string::npos) << versions;
  EXPECT_LT(second, first) << "newest first";

  std::string latestId = server_.property("/Reports/q1.pdf", "cmis:objectId");
  // get-content leaves the file in the working directory under the document's name, hence the
  // temporary one. The file checked in was v2.pdf, so q1.pdf comes from this command.
  run({"get-content", latestId}, local.path());
  EXPECT_EQ(vtest::readFile(local.file("q1.pdf")), "%PDF-1.4 second version");
}

TEST_F(CmisClientAgainstServer, CancelsACheckOutUpdatesMovesAndDeletes) {
  run({"checkout", q1Id_});
  std::string pwcId = server_.property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutId");
  run({"cancel-checkout", pwcId});
  EXPECT_EQ(server_.property("/Reports/q1.pdf", "cmis:isVersionSeriesCheckedOut"), "false");
  // Cancelling must remove the working copy itself, not just reset the flag on the document.
  EXPECT_FALSE(server_.exists(pwcId));

  run({"update-object", "--object-property", "cmis:description=Quarterly figures", q1Id_});
  EXPECT_EQ(server_.property("/Reports/q1.pdf", "cmis:description"), "Quarterly figures");

  std::string archiveId = server_.addFolder("/Archive");
  // The object, the folder it leaves, the folder it goes to. This empties /Reports, so the delete
  // at the end meets a folder without children.
  run({"move-object", q1Id_, reportsId_, archiveId});
  EXPECT_EQ(server_.childNames("/Archive"), (std::vector<std::string>{"q1.pdf"}));
  EXPECT_TRUE(server_.childNames("/Reports").empty());

  run({"delete", reportsId_});
  EXPECT_FALSE(server_.exists("/Reports"));
}

}  // namespace
