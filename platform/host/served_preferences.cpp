// Preference functions of table 20, typed values (table 9) and the preference root (149).
// Plug-ins read and write the preferences of table 20 from worker threads too; typed values and
// the root serve the UI thread only.
#include "platform/host/host.h"

namespace vhost {
namespace {

Host& H() { return Host::Current(); }

bool SetString(HostHandle handle, const std::wstring& text) {
  auto s = H().wideStrings.Get(handle);
  if (!s) return false;
  *s = text;
  return true;
}

int PrefSetString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  if (!section || !key) return 0;
  H().preferences().Set(section, key, WideOrEmpty(value));
  return 1;
}

int PrefGetString(const wchar_t* section, const wchar_t* key, HostHandle string) {
  if (!section || !key) return 0;
  auto value = H().preferences().Get(section, key);
  if (!value) return 0;
  return SetString(string, *value) ? 1 : 0;
}

int PrefGetKeyCount(const wchar_t* section) {
  return section ? static_cast<int>(H().preferences().Keys(section).size()) : 0;
}

int PrefGetKeyName(const wchar_t* section, int index, HostHandle string) {
  if (!section || index < 0) return 0;
  auto keys = H().preferences().Keys(section);
  if (static_cast<std::size_t>(index) >= keys.size()) return 0;
  return SetString(string, keys[static_cast<std::size_t>(index)]) ? 1 : 0;
}

int PrefRemoveSection(const wchar_t* section) { return section && H().preferences().RemoveSection(section) ? 1 : 0; }

int PrefRemoveKey(const wchar_t* section, const wchar_t* key) {
  return section && key && H().preferences().RemoveKey(section, key) ? 1 : 0;
}

HostHandle ValueNew() { return H().values.Add(std::make_shared<Value>()); }

int ValueGetCount(HostHandle value) {
  auto v = H().values.Get(value);
  return v ? static_cast<int>(v->strings.size()) : 0;
}

int ValueGetString(HostHandle value, int index, HostHandle string) {
  auto v = H().values.Get(value);
  if (!v || index < 0 || static_cast<std::size_t>(index) >= v->strings.size()) return 0;
  return SetString(string, v->strings[static_cast<std::size_t>(index)]) ? 1 : 0;
}

HostHandle ConfigGetRoot() {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (!H().configRoot) H().configRoot = H().configRoots.Add(std::make_shared<int>(0));
  return H().configRoot;
}

// The store keeps (path, section) as one section named path + "\" + section.
int ConfigReadValue(HostHandle root, const wchar_t* path, const wchar_t* section, const wchar_t* key, const char* type,
                    HostHandle* value) {
  if (!H().configRoots.Get(root) || !path || !section || !key || !value) return 0;
  if (NarrowOrEmpty(type) != "String") {
    ReportProblem("preference value of type \"" + NarrowOrEmpty(type) + "\" asked for; only String is kept");
    return 0;
  }
  auto v = H().values.Get(*value);
  if (!v) return 0;
  v->strings.clear();
  auto text = H().preferences().Get(std::wstring(path) + L"\\" + section, key);
  if (!text) return 0;
  v->strings.push_back(*text);
  return 1;
}

}  // namespace

void ServePreferences(FunctionRegistry& r) {
  Serve<hostfn::PrefSetString, &PrefSetString>(r, "PrefSetString", Threads::Any);
  Serve<hostfn::PrefGetString, &PrefGetString>(r, "PrefGetString", Threads::Any);
  Serve<hostfn::PrefGetKeyCount, &PrefGetKeyCount>(r, "PrefGetKeyCount", Threads::Any);
  Serve<hostfn::PrefGetKeyName, &PrefGetKeyName>(r, "PrefGetKeyName", Threads::Any);
  Serve<hostfn::PrefRemoveSection, &PrefRemoveSection>(r, "PrefRemoveSection", Threads::Any);
  Serve<hostfn::PrefRemoveKey, &PrefRemoveKey>(r, "PrefRemoveKey", Threads::Any);
  Serve<hostfn::ValueNew, &ValueNew>(r, "ValueNew");
  Serve<hostfn::ValueGetCount, &ValueGetCount>(r, "ValueGetCount");
  Serve<hostfn::ValueGetString, &ValueGetString>(r, "ValueGetString");
  Serve<hostfn::ConfigGetRoot, &ConfigGetRoot>(r, "ConfigGetRoot");
  Serve<hostfn::ConfigReadValue, &ConfigReadValue>(r, "ConfigReadValue");
}

}  // namespace vhost
