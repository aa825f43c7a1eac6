// The debugger's output channel.
#include "platform/win/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/win/text.h"

namespace {

std::mutex outputMutex;
std::vector<std::string>& Lines() {
  static auto* lines = new std::vector<std::string>;  // lives until the process ends
  return *lines;
}

}  // namespace

void OutputDebugStringW(LPCWSTR text) {
  if (text == nullptr) return;
  std::string line = platform::ToUtf8(text);
  if (std::getenv("VESKO_TRACE") != nullptr) {
    // The text may hold bytes that came from a server: control characters never reach the
    // terminal as they are.
    std::string shown;
    for (unsigned char c : line) {
      if (c < 0x20 || c == 0x7f) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        shown += escaped;
      } else {
        shown += static_cast<char>(c);
      }
    }
    std::fprintf(stderr, "[debug] %s\n", shown.c_str());
  }
  std::lock_guard<std::mutex> lock(outputMutex);
  Lines().push_back(std::move(line));
}

namespace platform {

std::vector<std::string> DebugOutput() {
  std::lock_guard<std::mutex> lock(outputMutex);
  return Lines();
}

void ClearDebugOutput() {
  std::lock_guard<std::mutex> lock(outputMutex);
  Lines().clear();
}

}  // namespace platform
