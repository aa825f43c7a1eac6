// The command line of cmis-server.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vtools {

struct CmisServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;
  std::map<std::string, std::string> users;                       // name -> password
  std::vector<std::pair<std::string, std::string>> repositories;  // id, name
  std::string seedDirectory;
  std::string tlsCertificate;
  std::string tlsKey;
  std::string bindingPath = "/alfresco/api/-default-/public/cmis/versions/1.1/atom";
  std::string logFile;
  std::string linkOrigin;                   // scheme://host:port that the links in replies name; empty: this server
  bool noWorkingCopyLink = false;           // a checked-out document's entry has no "working-copy" link
  std::set<std::string> omittedProperties;  // properties that no entry shows
  // Children per page of a folder's feed when the client names no maxItems; 0: all at once.
  size_t pageSize = 100;
  bool verbose = false;
  bool help = false;
};

// Throws std::invalid_argument with a message for the user on a bad command line.
CmisServerOptions parseOptions(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace vtools
