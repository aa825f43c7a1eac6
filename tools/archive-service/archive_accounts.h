// What the archive account service knows: users with passwords, the access tokens it has
// issued, organisations (subscriptions) with their members, and the archive's workspaces.
// Thread-safe: the HTTP server answers requests on several threads.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace archive {

struct Organisation {
  std::string id;       // the subscription id, e.g. "S1"
  std::string company;  // e.g. "Acme"
  // e-mail (lower case) -> the member's user name inside the organisation (may be empty)
  std::map<std::string, std::string> members;
};

struct Workspace {
  std::string id;    // repository id, the part before ":" of the title
  std::string name;  // the part after it

  std::string title() const { return id + ":" + name; }
};

class ArchiveAccounts {
 public:
  void addUser(const std::string& email, const std::string& password);
  void addOrganisation(const std::string& id, const std::string& company);
  // Adds the user to the organisation (created with an empty company name when unknown).
  void addMember(const std::string& organisationId, const std::string& email, const std::string& orgUserName);
  void addWorkspace(const std::string& id, const std::string& name);

  // True when the user exists and the password is hers. E-mail addresses are case-blind.
  bool checkPassword(const std::string& email, const std::string& password) const;
  // The user (e-mail) behind a Basic user name: her e-mail address, or her user name inside
  // one of her organisations, with her password. Empty when the credentials are wrong.
  std::string userOfCredentials(const std::string& name, const std::string& password) const;

  // The user's access token; the same one for every request of one run.
  std::string issueToken(const std::string& email);
  // Gives the user this token for the run, before any is issued; false when another user has it.
  bool setToken(const std::string& email, const std::string& token);
  // The user an issued token belongs to.
  std::optional<std::string> userOfToken(const std::string& token) const;

  // The organisations the user is a member of, in the order they were added.
  std::vector<Organisation> organisationsOf(const std::string& email) const;
  std::optional<Organisation> organisation(const std::string& id) const;
  std::vector<Workspace> workspaces() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> passwords_;    // e-mail -> password
  std::map<std::string, std::string> tokens_;       // token -> e-mail
  std::map<std::string, std::string> tokenOfUser_;  // e-mail -> token
  std::vector<Organisation> organisations_;
  std::vector<Workspace> workspaces_;
};

// Lower-case form of an e-mail address, the key of every per-user table.
std::string NormalizeEmail(const std::string& email);

}  // namespace archive
