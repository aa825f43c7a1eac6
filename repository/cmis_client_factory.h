// The one place where CMIS sessions are opened: one CCmisClient per account, repository and
// edition, shared by everything that works on that repository. Also the plug-in's credential
// and certificate callbacks, which never ask the user anything.
#pragma once

#include "repository/cmis_client.h"

#include <curl/curl.h>

#include <libcmis/session-factory.hxx>

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vesko {

// Supplies no credentials: a session without user name or password fails its requests.
class CinAuthProvider : public libcmis::AuthProvider {
 public:
  ~CinAuthProvider() override;
  bool authenticationQuery(std::string& username, std::string& password) override;
};

// Refuses every certificate the library could not verify, and remembers the refusal.
// Asked from whichever thread runs a request.
class CinCertValidationHandler : public libcmis::CertValidationHandler {
 public:
  ~CinCertValidationHandler() override;
  bool validateCertificate(std::vector<std::string> certificates) override;

  void clearDecisions();
  std::size_t decisionCount() const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, bool> decisions_;  // certificate text -> go on
};

// Safe to use from the UI thread and workers at once; a client it hands out is used by one
// thread at a time.
class CCmisClientFactory {
 public:
  static boost::shared_ptr<CCmisClientFactory> Instance();
  virtual ~CCmisClientFactory();

  CCmisClientFactory(const CCmisClientFactory&) = delete;
  CCmisClientFactory& operator=(const CCmisClientFactory&) = delete;

  // "<id>:<name>" per repository behind the URL; empty when the server cannot be read.
  std::vector<std::string> getRepositories(const std::string& url, const std::string& user,
                                           const std::string& password);
  // The sign-in's first contact with a CMIS server: the repositories as getRepositories gives
  // them, and a sign-in result code (ProbeResult, account_client.h) that names what went
  // wrong. The entries of a probe that found repositories are what the next getRepositories
  // for the same URL, user and password answers, without asking the server again.
  int probeRepositories(const std::string& url, const std::string& user, const std::string& password,
                        std::vector<std::string>& entries);
  // The sign-in result code of a session that could not be opened: by the first transfer that
  // failed (its libcurl result and HTTP status), else by the library's error type ("" when it
  // threw none). See probeRepositories.
  static int SignInFailureCode(bool transferFailed, CURLcode code, long httpStatus, const std::string& errorType);

  // The client for the account and repository, opened on first use. Open and save-as kinds of
  // one edition share a client, which keeps the kind and password it was made with. Never
  // empty; a client whose session the library could not open is kept and fails its operations.
  // Throws what opening the session throws, and then keeps nothing.
  boost::shared_ptr<CCmisClient> getClient(const std::string& url, const std::string& user, const std::string& password,
                                           const std::string& repositoryId, int serverKind);
  // A new session, or none when no binding answers at the URL or the server has no repository
  // of that id. Throws the library's errors.
  std::unique_ptr<libcmis::Session> createSession(const std::string& url, const std::string& user,
                                                  const std::string& password, const std::string& repositoryId);
  // Archive kinds: the one client of the key. Other kinds: every client of exactly that kind
  // whose URL and user begin with the given ones, ignoring letter case.
  void removeClients(const std::string& url, const std::string& user, const std::string& repositoryId, int serverKind);
  // The next folder listing of every other user's client comes from the server.
  void markOtherUsersStale(const std::string& user);

  // The key of a client. The parts are joined with a NUL, which none of them can hold, so two
  // accounts never share a key.
  static std::string ClientKey(const std::string& url, const std::string& user, const std::string& repositoryId,
                               int serverKind);

  std::size_t clientCount() const;
  boost::shared_ptr<CinCertValidationHandler> certificateHandler() const { return certHandler_; }

 private:
  CCmisClientFactory();

  mutable std::mutex lock_;
  std::map<std::string, boost::shared_ptr<CCmisClient>> clients_;
  // What the last successful probe found, for the getRepositories that follows it.
  struct ProbedAccount {
    std::string url, user, password;
    std::vector<std::string> entries;
  };
  ProbedAccount probed_;
  boost::shared_ptr<CinAuthProvider> authProvider_;
  boost::shared_ptr<CinCertValidationHandler> certHandler_;
};

}  // namespace vesko
