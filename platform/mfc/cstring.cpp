// CString.
#include "platform/mfc/cstring.h"

#include <locale.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "platform/win/resources.h"
#include "platform/win/text.h"

namespace {

bool isSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

bool inSet(wchar_t c, LPCWSTR set) { return set != nullptr && std::wcschr(set, c) != nullptr && c; }

size_t clampIndex(int i, size_t size) {
  if (i < 0) return 0;
  return std::min(static_cast<size_t>(i), size);
}

// Rewrites the system's wide printf conventions into the C library's: %s/%c take wide
// arguments there (here they need "l"), %S/%C narrow ones, %I64 is a 64-bit length.
std::wstring translateFormat(LPCWSTR format) {
  std::wstring out;
  for (const wchar_t* p = format; *p; ++p) {
    out += *p;
    if (*p != L'%') continue;
    ++p;
    if (*p == L'%') {
      out += *p;
      continue;
    }
    // Flags, width, precision.
    while (*p && std::wcschr(L"-+ #0123456789.*", *p)) out += *p++;
    std::wstring length;
    if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
      length = L"ll";
      p += 3;
    } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
      p += 3;
    } else if (*p == L'I') {
      length = L"z";
      ++p;
    }
    for (; *p && std::wcschr(L"hlLqjztw", *p); ++p) length += *p == L'w' ? L'l' : *p;
    if (*p == L'\0') break;
    if (*p == L's' || *p == L'c') {
      // Wide unless marked narrow with "h".
      out += (length == L"h" ? L"" : L"l");
      out += *p;
    } else if (*p == L'S' || *p == L'C') {
      out += *p == L'S' ? L's' : L'c';  // narrow
    } else {
      out += length;
      out += *p;
    }
  }
  return out;
}

// The C library reads narrow arguments in the thread's character set; ours are UTF-8 whatever
// the process's locale is (null when the system has no UTF-8 locale).
locale_t utf8Locale() {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return utf8;
}

}  // namespace

CString::CString(const char* text) : s_(text ? platform::FromUtf8(text) : std::wstring()) {}

CString CString::Left(int count) const { return CString(s_.substr(0, clampIndex(count, s_.size()))); }

CString CString::Right(int count) const {
  size_t n = clampIndex(count, s_.size());
  return CString(s_.substr(s_.size() - n));
}

CString CString::Mid(int first) const { return CString(s_.substr(clampIndex(first, s_.size()))); }

CString CString::Mid(int first, int count) const {
  size_t f = clampIndex(first, s_.size());
  return CString(s_.substr(f, clampIndex(count, s_.size() - f)));
}

CString CString::SpanIncluding(LPCWSTR chars) const {
  size_t n = 0;
  while (n < s_.size() && inSet(s_[n], chars)) ++n;
  return CString(s_.substr(0, n));
}

CString CString::SpanExcluding(LPCWSTR chars) const {
  size_t n = 0;
  while (n < s_.size() && !inSet(s_[n], chars)) ++n;
  return CString(s_.substr(0, n));
}

CString CString::Tokenize(LPCWSTR delimiters, int& start) const {
  if (start < 0) return CString();
  size_t i = static_cast<size_t>(start);
  while (i < s_.size() && inSet(s_[i], delimiters)) ++i;
  if (i >= s_.size()) {
    start = -1;
    return CString();
  }
  size_t end = i;
  while (end < s_.size() && !inSet(s_[end], delimiters)) ++end;
  start = static_cast<int>(end < s_.size() ? end + 1 : end);
  return CString(s_.substr(i, end - i));
}

int CString::Find(wchar_t ch, int start) const {
  if (start < 0 || static_cast<size_t>(start) > s_.size()) return -1;
  size_t at = s_.find(ch, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCWSTR sub, int start) const {
  if (sub == nullptr || start < 0 || static_cast<size_t>(start) > s_.size()) return -1;
  size_t at = s_.find(sub, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t ch) const {
  size_t at = s_.rfind(ch);
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(LPCWSTR chars) const {
  if (chars == nullptr) return -1;
  size_t at = s_.find_first_of(chars);
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

CString& CString::MakeLower() {
  for (auto& c : s_) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return *this;
}

CString& CString::MakeUpper() {
  for (auto& c : s_) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(LPCWSTR chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft() {
  size_t n = 0;
  while (n < s_.size() && isSpace(s_[n])) ++n;
  s_.erase(0, n);
  return *this;
}

CString& CString::TrimLeft(wchar_t ch) {
  size_t n = 0;
  while (n < s_.size() && s_[n] == ch) ++n;
  s_.erase(0, n);
  return *this;
}

CString& CString::TrimLeft(LPCWSTR chars) {
  size_t n = 0;
  while (n < s_.size() && inSet(s_[n], chars)) ++n;
  s_.erase(0, n);
  return *this;
}

CString& CString::TrimRight() {
  while (!s_.empty() && isSpace(s_.back())) s_.pop_back();
  return *this;
}

CString& CString::TrimRight(wchar_t ch) {
  while (!s_.empty() && s_.back() == ch) s_.pop_back();
  return *this;
}

CString& CString::TrimRight(LPCWSTR chars) {
  while (!s_.empty() && inSet(s_.back(), chars)) s_.pop_back();
  return *this;
}

int CString::Replace(wchar_t from, wchar_t to) {
  int n = 0;
  for (auto& c : s_)
    if (c == from) c = to, ++n;
  return n;
}

int CString::Replace(LPCWSTR from, LPCWSTR to) {
  if (from == nullptr || *from == L'\0') return 0;
  std::wstring f(from), t(to ? to : L"");
  std::wstring out;
  int n = 0;
  size_t pos = 0;
  for (size_t at; (at = s_.find(f, pos)) != std::wstring::npos; pos = at + f.size()) {
    out.append(s_, pos, at - pos);
    out += t;
    ++n;
  }
  if (n == 0) return 0;
  out.append(s_, pos, std::wstring::npos);
  s_.swap(out);
  return n;
}

int CString::Remove(wchar_t ch) {
  size_t before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
  return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, wchar_t ch) {
  s_.insert(clampIndex(index, s_.size()), 1, ch);
  return GetLength();
}

int CString::Insert(int index, LPCWSTR text) {
  if (text) s_.insert(clampIndex(index, s_.size()), text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  size_t i = clampIndex(index, s_.size());
  if (count > 0) s_.erase(i, static_cast<size_t>(count));
  return GetLength();
}

void CString::FormatV(LPCWSTR format, va_list args) {
  if (format == nullptr) {
    s_.clear();
    return;
  }
  std::wstring fmt = translateFormat(format);
  std::vector<wchar_t> buf(256);
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    locale_t previous = utf8Locale() ? uselocale(utf8Locale()) : locale_t{};
    int n = std::vswprintf(buf.data(), buf.size(), fmt.c_str(), copy);
    if (previous) uselocale(previous);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < buf.size()) {
      s_.assign(buf.data(), static_cast<size_t>(n));
      return;
    }
    // vswprintf reports no needed size; grow until it fits (or give up on a bad format).
    if (buf.size() >= (1u << 24)) {
      s_.clear();
      return;
    }
    buf.resize(buf.size() * 4);
  }
}

void CString::Format(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(LPCWSTR format, ...) {
  CString more;
  va_list args;
  va_start(args, format);
  more.FormatV(format, args);
  va_end(args);
  s_ += more.s_;
}

int CString::Compare(LPCWSTR other) const {
  int c = s_.compare(other ? other : L"");
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CString::CompareNoCase(LPCWSTR other) const {
  CString a(*this), b(other);
  return a.MakeLower().Compare(b.MakeLower());
}

LPWSTR CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  return &s_[0];
}

LPWSTR CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<size_t>(length < 0 ? 0 : length));
  return &s_[0];
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0)
    s_.resize(std::wcslen(s_.c_str()));
  else
    s_.resize(std::min(static_cast<size_t>(newLength), s_.size()));
}

BOOL CString::LoadString(HINSTANCE instance, UINT id) {
  auto text = platform::FindString(instance, id);
  s_ = text ? *text : std::wstring();
  return text && !text->empty() ? TRUE : FALSE;
}
