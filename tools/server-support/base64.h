// Base64 (RFC 4648) for content bodies and Basic authentication.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtools {

std::string base64Encode(std::string_view data);
// Decodes, skipping white space (line breaks of wrapped encodings); nullopt on any other
// character outside the alphabet or on a bad length or padding.
std::optional<std::string> base64Decode(std::string_view text);

// The same decoding, for a text that comes in pieces: each piece is decoded into `output` as
// it is fed, so the text itself is never held.
class Base64Decoder {
 public:
  // Room for about `expected` bytes of output is made at once.
  explicit Base64Decoder(size_t expected = 0);
  void feed(std::string_view piece);
  // Decodes the longest beginning of `text` that holds only the alphabet, padding and white
  // space, and gives its length; the rest is left for the caller, who feeds it as it reads it.
  // Nothing is taken once the text so far was found invalid.
  size_t take(std::string_view text);
  // The text was base64 so far (no character outside the alphabet, nothing after padding).
  bool ok() const { return ok_; }
  // The decoded bytes; nullopt when the whole text was not valid base64.
  std::optional<std::string> finish();

 private:
  // Decodes `piece`, and gives how much of it was read: at an invalid character reading stops
  // and ok() becomes false; with `stopAtOther` it stops before any character outside the
  // alphabet, padding and white space, without judging it.
  size_t decode(std::string_view piece, bool stopAtOther);

  std::string output_;
  size_t used_ = 0;  // bytes of output_ written; the rest is room
  uint32_t bits_ = 0;
  int count_ = 0;    // sextets in the current quantum
  int padding_ = 0;  // '=' seen
  bool ok_ = true;
};

}  // namespace vtools
