#include "repository/library_state.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace vesko {
namespace {

// libcmis initialises libcurl once more for every session it opens and never gives it back;
// the module's cleanup gives every initialisation back, once the last handle is gone.
TEST(LibraryState, TheModulesCleanupGivesBackEveryInitOnceTheLastHandleIsGone) {
  // Sessions that earlier tests of this process opened without a module around them left
  // their initialisations held; the cleanup gives those back too.
  const int held = HeldLibraryInits();
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_ALL), CURLE_OK);  // the module's own
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_ALL), CURLE_OK);  // a session's, never given back
  ASSERT_EQ(HeldLibraryInits(), held + 2);
  CURL* handle = curl_easy_init();
  ASSERT_NE(handle, nullptr);

  curl_global_cleanup();
  EXPECT_EQ(HeldLibraryInits(), held + 2) << "a handle still in use keeps libcurl initialised";
  curl_easy_cleanup(handle);
  EXPECT_EQ(HeldLibraryInits(), 0);

  // A module started again holds libcurl again.
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_ALL), CURLE_OK);
  EXPECT_EQ(HeldLibraryInits(), 1);
  curl_global_cleanup();
  EXPECT_EQ(HeldLibraryInits(), 0);
}

}  // namespace
}  // namespace vesko
