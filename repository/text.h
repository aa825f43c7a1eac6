// Text conversions shared by the whole connector: UTF-8 <-> wide text, the ANSI code page,
// percent-encoding of query values and base64.
//
// All functions are stateless and reentrant. None of them reports an error: malformed input
// is converted rather than rejected (each byte of an invalid UTF-8 sequence becomes U+FFFD, a
// wide character that is no Unicode character becomes "?"), and embedded NUL characters are
// carried like any other character.
#pragma once

#include <cstddef>
#include <string>

namespace vesko {

std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);

// The "ANSI code page" of this platform is the locale's code set, which is UTF-8 here; these
// two are the conversions the host-facing code names separately.
std::wstring AnsiToWide(const std::string& ansi);
std::string WideToAnsi(const std::wstring& wide);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF); empty text is.
bool IsValidUtf8(const std::string& text);

// Whether the byte is an ASCII letter or digit (A to Z, a to z, 0 to 9), whatever the locale.
constexpr bool IsAsciiLetterOrDigit(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
// The text with A to Z in lower case; every other byte stays, whatever the locale.
std::string AsciiLower(std::string text);

// "%" and two upper-case hexadecimal digits.
std::string PercentEncodeByte(unsigned char byte);

// Query-value encoding: letters, digits, ".", "-" and "_" stay, a space becomes "+", every
// other byte (also "~", "*" and every byte of 0x80 or more) becomes "%XX".
std::string UrlEncode(const std::string& value);

// Standard alphabet with "=" padding. A CR LF follows every 76 characters of whole three-byte
// groups (also at the very end); the characters of a final partial group are not counted.
std::string Base64Encode(const unsigned char* data, int length);
std::string Base64Encode(const std::string& bytes);
// The same alphabet and padding without line breaks, written at `out` (room for
// 4 x ceil(length / 3) characters); returns the end of what was written.
char* Base64EncodeTo(const unsigned char* data, std::size_t length, char* out);

// Walks groups of four characters; a character outside the alphabet between groups is
// skipped, a tail of fewer than four characters yields nothing, and inside a group a
// character outside the alphabet (other than "=" in third or fourth place) counts as 0.
std::string Base64Decode(const char* text, int length);
std::string Base64Decode(const std::string& text);

}  // namespace vesko
