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

bool ReadKeyFile(const std::string& path, KeyMaterial& material) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ReadExactly(fd, material.data(), material.size());
  close(fd);
  return ok;
}

// Creates every missing folder above the key file, private to the user.
void CreateParentFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
  }
}

// Writes fresh key material to a private temporary file and links it into place, so that a
// reader never sees a half-written key and a key that another process created first wins.
bool CreateKeyFile(const std::string& path) {
  CreateParentFolders(path);
  KeyMaterial material;
  if (RAND_bytes(material.data(), static_cast<int>(material.size())) != 1) return false;
  const std::string temporary = path + ".new." + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool written = false;
  if (fd >= 0) {
    written = WriteAll(fd, material.data(), material.size()) && fsync(fd) == 0;
    close(fd);
  }
  OPENSSL_cleanse(material.data(), material.size());
  if (written) link(temporary.c_str(), path.c_str());  // EEXIST: another process was first
  unlink(temporary.c_str());
  return written;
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
    bool ok = ReadKeyFile(path, material);
    if (!ok && access(path.c_str(), F_OK) != 0 && CreateKeyFile(path)) ok = ReadKeyFile(path, material);
    if (!ok) return false;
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
  const size_t padding = static_cast<unsigned char>(plain.back());
  size_t length = plain.size();
  if (padding <= static_cast<size_t>(kBlockSize)) length -= padding;
  // The text ends at its first NUL byte.
  const size_t nul = plain.find('\0');
  if (nul < length) length = nul;
  plain.resize(length);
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
