// The archive's service hosts in use at the start of a scope come back at its end, so that a
// test that points them at its own service leaves the next test the hosts it found.
#pragma once

#include "browsing/service_endpoints.h"

namespace vtest {

class SavedServiceHosts {
 public:
  SavedServiceHosts() : before_(vesko::CurrentServiceHosts()) {}
  ~SavedServiceHosts() { vesko::SetServiceHosts(before_); }
  SavedServiceHosts(const SavedServiceHosts&) = delete;
  SavedServiceHosts& operator=(const SavedServiceHosts&) = delete;

 private:
  const vesko::ServiceHosts before_;
};

}  // namespace vtest
