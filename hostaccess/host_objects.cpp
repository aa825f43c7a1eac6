// Holders of host-owned objects.
#include "hostaccess/host_objects.h"

#include "hostaccess/host_api.h"
#include "hostaccess/language_resource.h"

namespace vesko {

HostWideString::HostWideString() : handle_(CallHost(hostfn::WideStringNew)) {}

HostWideString::~HostWideString() {
  if (handle_ != 0) CallHost(hostfn::WideStringRelease, handle_);
}

CString HostWideString::Text() const { return CString(CallHost(hostfn::WideStringGetText, handle_)); }

void HostWideString::Clear() { CallHost(hostfn::WideStringSetText, handle_, L""); }

HostByteString::HostByteString() : handle_(CallHost(hostfn::ByteStringNew)) {}

HostByteString::~HostByteString() {
  if (handle_ != 0) CallHost(hostfn::ByteStringRelease, handle_);
}

std::string HostByteString::Text() const {
  const char* text = CallHost(hostfn::ByteStringGetText, handle_);
  return text ? std::string(text) : std::string();
}

HostHandle LoadResourceBitmap(UINT resourceId) {
  return CallHost(hostfn::BitmapLoadResource, reinterpret_cast<HostModuleInstance>(GetModuleInstance()),
                  static_cast<std::uint16_t>(resourceId));
}

HostBitmap::HostBitmap(UINT resourceId) {
  LanguageResource::Instance();
  handle_ = LoadResourceBitmap(resourceId);
}

int HostBitmap::Release() {
  if (handle_ == 0) return 0;
  const int result = CallHost(hostfn::BitmapRelease, handle_);
  handle_ = 0;
  return result;
}

}  // namespace vesko
