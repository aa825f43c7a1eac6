// The automation API of the stand-in editor.
#include "platform/host/automation.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/mfc/wnd.h"
#include "platform/win/messages.h"
#include "platform/win/window_calls.h"

namespace vhost {
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

HostHandle FirstRibbonBar(const Host& host) {
  std::lock_guard<std::recursive_mutex> lock(host.mutex);
  if (host.frameOrder.empty()) return 0;
  auto frame = host.frames.Peek(host.frameOrder.front());
  return frame ? frame->ribbonBar : 0;
}

}  // namespace

// ---- ribbon ----

std::vector<RibbonButtonView> Automation::RibbonButtons() const {
  std::vector<RibbonButtonView> views;
  std::vector<std::pair<RibbonButtonView, HostRibbonEnabledProc>> pending;
  {
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    auto bar = host_.ribbonBars.Peek(FirstRibbonBar(host_));
    if (!bar) return views;
    for (HostHandle c : bar->categories) {
      auto category = host_.categories.Peek(c);
      if (!category) continue;
      for (HostHandle p : category->panels) {
        auto panel = host_.panels.Peek(p);
        if (!panel) continue;
        for (HostHandle b : panel->buttons) {
          auto button = host_.buttons.Peek(b);
          if (!button) continue;
          RibbonButtonView view;
          view.category = category->id;
          view.categoryTitle = category->title;
          view.categoryVisible = category->visible;
          view.panel = panel->id;
          view.id = button->id;
          view.label = button->label;
          view.tooltip = button->tooltip;
          view.commandId = button->commandId;
          view.hasExecute = button->execute != nullptr;
          pending.emplace_back(view, button->enabled);
        }
      }
    }
  }
  // The enabled-state callbacks run outside the editor's lock: they call back into it.
  for (auto& [view, enabled] : pending) {
    view.enabled = enabled ? enabled() != 0 : true;
    views.push_back(view);
  }
  return views;
}

std::optional<RibbonButtonView> Automation::RibbonButton(const std::string& id) const {
  for (const RibbonButtonView& view : RibbonButtons())
    if (view.id == id) return view;
  return std::nullopt;
}

std::string Automation::ActiveCategory() const {
  std::lock_guard<std::recursive_mutex> lock(host_.mutex);
  auto bar = host_.ribbonBars.Peek(FirstRibbonBar(host_));
  return bar ? bar->activeCategory : "";
}

bool Automation::PressRibbonButton(const std::string& id, std::string* error) {
  std::optional<RibbonButtonView> view = RibbonButton(id);
  if (!view) {
    SetError(error, "no ribbon button \"" + id + "\"");
    return false;
  }
  if (!view->categoryVisible) {
    SetError(error, "the button's tab \"" + view->category + "\" is hidden");
    return false;
  }
  if (!view->enabled) {
    SetError(error, "the button is greyed out");
    return false;
  }
  // The ribbon is part of the main window: a box or dialog that disables it keeps it from input.
  const HWND main = reinterpret_cast<HWND>(host_.mainWindow);
  if (main != nullptr && !::IsWindowEnabled(main)) {
    SetError(error, "the editor's window is disabled while a box or dialog is open");
    return false;
  }
  HostRibbonExecuteProc execute = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    for (auto& [handle, button] : host_.buttons.Live())
      if (button->id == id) execute = button->execute;
  }
  if (!execute) {
    SetError(error, "the button does nothing");
    return false;
  }
  execute();
  return true;
}

// ---- documents ----

HostHandle Automation::OpenDocument(const std::string& path, std::string* error) {
  return host_.OpenDocument(Widen(path), error);
}

bool Automation::SaveDocument(HostHandle document, std::string* error) {
  if (!document) document = host_.activeDocument();
  if (!document) {
    SetError(error, "no document is open");
    return false;
  }
  return host_.SaveDocument(document, error);
}

bool Automation::SaveDocumentAs(const std::string& path, HostHandle document, std::string* error) {
  if (!document) document = host_.activeDocument();
  if (!document) {
    SetError(error, "no document is open");
    return false;
  }
  return host_.SaveDocumentAs(document, Widen(path), error);
}

bool Automation::CloseDocument(HostHandle document) {
  if (!document) document = host_.activeDocument();
  return document && host_.CloseDocument(document);
}

bool Automation::ActivateDocument(HostHandle document) { return host_.ActivateDocument(document); }

bool Automation::EditDocument(const std::string& text, HostHandle document) {
  if (!document) document = host_.activeDocument();
  auto doc = host_.documentTable.Peek(document);
  if (!doc) return false;
  std::lock_guard<std::recursive_mutex> lock(host_.mutex);
  if (!doc->content.empty() && doc->content.back() != '\n') doc->content += '\n';
  doc->content += "% " + text + "\n";
  doc->modified = true;
  return true;
}

std::wstring Automation::DocumentPath(HostHandle document) const {
  auto doc = host_.documentTable.Peek(document);
  return doc ? doc->path : L"";
}

// ---- backstage ----

std::vector<PlaceView> Automation::Places(const std::string& page) const {
  std::vector<PlaceView> views;
  std::lock_guard<std::recursive_mutex> lock(host_.mutex);
  auto p = host_.backstagePages.Peek(host_.FindBackstagePage(FirstRibbonBar(host_), page));
  if (!p) return views;
  for (const BackstagePlace& place : p->places)
    views.push_back(PlaceView{page, place.name, place.title, place.icon, place.shownWindow != 0, place.shownWindow});
  return views;
}

std::string Automation::ShownBackstagePage() const {
  std::lock_guard<std::recursive_mutex> lock(host_.mutex);
  auto bar = host_.ribbonBars.Peek(FirstRibbonBar(host_));
  return bar ? bar->shownBackstagePage : "";
}

bool Automation::ShowPlace(const std::string& page, const std::string& name, std::string* error) {
  HostPlaceWindowProc window = nullptr;
  void* userData = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    HostHandle bar = FirstRibbonBar(host_);
    auto p = host_.backstagePages.Peek(host_.FindBackstagePage(bar, page));
    if (!p) {
      SetError(error, "no backstage page \"" + page + "\"");
      return false;
    }
    if (auto b = host_.ribbonBars.Peek(bar)) b->shownBackstagePage = page;
    for (BackstagePlace& place : p->places)
      if (place.name == name) {
        window = place.window;
        userData = place.userData;
      }
  }
  if (!window) {
    SetError(error, "no place \"" + name + "\" on " + page);
    return false;
  }
  // The File view opens on the page, and the place's window fills the view's content area.
  HostWindow parent = host_.backstageWindow ? host_.backstageWindow : host_.mainWindow;
  ::ShowWindow(reinterpret_cast<HWND>(parent), SW_SHOW);
  HostWindow shown = window(parent, userData);
  if (shown && ::IsWindow(reinterpret_cast<HWND>(shown))) {
    ::MoveWindow(reinterpret_cast<HWND>(shown), kPlaceLeft, 0, kPlaceWidth, kPlaceHeight, TRUE);
    ::ShowWindow(reinterpret_cast<HWND>(shown), SW_SHOW);
  }
  std::lock_guard<std::recursive_mutex> lock(host_.mutex);
  auto p = host_.backstagePages.Peek(host_.FindBackstagePage(FirstRibbonBar(host_), page));
  if (p)
    for (BackstagePlace& place : p->places)
      if (place.name == name) place.shownWindow = shown;
  if (!shown) SetError(error, "the place gave no window");
  return shown != 0;
}

bool Automation::LeavePlace(const std::string& page, const std::string& name) {
  HostPlaceReleaseProc release = nullptr;
  void* userData = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    auto p = host_.backstagePages.Peek(host_.FindBackstagePage(FirstRibbonBar(host_), page));
    if (!p) return false;
    for (BackstagePlace& place : p->places)
      if (place.name == name && place.shownWindow) {
        release = place.release;
        userData = place.userData;
        place.shownWindow = 0;
      }
  }
  if (release) release(0, userData);
  return release != nullptr;
}

bool Automation::ActOnPlace(const std::string& name) {
  host_.FirePlaceClicked(name);
  return true;
}

// ---- recent-file lists ----

std::vector<RecentList> Automation::RecentLists() const {
  std::lock_guard<std::recursive_mutex> lock(host_.mutex);
  return host_.recentLists;
}

namespace {

std::optional<RecentItem> ItemAt(Host& host, const std::string& list, std::size_t index, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(host.mutex);
  RecentList* l = host.FindRecentList(list);
  if (!l) {
    SetError(error, "no recent-file list \"" + list + "\"");
    return std::nullopt;
  }
  if (index >= l->items.size()) {
    SetError(error, "the list has no item " + std::to_string(index));
    return std::nullopt;
  }
  return l->items[index];
}

}  // namespace

bool Automation::OpenRecentItem(const std::string& list, std::size_t index, std::string* error) {
  std::optional<RecentItem> item = ItemAt(host_, list, index, error);
  if (!item) return false;
  if (!item->open) {
    SetError(error, "the item has no open handler");
    return false;
  }
  item->open(item->key.c_str());
  return true;
}

bool Automation::PinRecentItem(const std::string& list, std::size_t index, bool pinned, std::string* error) {
  std::optional<RecentItem> item = ItemAt(host_, list, index, error);
  if (!item) return false;
  {
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    RecentList* l = host_.FindRecentList(list);
    for (RecentItem& i : l->items)
      if (i.key == item->key) i.pinned = pinned;
  }
  host_.FireRecentPinChanged(list, item->key, pinned ? 1 : 0);
  return true;
}

bool Automation::RemoveRecentItem(const std::string& list, std::size_t index, std::string* error) {
  std::optional<RecentItem> item = ItemAt(host_, list, index, error);
  if (!item) return false;
  host_.FireRecentRemoved(list, item->key);
  std::lock_guard<std::recursive_mutex> lock(host_.mutex);
  if (RecentList* l = host_.FindRecentList(list)) {
    auto& items = l->items;
    items.erase(std::remove_if(items.begin(), items.end(), [&](const RecentItem& i) { return i.key == item->key; }),
                items.end());
  }
  return true;
}

// ---- account, events, tables ----

void Automation::LogIn(const std::wstring& email, const std::wstring& password, const std::wstring& token) {
  host_.SetAccount(Host::Account{email, password, token});
  host_.FireLogin();
}

void Automation::LogOut() {
  host_.SetAccount(Host::Account{});
  host_.FireLogout();
}

void Automation::RequestCancel() { host_.FireAppCallback(hostabi::app_record::kCancelRequest); }

void Automation::RebuildUi() { host_.FireAppEvent(hostabi::app_event_record::kRebuildUi); }

bool Automation::CallTableEntry(const std::string& table, int version, int entry, std::string* error) {
  HostFunction function = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    bool found = false;
    for (auto& [handle, t] : host_.functionTables.Live())
      if (t->name == table && t->version == version) {
        found = true;
        if (entry >= 0 && static_cast<std::size_t>(entry) < t->entries.size())
          function = t->entries[static_cast<std::size_t>(entry)];
      }
    if (!found) {
      SetError(error, "no function table \"" + table + "\" version " + std::to_string(version));
      return false;
    }
  }
  if (!function) {
    SetError(error, "the table has no entry " + std::to_string(entry));
    return false;
  }
  function();
  return true;
}

// ---- host-made controls ----

std::vector<std::pair<HostHandle, HostControl>> Automation::HostControls() const {
  std::vector<std::pair<HostHandle, HostControl>> out;
  std::lock_guard<std::recursive_mutex> lock(host_.mutex);
  for (auto& [handle, control] : host_.hostControls.Live()) out.emplace_back(handle, *control);
  return out;
}

std::optional<HostHandle> Automation::HostList(int itemId) const {
  std::optional<HostHandle> found;
  for (auto& [handle, control] : HostControls())
    if (control.code == 10 && control.itemId == itemId) found = handle;  // the newest one
  return found;
}

namespace {

// The list box a host list's object is bound to, when the user can reach it.
HWND ShownListWindow(const std::shared_ptr<HostControl>& control, std::string* error) {
  auto* object = control ? static_cast<CWnd*>(control->windowObject) : nullptr;
  HWND window = object ? object->GetSafeHwnd() : nullptr;
  if (!window || !::IsWindowVisible(window)) {
    SetError(error, "the list is not shown");
    return nullptr;
  }
  return window;
}

}  // namespace

bool Automation::RightClickHostList(HostHandle list, int row, std::string* error) {
  auto control = host_.hostControls.Peek(list);
  if (!control || control->code != 10) {
    SetError(error, "no such host list");
    return false;
  }
  HWND window = ShownListWindow(control, error);
  if (!window) return false;
  RECT client{};
  ::GetClientRect(window, &client);
  POINT at{};
  if (row >= 0) {
    RECT item{};
    if (::SendMessageW(window, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) == LB_ERR) {
      SetError(error, "the list has no row " + std::to_string(row));
      return false;
    }
    at = POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  } else {
    // Below the last row.
    const LRESULT count = ::SendMessageW(window, LB_GETCOUNT, 0, 0);
    RECT last{0, 0, 0, 0};
    if (count > 0)
      ::SendMessageW(window, LB_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last));
    at = POINT{client.right / 2, last.bottom + 2};
    if (at.y >= client.bottom) {
      SetError(error, "the list has no empty part");
      return false;
    }
  }
  ::ClientToScreen(window, &at);
  ::SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(at.x, at.y));
  return true;
}

bool Automation::ActOnHostListRow(HostHandle list, int row, bool pin, std::string* error) {
  auto control = host_.hostControls.Peek(list);
  if (!control || control->code != 10) {
    SetError(error, "no such host list");
    return false;
  }
  if (!ShownListWindow(control, error)) return false;
  HostListItemProc proc = nullptr;
  void* userData = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    if (row < 0 || static_cast<std::size_t>(row) >= control->rows.size()) {
      SetError(error, "the list has no row " + std::to_string(row));
      return false;
    }
    proc = pin ? control->pin : control->click;
    userData = control->userData;
  }
  if (!proc) {
    SetError(error, pin ? "the list has no pin handler" : "the list has no open handler");
    return false;
  }
  proc(row, userData);
  return true;
}

// ---- progress ----

std::optional<ProgressView> Automation::OpenProgressDialog() const {
  std::lock_guard<std::recursive_mutex> lock(host_.mutex);
  for (auto it = host_.progressHistory.rbegin(); it != host_.progressHistory.rend(); ++it) {
    std::lock_guard<std::mutex> dialogLock(it->second->mutex);
    if (it->second->destroyed) continue;
    const ProgressDialog& d = *it->second;
    return ProgressView{it->first, d.text, d.low, d.high, d.position, d.cancelled};
  }
  return std::nullopt;
}

bool Automation::CancelProgress() {
  std::optional<ProgressView> open = OpenProgressDialog();
  if (!open) return false;
  auto dialog = host_.progressDialogs.Peek(open->handle);
  if (!dialog) return false;
  std::lock_guard<std::mutex> lock(dialog->mutex);
  dialog->cancelled = true;
  return true;
}

// ---- the screen ----

void Automation::SetDpi(int dpi) {
  host_.mutableOptions().dpi = dpi;
  platform::SetScreenDpi(dpi);
}

// ---- waiting ----

bool Automation::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  if (platform::IsUiThread()) return platform::PumpUntil(condition, static_cast<DWORD>(timeoutMs));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace vhost
