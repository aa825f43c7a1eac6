// The process-wide record of what the user is connected to and working on, and the set-up
// and tear-down of libcurl and libxml2 that go with it.
#pragma once

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace vesko {

class CCmisClient;
class CmisObject;

// The CA bundle of every HTTPS request (the connector's own and libcmis's): "cacert.pem" in
// the "plugins" folder beside the host executable, in the ANSI code page. Empty while there
// is none -- then the default trust store decides; verification is never switched off.
// Decided when the session is created.
extern std::string CaCertPath;

class ConnectorSession {
 public:
  // The session, created on the first call (libcurl and libxml2 are set up then, and
  // CaCertPath decided). Called first on the host's UI thread by the init callback.
  static ConnectorSession* Instance();
  // Unload: deletes the session, clears SessionInstance and cleans libcurl and libxml2 up.
  // Nothing happens when there is no session.
  static void Destroy();

  ~ConnectorSession();
  ConnectorSession(const ConnectorSession&) = delete;
  ConnectorSession& operator=(const ConnectorSession&) = delete;

  // The organisation-information URL followed by the access token.
  void SetSubscriptionUrl(const std::string& url) { subscriptionUrl = url; }

  std::string accessToken;  // UTF-8
  std::string serverUrl;    // CMIS AtomPub binding URL typed at sign-in
  std::string userName;
  std::string password;  // in memory only, never logged or stored in the clear
  boost::shared_ptr<CmisObject> currentObject;
  std::wstring localFilePath;  // the active host document
  std::vector<boost::shared_ptr<CmisObject>> currentListing;
  std::string tokenUrl;  // ends in "email="
  std::string subscriptionUrl;
  boost::shared_ptr<CCmisClient> client;
  // Set by the host's application cancel event, never cleared while the session lives;
  // polled by workers.
  std::atomic<bool> stopRequested{false};

 private:
  ConnectorSession();
};

// The one session; empty before the first Instance() and after Destroy().
extern ConnectorSession* SessionInstance;

}  // namespace vesko
