/*
 * Checks that AtHostBoundary turns whatever its callable throws into the fallback value and one
 * line of debug output, and that credentials do not reach that line. The tests read the line back
 * from the platform's debug output, so each clears it before the call it checks.
 */
#include "hostaccess/host_boundary.h"

#include <gtest/gtest.h>

#include <libcmis/exception.hxx>
#include <stdexcept>

#include "platform/win/win.h"

namespace vesko {
namespace {

std::string LastTrace() {
  const auto lines = platform::DebugOutput();
  // With nothing traced this gives an empty text, so a comparison fails instead of back() being
  // called on an empty list.
  return lines.empty() ? std::string() : lines.back();
}

TEST(HostBoundaryTest, KeepsEveryExceptionAndTracesItsTypeAndMessage) {
  struct Case {
    const char* name;
    void (*thrower)();
    std::string trace;
  } cases[] = {
      {"libcmis", [] { throw libcmis::Exception("Invaild Session", "runtime"); },
       "libcmis::Exception (runtime): Invaild Session"},
      {"standard", [] { throw std::out_of_range("no such row"); }, "std::out_of_range: no such row"},
      {"other", [] { throw 42; }, "an exception that is not a std::exception"},
  };
  for (const auto& c : cases) {
    platform::ClearDebugOutput();
    // The callable would return 0, so a 7 can only be the fallback.
    EXPECT_EQ(AtHostBoundary(7,
                             [&] {
                               c.thrower();
                               return 0;
                             }),
              7)
        << c.name;
    EXPECT_EQ(LastTrace(), "VeskoArchiveConnector: caught at the host boundary: " + c.trace) << c.name;
  }
}

TEST(HostBoundaryTest, NothingIsTracedWhenNothingIsThrown) {
  platform::ClearDebugOutput();
  AtHostBoundary([] {});
  // Fallback and result differ, which shows that the callable's own value is passed through.
  EXPECT_EQ(AtHostBoundary(0, [] { return 3; }), 3);
  EXPECT_TRUE(platform::DebugOutput().empty());
}

TEST(HostBoundaryTest, SecretsInTheMessageAreMasked) {
  struct Case {
    std::string text, masked;
  } cases[] = {
      {"GET https://a/orgs?access_token=abc.def&x=1 failed", "GET https://a/orgs?access_token=***&x=1 failed"},
      {"login?email=bob&password=hunter2", "login?email=bob&password=***"},
      {"Authorization: Bearer abc123 refused", "Authorization: Bearer *** refused"},
      {"AUTHORIZATION:Basic Ym9iOnB3", "AUTHORIZATION:Basic ***"},
      {"no secret here: 404", "no secret here: 404"},
  };
  // Only the secret's value is replaced: in the first case the mask ends at the ampersand, and x=1
  // stays readable.
  for (const auto& c : cases) EXPECT_EQ(MaskSecrets(c.text), c.masked) << c.text;

  platform::ClearDebugOutput();
  // Here the secret travels inside an exception, so the masking has to happen on the way to the
  // trace.
  AtHostBoundary([] { throw std::runtime_error("https://s?token=t0k3n"); });
  EXPECT_EQ(LastTrace().find("t0k3n"), std::string::npos) << LastTrace();
}

}  // namespace
}  // namespace vesko
