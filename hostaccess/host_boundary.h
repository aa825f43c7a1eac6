// The boundary between the host and the module.  Every function the host calls runs through
// AtHostBoundary, which first switches to the module's own state (its instance and resources),
// and keeps every exception on this side, leaving a trace of it on the debugger's output (its
// type and message, with the values of secret query keys and authorisation headers masked).
#pragma once

#include <string>

#include "platform/mfc/module_state.h"

namespace vesko {

// Writes what the exception being handled was to the debugger's output.  Call only inside a
// catch block.
void TraceCaughtException() noexcept;

// The text with the values of password, token and key parameters and of Authorization headers
// replaced by "***".
std::string MaskSecrets(const std::string& text);

// Runs a function the host called, keeping every exception on this side of the boundary.
template <typename F>
void AtHostBoundary(F&& function) noexcept {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    function();
  } catch (...) {
    TraceCaughtException();
  }
}
template <typename R, typename F>
R AtHostBoundary(R fallback, F&& function) noexcept {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return function();
  } catch (...) {
    TraceCaughtException();
    return fallback;
  }
}

}  // namespace vesko
