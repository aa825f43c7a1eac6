// The editor's preference store: sections of keys with text values, kept in insertion order
// (replacing a value keeps its place) and persisted to a text file in the editor's
// configuration folder. Any character may appear in a section, key or value; the file escapes
// what would otherwise break its lines ("\", "=", "#", "[", "]", CR, LF and other controls).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vhost {

class PreferenceStore {
 public:
  PreferenceStore() = default;
  // Loads the file when it exists; every change is written back to it at once.
  explicit PreferenceStore(std::string filePath);

  void Set(const std::wstring& section, const std::wstring& key, const std::wstring& value);
  std::optional<std::wstring> Get(const std::wstring& section, const std::wstring& key) const;
  std::vector<std::wstring> Keys(const std::wstring& section) const;
  bool RemoveKey(const std::wstring& section, const std::wstring& key);
  bool RemoveSection(const std::wstring& section);

  const std::string& filePath() const { return filePath_; }
  // Error text of the last failed load or save; empty when none.
  std::string lastError() const;

  // The file format, for tests.
  static std::string Escape(const std::wstring& text);
  static std::wstring Unescape(const std::string& text);

 private:
  struct Section {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> keys;
  };
  Section* FindSection(const std::wstring& name);
  const Section* FindSection(const std::wstring& name) const;
  void Load();
  void SaveLocked();

  std::string filePath_;
  mutable std::mutex mutex_;
  std::vector<Section> sections_;
  std::string lastError_;
};

// Writes the content to a fresh temporary file of a name nobody else has, beside the target,
// with the old file's mode (the usual mode for new files when there is none), and renames it
// over the target, so that a failed write never loses what the file held and leaves no
// temporary behind. False, with the reason in error, when it fails.
bool WriteFileReplacing(const std::string& path, const std::string& content, std::string* error);

}  // namespace vhost
