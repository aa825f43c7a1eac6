// Protection of passwords before they become part of stored preference keys.
//
// AES-128 in CBC mode with a key and an initialisation vector that belong to the
// installation: the key file holds 32 random bytes (the key, then the IV) and is created on
// first use with mode 0600, in $XDG_CONFIG_HOME (or ~/.config) under
// "vesko-archive-connector/protection.key". The environment variable
// VESKO_CONNECTOR_KEY_FILE names another file. The key material is never logged or shown.
//
// Protection is deterministic -- the same text always gives the same protected value, since
// protected values are parts of stored keys that must be found again. A protected value is
// base64 (with a CR LF after every 76 characters) of the cipher text of the UTF-8 text padded
// with p bytes of value p (1 to 16). Nothing here throws.
//
// The key file is used only when it is a regular file of the user (never a link), that no
// other user may read or write, of exactly 32 bytes, in a folder of the user that no other
// user may write to. Without a usable key file both directions give empty text, and the
// problem is said once on the debugger's output and kept for the user (TakeKeyFileNotice).
#pragma once

#include <string>

namespace vesko {

std::wstring ProtectValue(const std::wstring& plain);
std::wstring UnprotectValue(const std::wstring& protectedValue);

// The byte-level halves: padding + AES-128-CBC, and the reverse. Decryption gives empty text
// when the cipher text is empty or not a whole number of blocks, when the padding is not 1 to
// 16 bytes that each hold its length, or when the text (up to its first NUL) is not UTF-8.
std::string AesEncryptString(const std::string& plain);
std::string AesDecryptString(const std::string& cipher);

// Where the key file is looked for (see above); empty when no home folder is known.
std::string ProtectionKeyFilePath();

// What is wrong with a key file that could not be used, with its path, for telling the user:
// once per key file and problem, the first time it is asked after the problem was met;
// otherwise empty text. The path and problem are empty when there is nothing to tell.
struct KeyFileNotice {
  std::string path;
  std::string problem;
};
KeyFileNotice TakeKeyFileNotice();

}  // namespace vesko
