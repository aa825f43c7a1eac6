// The port of a --listen HOST:PORT value, read alike by every test server.
#pragma once

#include <string>

namespace vtools {

// The port a text of one to five decimal digits names (0 asks for a free one), or -1 when the
// text is no port: empty, not all digits, or above 65535.
int ParseListenPort(const std::string& text);

}  // namespace vtools
