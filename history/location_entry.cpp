// A remembered server location (a document, or the folder that holds one) and the key texts that
// name locations and accounts in the host's preferences, recent lists and places.
#include "history/location_entry.h"

#include <climits>
#include <cwchar>
#include <cwctype>
#include <string>

#include "hostaccess/server_kind.h"
#include "repository/protection.h"

namespace vesko {

const wchar_t* const kKeySeparator = L"#{SMX}";

namespace {

bool IsAsciiUpper(wchar_t c) { return c >= L'A' && c <= L'Z'; }

wchar_t AsciiLowerChar(wchar_t c) { return IsAsciiUpper(c) ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualIgnoringAsciiCase(const CString& a, const CString& b) {
  if (a.GetLength() != b.GetLength()) return false;
  for (int i = 0; i < a.GetLength(); ++i) {
    if (AsciiLowerChar(a[i]) != AsciiLowerChar(b[i])) return false;
  }
  return true;
}

// A decimal integer as the C library reads one: leading blanks, an optional sign, the digits
// up to the first other character; 0 when there are none.
int ReadDecimalInt(const CString& text) {
  const long value = std::wcstol(text.GetString(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool HoldsSeparator(const CString& value) { return value.Find(kKeySeparator) >= 0; }

}  // namespace

void LocationEntry::Assign(int isFile, const CString& user, const CString& password, const CString& serverUrl,
                           const CString& repositoryId, const CString& cmisUser, const CString& path, int kind,
                           std::uint32_t stamp) {
  IsFile = isFile;
  User = AsciiLower(user);
  Password = password;
  ServerUrl = AsciiLower(serverUrl);
  RepositoryId = repositoryId;
  CmisUser = cmisUser;
  Path = path;
  Kind = kind;
  Stamp = stamp;
}

CString LocationEntry::ToKey() const {
  const CString separator(kKeySeparator);
  const CString protectedPassword(ProtectValue(Password.str()));
  return User + separator + protectedPassword + separator + ServerUrl + separator + RepositoryId + separator +
         CmisUser + separator + Path + separator + CString(std::to_wstring(EditionCode(Kind)));
}

void LocationEntry::FromKey(int isFile, const CString& key) {
  IsFile = isFile;
  if (key.Find(kKeySeparator) < 0) return;
  CString rest = key;
  for (CString* field : {&User, &Password, &ServerUrl, &RepositoryId, &CmisUser, &Path}) {
    SplitAtSeparator(*field, rest, kKeySeparator, false);
  }
  CString kindText;
  SplitAtSeparator(kindText, rest, kKeySeparator, true);
  Kind = ReadDecimalInt(kindText);
  if (!Password.IsEmpty()) Password = CString(UnprotectValue(Password.str()));
}

void LocationEntry::ParseStamp(const CString& text) {
  const std::wstring& s = text.str();
  std::size_t i = 0;
  while (i < s.size() && std::iswspace(s[i])) ++i;
  if (i >= s.size() || s[i] < L'0' || s[i] > L'9') return;
  unsigned long long value = 0;
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
    value = value * 10 + static_cast<unsigned>(s[i] - L'0');
    if (value > 0xFFFFFFFFull) return;  // not a stamp this program wrote
  }
  Stamp = static_cast<std::uint32_t>(value);
}

bool LocationEntry::SameLocation(const LocationEntry& other) const {
  return IsFile == other.IsFile && EditionCode(Kind) == EditionCode(other.Kind) &&
         EqualIgnoringAsciiCase(Path, other.Path) && EqualIgnoringAsciiCase(User, other.User) &&
         EqualIgnoringAsciiCase(CmisUser, other.CmisUser) && EqualIgnoringAsciiCase(RepositoryId, other.RepositoryId) &&
         EqualIgnoringAsciiCase(ServerUrl, other.ServerUrl);
}

bool LocationEntry::HoldsKeySeparator() const {
  // The password goes into the key protected (base64), which never holds the separator.
  return HoldsSeparator(User) || HoldsSeparator(ServerUrl) || HoldsSeparator(RepositoryId) ||
         HoldsSeparator(CmisUser) || HoldsSeparator(Path);
}

CString FormatStamp(std::uint32_t value) { return CString(std::to_wstring(value)); }

std::uint32_t CurrentStamp() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const unsigned long long hundredNs = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr unsigned long long kEpochSeconds = 11644473600ull;  // from 1601 to 1970
  const unsigned long long seconds = hundredNs / 10000000ull;
  if (seconds <= kEpochSeconds) return 0;
  const unsigned long long since1970 = seconds - kEpochSeconds;
  return since1970 > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(since1970);
}

bool SplitAtSeparator(CString& out, CString& text, const wchar_t* separator, bool takeAll) {
  const int position = text.Find(separator);
  if (position < 0) {
    if (takeAll) {
      out = text;
    } else {
      out.Empty();
    }
    return false;
  }
  out = text.Left(position);
  text = text.Mid(position + static_cast<int>(std::wcslen(separator)));
  return true;
}

SignInKeyParts SplitSignInKey(const CString& key) {
  SignInKeyParts parts;
  CString rest = key;
  SplitAtSeparator(parts.serverUrl, rest, kKeySeparator, false);
  SplitAtSeparator(parts.user, rest, kKeySeparator, false);
  CString protectedPassword;
  SplitAtSeparator(protectedPassword, rest, kKeySeparator, false);
  parts.password = CString(UnprotectValue(protectedPassword.str()));
  if (!key.IsEmpty()) parts.kindText = key.Right(1);
  const wchar_t last = parts.kindText.IsEmpty() ? L'\0' : parts.kindText[0];
  parts.kind = (last >= L'0' && last <= L'9') ? last - L'0' : 0;
  return parts;
}

bool HasUpperCase(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    if (IsAsciiUpper(text[i])) return true;
  }
  return false;
}

CString AsciiLower(const CString& text) {
  std::wstring lower = text.str();
  for (wchar_t& c : lower) c = AsciiLowerChar(c);
  return CString(std::move(lower));
}

}  // namespace vesko
