// The archive service's addresses that the connector builds itself -- the CMIS binding, the
// access-token request, the sign-up, forgotten-password and site-login pages, and on request the
// organisation-information and app-store addresses -- in their production form or in the form of a
// test environment named by the configuration file "rqdsdk.config" in the host's folder.
#include "browsing/service_endpoints.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "hostaccess/host_api.h"
#include "hostaccess/host_objects.h"
#include "platform/abi/host_functions.h"
#include "platform/win/shell.h"
#include "repository/cmis_client.h"
#include "repository/connector_session.h"
#include "repository/json.h"
#include "repository/repository_entry.h"
#include "repository/text.h"

// The service's hosts, as configured for the build.
#ifndef VESKO_ARCHIVE_WEB_HOST
#define VESKO_ARCHIVE_WEB_HOST "www.veskoarchive.com"
#endif
#ifndef VESKO_ACCOUNT_PLATFORM_HOST
#define VESKO_ACCOUNT_PLATFORM_HOST "accounts.veskosoftware.com"
#endif
#ifndef VESKO_CLOUD_PORTAL_HOST
#define VESKO_CLOUD_PORTAL_HOST "cloud.veskosoftware.com"
#endif
#ifndef VESKO_CLOUD_WEB_SERVICE_HOST
#define VESKO_CLOUD_WEB_SERVICE_HOST "cws.veskosoftware.com"
#endif
#ifndef VESKO_TEST_ARCHIVE_WEB_HOST
#define VESKO_TEST_ARCHIVE_WEB_HOST "${env}-www.veskoarchive.com"
#endif
#ifndef VESKO_TEST_ACCOUNT_PLATFORM_HOST
#define VESKO_TEST_ACCOUNT_PLATFORM_HOST "${env}-accounts.veskosoftware.com"
#endif
#ifndef VESKO_TEST_CLOUD_PORTAL_HOST
#define VESKO_TEST_CLOUD_PORTAL_HOST "${env}-cloud.veskosoftware.com"
#endif
#ifndef VESKO_TEST_CLOUD_WEB_SERVICE_HOST
#define VESKO_TEST_CLOUD_WEB_SERVICE_HOST "${env}-cws.veskosoftware.com"
#endif

namespace vesko {

ServiceEndpoints* ServiceEndpointsInstance = nullptr;

namespace {

const char kConfigFileName[] = "rqdsdk.config";
const wchar_t kClientAttendPrefix[] = L"veskoarchive_client_attend=VeskoArchiveConnector-";
const wchar_t kAppStorePath[] = L"/appstore/app-detail?app_code=veskoarchive";
const char kEnvPlaceholder[] = "${env}";
const wchar_t kAgentInformationKey[] = L"SOFTWARE\\Vesko Software\\Vesko PDF Editor Agent Information";
const size_t kAgentIdBufferBytes = 1024;

std::recursive_mutex HostInfoMutex;
std::wstring HostAppNameCache;
std::wstring HostVersionCache;

ServiceHosts& HostsInUse() {
  static ServiceHosts hosts = DefaultServiceHosts();
  return hosts;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The host without the ":port" it may carry.
std::string WithoutPort(const std::string& host) {
  const size_t colon = host.rfind(':');
  return colon == std::string::npos ? host : host.substr(0, colon);
}

std::wstring Https(const std::string& host) { return L"https://" + Utf8ToWide(host); }

std::wstring PlainHttp(const std::string& host, int port) {
  return L"http://" + Utf8ToWide(WithoutPort(host)) + L":" + std::to_wstring(port);
}

// The role's host for the environment: the production host, or the test host with the
// environment name put in.
std::string RoleHost(const std::string& environment, const std::string& production, const std::string& test) {
  return environment.empty() ? production : ReplaceAll(test, kEnvPlaceholder, environment);
}

std::string ArchiveWebHost(const std::string& environment) {
  const ServiceHosts& hosts = CurrentServiceHosts();
  return RoleHost(environment, hosts.archiveWeb, hosts.testArchiveWeb);
}

std::string CloudPortalHost(const std::string& environment) {
  const ServiceHosts& hosts = CurrentServiceHosts();
  return RoleHost(environment, hosts.cloudPortal, hosts.testCloudPortal);
}

// The folder the configuration file sits in: the host's folder (which the host reports with a
// trailing separator) cut before its last separator; empty when it holds none.
std::string ConfigFolder() {
  const std::string folder = WideToUtf8(GetHostDirectory());
  const size_t separator = folder.rfind('/');
  return separator == std::string::npos ? std::string() : folder.substr(0, separator);
}

}  // namespace

bool IsDnsLabel(const std::string& text) {
  if (text.empty() || text.size() > 63 || text.front() == '-' || text.back() == '-') return false;
  for (unsigned char c : text)
    if (!IsAsciiLetterOrDigit(c) && c != '-') return false;
  return true;
}

ServiceHosts DefaultServiceHosts() {
  ServiceHosts hosts;
  hosts.archiveWeb = VESKO_ARCHIVE_WEB_HOST;
  hosts.accountPlatform = VESKO_ACCOUNT_PLATFORM_HOST;
  hosts.cloudPortal = VESKO_CLOUD_PORTAL_HOST;
  hosts.cloudWebService = VESKO_CLOUD_WEB_SERVICE_HOST;
  hosts.testArchiveWeb = VESKO_TEST_ARCHIVE_WEB_HOST;
  hosts.testAccountPlatform = VESKO_TEST_ACCOUNT_PLATFORM_HOST;
  hosts.testCloudPortal = VESKO_TEST_CLOUD_PORTAL_HOST;
  hosts.testCloudWebService = VESKO_TEST_CLOUD_WEB_SERVICE_HOST;
  return hosts;
}

const ServiceHosts& CurrentServiceHosts() { return HostsInUse(); }

void SetServiceHosts(const ServiceHosts& hosts) { HostsInUse() = hosts; }

bool IsServiceHostSetting(const std::string& value) {
  const size_t colon = value.find(':');
  const std::string name = value.substr(0, colon);
  if (name.empty() || name.size() > 253) return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t dot = name.find('.', start);
    const std::string label = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!IsDnsLabel(label)) return false;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (colon == std::string::npos) return true;
  const std::string port = value.substr(colon + 1);
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  const int number = std::stoi(port);
  return number > 0 && number < 65536;
}

void ApplyServiceHostsSetting() {
  const char* value = std::getenv(kServiceHostsVariable);
  if (value == nullptr || *value == '\0' || !IsServiceHostSetting(value)) return;
  ServiceHosts hosts = CurrentServiceHosts();
  hosts.archiveWeb = hosts.accountPlatform = hosts.cloudPortal = hosts.cloudWebService = value;
  SetServiceHosts(hosts);
}

std::string EnvironmentFromConfigValue(const std::string& env) {
  const size_t dot = env.find('.');
  if (dot == std::string::npos) return {};
  const std::string beforeDot = env.substr(0, dot);
  const size_t dash = beforeDot.find('-');
  if (dash == std::string::npos) return {};
  const std::string name = beforeDot.substr(dash + 1);
  // The name becomes part of host names: anything but a plain DNS label means production.
  return IsDnsLabel(name) ? name : std::string();
}

ServiceEndpoints* ServiceEndpoints::Instance() {
  if (ServiceEndpointsInstance != nullptr) return ServiceEndpointsInstance;
  ServiceEndpointsInstance = new ServiceEndpoints();
  ServiceEndpointsInstance->ReadSdkConfig();
  ServiceEndpointsInstance->BuildEndpointUrls();
  ConnectorSession::Instance()->tokenUrl = WideToUtf8(ServiceEndpointsInstance->accessTokenUrl);
  return ServiceEndpointsInstance;
}

void ServiceEndpoints::Destroy() {
  delete ServiceEndpointsInstance;
  ServiceEndpointsInstance = nullptr;
  // The module is being unloaded: what the host said goes with it.
  std::lock_guard<std::recursive_mutex> lock(HostInfoMutex);
  HostAppNameCache.clear();
  HostVersionCache.clear();
}

ServiceEndpoints::~ServiceEndpoints() = default;

void ServiceEndpoints::ReadSdkConfig() {
  std::ifstream file(ConfigFolder() + "/" + kConfigFileName, std::ios::binary);
  if (!file) return;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (text.empty()) return;
  try {
    const Json config = Json::parse(text);
    environment = EnvironmentFromConfigValue(config["env"].toString());
    logFlag = config["logfile"].toString() == "on" ? 1 : 0;
  } catch (...) {
    environment.clear();
    logFlag = 0;
  }
}

void ServiceEndpoints::BuildEndpointUrls() {
  const ServiceHosts& hosts = CurrentServiceHosts();
  const std::wstring clientAttend = kClientAttendPrefix + GetHostAppName() + L"-" + GetClientVersionString();
  const std::string& env = environment;

  const std::string archiveWeb = ArchiveWebHost(env);
  const std::string accountPlatform = RoleHost(env, hosts.accountPlatform, hosts.testAccountPlatform);
  const std::string cloudPortal = CloudPortalHost(env);
  const std::string cloudWebService = RoleHost(env, hosts.cloudWebService, hosts.testCloudWebService);

  if (env.empty()) {
    archiveCmisUrl = Https(archiveWeb) + L"/cmis/atom";
    accessTokenUrl = Https(accountPlatform) + L"/rest/users/accessToken?email=";
  } else {
    archiveCmisUrl = PlainHttp(archiveWeb, hosts.testCmisPort) + L"/cmis/atom";
    accessTokenUrl = PlainHttp(accountPlatform, hosts.testAccessTokenPort) + L"/rest/users/accessToken?email=";
  }
  signUpUrl = Https(cloudPortal) + L"/site/sign-up?" + clientAttend + L"&return=" + Https(cloudPortal) + kAppStorePath;
  forgotPasswordUrl = Https(cloudWebService) + L"/site/forgetpassword?" + clientAttend;
  siteLoginUrl = Https(archiveWeb) + L"/site/login?access_token=";
}

std::string ServiceEndpoints::GetOrgInfoUrl() const { return GetOrgInfoUrl(ConnectorSession::Instance()->accessToken); }

std::string ServiceEndpoints::GetOrgInfoUrl(const std::string& accessToken) const {
  return "https://" + ArchiveWebHost(environment) + "/api/org?logo=no&access-token=" + accessToken;
}

std::wstring ServiceEndpoints::GetAppStoreUrl() const {
  return Https(CloudPortalHost(environment)) + kAppStorePath + L"&fromClient=no&access_token=" +
         Utf8ToWide(ConnectorSession::Instance()->accessToken);
}

std::wstring ServiceEndpoints::GetSiteLoginUrl() const {
  const ConnectorSession* session = ConnectorSession::Instance();
  const std::string id = session->client ? session->client->repositoryId : std::string();
  const std::string organisation = RepositoryEntry::OrganisationOf(id).value_or(id);
  return siteLoginUrl + Utf8ToWide(session->accessToken) + L"&orgId=" + Utf8ToWide(organisation);
}

std::wstring GetHostAppName() {
  std::lock_guard<std::recursive_mutex> lock(HostInfoMutex);
  if (HostAppNameCache.empty()) {
    HostByteString name;
    CallHost(hostfn::AppGetName, name.handle());
    HostAppNameCache = AnsiToWide(name.Text());
  }
  return HostAppNameCache;
}

std::wstring GetClientVersionString() {
  std::lock_guard<std::recursive_mutex> lock(HostInfoMutex);
  if (HostVersionCache.empty()) {
    HostByteString version;
    CallHost(hostfn::AppGetVersion, version.handle());
    HostVersionCache = AnsiToWide(version.Text());
    if (!IsReaderHost()) {
      const std::wstring agent = GetAgentId();
      if (!agent.empty()) HostVersionCache += L"-" + agent;
    }
  }
  return HostVersionCache;
}

std::wstring GetAgentId() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAgentInformationKey, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
    return {};
  wchar_t buffer[kAgentIdBufferBytes / sizeof(wchar_t)] = {};
  DWORD size = sizeof buffer;
  const LSTATUS status = RegQueryValueExW(key, L"AgentID", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return {};
  // The text up to its first NUL, within the buffer.
  return std::wstring(buffer, std::find(std::begin(buffer), std::end(buffer), L'\0'));
}

bool IsReaderHost() { return GetHostAppName().find(L"reader") != std::wstring::npos; }

std::wstring GetHostDirectory() {
  HostWideString directory;
  CallHost(hostfn::AppGetDirectory, directory.handle());
  return directory.Text().str();
}

}  // namespace vesko
