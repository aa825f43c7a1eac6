// Protection of passwords before they become part of stored preference keys.
#include "repository/protection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "platform/win/debug_output.h"
#include "platform/win/text.h"
#include "repository/local_files.h"
#include "repository/text.h"

namespace vesko {

namespace {

const char kKeyFileVariable[] = "VESKO_CONNECTOR_KEY_FILE";
const char kConfigFolderName[] = "vesko-archive-connector";
const char kKeyFileName[] = "protection.key";
const int kBlockSize = 16;

// The 128-bit key and the initialisation vector of one protect or unprotect call; wiped when
// it goes.
struct AesCbcCipher {
  std::array<unsigned char, 16> key{};
  std::array<unsigned char, 16> iv{};
  ~AesCbcCipher() {
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(iv.data(), iv.size());
  }
};

using KeyMaterial = std::array<unsigned char, 32>;

bool ReadExactly(int fd, unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  // The file must hold exactly the key material, nothing more.
  unsigned char extra;
  return read(fd, &extra, 1) == 0;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Creates every missing folder above the key file, private to the user.
void CreateParentFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
  }
}

// Opens the key file's folder, which must be a real folder of the user that nobody else may
// write to (another user could otherwise put a key file of their choosing in its place).
// -1 with `problem` set when it is not.
int OpenKeyFolder(const std::string& folder, std::string& problem) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    problem = errno == ENOENT ? "its folder is missing" : "its folder cannot be opened or is a link";
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
    problem = "its folder is not a folder";
  } else if (info.st_uid != geteuid()) {
    problem = "its folder belongs to another user";
  } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    problem = "its folder can be written by other users";
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

enum class KeyFileState { Read, Missing, Unusable };

// Reads the key file in the opened folder. It must be a regular file of the user that no one
// else may read or write, holding exactly the key material; a link is never followed.
KeyFileState ReadKeyFile(int folder, const std::string& name, KeyMaterial& material, std::string& problem) {
  // O_NONBLOCK: a pipe planted under the name must not hold the caller up.
  const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return KeyFileState::Missing;
    problem = errno == ELOOP ? "it is a link" : std::string("it cannot be opened: ") + std::strerror(errno);
    return KeyFileState::Unusable;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "it is not a regular file";
  } else if (info.st_uid != geteuid()) {
    problem = "it belongs to another user";
  } else if ((info.st_mode & 077) != 0) {
    problem = "other users may read or write it";
  } else if (info.st_size != static_cast<off_t>(material.size())) {
    problem = "it does not hold " + std::to_string(material.size()) + " bytes";
  } else if (!ReadExactly(fd, material.data(), material.size())) {
    problem = "it cannot be read whole";
  } else {
    close(fd);
    return KeyFileState::Read;
  }
  close(fd);
  return KeyFileState::Unusable;
}

// Writes fresh key material to a private temporary file and links it into place, so that a
// reader never sees a half-written key and a key that another process created first wins.
bool CreateKeyFile(int folder, const std::string& name) {
  KeyMaterial material;
  if (RAND_bytes(material.data(), static_cast<int>(material.size())) != 1) return false;
  const std::string temporary = name + ".new." + std::to_string(getpid());
  const int fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = false;
  if (fd >= 0) {
    written = WriteAll(fd, material.data(), material.size()) && fsync(fd) == 0;
    close(fd);
  }
  OPENSSL_cleanse(material.data(), material.size());
  if (written) linkat(folder, temporary.c_str(), folder, name.c_str(), 0);  // EEXIST: another process was first
  unlinkat(folder, temporary.c_str(), 0);
  return written;
}

// Reads the key material at `path`, making the key file on first use. False with `problem`
// set when the file or its folder is not fit to hold a key.
bool ObtainKeyMaterial(const std::string& path, KeyMaterial& material, std::string& problem) {
  std::string folderPath, name;
  SplitPath(path, folderPath, name);
  if (name.empty()) {
    problem = "it names a folder";
    return false;
  }
  CreateParentFolders(path);
  const int folder = OpenKeyFolder(folderPath, problem);
  if (folder < 0) return false;
  KeyFileState state = ReadKeyFile(folder, name, material, problem);
  if (state == KeyFileState::Missing) {
    if (CreateKeyFile(folder, name)) state = ReadKeyFile(folder, name, material, problem);
    if (state == KeyFileState::Missing) problem = "it could not be created";
  }
  close(folder);
  return state == KeyFileState::Read;
}

// A key file that cannot be used is said once per path and problem on the debugger's output:
// the passwords that depend on it are then neither stored nor read back.
std::mutex noticeMutex;
KeyFileNotice pendingNotice;  // guarded by noticeMutex

void ReportUnusableKeyFile(const std::string& path, const std::string& problem) {
  static std::set<std::string> reported;  // guarded by the caller's lock
  if (!reported.insert(path + '\n' + problem).second) return;
  {
    std::lock_guard<std::mutex> lock(noticeMutex);
    pendingNotice = KeyFileNotice{path, problem};
  }
  const std::string text = "Vesko Archive Connector: the protection key file " + path + " is not used, " + problem +
                           "; stored passwords can be neither protected nor read.";
  OutputDebugStringW(platform::FromUtf8(text).c_str());
}

// Loads the installation's key material, creating it on first use. Loaded material is kept
// for the life of the process, per key file path.
bool LoadKeyMaterial(AesCbcCipher& cipher) {
  static std::mutex mutex;
  static std::string loadedPath;
  static KeyMaterial loaded;
  static bool haveLoaded = false;

  const std::string path = ProtectionKeyFilePath();
  if (path.empty()) return false;

  std::lock_guard<std::mutex> lock(mutex);
  if (!haveLoaded || loadedPath != path) {
    KeyMaterial material;
    std::string problem;
    if (!ObtainKeyMaterial(path, material, problem)) {
      OPENSSL_cleanse(material.data(), material.size());
      ReportUnusableKeyFile(path, problem);
      return false;
    }
    loaded = material;
    loadedPath = path;
    haveLoaded = true;
    OPENSSL_cleanse(material.data(), material.size());
  }
  std::memcpy(cipher.key.data(), loaded.data(), 16);
  std::memcpy(cipher.iv.data(), loaded.data() + 16, 16);
  return true;
}

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// AES-128-CBC over whole blocks, without OpenSSL's own padding (the caller pads).
std::string RunCipher(const std::string& input, bool encrypt) {
  AesCbcCipher cipher;
  if (!LoadKeyMaterial(cipher)) return std::string();
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, cipher.key.data(), cipher.iv.data(),
                        encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
    return std::string();
  }
  std::string output(input.size() + kBlockSize, '\0');
  int written = 0;
  int finalWritten = 0;
  auto* out = reinterpret_cast<unsigned char*>(&output[0]);
  if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1) {
    return std::string();
  }
  output.resize(static_cast<size_t>(written + finalWritten));
  return output;
}

}  // namespace

KeyFileNotice TakeKeyFileNotice() {
  std::lock_guard<std::mutex> lock(noticeMutex);
  return std::exchange(pendingNotice, KeyFileNotice());
}

std::string ProtectionKeyFilePath() {
  if (const char* overridden = std::getenv(kKeyFileVariable); overridden && *overridden) return overridden;
  std::string configFolder;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    configFolder = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    configFolder = std::string(home) + "/.config";
  } else {
    return std::string();
  }
  return configFolder + "/" + kConfigFolderName + "/" + kKeyFileName;
}

std::string AesEncryptString(const std::string& plain) {
  const size_t padding = kBlockSize - plain.size() % kBlockSize;  // 1 to 16
  std::string block = plain;
  block.append(padding, static_cast<char>(padding));
  return RunCipher(block, true);
}

std::string AesDecryptString(const std::string& cipherText) {
  if (cipherText.empty() || cipherText.size() % kBlockSize != 0) return std::string();
  std::string plain = RunCipher(cipherText, false);
  if (plain.empty()) return plain;
  // The padding is 1 to 16 bytes that each hold its length; anything else is a value damaged
  // or protected under another key, and gives nothing rather than a password of garbage.
  const size_t padding = static_cast<unsigned char>(plain.back());
  if (padding < 1 || padding > static_cast<size_t>(kBlockSize) ||
      plain.find_first_not_of(plain.back(), plain.size() - padding) != std::string::npos) {
    return std::string();
  }
  plain.resize(plain.size() - padding);
  // The text ends at its first NUL byte, and must be UTF-8.
  const size_t nul = plain.find('\0');
  if (nul != std::string::npos) plain.resize(nul);
  if (!IsValidUtf8(plain)) return std::string();
  return plain;
}

std::wstring ProtectValue(const std::wstring& plain) {
  const std::string cipherText = AesEncryptString(WideToUtf8(plain));
  if (cipherText.empty()) return std::wstring();
  return Utf8ToWide(Base64Encode(cipherText));
}

std::wstring UnprotectValue(const std::wstring& protectedValue) {
  return Utf8ToWide(AesDecryptString(Base64Decode(WideToUtf8(protectedValue))));
}

}  // namespace vesko
