// cmis-server: a CMIS 1.1 AtomPub repository in memory, for tests and the demo.
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/cmis-server/atom_service.h"
#include "tools/cmis-server/options.h"
#include "tools/server-support/test_harness.h"

namespace fs = std::filesystem;

namespace {

// Folders and files below `dir`, in name order, into every repository. Linked folders are left
// out: a link back up the tree would never end.
void seed(const std::string& dir, std::vector<std::unique_ptr<vtools::Repository>>& repositories,
          const std::string& relative = "") {
  std::vector<fs::directory_entry> entries;
  fs::path at = relative.empty() ? fs::path(dir) : fs::path(dir) / relative.substr(1);
  for (const auto& entry : fs::directory_iterator(at)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  // Files go in by runs (all the files between two folders at once), in the same order.
  std::vector<vtools::Repository::NewDocument> files;
  auto addFiles = [&] {
    for (auto& r : repositories) r->putDocumentsInFolder(relative.empty() ? "/" : relative, files, "system");
    files.clear();
  };
  for (const auto& entry : entries) {
    std::string path = relative + "/" + entry.path().filename().string();
    if (entry.is_directory() && entry.is_symlink()) {
      std::cerr << "cmis-server: not following the linked folder " << entry.path() << "\n";
    } else if (entry.is_directory()) {
      addFiles();
      for (auto& r : repositories) r->ensureFolderPath(path, "system");
      seed(dir, repositories, path);
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      if (!in && !in.eof()) throw std::runtime_error("cannot read " + entry.path().string());
      std::string name = entry.path().filename().string();
      files.push_back({name, std::make_shared<const std::string>(bytes.str()), vtools::mimeTypeForName(name)});
    }
  }
  addFiles();
}

}  // namespace

int main(int argc, char** argv) {
  // Every reply is text of up to a few MiB made and freed by a worker thread: with malloc's
  // own moving limits, each one was mapped afresh and given back, so that most of a page's
  // time went to page faults. Blocks up to 32 MiB (malloc's own largest limit) come from the
  // heap, and up to 64 MiB of free heap is kept.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  vtools::CmisServerOptions options;
  try {
    options = vtools::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "cmis-server: " << e.what() << "\n" << vtools::kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << vtools::kUsage;
    return 0;
  }

  std::vector<std::unique_ptr<vtools::Repository>> repositories;
  for (const auto& [id, name] : options.repositories)
    repositories.push_back(std::make_unique<vtools::Repository>(id, name));
  if (!options.seedDirectory.empty()) {
    try {
      seed(options.seedDirectory, repositories);
    } catch (const std::exception& e) {
      std::cerr << "cmis-server: cannot seed from " << options.seedDirectory << ": " << e.what() << "\n";
      return 1;
    }
  }

  bool tls = !options.tlsCertificate.empty();
  std::unique_ptr<httplib::Server> server;
  if (tls) {
    server = std::make_unique<httplib::SSLServer>(options.tlsCertificate.c_str(), options.tlsKey.c_str());
  } else {
    server = std::make_unique<httplib::Server>();
  }
  if (!server->is_valid()) {
    std::cerr << "cmis-server: cannot use the certificate " << options.tlsCertificate << " and key " << options.tlsKey
              << "\n";
    return 1;
  }

  vtools::ServerRunner runner(std::move(server));
  if (!options.logFile.empty() && !runner.log().openFile(options.logFile)) {
    std::cerr << "cmis-server: cannot write the log " << options.logFile << "\n";
    return 1;
  }
  vtools::AtomServiceOptions serviceOptions;
  serviceOptions.users = options.users;
  serviceOptions.bindingPath = options.bindingPath;
  serviceOptions.scheme = tls ? "https" : "http";
  serviceOptions.linkOrigin = options.linkOrigin;
  serviceOptions.omit.workingCopyLink = options.noWorkingCopyLink;
  serviceOptions.omit.properties = options.omittedProperties;
  serviceOptions.verbose = options.verbose;
  serviceOptions.pageSize = options.pageSize;
  vtools::AtomService service(serviceOptions, std::move(repositories));
  service.install(runner);

  std::string host = options.host;
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  return runner.run(options.host, options.port, [&](int port) {
    return serviceOptions.scheme + "://" + host + ":" + std::to_string(port) + options.bindingPath;
  });
}
