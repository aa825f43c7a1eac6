// The process-wide record of what the user is connected to and working on, and the set-up and
// tear-down of libcurl and libxml2 that go with it.
#include "repository/connector_session.h"

#include <curl/curl.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>

#include "platform/win/files.h"
#include "repository/text.h"

namespace vesko {

std::string CaCertPath;
ConnectorSession* SessionInstance = nullptr;

namespace {

const DWORD kModulePathBufferLength = 260;

// "cacert.pem" in the "plugins" folder beside the host executable.
std::wstring BundlePathBesideHost() {
  WCHAR executable[kModulePathBufferLength] = {};
  const DWORD length = GetModuleFileNameW(nullptr, executable, kModulePathBufferLength);
  std::wstring folder(executable, length < kModulePathBufferLength ? length : kModulePathBufferLength);
  folder = folder.substr(0, folder.find(L'\0'));
  const size_t separator = folder.rfind(L'/');
  folder = separator == std::wstring::npos ? std::wstring() : folder.substr(0, separator);
  return folder + L"/plugins/cacert.pem";
}

// libxml2 reports what it cannot parse on standard error, quoting the text around the fault.
// The text is a server's reply, so none of it may reach a terminal: the reports are dropped.
void DropXmlReport(void*, const char*, ...) {}

// libxml2 keeps its error handler per thread: the default for threads that start using it
// from now on (the workers), and the calling thread's own. Null handlers restore libxml2's
// own, so that nothing points into this module once it has gone.
void UseSilentXmlErrors(bool silent) {
  xmlGenericErrorFunc handler = silent ? DropXmlReport : nullptr;
  xmlThrDefSetGenericErrorFunc(nullptr, handler);
  xmlSetGenericErrorFunc(nullptr, handler);
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

}  // namespace

ConnectorSession::ConnectorSession() {
  const std::string bundle = WideToAnsi(BundlePathBesideHost());
  if (FileExists(bundle)) CaCertPath = bundle;
}

ConnectorSession::~ConnectorSession() = default;

ConnectorSession* ConnectorSession::Instance() {
  if (SessionInstance == nullptr) {
    SessionInstance = new ConnectorSession();
    curl_global_init(CURL_GLOBAL_ALL);
    xmlInitParser();
    UseSilentXmlErrors(true);
  }
  return SessionInstance;
}

void ConnectorSession::Destroy() {
  if (SessionInstance == nullptr) return;
  delete SessionInstance;
  SessionInstance = nullptr;
  curl_global_cleanup();
  UseSilentXmlErrors(false);
  xmlCleanupParser();
}

}  // namespace vesko
