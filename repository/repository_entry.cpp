// The repository entry "ID:NAME" (an archive's "ORGANISATION:WORKSPACE:NAME"), read and written.
#include "repository/repository_entry.h"

#include "repository/json.h"

namespace vesko {

// Splits and rebuilds repository entries around one colon. Parse cuts at the last one, so
// "Acme:Main:Docs" gives id "Acme:Main" and name "Docs"; the free functions below go through it
// and differ in what an entry without a colon yields.
std::optional<RepositoryEntry> RepositoryEntry::Parse(const std::string& entry) {
  const std::size_t colon = entry.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  return RepositoryEntry{entry.substr(0, colon), entry.substr(colon + 1)};
}

// Parse gives the same pair back only while the name holds no colon: id "A" with name "B:C" would
// read back as "A:B" and "C".
std::string RepositoryEntry::Text() const { return id + ":" + name; }

// Expects an id, not a whole entry.
std::optional<std::string> RepositoryEntry::OrganisationOf(const std::string& repositoryId) {
  const std::size_t colon = repositoryId.find(':');
  if (colon == std::string::npos) return std::nullopt;
  return repositoryId.substr(0, colon);
}

std::string IdOfRepositoryEntry(const std::string& entry) {
  const std::optional<RepositoryEntry> parsed = RepositoryEntry::Parse(entry);
  return parsed ? parsed->id : entry;
}

std::string NameOfRepositoryEntry(const std::string& entry) {
  const std::optional<RepositoryEntry> parsed = RepositoryEntry::Parse(entry);
  return parsed ? parsed->name : std::string();
}

std::string RepositoryNamesJson(const std::vector<std::string>& entries) {
  Json map;
  for (const std::string& entry : entries)
    if (const std::optional<RepositoryEntry> parsed = RepositoryEntry::Parse(entry))
      map.add(parsed->id, Json(parsed->name.c_str()));
  return map.toString();
}

}  // namespace vesko
