// Module resources as data.
#include "platform/win/resources.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace platform {
namespace {

// Keeps the resources that modules register in one process-wide list and answers look-ups by
// module handle and id. A ResourceRegistration adds an entry when built and takes it out when
// destroyed; the look-ups walk the list under the same mutex and hand back copies, so a result
// stays valid after its module withdraws.
struct Entry {
  HINSTANCE module;
  unsigned long serial;
  ModuleResources resources;
};

struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;  // in registration order; a later one wins on the same id
  unsigned long nextSerial = 1;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives every module's static destructors
  return *r;
}

// Walks from newest to oldest and goes on past a registration of the module that lacks the id.
// pick runs with the mutex held and must not call the registry functions here, since std::mutex is
// not recursive.
template <typename T, typename Pick>
std::optional<T> findLatest(HINSTANCE module, Pick pick) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it) {
    if (it->module != module) continue;
    if (auto found = pick(it->resources)) return found;
  }
  return std::nullopt;
}

// Within one registration the first item with the id wins, unlike across registrations, where the
// last one does.
template <typename T>
std::optional<T> findById(const std::vector<T>& items, UINT id) {
  for (const T& item : items)
    if (item.id == id) return item;
  return std::nullopt;
}

}  // namespace

ResourceRegistration::ResourceRegistration(HINSTANCE module, ModuleResources resources) : module_(module) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The serial tells several registrations of one module apart, so the destructor removes just its
  // own entry.
  serial_ = r.nextSerial++;
  r.entries.push_back(Entry{module, serial_, std::move(resources)});
}

ResourceRegistration::~ResourceRegistration() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.entries.erase(
      std::remove_if(r.entries.begin(), r.entries.end(), [this](const Entry& e) { return e.serial == serial_; }),
      r.entries.end());
}

std::optional<std::wstring> FindString(HINSTANCE module, UINT id) {
  return findLatest<std::wstring>(module, [id](const ModuleResources& res) {
    auto it = res.strings.find(id);
    return it == res.strings.end() ? std::nullopt : std::optional<std::wstring>(it->second);
  });
}

std::optional<DialogTemplate> FindDialogTemplate(HINSTANCE module, UINT id) {
  return findLatest<DialogTemplate>(module, [id](const ModuleResources& res) { return findById(res.dialogs, id); });
}

std::optional<MenuTemplate> FindMenuTemplate(HINSTANCE module, UINT id) {
  return findLatest<MenuTemplate>(module, [id](const ModuleResources& res) { return findById(res.menus, id); });
}

std::optional<ImageResource> FindImage(HINSTANCE module, UINT id) {
  return findLatest<ImageResource>(module, [id](const ModuleResources& res) { return findById(res.images, id); });
}

std::vector<UINT> StringIds(HINSTANCE module) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::vector<UINT> ids;
  for (const Entry& e : r.entries)
    if (e.module == module)
      for (const auto& s : e.resources.strings) ids.push_back(s.first);
  // Two registrations may hold the same id; unique drops only adjacent duplicates, so the sort
  // must come first.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

HINSTANCE ModuleInstanceOf(const void* address) {
  Dl_info info;
  // dladdr returns 0 when no loaded object contains the address.
  if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

}  // namespace platform
