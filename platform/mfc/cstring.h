// CString: the class library's wide string over std::wstring.
//
// Format follows the system's wide printf conventions: "%s" and "%c" take wide text, "%S"
// and "%C" narrow text, "%I64d" a 64-bit value.  Pass a CString to Format as
// str.GetString() or (LPCWSTR)str: an object cannot travel through "...".
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

#include "platform/win/resources.h"
#include "platform/win/types.h"

class CString {
 public:
  CString() = default;
  CString(LPCWSTR text) : s_(text ? text : L"") {}  // NOLINT: implicit, as in the library
  // A negative length takes the text up to its NUL.
  CString(LPCWSTR text, int length)
      : s_(text == nullptr ? std::wstring()
           : length < 0    ? std::wstring(text)
                           : std::wstring(text, static_cast<size_t>(length))) {}
  CString(const std::wstring& text) : s_(text) {}        // NOLINT
  CString(std::wstring&& text) : s_(std::move(text)) {}  // NOLINT
  CString(wchar_t ch, int repeat = 1) : s_(repeat > 0 ? repeat : 0, ch) {}
  // Narrow text is UTF-8 (the ANSI code page here).
  explicit CString(const char* text);

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  LPCWSTR GetString() const { return s_.c_str(); }
  operator LPCWSTR() const { return s_.c_str(); }
  const std::wstring& str() const { return s_; }
  wchar_t GetAt(int index) const { return s_.at(static_cast<size_t>(index)); }
  void SetAt(int index, wchar_t ch) { s_.at(static_cast<size_t>(index)) = ch; }
  wchar_t operator[](int index) const { return GetAt(index); }

  // Parts.  Counts and positions out of range are clamped, as the library does.
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString SpanIncluding(LPCWSTR chars) const;
  CString SpanExcluding(LPCWSTR chars) const;
  // Next token after start, skipping leading delimiters; start becomes -1 at the end.
  CString Tokenize(LPCWSTR delimiters, int& start) const;

  // Searches: the index found or -1.
  int Find(wchar_t ch, int start = 0) const;
  int Find(LPCWSTR sub, int start = 0) const;
  int ReverseFind(wchar_t ch) const;
  int FindOneOf(LPCWSTR chars) const;

  // Changes in place; each returns *this (or a count, like the library).
  CString& MakeLower();
  CString& MakeUpper();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(wchar_t ch);
  CString& Trim(LPCWSTR chars);
  CString& TrimLeft();
  CString& TrimLeft(wchar_t ch);
  CString& TrimLeft(LPCWSTR chars);
  CString& TrimRight();
  CString& TrimRight(wchar_t ch);
  CString& TrimRight(LPCWSTR chars);
  int Replace(wchar_t from, wchar_t to);
  int Replace(LPCWSTR from, LPCWSTR to);
  int Remove(wchar_t ch);
  int Insert(int index, wchar_t ch);
  int Insert(int index, LPCWSTR text);
  int Delete(int index, int count = 1);

  void Format(LPCWSTR format, ...);
  void FormatV(LPCWSTR format, va_list args);
  void AppendFormat(LPCWSTR format, ...);
  void Append(LPCWSTR text) { s_ += text ? text : L""; }
  void AppendChar(wchar_t ch) { s_ += ch; }

  int Compare(LPCWSTR other) const;
  int CompareNoCase(LPCWSTR other) const;

  // Raw buffer access: GetBuffer gives room for at least minLength characters (plus the NUL);
  // ReleaseBuffer(-1) takes the text up to the first NUL.
  LPWSTR GetBuffer(int minLength = 0);
  LPWSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // A string of the calling module's string table (see platform/win/resources.h); FALSE and
  // empty when the id has no text.
  PLATFORM_CALLER_LOCAL BOOL LoadString(UINT id) { return LoadString(platform::ThisModuleInstance(), id); }
  BOOL LoadString(HINSTANCE instance, UINT id);

  CString& operator=(LPCWSTR text) {
    s_ = text ? text : L"";
    return *this;
  }
  CString& operator=(wchar_t ch) {
    s_.assign(1, ch);
    return *this;
  }
  CString& operator=(const std::wstring& text) {
    s_ = text;
    return *this;
  }
  CString& operator+=(const CString& other) {
    s_ += other.s_;
    return *this;
  }
  CString& operator+=(LPCWSTR text) {
    Append(text);
    return *this;
  }
  CString& operator+=(wchar_t ch) {
    s_ += ch;
    return *this;
  }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, LPCWSTR b) { return CString(a.s_ + (b ? b : L"")); }
  friend CString operator+(LPCWSTR a, const CString& b) { return CString(std::wstring(a ? a : L"") + b.s_); }
  friend CString operator+(const CString& a, wchar_t b) { return CString(a.s_ + b); }
  friend CString operator+(wchar_t a, const CString& b) { return CString(a + b.s_); }

  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, LPCWSTR b) { return a.s_ == (b ? b : L""); }
  friend bool operator==(LPCWSTR a, const CString& b) { return b == a; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, LPCWSTR b) { return !(a == b); }
  friend bool operator!=(LPCWSTR a, const CString& b) { return !(b == a); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }
  friend bool operator>(const CString& a, const CString& b) { return b.s_ < a.s_; }
  friend bool operator<=(const CString& a, const CString& b) { return !(b.s_ < a.s_); }
  friend bool operator>=(const CString& a, const CString& b) { return !(a.s_ < b.s_); }

 private:
  std::wstring s_;
};

typedef CString CStringW;

namespace std {
template <>
struct hash<CString> {
  size_t operator()(const CString& s) const { return hash<wstring>()(s.str()); }
};
}  // namespace std
