// archive-service: a test and demo stand-in for the archive's account service (access
// tokens, organisations, members) and its AtomPub service document, over HTTP or HTTPS.
//
//   archive-service --listen 127.0.0.1:0 --user alice@example.test:secret
//       --org S1:Acme --member S1:alice@example.test:alice.acme --workspace S1:Contracts
//
// The archive's CMIS binding at "/cmis/atom" holds one in-memory repository per workspace.
// Prints the binding's address and the control channel's address, then serves until SIGTERM.
// See archive_routes.h for the account endpoints and README.md for the rest.
#include <httplib.h>

#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/archive-service/archive_accounts.h"
#include "tools/archive-service/archive_routes.h"
#include "tools/cmis-server/atom_service.h"
#include "tools/server-support/listen_port.h"
#include "tools/server-support/test_harness.h"

namespace {

const char kBindingPath[] = "/cmis/atom";

const char kUsage[] =
    "usage: archive-service [--listen HOST:PORT] [--tls-cert FILE --tls-key FILE] [--log FILE]\n"
    "                       [--user EMAIL:PASSWORD]... [--org ID:COMPANY]...\n"
    "                       [--member ID:EMAIL[:ORGUSERNAME]]... [--workspace ID:NAME]...\n"
    "                       [--token EMAIL:TOKEN]...\n"
    "  --listen defaults to 127.0.0.1:0, a free port.\n"
    "  --token gives the user that access token for the run instead of a random one.\n";

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string tlsCert, tlsKey, logFile;
};

// "a:b" -> {"a", "b"} at the first colon (the second part may hold more colons).
bool SplitOnce(const std::string& text, std::string& first, std::string& rest) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  first = text.substr(0, colon);
  rest = text.substr(colon + 1);
  return true;
}

struct Member {
  std::string organisation, email, name;
};

struct Token {
  std::string email, token;
};

// Throws std::invalid_argument that names the argument at fault.
void ParseArguments(int argc, char** argv, Options& options, archive::ArchiveAccounts& accounts) {
  std::vector<Member> members;
  std::vector<Token> tokens;
  std::set<std::string> users, organisations;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool known = option == "--listen" || option == "--tls-cert" || option == "--tls-key" || option == "--log" ||
                       option == "--user" || option == "--org" || option == "--member" || option == "--workspace" ||
                       option == "--token";
    if (!known) throw std::invalid_argument("unknown option \"" + option + "\"");
    if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
    const std::string value = argv[++i];
    auto bad = [&](const std::string& expected) {
      return std::invalid_argument(option + " expects " + expected + ", got \"" + value + "\"");
    };
    std::string first, rest;
    if (option == "--listen") {
      const size_t colon = value.rfind(':');
      const int port = colon == std::string::npos ? -1 : vtools::ParseListenPort(value.substr(colon + 1));
      if (colon == 0 || port < 0) throw bad("HOST:PORT");
      options.host = value.substr(0, colon);
      options.port = port;
    } else if (option == "--tls-cert") {
      options.tlsCert = value;
    } else if (option == "--tls-key") {
      options.tlsKey = value;
    } else if (option == "--log") {
      options.logFile = value;
    } else if (option == "--user") {
      if (!SplitOnce(value, first, rest)) throw bad("EMAIL:PASSWORD");
      if (rest.empty()) throw std::invalid_argument("--user " + first + ": the password is empty");
      accounts.addUser(first, rest);
      users.insert(archive::NormalizeEmail(first));
    } else if (option == "--org") {
      if (!SplitOnce(value, first, rest)) throw bad("ID:COMPANY");
      accounts.addOrganisation(first, rest);
      organisations.insert(first);
    } else if (option == "--member") {
      if (!SplitOnce(value, first, rest)) throw bad("ID:EMAIL[:ORGUSERNAME]");
      Member member{first, rest, ""};
      if (std::string email, name; SplitOnce(rest, email, name)) member = Member{first, email, name};
      if (member.email.empty()) throw bad("ID:EMAIL[:ORGUSERNAME]");
      members.push_back(member);
    } else if (option == "--token") {
      if (!SplitOnce(value, first, rest) || rest.empty()) throw bad("EMAIL:TOKEN");
      tokens.push_back(Token{first, rest});
    } else {  // --workspace
      if (!SplitOnce(value, first, rest)) throw bad("ID:NAME");
      accounts.addWorkspace(first, rest);
    }
  }
  if (options.tlsCert.empty() != options.tlsKey.empty())
    throw std::invalid_argument("--tls-cert and --tls-key go together");
  // Members may be named before their organisation or user, but both must be there.
  for (const Member& m : members) {
    const std::string given = "--member " + m.organisation + ":" + m.email;
    if (!organisations.count(m.organisation))
      throw std::invalid_argument(given + ": no --org " + m.organisation + " is given");
    if (!users.count(archive::NormalizeEmail(m.email)))
      throw std::invalid_argument(given + ": no --user " + m.email + " is given");
    accounts.addMember(m.organisation, m.email, m.name);
  }
  for (const Token& t : tokens) {
    if (!users.count(archive::NormalizeEmail(t.email)))
      throw std::invalid_argument("--token " + t.email + ": no --user " + t.email + " is given");
    if (!accounts.setToken(t.email, t.token))
      throw std::invalid_argument("--token " + t.email + ": that token is given to another user already");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage;
    return 0;
  }
  Options options;
  archive::ArchiveAccounts accounts;
  try {
    ParseArguments(argc, argv, options, accounts);
  } catch (const std::invalid_argument& e) {
    std::cerr << "archive-service: " << e.what() << "\n" << kUsage;
    return 2;
  }

  const bool tls = !options.tlsCert.empty();
  std::unique_ptr<httplib::Server> server;
  if (tls) {
    auto secure = std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
    if (!secure->is_valid()) {
      std::cerr << "archive-service: cannot use the certificate " << options.tlsCert << "\n";
      return 1;
    }
    server = std::move(secure);
  } else {
    server = std::make_unique<httplib::Server>();
  }

  vtools::ServerRunner runner(std::move(server));
  if (!options.logFile.empty() && !runner.log().openFile(options.logFile)) {
    std::cerr << "archive-service: cannot write the log " << options.logFile << "\n";
    return 1;
  }
  runner.log().setTargetFilter(archive::RedactedTarget);
  archive::RegisterArchiveRoutes(runner.service(), accounts);

  // The archive's CMIS binding: one repository per workspace, its id and name the
  // workspace's title, so that the service document's workspaces read "<id>:<name>".
  std::vector<std::unique_ptr<vtools::Repository>> repositories;
  for (const auto& workspace : accounts.workspaces())
    repositories.push_back(std::make_unique<vtools::Repository>(workspace.title(), workspace.title()));
  vtools::AtomServiceOptions cmis;
  cmis.bindingPath = kBindingPath;
  cmis.scheme = tls ? "https" : "http";
  // Bearer tokens and organisation user names count as well as e-mail addresses.
  cmis.authenticate = [&accounts](const httplib::Request& request) { return archive::MayPass(request, accounts); };
  vtools::AtomService binding(cmis, std::move(repositories));
  binding.install(runner);

  // Read-out for tests: the token the service has issued (or would issue) to a user.
  runner.control().Get("/token", [&accounts](const httplib::Request& request, httplib::Response& response) {
    response.set_content(accounts.issueToken(request.get_param_value("email")), "text/plain");
  });

  const std::string origin = std::string(tls ? "https" : "http") + "://" + options.host + ":";
  return runner.run(options.host, options.port,
                    [&origin](int port) { return origin + std::to_string(port) + kBindingPath; });
}
