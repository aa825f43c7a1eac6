// Table 0 (function tables) and the editor's own "login" table.
#include "platform/abi/login_table.h"
#include "platform/host/host.h"
#include "platform/mfc/cstring.h"

namespace vhost {
namespace {

Host& H() { return Host::Current(); }

HostHandle HftNew(int entryCount) {
  if (entryCount < 0 || entryCount > 4096) {
    ReportProblem("function table of " + std::to_string(entryCount) + " entries refused");
    return 0;
  }
  auto table = std::make_shared<FunctionTable>();
  table->entries.assign(static_cast<std::size_t>(entryCount), nullptr);
  return H().functionTables.Add(table);
}

int HftRegister(const char* name, int version, HostHandle hft) {
  auto table = H().functionTables.Get(hft);
  if (!table || !name || !*name) return 0;
  for (auto& [handle, other] : H().functionTables.Live())
    if (handle != hft && other->name == name && other->version == version) return 0;
  table->name = name;
  table->version = version;
  return 1;
}

HostHandle HftFind(const char* name, int version) {
  if (!name) return 0;
  for (auto& [handle, table] : H().functionTables.Live())
    if (table->name == name && table->version == version) return handle;
  return 0;
}

int HftSetEntry(HostHandle hft, int index, HostFunction entry) {
  auto table = H().functionTables.Get(hft);
  if (!table) return 0;
  if (index < 0 || static_cast<std::size_t>(index) >= table->entries.size()) {
    ReportProblem("entry " + std::to_string(index) + " set outside function table \"" + table->name + "\"");
    return 0;
  }
  table->entries[static_cast<std::size_t>(index)] = entry;
  return 1;
}

HostFunction HftGetEntry(HostHandle hft, int index) {
  auto table = H().functionTables.Get(hft);
  if (!table || index < 0 || static_cast<std::size_t>(index) >= table->entries.size()) return nullptr;
  return table->entries[static_cast<std::size_t>(index)];
}

// ---- "login" ----
// Entries are logged under table -1 with their entry number.
inline constexpr auto LoginGetAccountToken = hostfn::Def<void(void*, void*)>(-1, loginfn::GetAccountToken.index);
inline constexpr auto LoginSetLoginCallback =
    hostfn::Def<void(HostLoginNotifyProc)>(-1, loginfn::SetLoginCallback.index);
inline constexpr auto LoginSetLogoutCallback =
    hostfn::Def<void(HostLoginNotifyProc)>(-1, loginfn::SetLogoutCallback.index);
inline constexpr auto LoginGetAccountPassword = hostfn::Def<void(void*, void*)>(-1, loginfn::GetAccountPassword.index);

void GetAccountToken(void* email, void* token) {
  const Host::Account& account = H().account();
  if (email) *static_cast<CString*>(email) = account.email.c_str();
  if (token) *static_cast<CString*>(token) = account.token.c_str();
}

void GetAccountPassword(void* email, void* password) {
  const Host::Account& account = H().account();
  if (email) *static_cast<CString*>(email) = account.email.c_str();
  if (password) *static_cast<CString*>(password) = account.password.c_str();
}

void SetLoginCallback(HostLoginNotifyProc proc) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  H().loginCallback = proc;
}

void SetLogoutCallback(HostLoginNotifyProc proc) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  H().logoutCallback = proc;
}

template <const auto& Def, auto Impl>
HostFunction Entry() {
  using Pointer = typename std::decay_t<decltype(Def)>::Pointer;
  return reinterpret_cast<HostFunction>(&Thunk<Def, Pointer, Impl>::Call);
}

void PublishLoginTable() {
  HostHandle table = HftNew(loginfn::kEntryCount);
  HftRegister(loginfn::kTableName, loginfn::kTableVersion, table);
  HftSetEntry(table, loginfn::GetAccountToken.index, Entry<LoginGetAccountToken, &GetAccountToken>());
  HftSetEntry(table, loginfn::SetLoginCallback.index, Entry<LoginSetLoginCallback, &SetLoginCallback>());
  HftSetEntry(table, loginfn::SetLogoutCallback.index, Entry<LoginSetLogoutCallback, &SetLogoutCallback>());
  HftSetEntry(table, loginfn::GetAccountPassword.index, Entry<LoginGetAccountPassword, &GetAccountPassword>());
  H().loginTable = table;
}

}  // namespace

void ServeFunctionTables(FunctionRegistry& r) {
  Serve<hostfn::HftNew, &HftNew>(r, "HftNew");
  Serve<hostfn::HftRegister, &HftRegister>(r, "HftRegister");
  Serve<hostfn::HftFind, &HftFind>(r, "HftFind");
  Serve<hostfn::HftSetEntry, &HftSetEntry>(r, "HftSetEntry");
  Serve<hostfn::HftGetEntry, &HftGetEntry>(r, "HftGetEntry");
  if (Host::Current().options().loginTable) PublishLoginTable();
}

}  // namespace vhost
