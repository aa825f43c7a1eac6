// Text conversions shared by the whole connector.
#include "repository/text.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/win/text.h"

namespace vesko {

namespace {

// Whole-input conversions without flags, so that malformed input is converted rather than
// rejected: ask for the length first, then fill a buffer of exactly that length.
std::wstring MultiByteToWide(UINT codePage, const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return std::wstring();
  std::wstring result(static_cast<size_t>(needed), L'\0');
  const int written = MultiByteToWideChar(codePage, 0, text.data(), length, &result[0], needed);
  result.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return result;
}

std::string WideToMultiByte(UINT codePage, const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string result(static_cast<size_t>(needed), '\0');
  const int written = WideCharToMultiByte(codePage, 0, text.data(), length, &result[0], needed, nullptr, nullptr);
  result.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return result;
}

const char kHexDigits[] = "0123456789ABCDEF";
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const int kBase64LineLength = 76;

// Value of a base64 character, or -1 for anything outside the alphabet.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsUnreservedInQuery(unsigned char c) { return IsAsciiLetterOrDigit(c) || c == '.' || c == '-' || c == '_'; }

}  // namespace

std::wstring Utf8ToWide(const std::string& utf8) { return MultiByteToWide(CP_UTF8, utf8); }

std::string WideToUtf8(const std::wstring& wide) { return WideToMultiByte(CP_UTF8, wide); }

bool IsValidUtf8(const std::string& text) {
  return text.empty() ||
         MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0) > 0;
}

std::wstring AnsiToWide(const std::string& ansi) { return MultiByteToWide(CP_ACP, ansi); }

std::string WideToAnsi(const std::wstring& wide) { return WideToMultiByte(CP_ACP, wide); }

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string PercentEncodeByte(unsigned char byte) {
  std::string encoded(1, '%');
  encoded += kHexDigits[byte >> 4];
  encoded += kHexDigits[byte & 0x0F];
  return encoded;
}

std::string UrlEncode(const std::string& value) {
  std::string encoded;
  encoded.reserve(value.size() * 3);
  for (char ch : value) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (IsUnreservedInQuery(c))
      encoded += ch;
    else if (c == ' ')
      encoded += '+';
    else
      encoded += PercentEncodeByte(c);
  }
  return encoded;
}

char* Base64EncodeTo(const unsigned char* data, std::size_t length, char* out) {
  // Two digits at a time: the pair for every 12 bits.
  static const std::array<char, 8192> pairs = [] {
    std::array<char, 8192> table{};
    for (int i = 0; i < 4096; ++i) {
      table[2 * i] = kBase64Alphabet[i >> 6];
      table[2 * i + 1] = kBase64Alphabet[i & 0x3F];
    }
    return table;
  }();
  const std::size_t whole = length - length % 3;
  for (std::size_t i = 0; i < whole; i += 3) {
    const unsigned group = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
    std::memcpy(out, &pairs[2 * (group >> 12)], 2);
    std::memcpy(out + 2, &pairs[2 * (group & 0xFFF)], 2);
    out += 4;
  }
  const std::size_t rest = length - whole;
  if (rest > 0) {
    const unsigned b0 = data[whole];
    const unsigned b1 = rest == 2 ? data[whole + 1] : 0;
    *out++ = kBase64Alphabet[b0 >> 2];
    *out++ = kBase64Alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
    *out++ = rest == 2 ? kBase64Alphabet[(b1 & 0x0F) << 2] : '=';
    *out++ = '=';
  }
  return out;
}

std::string Base64Encode(const unsigned char* data, int length) {
  std::string encoded;
  if (data == nullptr || length <= 0) return encoded;
  // Lines of 57 bytes (76 characters), each with its CR LF; then what is left.
  constexpr std::size_t kLineBytes = kBase64LineLength / 4 * 3;
  const std::size_t size = static_cast<std::size_t>(length);
  const std::size_t lines = size / kLineBytes;
  encoded.resize(lines * (kBase64LineLength + 2) + (size - lines * kLineBytes + 2) / 3 * 4);
  char* out = &encoded[0];
  for (std::size_t line = 0; line < lines; ++line) {
    out = Base64EncodeTo(data + line * kLineBytes, kLineBytes, out);
    *out++ = '\r';
    *out++ = '\n';
  }
  out = Base64EncodeTo(data + lines * kLineBytes, size - lines * kLineBytes, out);
  encoded.resize(static_cast<std::size_t>(out - encoded.data()));
  return encoded;
}

std::string Base64Encode(const std::string& bytes) {
  return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

std::string Base64Decode(const char* text, int length) {
  std::string decoded;
  if (text == nullptr || length <= 0) return decoded;
  // Inside a group, a character outside the alphabet counts as 0.
  auto value = [](char c) { return Base64Value(c) < 0 ? 0 : Base64Value(c); };
  int position = 0;
  while (position < length) {
    if (Base64Value(text[position]) < 0 || length - position < 4) {
      ++position;
      continue;
    }
    const char* group = text + position;
    const int v0 = Base64Value(group[0]);
    const int v1 = value(group[1]);
    decoded += static_cast<char>((v0 << 2) | (v1 >> 4));
    if (group[2] != '=') {
      const int v2 = value(group[2]);
      decoded += static_cast<char>(((v1 & 0x0F) << 4) | (v2 >> 2));
      if (group[3] != '=') decoded += static_cast<char>(((v2 & 0x03) << 6) | value(group[3]));
    }
    position += 4;
  }
  return decoded;
}

std::string Base64Decode(const std::string& text) { return Base64Decode(text.data(), static_cast<int>(text.size())); }

}  // namespace vesko
