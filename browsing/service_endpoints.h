// The archive service's addresses that the connector builds itself -- the CMIS binding, the
// access-token request, the sign-up, forgotten-password and site-login pages, and on request
// the organisation-information and app-store addresses -- in their production form or in the
// form of a test environment named by the configuration file "rqdsdk.config" in the host's
// folder. Also the host application's name and version, fetched once and cached.
#pragma once

#include <string>

namespace vesko {

// The hosts of the service's four roles. Each may carry a ":port". In the test hosts every
// "${env}" stands for the environment name. The defaults are configuration values of the
// build (VESKO_*_HOST, VESKO_TEST_*_HOST); tests point them at loopback names.
struct ServiceHosts {
  std::string archiveWeb;       // CMIS binding, site login, organisation information
  std::string accountPlatform;  // access token
  std::string cloudPortal;      // sign-up page, app-store page
  std::string cloudWebService;  // forgotten-password page

  std::string testArchiveWeb;
  std::string testAccountPlatform;
  std::string testCloudPortal;
  std::string testCloudWebService;

  // The test environment's two plain-HTTP addresses use these ports in place of any port
  // their host carries.
  int testCmisPort = 8180;
  int testAccessTokenPort = 8003;
};

ServiceHosts DefaultServiceHosts();
// The hosts in use: the defaults until SetServiceHosts. Set them before the endpoints are
// created.
const ServiceHosts& CurrentServiceHosts();
void SetServiceHosts(const ServiceHosts& hosts);

// A development setting: the environment variable VESKO_ARCHIVE_SERVICE_HOSTS, when it holds
// one host name with an optional ":port", takes the place of the four production hosts (the
// test hosts stay), so that a test or the demo points the archive edition at a service of its
// own with the production form of every address (HTTPS). Read once, by init, before the
// endpoints are made; any other value is ignored and the built-in hosts stand.
constexpr const char* kServiceHostsVariable = "VESKO_ARCHIVE_SERVICE_HOSTS";
void ApplyServiceHostsSetting();
// Whether a value is one host name (DNS labels joined by ".") with an optional ":port".
bool IsServiceHostSetting(const std::string& value);
// A DNS label: 1 to 63 ASCII letters, digits and hyphens, neither first nor last a hyphen.
bool IsDnsLabel(const std::string& text);

// The name of the test environment in an "env" value of the configuration file: the part
// after the first "-" of the text before its first "."; empty (production) when there is no
// such part or it is not a DNS label (letters, digits and "-", 1 to 63 characters).
std::string EnvironmentFromConfigValue(const std::string& env);

class ServiceEndpoints {
 public:
  // The endpoints, created and configured on the first call (which also hands the
  // access-token address to the connector session).
  static ServiceEndpoints* Instance();
  // Unload: deletes the endpoints and forgets the host's name and version; the next
  // Instance() builds them anew.
  static void Destroy();
  ~ServiceEndpoints();
  ServiceEndpoints(const ServiceEndpoints&) = delete;
  ServiceEndpoints& operator=(const ServiceEndpoints&) = delete;

  // Applies "env" and "logfile" of the configuration file; any problem with the file
  // leaves production and the log flag 0.
  void ReadSdkConfig();
  // Fills the five addresses for `environment`.
  void BuildEndpointUrls();

  // Organisation information, followed by the session's access token (query key
  // "access-token").
  std::string GetOrgInfoUrl() const;
  // The same followed by the given token (an account other than the session's).
  std::string GetOrgInfoUrl(const std::string& accessToken) const;
  // The app-store page, followed by the session's access token.
  std::wstring GetAppStoreUrl() const;
  // siteLoginUrl + the session's access token + "&orgId=" + the browsed repository's id
  // (before its first ":").
  std::wstring GetSiteLoginUrl() const;

  std::string environment;  // empty: production
  std::wstring accessTokenUrl;
  std::wstring archiveCmisUrl;
  std::wstring signUpUrl;
  std::wstring forgotPasswordUrl;
  std::wstring siteLoginUrl;
  int logFlag = 0;

 private:
  ServiceEndpoints() = default;
};

// The one endpoints object; empty before the first Instance() and after Destroy().
extern ServiceEndpoints* ServiceEndpointsInstance;

// The host application's name, cached after the first non-empty answer.
std::wstring GetHostAppName();
// The host version, followed by "-" and the agent id unless the host is a reader or no agent
// id is registered; cached after the first non-empty answer.
std::wstring GetClientVersionString();
// The host application's name contains "reader" (case-sensitive).
bool IsReaderHost();
// The registered agent id ("AgentID" of the editor's agent-information key), or empty text.
std::wstring GetAgentId();
// The host's folder as the host reports it.
std::wstring GetHostDirectory();

}  // namespace vesko
