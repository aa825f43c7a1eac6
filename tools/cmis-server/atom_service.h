// The CMIS AtomPub binding over HTTP: Basic authentication, the URL layout under the binding
// path, and the requests of the binding mapped onto Repository operations. Also the control
// read-outs and set-up calls that tests use (see tests/fixtures/cmis_server.h).
//
// Layout, under the binding path B (the service document):
//   B/{repo}/children?id=        feed of a folder's children (maxItems, skipCount; without
//                                maxItems, pages of pageSize with "next" links); POST creates
//   B/{repo}/entry?id=           an object; PUT updates properties (checkin=true: checks in);
//                                DELETE deletes (a working copy: cancels its check-out)
//   B/{repo}/id?id=, /path?path= the object by id or by path
//   B/{repo}/content?id=         its content stream; PUT replaces it (overwriteFlag,
//                                changeToken; "Content-Transfer-Encoding: base64" body decoded)
//   B/{repo}/parents?id=, /versions?id=, /allowableactions?id=
//   B/{repo}/checkedout          feed of working copies; POST checks a document out
//   B/{repo}/type?id=, /types, /typechildren?id=, /typedesc?id=
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/cmis-server/atom_xml.h"
#include "tools/cmis-server/repository.h"
#include "tools/server-support/test_harness.h"

namespace vtools {

struct AtomServiceOptions {
  std::map<std::string, std::string> users;  // name -> password
  std::string bindingPath;                   // starts with "/", no trailing "/"
  std::string scheme = "http";
  std::string linkOrigin;  // when set, the links in replies name it in place of this server
  EntryOmissions omit;     // what the entries leave out
  // Children per page of a folder's feed when the request names no maxItems; 0: all.
  size_t pageSize = 100;
  bool verbose = false;  // request lines and bodies on standard error
  // When set, decides in place of the Basic check against `users` whether a request may
  // pass (a server with credentials of its own: tokens, say).
  std::function<bool(const httplib::Request&)> authenticate;
};

class AtomService {
 public:
  AtomService(AtomServiceOptions options, std::vector<std::unique_ptr<Repository>> repositories);

  // Routes, authentication and control read-outs on the runner's servers.
  void install(ServerRunner& runner);

  Repository* repository(const std::string& id);
  const std::vector<std::unique_ptr<Repository>>& repositories() const { return repositories_; }

 private:
  struct Call;
  void handle(const httplib::Request& req, httplib::Response& res, std::string& body, EntryStream* entry);
  void handleGet(Call& call);
  void handlePost(Call& call);
  void handlePut(Call& call);
  void handleDelete(Call& call);
  void sendEntry(Call& call, const std::string& objectId, int status = 200);
  void sendContent(Call& call);
  bool authenticate(const httplib::Request& req) const;
  void installControl(httplib::Server& control);

  AtomServiceOptions options_;
  std::vector<std::unique_ptr<Repository>> repositories_;
};

}  // namespace vtools
