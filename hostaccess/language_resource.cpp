// The host's resource and language service for this plug-in.
#include "hostaccess/language_resource.h"

#include <mutex>
#include <vector>

#include "hostaccess/host_api.h"
#include "resources/resource_ids.h"

namespace vesko {

namespace {

// The instance once it is made, and whether its editor has gone since (ForgetEditor).
std::mutex ReopenLock;
LanguageResource* Made = nullptr;
bool ReopenPending = false;

}  // namespace

LanguageResource& LanguageResource::Instance() {
  // Thread-safe one-time construction; the destructor runs at process exit.
  static LanguageResource instance;
  std::lock_guard<std::mutex> lock(ReopenLock);
  if (ReopenPending) {
    ReopenPending = false;
    instance.Open();
  }
  return instance;
}

LanguageResource::LanguageResource() {
  Open();
  std::lock_guard<std::mutex> lock(ReopenLock);
  Made = this;
}

void LanguageResource::Open() {
  handle_ = CallHost(hostfn::ResOpen, reinterpret_cast<HostModuleInstance>(GetModuleInstance()));
  CallHost(hostfn::ResSetLanguage, handle_, CallHost(hostfn::ResGetLanguage));
}

void LanguageResource::ForgetEditor() {
  std::lock_guard<std::mutex> lock(ReopenLock);
  if (Made == nullptr) return;  // never opened: the first use opens it anyway
  Made->handle_ = 0;
  ReopenPending = true;
}

LanguageResource::~LanguageResource() { Release(); }

void LanguageResource::Release() {
  if (handle_ == 0) return;
  CallHost(hostfn::ResClose, handle_);
  handle_ = 0;
}

CString LanguageResource::LoadString(UINT id) const {
  const int id32 = static_cast<int>(id);
  const int bytes = CallHost(hostfn::ResLoadString, handle_, id32, static_cast<wchar_t*>(nullptr), 0);
  if (bytes <= 0) return CString();
  // Room for every whole character the host reports plus a terminating zero, whatever the
  // size: a size that is not a whole number of characters is rounded down.
  std::vector<wchar_t> buffer(static_cast<size_t>(bytes) / sizeof(wchar_t) + 1, L'\0');
  CallHost(hostfn::ResLoadString, handle_, id32, buffer.data(), bytes);
  buffer.back() = L'\0';
  return CString(buffer.data());
}

void LanguageResource::PrepareDialog(HWND dialog, UINT templateId) const {
  const auto window = reinterpret_cast<HostWindow>(dialog);
  CallHost(hostfn::ResTranslateDialog, handle_, window, static_cast<int>(templateId));
  CallHost(hostfn::ThemeWindow, window);
}

void LanguageResource::TranslateMenu(HostWord menu, UINT menuId) const {
  CallHost(hostfn::ResTranslateMenu, handle_, menu, static_cast<int>(menuId));
}

HINSTANCE GetModuleInstance() { return AfxGetResourceHandle(); }

CString GetServiceDisplayName(int serverKind) {
  const bool archive = serverKind == 0 || serverKind == 1;
  return LanguageResource::Instance().LoadString(archive ? res::kStrArchiveDisplayName : res::kStrAlfrescoDisplayName);
}

}  // namespace vesko
