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

// The sextet of each character already in its place in a quantum's 24 bits, one table per
// place; a character outside the alphabet sets bits above them.
using QuantumTable = std::array<uint32_t, 256>;
constexpr QuantumTable makeQuantumTable(int shift) {
  QuantumTable table{};
  for (int c = 0; c < 256; ++c) table[c] = kDecode[c] < 0 ? 0xFF000000u : uint32_t(kDecode[c]) << shift;
  return table;
}
constexpr QuantumTable kQuantum[4] = {makeQuantumTable(18), makeQuantumTable(12), makeQuantumTable(6),
                                      makeQuantumTable(0)};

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
  Base64Decoder decoder(text.size() / 4 * 3 + 3);  // room for all of it: feed asks for three bytes more
  decoder.feed(text);
  return decoder.finish();
}

Base64Decoder::Base64Decoder(size_t expected) { output_.resize(expected); }

void Base64Decoder::feed(std::string_view piece) {
  if (ok_) decode(piece, false);
}

size_t Base64Decoder::take(std::string_view text) { return ok_ ? decode(text, true) : 0; }

size_t Base64Decoder::decode(std::string_view piece, bool stopAtOther) {
  // At most three bytes come of every four characters.
  if (output_.size() - used_ < piece.size() / 4 * 3 + 3)
    output_.resize(std::max(output_.size() * 2, used_ + piece.size() / 4 * 3 + 3));
  char* out = &output_[0] + used_;
  const unsigned char* const begin = reinterpret_cast<const unsigned char*>(piece.data());
  const unsigned char* at = begin;
  const unsigned char* const end = at + piece.size();
  while (at != end) {
    if (count_ == 0 && padding_ == 0) {
      // Whole quanta of the alphabet at once.
      while (end - at >= 4) {
        const uint32_t n = kQuantum[0][at[0]] | kQuantum[1][at[1]] | kQuantum[2][at[2]] | kQuantum[3][at[3]];
        if (n > 0xFFFFFF) break;
        out[0] = char(n >> 16);
        out[1] = char(n >> 8);
        out[2] = char(n);
        out += 3;
        at += 4;
      }
      if (at == end) break;
    }
    const char c = char(*at);
    const int v = kDecode[*at];
    if (v >= 0 && padding_ == 0) {
      ++at;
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
    if (isSpace(c)) {
      ++at;
      continue;
    }
    if (stopAtOther && v < 0 && c != '=') break;  // not base64 text: left to the caller
    if (c != '=' || count_ < 2) {                 // outside the alphabet, data after padding, or "=" too early
      ok_ = false;
      break;
    }
    ++at;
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
  return static_cast<size_t>(at - begin);
}

std::optional<std::string> Base64Decoder::finish() {
  if (!ok_ || count_ != 0) return std::nullopt;
  output_.resize(used_);
  // A large overestimate would stay with the content for as long as it is stored.
  if (output_.capacity() - used_ > used_ / 8 + 4096) output_.shrink_to_fit();
  return std::move(output_);
}

}  // namespace vtools
