// A remembered server location (a document, or the folder that holds one) and the key texts
// that name locations and accounts in the host's preferences, recent lists and places.
//
// The location key joins seven fields with "#{SMX}": user, protected password, server URL,
// repository id, CMIS user, path and the edition code ("0" archive, "2" Alfresco). Nothing in
// the values is escaped, so an entry whose fields hold the separator itself cannot be keyed
// (see HoldsKeySeparator). The same fields always give the same key.
#pragma once

#include <cstdint>

#include "platform/mfc/mfc.h"

namespace vesko {

// The separator of both key texts.
extern const wchar_t* const kKeySeparator;

class LocationEntry {
 public:
  // Sets every field but Section; User and ServerUrl are kept in lower case (A to Z only).
  void Assign(int isFile, const CString& user, const CString& password, const CString& serverUrl,
              const CString& repositoryId, const CString& cmisUser, const CString& path, int kind, std::uint32_t stamp);

  // The location key.
  CString ToKey() const;
  // Sets IsFile and, when the key holds the separator, every field of the key; Section and
  // Stamp are left as they are.
  void FromKey(int isFile, const CString& key);
  // Reads a stored stamp; a text that is not an unsigned 32-bit decimal number leaves Stamp.
  void ParseStamp(const CString& text);

  // Whether both entries name one location: the same sort, edition, and path, users,
  // repository and server ignoring the case of A to Z. Password, Section and Stamp play no part.
  bool SameLocation(const LocationEntry& other) const;
  // Whether a field that goes into the key as it is holds the separator; such an entry would
  // read back as a different one and is never remembered.
  bool HoldsKeySeparator() const;

  int IsFile = 0;
  CString Path;
  CString User;
  CString CmisUser;
  CString Password;  // plain text in memory, protected in the key
  CString RepositoryId;
  CString ServerUrl;
  CString Section;  // the preference section the entry was read from; not part of the key
  int Kind = 0;
  std::uint32_t Stamp = 0;
};

// The stored form of a stamp: unsigned decimal, no sign, separators or leading zeros.
CString FormatStamp(std::uint32_t value);
// The stamp of an entry made now: wall-clock seconds since 1970 (UTC), so that an entry made
// after a restart still sorts above older ones.
std::uint32_t CurrentStamp();

// One step of reading a key: the text before the first separator goes to `out` and `text`
// keeps what follows it. Without a separator `out` gets the whole text when takeAll is set,
// else nothing, and `text` is unchanged. Returns whether the separator was found.
bool SplitAtSeparator(CString& out, CString& text, const wchar_t* separator, bool takeAll);

// The parts of an account key (server URL, lower-case user, protected password, edition code).
struct SignInKeyParts {
  CString serverUrl;
  CString user;
  CString password;  // unprotected
  CString kindText;  // the key's last character
  int kind = 0;      // kindText as a digit, 0 when it is none
};
SignInKeyParts SplitSignInKey(const CString& key);

// Whether the text holds a letter from A to Z.
bool HasUpperCase(const CString& text);
// A to Z made a to z; every other character stays.
CString AsciiLower(const CString& text);

}  // namespace vesko
