// The editor's preference store.
#include "platform/host/preference_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/win/text.h"

namespace vhost {
namespace {

// Finds the first '=' or ']' that is not escaped.
std::size_t FindUnescaped(const std::string& line, char wanted, std::size_t from) {
  // A backslash hides the character after it, whichever that is, so an escaped backslash never
  // hides a separator that follows. In "a\=b=1" the scan skips indexes 1 and 2 and returns 4, the
  // "=" that splits key from value.
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
      continue;
    }
    if (line[i] == wanted) return i;
  }
  return std::string::npos;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const std::string& content, std::string* error) {
  // Reads errno when called, so the paths that unlink the temporary first put the saved errno back
  // before they come here.
  auto fail = [&](const std::string& what) {
    if (error) *error = what + " " + path + ": " + std::strerror(errno);
    return false;
  };
  // The replacement keeps the old file's mode; a new file gets the usual mode for new files.
  struct stat old {};
  const bool replacing = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  // A name nobody else has, beside the target, made afresh: a file or a link planted under a
  // guessable name is never written through.
  const std::size_t slash = path.rfind('/');
  // The path "/conf/prefs" gives the prefix "/conf/.prefs."; a path without a slash gives a name
  // in the current folder. Staying in the target's folder keeps both names on one file system,
  // which rename needs.
  const std::string prefix = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
                             path.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
  std::random_device random;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    temporary = prefix + suffix + ".saving";
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; any other error, such as a missing folder,
    // would come back with each new name.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail("cannot write");

  // The mode given to open is cut by the umask, so the old mode is set explicitly. The mask 07777
  // drops the file-type bits of st_mode. A failure here skips the writing and ends in the cleanup
  // below.
  bool written = !replacing || fchmod(fd, old.st_mode & 07777) == 0;
  // write may take fewer bytes than asked: if 4 of 10 go through, the next call starts at offset 4
  // with 6 left. Empty content skips the loop and produces an empty file.
  for (std::size_t done = 0; written && done < content.size();) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero return sets no errno, and the message needs a reason.
      if (n == 0) errno = EIO;
      written = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // close can report a write error that was held back, so it has to be checked before the rename
  // touches the target.
  if (close(fd) != 0) written = false;
  if (!written) {
    const int cause = errno;
    unlink(temporary.c_str());
    errno = cause;
    return fail("cannot write");
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int cause = errno;
    unlink(temporary.c_str());
    errno = cause;
    return fail("cannot replace");
  }
  return true;
}

// Load takes no lock: no other thread can reach the store during construction.
PreferenceStore::PreferenceStore(std::string filePath) : filePath_(std::move(filePath)) { Load(); }

// Works on UTF-8 bytes. The bytes of a multi-byte character are all 0x80 or above, so they match
// no case and pass through unchanged.
std::string PreferenceStore::Escape(const std::wstring& text) {
  std::string out;
  for (char c : platform::ToUtf8(text)) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '=': out += "\\="; break;
      case '#': out += "\\#"; break;
      case '[': out += "\\["; break;
      case ']': out += "\\]"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        // The remaining controls become a backslash, "x" and two hex digits: byte 0x01 is written
        // as "\x01".
        if (u < 0x20 || u == 0x7F) {
          char hex[8];
          snprintf(hex, sizeof hex, "\\x%02X", u);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Undoes Escape byte by byte and converts from UTF-8 only at the end, once multi-byte characters
// are whole again.
std::wstring PreferenceStore::Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'x':
        // Here i stands on the "x", so both digits must lie at i + 1 and i + 2. With fewer left,
        // the escape adds nothing.
        if (i + 2 < text.size()) {
          out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
          i += 2;
        }
        break;
      // Covers the escaped backslash, "=", "#", "[" and "]": the backslash goes, the character
      // stays.
      default: out += c;
    }
  }
  return platform::FromUtf8(out);
}

// The result points into sections_, so it holds only until a section is added or removed, and only
// while the caller keeps the mutex.
PreferenceStore::Section* PreferenceStore::FindSection(const std::wstring& name) {
  for (Section& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

const PreferenceStore::Section* PreferenceStore::FindSection(const std::wstring& name) const {
  for (const Section& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

void PreferenceStore::Set(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back(Section{section, {}});
    s = &sections_.back();
  }
  bool replaced = false;
  // The loop does not stop at the first match: Load can bring in the same key twice, and each copy
  // takes the new value.
  for (auto& entry : s->keys)
    if (entry.first == key) {
      entry.second = value;
      replaced = true;
    }
  if (!replaced) s->keys.emplace_back(key, value);
  SaveLocked();
}

// Returns a copy, which stays valid after the lock is released. A key with an empty value gives an
// empty string, not nullopt.
std::optional<std::wstring> PreferenceStore::Get(const std::wstring& section, const std::wstring& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const Section* s = FindSection(section))
    for (const auto& entry : s->keys)
      if (entry.first == key) return entry.second;
  return std::nullopt;
}

std::vector<std::wstring> PreferenceStore::Keys(const std::wstring& section) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::wstring> out;
  if (const Section* s = FindSection(section))
    for (const auto& entry : s->keys) out.push_back(entry.first);
  return out;
}

// Removing the last key leaves the empty section in place. When nothing matches, the file is not
// rewritten.
bool PreferenceStore::RemoveKey(const std::wstring& section, const std::wstring& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  Section* s = FindSection(section);
  if (!s) return false;
  for (auto it = s->keys.begin(); it != s->keys.end(); ++it)
    if (it->first == key) {
      s->keys.erase(it);
      SaveLocked();
      return true;
    }
  return false;
}

bool PreferenceStore::RemoveSection(const std::wstring& section) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = sections_.begin(); it != sections_.end(); ++it)
    if (it->name == section) {
      sections_.erase(it);
      SaveLocked();
      return true;
    }
  return false;
}

std::string PreferenceStore::lastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

void PreferenceStore::Load() {
  std::ifstream in(filePath_, std::ios::binary);
  if (!in) return;  // no file yet: an empty store
  std::string line;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    // Strips the CR of a CRLF line end. A CR that belongs to a value is stored as "\r" and is not
    // affected.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      std::size_t end = FindUnescaped(line, ']', 1);
      if (end == std::string::npos) {
        lastError_ = "malformed section line in " + filePath_;
        // Without a current section, the keys that follow are rejected instead of landing in the
        // section before.
        current = nullptr;
        continue;
      }
      std::wstring name = Unescape(line.substr(1, end - 1));
      // A section name that appears again continues the earlier section, so names stay unique in
      // sections_.
      current = FindSection(name);
      if (!current) {
        sections_.push_back(Section{name, {}});
        current = &sections_.back();
      }
      continue;
    }
    std::size_t equals = FindUnescaped(line, '=', 0);
    if (!current || equals == std::string::npos) {
      lastError_ = "malformed key line in " + filePath_;
      continue;
    }
    current->keys.emplace_back(Unescape(line.substr(0, equals)), Unescape(line.substr(equals + 1)));
  }
}

// The caller must hold mutex_, which is not recursive. The whole store is written out each time;
// if that fails, the change stays in memory and lastError_ has the reason.
void PreferenceStore::SaveLocked() {
  // A default-constructed store has no path and lives in memory only.
  if (filePath_.empty()) return;
  std::ostringstream out;
  out << "# Vesko PDF Editor preferences\n";
  for (const Section& s : sections_) {
    out << '[' << Escape(s.name) << "]\n";
    for (const auto& entry : s.keys) out << Escape(entry.first) << '=' << Escape(entry.second) << '\n';
  }
  std::string error;
  if (!WriteFileReplacing(filePath_, out.str(), &error)) lastError_ = error;
}

}  // namespace vhost
