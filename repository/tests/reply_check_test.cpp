#include "repository/reply_check.h"

#include <gtest/gtest.h>

#include <libcmis/exception.hxx>

#include <string>

#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "tests/fixtures/cmis_server.h"

namespace vesko {
namespace {

using vtest::CmisServer;

const char kNamespaces[] =
    "xmlns:app='http://www.w3.org/2007/app' xmlns:atom='http://www.w3.org/2005/Atom' "
    "xmlns:cmisra='http://docs.oasis-open.org/ns/cmis/restatom/200908/' "
    "xmlns:cmis='http://docs.oasis-open.org/ns/cmis/core/200908/'";

std::string ServiceDocument(const std::string& workspaces) {
  return std::string("<?xml version='1.0'?><app:service ") + kNamespaces + ">" + workspaces + "</app:service>";
}

// Replies that the library would read without checking, and a repository the server does not
// have: opening the client's session and reading an object fail with a message, and the
// process lives on.
TEST(ReplyCheckTest, MalformedRepliesFailTheOperation) {
  const struct {
    const char* name;
    std::string serviceDocument;  // empty: the server's own
    std::string repositoryId;     // empty: the server's
    const char* message;
  } cases[] = {
      {"a repository the server does not have", "", "removed", "Invaild Session"},
      {"an empty workspace", ServiceDocument("<app:workspace/>"), "", "without repository information"},
      {"a workspace without repository information",
       ServiceDocument("<app:workspace><atom:title>Main</atom:title></app:workspace>"), "",
       "without repository information"},
      {"a second workspace without it, deeper down",
       ServiceDocument("<app:workspace><cmisra:repositoryInfo><cmis:repositoryId>-default-</cmis:repositoryId>"
                       "</cmisra:repositoryInfo></app:workspace><x><app:workspace/></x>"),
       "", "without repository information"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CmisServer server;
    server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1");
    if (!c.serviceDocument.empty()) {
      vtest::Fault fault;
      fault.method = "GET";
      fault.pattern = "/atom$";
      fault.status = 200;
      fault.body = c.serviceDocument;
      fault.times = 0;
      server.addFault(fault);
    }
    const std::string repositoryId = c.repositoryId.empty() ? server.repositoryId() : c.repositoryId;
    auto factory = CCmisClientFactory::Instance();
    std::string message;
    try {
      auto client =
          factory->getClient(server.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword, repositoryId, 2);
      ASSERT_TRUE(client);
      client->getObjectByPath("/Reports/q1.pdf", false);
      ADD_FAILURE() << "the object was read";
    } catch (const libcmis::Exception& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    factory->removeClients(server.bindingUrl(), "", "", 2);
  }
}

TEST(ReplyCheckTest, WellFormedRepliesPass) {
  EXPECT_EQ(reply_check::MissingElements(""), "");
  EXPECT_EQ(reply_check::MissingElements("not XML at all"), "");
  EXPECT_EQ(reply_check::MissingElements(ServiceDocument("<app:workspace><cmisra:repositoryInfo/></app:workspace>")),
            "");
  // A workspace of another namespace is not the library's.
  EXPECT_EQ(reply_check::MissingElements(ServiceDocument("<workspace/>")), "");
  // Only a service document has workspaces that the library reads; a feed or an entry with
  // one is not looked into.
  EXPECT_EQ(reply_check::MissingElements(std::string("<?xml version='1.0'?><!-- a feed --><atom:feed ") + kNamespaces +
                                         "><app:workspace/></atom:feed>"),
            "");
  EXPECT_EQ(reply_check::MissingElements(std::string("<atom:entry ") + kNamespaces + "><app:workspace/></atom:entry>"),
            "");
  // The service document is known by its root, after a declaration and a comment too.
  EXPECT_NE(reply_check::MissingElements(std::string("<?xml version='1.0'?><!-- x --><app:service\n") + kNamespaces +
                                         "><app:workspace/></app:service>"),
            "");
}

}  // namespace
}  // namespace vesko
