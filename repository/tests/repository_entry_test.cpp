// The repository entry "ID:NAME", an archive's "ORGANISATION:WORKSPACE:NAME": read, written and
// made into the map of ids to names.
#include "repository/repository_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vesko {
namespace {

// The name is what follows the last colon and the id is all before it, so "S1:Contracts:Acme"
// gives the id "S1:Contracts". The organisation is then the part of that id before its own colon,
// here "S1"; an id without a colon has none.
TEST(RepositoryEntry, IdNameAndOrganisationAreSplitAtTheRightColons) {
  const struct {
    const char* entry;
    const char* id;    // IdOfRepositoryEntry
    const char* name;  // NameOfRepositoryEntry
    std::optional<std::string> organisation;
  } cases[] = {
      {"-default-:Main Repository", "-default-", "Main Repository", std::nullopt},
      {"S1:Contracts:Acme", "S1:Contracts", "Acme", "S1"},
      {"S1:Contracts:", "S1:Contracts", "", "S1"},
      {"no-name", "no-name", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(IdOfRepositoryEntry(c.entry), c.id);
    EXPECT_EQ(NameOfRepositoryEntry(c.entry), c.name);
    EXPECT_EQ(RepositoryEntry::OrganisationOf(IdOfRepositoryEntry(c.entry)), c.organisation);
    // A colon is what makes a text an entry: "S1:Contracts:" parses, with an empty name, while
    // "no-name" does not, though IdOfRepositoryEntry still returns the whole of it as the id.
    EXPECT_EQ(RepositoryEntry::Parse(c.entry).has_value(), std::string(c.entry).find(':') != std::string::npos);
  }
  EXPECT_EQ((RepositoryEntry{"S1:Contracts", "Acme"}.Text()), "S1:Contracts:Acme");
}

TEST(RepositoryEntry, TheNamesMapLeavesOutEntriesWithoutAName) {
  const std::string map = RepositoryNamesJson({"r1:Main", "plain", "S1:Contracts:Acme"});
  EXPECT_NE(map.find("\"r1\": \"Main\""), std::string::npos) << map;
  EXPECT_NE(map.find("\"S1:Contracts\": \"Acme\""), std::string::npos) << map;
  EXPECT_EQ(map.find("plain"), std::string::npos) << map;
  // An entry that is left out leaves no trace: "plain" alone gives the same text as no entries.
  EXPECT_EQ(RepositoryNamesJson({"plain"}), RepositoryNamesJson({}));
}

}  // namespace
}  // namespace vesko
