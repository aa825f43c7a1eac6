#include <gtest/gtest.h>

#include "browsing/file_browser.h"

namespace vesko {
namespace {

// The organisation's server address: the first label of the service's host name replaced by
// the organisation id (as given), the rest of the address in lower case; nothing for an id that
// is no DNS label or an address without a host label to replace.
TEST(OrganisationServerUrl, ReplacesTheFirstHostLabelOnlyWithADnsLabel) {
  const struct {
    const char* url;
    const char* organisation;
    const char* expected;
  } cases[] = {
      {"https://Archive.Example.COM/cmis/atom", "S1", "https://S1.example.com/cmis/atom"},
      {"https://archive.localhost:8443/cmis/atom", "org-2", "https://org-2.localhost:8443/cmis/atom"},
      {"https://archive.example.com/cmis/atom", "..", ""},
      {"https://archive.example.com/cmis/atom", "a.b", ""},
      {"https://archive.example.com/cmis/atom", "-S1", ""},
      {"https://archive.example.com/cmis/atom", "S1-", ""},
      {"https://archive.example.com/cmis/atom", "S1/x", ""},
      {"https://archive.example.com/cmis/atom", "", ""},
      {"archive.example.com/cmis/atom", "S1", ""},
      {"https://localhost:8443/cmis/v1.1/atom", "S1", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OrganisationServerUrl(c.url, c.organisation), c.expected) << c.url << " " << c.organisation;
}

}  // namespace
}  // namespace vesko
