// Tables 2 (bitmaps) and 21 (resources and language): the module's own resources, as it
// registered them under its instance handle, in the editor's language. Language 0 shows the
// module's texts as they are; language 1 is a second language for tests, which marks every
// text as translated: «text».
#include "platform/host/host.h"
#include "platform/host/language.h"
#include "platform/win/resources.h"

namespace vhost {

std::wstring Translate(const std::wstring& text, int language) {
  if (language == 1 && !text.empty()) return L"\u00AB" + text + L"\u00BB";
  return text;
}

std::optional<std::wstring> ModuleString(HostModuleInstance module, unsigned id, int language) {
  auto text = platform::FindString(reinterpret_cast<HINSTANCE>(module), id);
  if (!text) return std::nullopt;
  return Translate(*text, language);
}

namespace {

Host& H() { return Host::Current(); }

HostHandle BitmapLoadResource(HostModuleInstance module, std::uint16_t id) {
  auto image = platform::FindImage(reinterpret_cast<HINSTANCE>(module), id);
  if (!image) return 0;
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->module = module;
  bitmap->id = id;
  bitmap->bytes = image->bytes.size();
  const auto& b = image->bytes;
  if (b.size() >= 24 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
    bitmap->width = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    bitmap->height = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  }
  return H().bitmaps.Add(bitmap);
}

int BitmapRelease(HostHandle bitmap) { return H().bitmaps.Remove(bitmap) ? 1 : 0; }

HostHandle ResOpen(HostModuleInstance module) {
  auto service = std::make_shared<ResourceService>();
  service->module = module;
  service->language = H().options().language;
  return H().resourceServices.Add(service);
}

void ResClose(HostHandle service) { H().resourceServices.Remove(service); }

void ResSetLanguage(HostHandle service, int language) {
  if (auto s = H().resourceServices.Get(service)) s->language = language;
}

int ResGetLanguage() { return H().options().language; }

void ResTranslateMenu(HostHandle service, HostWord menu, int menuId) {
  auto s = H().resourceServices.Get(service);
  if (!s) return;
  TranslateMenuHandle(s->module, menu, menuId, s->language);
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  H().translatedMenus.emplace_back(menu, menuId);
}

void ResTranslateDialog(HostHandle service, HostWindow dialog, int templateId) {
  auto s = H().resourceServices.Get(service);
  if (!s) return;
  TranslateDialogWindow(s->module, dialog, templateId, s->language);
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  H().translatedDialogs.emplace_back(dialog, templateId);
  H().KeepNewest(H().translatedDialogs);
}

int ResLoadString(HostHandle service, int id, wchar_t* buffer, int bufferBytes) {
  auto s = H().resourceServices.Get(service);
  if (!s || id < 0) return 0;
  auto text = ModuleString(s->module, static_cast<unsigned>(id), s->language);
  if (!text) return 0;
  int bytes = static_cast<int>(text->size() * sizeof(wchar_t));
  if (!buffer) return bytes;
  std::size_t room = bufferBytes > 0 ? static_cast<std::size_t>(bufferBytes) / sizeof(wchar_t) : 0;
  std::size_t n = std::min(room, text->size());
  std::copy(text->begin(), text->begin() + static_cast<std::ptrdiff_t>(n), buffer);
  if (n < room) buffer[n] = L'\0';
  return static_cast<int>(n * sizeof(wchar_t));
}

}  // namespace

void ServeResources(FunctionRegistry& r) {
  Serve<hostfn::BitmapLoadResource, &BitmapLoadResource>(r, "BitmapLoadResource");
  Serve<hostfn::BitmapRelease, &BitmapRelease>(r, "BitmapRelease");
  // The module's language service may be reached first from any thread.
  Serve<hostfn::ResOpen, &ResOpen>(r, "ResOpen", Threads::Any);
  Serve<hostfn::ResClose, &ResClose>(r, "ResClose", Threads::Any);
  Serve<hostfn::ResSetLanguage, &ResSetLanguage>(r, "ResSetLanguage", Threads::Any);
  Serve<hostfn::ResGetLanguage, &ResGetLanguage>(r, "ResGetLanguage", Threads::Any);
  Serve<hostfn::ResTranslateMenu, &ResTranslateMenu>(r, "ResTranslateMenu");
  Serve<hostfn::ResTranslateDialog, &ResTranslateDialog>(r, "ResTranslateDialog");
  Serve<hostfn::ResLoadString, &ResLoadString>(r, "ResLoadString");
}

}  // namespace vhost
