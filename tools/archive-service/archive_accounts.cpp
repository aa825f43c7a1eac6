// What the archive account service knows.
#include "tools/archive-service/archive_accounts.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <random>
#include <sstream>

namespace archive {
namespace {

// The token is "at-" followed by 32 hex digits: four draws of eight digits each. The hex base and
// the zero fill stay set on the stream, but setw holds for one output only, so the loop repeats
// it. Without the padding a small draw such as 0x2a would shorten the token.
std::string RandomToken() {
  std::random_device device;
  std::ostringstream token;
  token << "at-" << std::hex << std::setfill('0');
  for (int i = 0; i < 4; ++i) token << std::setw(8) << device();
  return token.str();
}

}  // namespace

std::string NormalizeEmail(const std::string& email) {
  std::string lower = email;
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 0x7F can be.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

void ArchiveAccounts::addUser(const std::string& email, const std::string& password) {
  std::lock_guard<std::mutex> lock(mutex_);
  passwords_[NormalizeEmail(email)] = password;
}

void ArchiveAccounts::addOrganisation(const std::string& id, const std::string& company) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A known id gets the new company name but keeps its members and its place, so ids stay unique
  // in the vector.
  for (auto& organisation : organisations_) {
    if (organisation.id == id) {
      organisation.company = company;
      return;
    }
  }
  organisations_.push_back(Organisation{id, company, {}});
}

void ArchiveAccounts::addMember(const std::string& organisationId, const std::string& email,
                                const std::string& orgUserName) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = std::find_if(organisations_.begin(), organisations_.end(),
                            [&](const Organisation& o) { return o.id == organisationId; });
  if (found == organisations_.end()) {
    organisations_.push_back(Organisation{organisationId, "", {}});
    // push_back may reallocate and invalidate found, so it is taken afresh from the new end.
    found = organisations_.end() - 1;
  }
  // Adding the same address again replaces the earlier user name. Whether the user exists is not
  // checked here; ParseArguments does that first.
  found->members[NormalizeEmail(email)] = orgUserName;
}

void ArchiveAccounts::addWorkspace(const std::string& id, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  workspaces_.push_back(Workspace{id, name});
}

bool ArchiveAccounts::checkPassword(const std::string& email, const std::string& password) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = passwords_.find(NormalizeEmail(email));
  return found != passwords_.end() && found->second == password;
}

std::string ArchiveAccounts::userOfCredentials(const std::string& name, const std::string& password) const {
  // checkPassword takes and releases mutex_ itself. Locking before this call would lock a
  // non-recursive mutex twice.
  if (checkPassword(name, password)) return NormalizeEmail(name);
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& organisation : organisations_) {
    for (const auto& [email, orgUserName] : organisation.members) {
      // An empty user name means the member has none, so it must not match an empty login name.
      // Two organisations may use the same name for different people: a wrong password does not
      // end the scan, and the first member whose password fits is returned.
      if (orgUserName.empty() || orgUserName != name) continue;
      const auto found = passwords_.find(email);
      if (found != passwords_.end() && found->second == password) return email;
    }
  }
  return {};
}

std::string ArchiveAccounts::issueToken(const std::string& email) {
  const std::string user = NormalizeEmail(email);
  std::lock_guard<std::mutex> lock(mutex_);
  // operator[] adds an empty entry for a user without a token, and empty means "not issued yet".
  // Both maps are filled under one lock, so tokenOfUser_ and tokens_ stay each other's inverse.
  auto& token = tokenOfUser_[user];
  if (token.empty()) {
    token = RandomToken();
    tokens_[token] = user;
  }
  return token;
}

bool ArchiveAccounts::setToken(const std::string& email, const std::string& token) {
  const std::string user = NormalizeEmail(email);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto taken = tokens_.find(token);
  // A token the user already holds is accepted again.
  if (taken != tokens_.end() && taken->second != user) return false;
  auto& own = tokenOfUser_[user];
  // The old token goes before the new one is stored. If both are equal, the reverse order would
  // delete the entry just written.
  if (!own.empty()) tokens_.erase(own);
  own = token;
  tokens_[token] = user;
  return true;
}

std::optional<std::string> ArchiveAccounts::userOfToken(const std::string& token) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = tokens_.find(token);
  if (found == tokens_.end()) return std::nullopt;
  return found->second;
}

std::vector<Organisation> ArchiveAccounts::organisationsOf(const std::string& email) const {
  const std::string user = NormalizeEmail(email);
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Organisation> result;
  for (const auto& organisation : organisations_)
    if (organisation.members.count(user)) result.push_back(organisation);
  return result;
}

std::optional<Organisation> ArchiveAccounts::organisation(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& organisation : organisations_)
    if (organisation.id == id) return organisation;
  return std::nullopt;
}

std::vector<Workspace> ArchiveAccounts::workspaces() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return workspaces_;
}

}  // namespace archive
