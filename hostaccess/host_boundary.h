// The boundary between the host and the module.  Nothing the module throws may reach the
// host: every function the host calls runs through AtHostBoundary, which keeps the exception on
// this side and leaves a trace of it on the debugger's output (its type and message, with the
// values of secret query keys and authorisation headers masked).
#pragma once

#include <string>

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
  try {
    function();
  } catch (...) {
    TraceCaughtException();
  }
}
template <typename R, typename F>
R AtHostBoundary(R fallback, F&& function) noexcept {
  try {
    return function();
  } catch (...) {
    TraceCaughtException();
    return fallback;
  }
}

}  // namespace vesko
