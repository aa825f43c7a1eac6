// Base64 (RFC 4648) for content bodies and Basic authentication.
#include "tools/server-support/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vtools {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr auto kDecode = makeDecodeTable();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string base64Encode(std::string_view data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    uint32_t n = (uint32_t(uint8_t(data[i])) << 16) | (uint32_t(uint8_t(data[i + 1])) << 8) | uint8_t(data[i + 2]);
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(kAlphabet[(n >> 6) & 63]);
    out.push_back(kAlphabet[n & 63]);
  }
  if (i < data.size()) {
    uint32_t n = uint32_t(uint8_t(data[i])) << 16;
    if (i + 1 < data.size()) n |= uint32_t(uint8_t(data[i + 1])) << 8;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(i + 1 < data.size() ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  Base64Decoder decoder(text.size() / 4 * 3);
  decoder.feed(text);
  return decoder.finish();
}

Base64Decoder::Base64Decoder(size_t expected) { output_.resize(expected); }

void Base64Decoder::feed(std::string_view piece) {
  if (!ok_) return;
  // At most three bytes come of every four characters.
  if (output_.size() - used_ < piece.size() / 4 * 3 + 3)
    output_.resize(std::max(output_.size() * 2, used_ + piece.size() / 4 * 3 + 3));
  char* out = &output_[0] + used_;
  const char* at = piece.data();
  const char* const end = at + piece.size();
  while (at != end) {
    if (count_ == 0 && padding_ == 0) {
      // Whole quanta of the alphabet at once.
      while (end - at >= 4) {
        const int a = kDecode[static_cast<unsigned char>(at[0])], b = kDecode[static_cast<unsigned char>(at[1])];
        const int c = kDecode[static_cast<unsigned char>(at[2])], d = kDecode[static_cast<unsigned char>(at[3])];
        if ((a | b | c | d) < 0) break;
        const uint32_t n = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
        out[0] = char((n >> 16) & 0xFF);
        out[1] = char((n >> 8) & 0xFF);
        out[2] = char(n & 0xFF);
        out += 3;
        at += 4;
      }
      if (at == end) break;
    }
    const char c = *at++;
    const int v = kDecode[static_cast<unsigned char>(c)];
    if (v >= 0 && padding_ == 0) {
      bits_ = (bits_ << 6) | uint32_t(v);
      if (++count_ == 4) {
        *out++ = char((bits_ >> 16) & 0xFF);
        *out++ = char((bits_ >> 8) & 0xFF);
        *out++ = char(bits_ & 0xFF);
        count_ = 0;
        bits_ = 0;
      }
      continue;
    }
    if (isSpace(c)) continue;
    if (c != '=' || count_ < 2) {  // outside the alphabet, data after padding, or "=" too early
      ok_ = false;
      break;
    }
    ++padding_;
    if (++count_ == 4) {
      if (padding_ == 1) {
        *out++ = char((bits_ >> 10) & 0xFF);
        *out++ = char((bits_ >> 2) & 0xFF);
      } else {
        *out++ = char((bits_ >> 4) & 0xFF);
      }
      count_ = 0;
      bits_ = 0;
    }
  }
  used_ = static_cast<size_t>(out - output_.data());
}

std::optional<std::string> Base64Decoder::finish() {
  if (!ok_ || count_ != 0) return std::nullopt;
  output_.resize(used_);
  // A large overestimate would stay with the content for as long as it is stored.
  if (output_.capacity() - used_ > used_ / 8 + 4096) output_.shrink_to_fit();
  return std::move(output_);
}

}  // namespace vtools
