// Reading a listen address's port.
#include "tools/server-support/listen_port.h"

namespace vtools {

int ParseListenPort(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int port = std::stoi(text);
  return port > 65535 ? -1 : port;
}

}  // namespace vtools
