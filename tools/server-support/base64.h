// Base64 (RFC 4648) for content bodies and Basic authentication.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vtools {

std::string base64Encode(std::string_view data);
// Decodes, skipping white space (line breaks of wrapped encodings); nullopt on any other
// character outside the alphabet or on a bad length or padding.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace vtools
