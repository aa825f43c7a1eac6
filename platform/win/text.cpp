// Code-page conversion.
#include "platform/win/text.h"

#include <cstring>

namespace {

// Converts between UTF-8 and wide text with one decoder and one encoder, shared by the
// Windows-style calls and the platform helpers. The Windows-style calls check their arguments,
// convert into a temporary string and copy it out only if it fits, so the text buffer is untouched
// on failure. The helpers convert leniently and cannot report bad input.
bool isScalar(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Decodes src[0, n) into wide characters; returns false on the first malformed sequence when
// strict, otherwise replaces each malformed byte by U+FFFD.
bool decodeUtf8(const char* src, size_t n, std::wstring& out, bool strict) {
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(static_cast<wchar_t>(b));
      ++i;
      continue;
    }
    // Stays 0 for a byte that cannot start a sequence, such as a stray continuation byte.
    size_t len = 0;
    uint32_t cp = 0;
    // The smallest code point that needs this length. It rejects overlong forms: C0 80 decodes to
    // 0, which is below 0x80.
    uint32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
      len = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4, cp = b & 0x07, min = 0x10000;
    }
    // The length check comes first so that the loop does not read past the end on a truncated
    // sequence.
    bool ok = len != 0 && i + len <= n;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    for (size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (ok && (cp < min || !isScalar(cp))) ok = false;
    if (!ok) {
      if (strict) return false;
      out.push_back(static_cast<wchar_t>(0xFFFD));
      // Moves on by one byte, not by len, so that valid text after a broken lead survives: E2 82
      // 41 gives two U+FFFD and then "A".
      ++i;
      continue;
    }
    out.push_back(static_cast<wchar_t>(cp));
    i += len;
  }
  return true;
}

bool encodeUtf8(const wchar_t* src, size_t n, std::string& out, bool strict, bool* usedDefault,
                char replacement = '?') {
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = static_cast<uint32_t>(src[i]);
    if (!isScalar(c)) {
      if (strict) return false;
      // Only ever set to true here, so the caller must start it at false.
      if (usedDefault) *usedDefault = true;
      out.push_back(replacement);
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // 0x20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

// All accepted pages are converted as UTF-8; any other, such as 1252, is an invalid parameter.
bool knownCodePage(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == CP_UTF8; }

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst, int cchWideChar) {
  if (!knownCodePage(codePage) || src == nullptr || cbMultiByte == 0 || cchWideChar < 0 ||
      (cchWideChar > 0 && dst == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative length counts the NUL, so the output is terminated too: "ab" gives 3 characters
  // with -1, but 2 and no NUL with a length of 2.
  size_t n = cbMultiByte < 0 ? std::strlen(src) + 1 : static_cast<size_t>(cbMultiByte);
  std::wstring out;
  if (!decodeUtf8(src, n, out, (flags & MB_ERR_INVALID_CHARS) != 0)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (cchWideChar == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cchWideChar)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::wmemcpy(dst, out.data(), out.size());
  return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar, LPSTR dst, int cbMultiByte,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (!knownCodePage(codePage) || src == nullptr || cchWideChar == 0 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && dst == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = cchWideChar < 0 ? std::wcslen(src) + 1 : static_cast<size_t>(cchWideChar);
  std::string out;
  bool used = false;
  // Only the first byte of defaultChar is used, and for CP_UTF8 it is ignored in favour of '?'.
  char replacement = (defaultChar != nullptr && codePage != CP_UTF8) ? defaultChar[0] : '?';
  if (!encodeUtf8(src, n, out, (flags & WC_ERR_INVALID_CHARS) != 0, &used, replacement)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Set before the size checks, so a call that only asks for the size reports replacements too.
  if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
  if (cbMultiByte == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cbMultiByte)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size());
  return static_cast<int>(out.size());
}

namespace platform {

// Works by length, so embedded NULs are kept.
std::string ToUtf8(const std::wstring& text) {
  std::string out;
  encodeUtf8(text.data(), text.size(), out, false, nullptr);
  return out;
}

// Malformed bytes turn into U+FFFD, so converting the result back does not restore them.
std::wstring FromUtf8(const std::string& text) {
  std::wstring out;
  decodeUtf8(text.data(), text.size(), out, false);
  return out;
}

}  // namespace platform
