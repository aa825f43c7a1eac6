/*
 * Pins down the text helpers by exact input and output: conversion between UTF-8, wide and ANSI
 * strings, URL encoding, and Base64 in both directions. Besides the plain cases the tables fix
 * what happens to malformed input, which is replaced, skipped or read as zero and does not raise
 * an error.
 */
#include "repository/text.h"

#include <gtest/gtest.h>

#include <string>

namespace vesko {
namespace {

using namespace std::string_literals;

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::wstring wide;
};

TEST(TextTest, Utf8AndWideRoundTrip) {
  // The s suffix on the last case keeps all three characters of "a\0b"; a plain literal would end
  // at the NUL.
  const Utf8Case cases[] = {
      {"empty", "", L""},
      {"ascii", "report.pdf", L"report.pdf"},
      {"latin", "caf\xC3\xA9", L"caf\u00E9"},
      {"cjk", "\xE6\x96\x87\xE6\xA1\xA3", L"\u6587\u6863"},
      {"non-BMP", "\xF0\x9F\x93\x84 x", L"\U0001F4C4 x"},
      {"embedded NUL", "a\0b"s, L"a\0b"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
    // The ANSI functions are held to the same bytes as the UTF-8 ones, for text outside ASCII too.
    EXPECT_EQ(AnsiToWide(c.utf8), c.wide);
    EXPECT_EQ(WideToAnsi(c.wide), c.utf8);
  }
}

// Each byte that fits no valid sequence becomes its own U+FFFD, so the two bytes left of a
// truncated three-byte character give two marks, not one.
TEST(TextTest, MalformedUtf8IsReplacedNotRejected) {
  const Utf8Case cases[] = {
      {"lone continuation byte", "a\x80z", L"a\uFFFDz"},
      {"truncated sequence at the end", "ab\xE6\x96", L"ab\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
  }
}

TEST(TextTest, WideTextThatIsNoCharacterStillConverts) {
  std::wstring wide = L"a";
  wide += static_cast<wchar_t>(0xD800);  // a lone surrogate
  wide += L"b";
  EXPECT_EQ(WideToUtf8(wide), "a?b");
}

// Letters, digits, '.', '-' and '_' stay, a space becomes '+', and other bytes are escaped one by
// one, '~' and '*' included.
TEST(TextTest, UrlEncode) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a b~c", "a+b%7Ec"},   {"\xC3\xA9", "%C3%A9"},
      {"A.z-0_9", "A.z-0_9"}, {"x@y.com&p=1*2/3", "x%40y.com%26p%3D1%2A2%2F3"},
      {"\x01\xFF", "%01%FF"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

// A line holds 57 bytes, 19 groups of three that become 76 characters. The break follows every
// full line, even the last, so 57 bytes end with one.
TEST(TextTest, Base64EncodeGroupsPaddingAndLineBreaks) {
  const std::string line57(57, 'x');
  std::string line76;  // 19 groups of "xxx"
  for (int i = 0; i < 19; ++i) line76 += "eHh4";
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"empty", "", ""},
      {"one byte", "a", "YQ=="},
      {"two bytes", "ab", "YWI="},
      {"three bytes", "abc", "YWJj"},
      {"binary", "\x00\xFF\x10"s, "AP8Q"},
      {"57 bytes end with a line break", line57, line76 + "\r\n"},
      {"58 bytes", line57 + "x", line76 + "\r\neA=="},
      {"114 bytes", line57 + line57, line76 + "\r\n" + line76 + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Base64Encode(c.in), c.out);
    // The same text without its line breaks, written in place.
    std::string flat((c.in.size() + 2) / 3 * 4 + 1, '#');
    // The buffer has four characters for each group begun and one spare '#': 57 bytes give 19 * 4
    // + 1 = 77. The spare must survive, so a terminating NUL may not be written either.
    char* end = Base64EncodeTo(reinterpret_cast<const unsigned char*>(c.in.data()), c.in.size(), &flat[0]);
    std::string expected = c.out;
    for (std::string::size_type at; (at = expected.find("\r\n")) != std::string::npos;) expected.erase(at, 2);
    EXPECT_EQ(std::string(flat.data(), end), expected);
    EXPECT_EQ(flat.back(), '#') << "written past its end";
  }
}

// Input is read in groups of four characters, and an unfinished group is dropped. In "Y*==" the
// 'Y' stands for 24 and the '*' for 0, which makes the byte 24 * 4 = 96, a backquote.
TEST(TextTest, Base64Decode) {
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"whole group", "YWJj", "abc"},
      {"short tail yields nothing", "YWJ", ""},
      {"two pads", "YQ==", "a"},
      {"one pad", "YWI=", "ab"},
      {"leading line break", "\r\nYWJj", "abc"},
      {"junk between groups", "YWJj*!\r\nYWJj", "abcabc"},
      {"junk inside a group counts as zero", "Y*==", "`"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Base64Decode(c.in), c.out);
  }
}

TEST(TextTest, Base64RoundTripAcrossLineBreaks) {
  std::string bytes;
  // The factor 7 shares no divisor with 256, so the first 256 steps already produce every byte
  // value once.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7);
  for (size_t n : {0u, 1u, 2u, 56u, 57u, 58u, 114u, 300u}) {
    const std::string part = bytes.substr(0, n);
    EXPECT_EQ(Base64Decode(Base64Encode(part)), part) << n;
  }
}

}  // namespace
}  // namespace vesko
