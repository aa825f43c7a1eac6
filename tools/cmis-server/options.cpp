// The command line of cmis-server.
#include "tools/cmis-server/options.h"

#include <algorithm>
#include <stdexcept>

#include "tools/server-support/listen_port.h"

namespace vtools {

// Turns the command line into a CmisServerOptions and holds the text of its help. parseOptions
// walks the arguments once, filling the options as it goes and throwing std::invalid_argument with
// a readable message at the first bad one. Checks that span several options, and the default
// repository, wait until the walk is over, because options may come in any order. The helpers
// before it split A:B values and vet repository ids.
const char* const kUsage =
    "usage: cmis-server --user NAME:PASSWORD [--user ...] [options]\n"
    "  --listen HOST:PORT      address to listen on (default 127.0.0.1:0, a free port)\n"
    "  --user NAME:PASSWORD    a user who may sign in (at least one)\n"
    "  --repository ID:NAME    a repository (repeatable; default one named \"Main Repository\"\n"
    "                          with the id \"-default-\")\n"
    "  --seed DIR              files and folders of DIR become every repository's content\n"
    "  --tls-cert FILE --tls-key FILE   serve HTTPS with this certificate and key (PEM)\n"
    "  --binding-path PATH     path of the AtomPub service document\n"
    "                          (default /alfresco/api/-default-/public/cmis/versions/1.1/atom)\n"
    "  --log FILE              append one line per request: method, target, user, status\n"
    "  --link-origin URL       links in replies name this scheme://host:port instead of this\n"
    "                          server (a server whose links lead elsewhere)\n"
    "  --no-working-copy-link  a checked-out document's entry does not link its private working\n"
    "                          copy (as some servers do)\n"
    "  --omit-property ID      entries leave out this property, e.g. cmis:isPrivateWorkingCopy\n"
    "                          (repeatable; a server of an older CMIS or one that hides it)\n"
    "  --page-size N           children per page of a folder's feed when the client asks for\n"
    "                          no maxItems (default 100; 0: every child in one feed)\n"
    "  --verbose               print each request (credentials left out) on standard error\n"
    "Prints the binding URL, then \"control http://127.0.0.1:PORT\", once it listens.\n";

namespace {

// Cuts at the last colon for an address, so "[::1]:8080" gives "[::1]" and "8080", and at the
// first one otherwise, so "ann:a:b" gives the name "ann" and the password "a:b". The first part is
// never empty; the second may be, and callers decide what that means.
std::pair<std::string, std::string> splitAtColon(const std::string& text, const std::string& option, bool last) {
  size_t colon = last ? text.rfind(':') : text.find(':');
  if (colon == std::string::npos || colon == 0) {
    throw std::invalid_argument(option + " expects A:B, got \"" + text + "\"");
  }
  return {text.substr(0, colon), text.substr(colon + 1)};
}

bool isRepositoryId(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

}  // namespace

CmisServerOptions parseOptions(const std::vector<std::string>& arguments) {
  CmisServerOptions o;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Moves i onto the value, so the loop does not read it again as an option.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(a + " needs a value");
      return arguments[++i];
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--listen") {
      auto [host, port] = splitAtColon(value(), a, true);
      const int number = ParseListenPort(port);
      if (number < 0) throw std::invalid_argument("--listen: bad port \"" + port + "\"");
      o.host = host;
      o.port = number;
    } else if (a == "--user") {
      auto [name, password] = splitAtColon(value(), a, false);
      if (password.empty()) throw std::invalid_argument("--user " + name + ": the password is empty");
      // A user given twice keeps the later password; a repository id given twice is an error.
      o.users[name] = password;
    } else if (a == "--repository") {
      auto [id, name] = splitAtColon(value(), a, false);
      if (!isRepositoryId(id)) throw std::invalid_argument("--repository: bad id \"" + id + "\"");
      for (const auto& r : o.repositories) {
        if (r.first == id) throw std::invalid_argument("--repository: id \"" + id + "\" given twice");
      }
      // "docs:" has no name, so the id serves as the name too.
      o.repositories.emplace_back(id, name.empty() ? id : name);
    } else if (a == "--seed") {
      o.seedDirectory = value();
    } else if (a == "--tls-cert") {
      o.tlsCertificate = value();
    } else if (a == "--tls-key") {
      o.tlsKey = value();
    } else if (a == "--binding-path") {
      std::string path = value();
      while (path.size() > 1 && path.back() == '/') path.pop_back();
      // The loop above stops at one character, so "/" and "//" both arrive here as "/" and are
      // refused, while "/cmis/atom/" has become "/cmis/atom".
      if (path.empty() || path[0] != '/' || path == "/") {
        throw std::invalid_argument("--binding-path must start with \"/\" and name a path");
      }
      o.bindingPath = path;
    } else if (a == "--link-origin") {
      std::string origin = value();
      const size_t scheme = origin.find("://");
      if (scheme == std::string::npos || scheme == 0 || origin.find('/', scheme + 3) != std::string::npos ||
          origin.size() == scheme + 3) {
        throw std::invalid_argument("--link-origin expects scheme://host:port, got \"" + origin + "\"");
      }
      o.linkOrigin = origin;
    } else if (a == "--no-working-copy-link") {
      o.noWorkingCopyLink = true;
    } else if (a == "--omit-property") {
      const std::string id = value();
      // 5 is the length of "cmis:", so the bare prefix is refused.
      if (id.rfind("cmis:", 0) != 0 || id.size() == 5)
        throw std::invalid_argument("--omit-property expects a property id such as cmis:isPrivateWorkingCopy");
      o.omittedProperties.insert(id);
    } else if (a == "--log") {
      o.logFile = value();
    } else if (a == "--page-size") {
      const std::string& size = value();
      // Nine digits reach at most 999999999, which fits even a 32-bit unsigned long, so stoul
      // cannot overflow. The digit check also keeps out "-1", which stoul would accept and wrap.
      if (size.empty() || size.size() > 9 || size.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument("--page-size: bad number \"" + size + "\"");
      }
      o.pageSize = static_cast<size_t>(std::stoul(size));
    } else if (a == "--verbose") {
      o.verbose = true;
    } else {
      throw std::invalid_argument("unknown option \"" + a + "\"");
    }
  }
  // Help needs no user, so it leaves before the checks of required options; a bad option anywhere
  // on the line has still thrown.
  if (o.help) return o;
  if (o.users.empty()) throw std::invalid_argument("at least one --user NAME:PASSWORD is needed");
  if (o.tlsCertificate.empty() != o.tlsKey.empty()) {
    throw std::invalid_argument("--tls-cert and --tls-key go together");
  }
  if (o.repositories.empty()) o.repositories.emplace_back("-default-", "Main Repository");
  return o;
}

}  // namespace vtools
