// Tables 17 and 18: byte and wide string objects. Plug-ins use them from worker threads too;
// one string object is used by one thread at a time.
#include <cstring>
#include <cwchar>

#include "platform/host/host.h"

namespace vhost {
namespace {

Host& H() { return Host::Current(); }

HostHandle ByteStringNew() { return H().byteStrings.Add(std::make_shared<std::string>()); }

HostHandle ByteStringNewFromText(const char* text, int length) {
  if (!text) return ByteStringNew();
  std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
  return H().byteStrings.Add(std::make_shared<std::string>(text, n));
}

HostHandle ByteStringFromWide(HostHandle wide) {
  auto source = H().wideStrings.Get(wide);
  if (!source) return 0;
  return H().byteStrings.Add(std::make_shared<std::string>(Narrow(*source)));
}

void ByteStringRelease(HostHandle string) { H().byteStrings.Remove(string); }

void ByteStringCopy(HostHandle destination, HostHandle source) {
  auto to = H().byteStrings.Get(destination);
  auto from = H().byteStrings.Get(source);
  if (to && from) *to = *from;
}

const char* ByteStringGetText(HostHandle string) {
  auto s = H().byteStrings.Get(string);
  return s ? s->c_str() : "";
}

HostHandle WideStringNew() { return H().wideStrings.Add(std::make_shared<std::wstring>()); }

HostHandle WideStringNewFromText(const wchar_t* text, int length) {
  if (!text) return WideStringNew();
  std::size_t n = length < 0 ? std::wcslen(text) : static_cast<std::size_t>(length);
  return H().wideStrings.Add(std::make_shared<std::wstring>(text, n));
}

void WideStringRelease(HostHandle string) { H().wideStrings.Remove(string); }

void WideStringSetText(HostHandle string, const wchar_t* text) {
  if (auto s = H().wideStrings.Get(string)) *s = WideOrEmpty(text);
}

const wchar_t* WideStringGetText(HostHandle string) {
  auto s = H().wideStrings.Get(string);
  return s ? s->c_str() : L"";
}

}  // namespace

void ServeStrings(FunctionRegistry& r) {
  Serve<hostfn::ByteStringNew, &ByteStringNew>(r, "ByteStringNew", Threads::Any);
  Serve<hostfn::ByteStringNewFromText, &ByteStringNewFromText>(r, "ByteStringNewFromText", Threads::Any);
  Serve<hostfn::ByteStringFromWide, &ByteStringFromWide>(r, "ByteStringFromWide", Threads::Any);
  Serve<hostfn::ByteStringRelease, &ByteStringRelease>(r, "ByteStringRelease", Threads::Any);
  Serve<hostfn::ByteStringCopy, &ByteStringCopy>(r, "ByteStringCopy", Threads::Any);
  Serve<hostfn::ByteStringGetText, &ByteStringGetText>(r, "ByteStringGetText", Threads::Any);
  Serve<hostfn::WideStringNew, &WideStringNew>(r, "WideStringNew", Threads::Any);
  Serve<hostfn::WideStringNewFromText, &WideStringNewFromText>(r, "WideStringNewFromText", Threads::Any);
  Serve<hostfn::WideStringRelease, &WideStringRelease>(r, "WideStringRelease", Threads::Any);
  Serve<hostfn::WideStringSetText, &WideStringSetText>(r, "WideStringSetText", Threads::Any);
  Serve<hostfn::WideStringGetText, &WideStringGetText>(r, "WideStringGetText", Threads::Any);
}

}  // namespace vhost
