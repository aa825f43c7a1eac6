// The one place where CMIS sessions are opened.
#include "repository/cmis_client_factory.h"

#include <libcmis/exception.hxx>
#include <libcmis/repository.hxx>

#include <boost/algorithm/string/predicate.hpp>

#include "repository/account_client.h"
#include "repository/reply_check.h"
#include "repository/session_origin.h"
#include "repository/transport.h"

namespace vesko {

namespace {

// The archive service's open and save-as kinds.
bool IsArchiveKind(int serverKind) { return serverKind == 0 || serverKind == 1; }

// A handle of the client: what the factory and everyone but the client's own objects hold.
// When the last handle goes, only the client's objects can still reach the client, and its
// caches hold some of those: the caches are emptied, so that what only they held goes, and
// the client goes with the last of its objects that someone else holds.
boost::shared_ptr<CCmisClient> HandleOf(const boost::shared_ptr<CCmisClient>& client) {
  return boost::shared_ptr<CCmisClient>(client.get(), [owner = client](CCmisClient* released) mutable {
    released->clearCaches();
    owner.reset();
  });
}

// The process-wide factory; empty until the first Instance call.
std::mutex ClientFactoryInstanceLock;
boost::shared_ptr<CCmisClientFactory> ClientFactoryInstance;

}  // namespace

CinAuthProvider::~CinAuthProvider() = default;

bool CinAuthProvider::authenticationQuery(std::string&, std::string&) { return false; }

CinCertValidationHandler::~CinCertValidationHandler() = default;

bool CinCertValidationHandler::validateCertificate(std::vector<std::string> certificates) {
  if (certificates.empty()) return false;
  std::lock_guard<std::mutex> guard(lock_);
  // Only a recorded decision would let a certificate through, and every one recorded is a
  // refusal: nothing here ever trusts a certificate that failed verification.
  return decisions_.emplace(certificates.front(), false).first->second;
}

void CinCertValidationHandler::clearDecisions() {
  std::lock_guard<std::mutex> guard(lock_);
  decisions_.clear();
}

std::size_t CinCertValidationHandler::decisionCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return decisions_.size();
}

boost::shared_ptr<CCmisClientFactory> CCmisClientFactory::Instance() {
  std::lock_guard<std::mutex> guard(ClientFactoryInstanceLock);
  if (!ClientFactoryInstance) ClientFactoryInstance.reset(new CCmisClientFactory());
  return ClientFactoryInstance;
}

CCmisClientFactory::CCmisClientFactory()
    : authProvider_(new CinAuthProvider()), certHandler_(new CinCertValidationHandler()) {
  // The library keeps both callbacks in process-wide settings that requests on any thread
  // read, so they are installed once, before the first session exists, and never replaced.
  libcmis::SessionFactory::setAuthenticationProvider(authProvider_);
  libcmis::SessionFactory::setCertificateValidationHandler(certHandler_);
}

CCmisClientFactory::~CCmisClientFactory() {
  std::lock_guard<std::mutex> guard(lock_);
  clients_.clear();
}

std::string CCmisClientFactory::ClientKey(const std::string& url, const std::string& user,
                                          const std::string& repositoryId, int serverKind) {
  std::string key;
  key.reserve(url.size() + user.size() + repositoryId.size() + 5);
  key.append(url).push_back('\0');
  key.append(user).push_back('\0');
  key.append(repositoryId).push_back('\0');
  key.append(std::to_string(serverKind & ~1));
  return key;
}

std::vector<std::string> CCmisClientFactory::getRepositories(const std::string& url, const std::string& user,
                                                             const std::string& password) {
  std::vector<std::string> entries;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!probed_.entries.empty() && probed_.url == url && probed_.user == user && probed_.password == password) {
      entries.swap(probed_.entries);
      probed_ = ProbedAccount();
      return entries;
    }
  }
  try {
    std::unique_ptr<libcmis::Session> session = createSession(url, user, password, std::string());
    if (!session) return entries;
    for (const libcmis::RepositoryPtr& repository : session->getRepositories())
      if (repository) entries.push_back(repository->getId() + ":" + repository->getName());
  } catch (const libcmis::Exception&) {
    entries.clear();
  }
  return entries;
}

int CCmisClientFactory::SignInFailureCode(bool transferFailed, CURLcode code, long httpStatus,
                                          const std::string& errorType) {
  if (!transferFailed) {
    // Nothing failed on the way, yet no session: the library declined to ask the server with
    // an empty user name or password, or the server's replies were no CMIS service.
    return errorType == "permissionDenied" ? ProbeCredentialsRefused : ProbeTokenOrAddressRefused;
  }
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT: return ProbeHostNotResolved;
    case CURLE_URL_MALFORMAT:
    case CURLE_WEIRD_SERVER_REPLY: return ProbeTokenOrAddressRefused;
    case CURLE_PEER_FAILED_VERIFICATION: return ProbeCertificateUntrusted;
    case CURLE_SSL_CACERT_BADFILE: return ProbeCaBundleUnreadable;
    default: break;
  }
  if (httpStatus == 401 || httpStatus == 403) return ProbeCredentialsRefused;
  // Answered, but with something other than a CMIS service; a server error keeps its code.
  if (httpStatus >= 400 && httpStatus < 500) return ProbeTokenOrAddressRefused;
  if (httpStatus >= 500) return CURLE_HTTP_RETURNED_ERROR;
  return code == CURLE_OK ? ProbeTokenOrAddressRefused : static_cast<int>(code);
}

int CCmisClientFactory::probeRepositories(const std::string& url, const std::string& user, const std::string& password,
                                          std::vector<std::string>& entries) {
  entries.clear();
  FirstTransferFailure failure;
  std::string errorType;
  try {
    std::unique_ptr<libcmis::Session> session = createSession(url, user, password, std::string());
    if (session) {
      for (const libcmis::RepositoryPtr& repository : session->getRepositories())
        if (repository) entries.push_back(repository->getId() + ":" + repository->getName());
    }
  } catch (const libcmis::Exception& e) {
    entries.clear();
    errorType = e.getType();
  }
  if (entries.empty()) return SignInFailureCode(failure.failed(), failure.code(), failure.httpStatus(), errorType);
  std::lock_guard<std::mutex> guard(lock_);
  probed_ = ProbedAccount{url, user, password, entries};
  return ProbeOk;
}

boost::shared_ptr<CCmisClient> CCmisClientFactory::getClient(const std::string& url, const std::string& user,
                                                             const std::string& password,
                                                             const std::string& repositoryId, int serverKind) {
  const std::string key = ClientKey(url, user, repositoryId, serverKind);
  {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = clients_.find(key);
    if (found != clients_.end()) return found->second;
  }
  // The session is opened without holding the lock: it talks to the server, and other
  // threads must meanwhile reach the clients they already have.
  boost::shared_ptr<CCmisClient> client(new CCmisClient(url, user, password, repositoryId, serverKind));
  client->adoptSession(createSession(client->url, client->user, client->password, client->repositoryId));
  client = HandleOf(client);

  std::lock_guard<std::mutex> guard(lock_);
  // Another thread may have opened the same client meanwhile; the first one stays.
  return clients_.emplace(key, client).first->second;
}

std::unique_ptr<libcmis::Session> CCmisClientFactory::createSession(const std::string& url, const std::string& user,
                                                                    const std::string& password,
                                                                    const std::string& repositoryId) {
  certHandler_->clearDecisions();
  // The session's requests keep to the binding's origin (session_origin.h).
  SessionOriginScope origin(url);
  reply_check::TakeProblem();
  std::unique_ptr<libcmis::Session> session;
  try {
    session.reset(libcmis::SessionFactory::createSession(url, user, password, repositoryId, false,
                                                         libcmis::OAuth2DataPtr(), false));
  } catch (const libcmis::Exception&) {
    // A service document that the transport refused sends the library on to its other
    // bindings, whose failure would be the message: say what was wrong with the reply.
    const std::string problem = reply_check::TakeProblem();
    if (!problem.empty()) throw libcmis::Exception(problem, "runtime");
    throw;
  }
  // The library opens a session on a repository id the server does not have (a remembered
  // location whose repository was removed), and the session's first use then ends the process.
  if (session && !session->getRepository()) session.reset();
  return session;
}

void CCmisClientFactory::removeClients(const std::string& url, const std::string& user, const std::string& repositoryId,
                                       int serverKind) {
  std::vector<boost::shared_ptr<CCmisClient>> released;  // let go of outside the lock
  std::lock_guard<std::mutex> guard(lock_);
  if (IsArchiveKind(serverKind)) {
    const auto found = clients_.find(ClientKey(url, user, repositoryId, serverKind));
    if (found != clients_.end()) {
      released.push_back(found->second);
      clients_.erase(found);
    }
    return;
  }
  for (auto entry = clients_.begin(); entry != clients_.end();) {
    const CCmisClient& client = *entry->second;
    if (client.serverKind == serverKind && boost::algorithm::istarts_with(client.user, user) &&
        boost::algorithm::istarts_with(client.url, url)) {
      released.push_back(entry->second);
      entry = clients_.erase(entry);
    } else {
      ++entry;
    }
  }
}

void CCmisClientFactory::markOtherUsersStale(const std::string& user) {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& entry : clients_)
    if (entry.second->user != user) entry.second->listingsStale = 1;
}

std::size_t CCmisClientFactory::clientCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return clients_.size();
}

}  // namespace vesko
