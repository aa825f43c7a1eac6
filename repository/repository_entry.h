// A repository as the repository lists name it: "ID:NAME", the name after the last ":". An
// archive repository's id is itself "ORGANISATION:WORKSPACE", so its entry reads
// "ORGANISATION:WORKSPACE:NAME". The account client writes these entries; the browser, the
// place pages and the sign-on read them through this header, and the browser and the sign-on
// keep the map of ids to names that RepositoryNamesJson makes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vesko {

struct RepositoryEntry {
  std::string id;
  std::string name;

  // The entry's id and name; nullopt for an entry without ":".
  static std::optional<RepositoryEntry> Parse(const std::string& entry);
  // "ID:NAME".
  std::string Text() const;
  // The organisation of an archive repository's id: what comes before its first ":"; nullopt
  // for an id without one.
  static std::optional<std::string> OrganisationOf(const std::string& repositoryId);
};

// The id of an entry, or the whole entry when it has no ":".
std::string IdOfRepositoryEntry(const std::string& entry);
// The name of an entry; "" when it has no ":".
std::string NameOfRepositoryEntry(const std::string& entry);
// The entries that have a name, as the JSON map {id: name}; "" when none has.
std::string RepositoryNamesJson(const std::vector<std::string>& entries);

}  // namespace vesko
