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
#include <string>
#include <vector>

#include "tools/archive-service/archive_accounts.h"
#include "tools/archive-service/archive_routes.h"
#include "tools/cmis-server/atom_service.h"
#include "tools/server-support/test_harness.h"

namespace {

const char kBindingPath[] = "/cmis/atom";

const char kUsage[] =
    "usage: archive-service --listen HOST:PORT [--tls-cert FILE --tls-key FILE] [--log FILE]\n"
    "                       [--user EMAIL:PASSWORD]... [--org ID:COMPANY]...\n"
    "                       [--member ID:EMAIL:ORGUSERNAME]... [--workspace ID:NAME]...\n";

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

bool ParseArguments(int argc, char** argv, Options& options, archive::ArchiveAccounts& accounts) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    std::string first, rest;
    if (option == "--listen") {
      const size_t colon = value.rfind(':');
      if (colon == std::string::npos) return false;
      options.host = value.substr(0, colon);
      options.port = std::atoi(value.c_str() + colon + 1);
    } else if (option == "--tls-cert") {
      options.tlsCert = value;
    } else if (option == "--tls-key") {
      options.tlsKey = value;
    } else if (option == "--log") {
      options.logFile = value;
    } else if (option == "--user" && SplitOnce(value, first, rest)) {
      accounts.addUser(first, rest);
    } else if (option == "--org" && SplitOnce(value, first, rest)) {
      accounts.addOrganisation(first, rest);
    } else if (option == "--member" && SplitOnce(value, first, rest)) {
      std::string email, name;
      if (!SplitOnce(rest, email, name)) {
        email = rest;
        name.clear();
      }
      accounts.addMember(first, email, name);
    } else if (option == "--workspace" && SplitOnce(value, first, rest)) {
      accounts.addWorkspace(first, rest);
    } else {
      return false;
    }
  }
  return options.tlsCert.empty() == options.tlsKey.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage;
    return 0;
  }
  Options options;
  archive::ArchiveAccounts accounts;
  if (!ParseArguments(argc, argv, options, accounts)) {
    std::cerr << kUsage;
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
