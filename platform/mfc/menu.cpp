// Menus as data.
#include "platform/mfc/menu.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// Keeps menus as entries in one map from handle to item list; a CMenu only holds a handle into it.
// Code reaches an entry through findMenu, or through locate, which also finds an item by command
// in nested submenus; both expect the caller to hold g_menuMutex. An entry points to at most one
// CMenu, either the caller's or one that FromHandle made and the entry owns. Destroying a menu
// takes its submenus with it. TrackPopupMenu draws nothing: it asks the installed handler for a
// command and checks the answer.
struct MenuData {
  std::vector<MenuItemInfo> items;
  CMenu* object = nullptr;           // the object bound to the handle, if any
  std::unique_ptr<CMenu> ownObject;  // made by FromHandle for a menu nobody holds
};

// Guards the map, its entries, the handle counter and the popup handler. A MenuData pointer
// survives changes to other entries but not the erasure of its own, so do not keep one past the
// lock.
std::recursive_mutex g_menuMutex;
std::map<HMENU, MenuData>& menus() {
  // Not freed, so a static CMenu destroyed at program exit still finds the map.
  static auto* m = new std::map<HMENU, MenuData>;
  return *m;
}
uintptr_t g_nextMenu = 0x30000;
platform::PopupMenuHandler g_popupHandler;

HMENU newMenu() {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  auto h = reinterpret_cast<HMENU>(g_nextMenu);
  // Handles count up (0x30000, 0x30004, ...) and are not reused, so a stale handle is not found
  // instead of reaching a newer menu.
  g_nextMenu += 4;
  menus()[h];
  return h;
}

MenuData* findMenu(HMENU menu) {
  auto it = menus().find(menu);
  return it == menus().end() ? nullptr : &it->second;
}

// The index of an item by command (searching submenus) or position; the menu that holds it.
bool locate(HMENU menu, UINT item, UINT flags, HMENU* holder, size_t* index) {
  MenuData* d = findMenu(menu);
  if (!d) return false;
  // By position only the given menu is looked at, not its submenus.
  if (flags & MF_BYPOSITION) {
    if (item >= d->items.size()) return false;
    *holder = menu, *index = item;
    return true;
  }
  // Depth first in item order: a submenu is searched before the items after it, and the first of
  // duplicate ids wins.
  for (size_t i = 0; i < d->items.size(); ++i) {
    if (!(d->items[i].flags & MF_POPUP) && d->items[i].id == item) {
      *holder = menu, *index = i;
      return true;
    }
    if ((d->items[i].flags & MF_POPUP) && locate(d->items[i].submenu, item, flags, holder, index)) return true;
  }
  return false;
}

MenuItemInfo makeItem(UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
  MenuItemInfo info;
  // MF_BYPOSITION tells how to find an item, not what it is, so it is not stored.
  info.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP)
    info.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
  else
    info.id = static_cast<UINT>(idOrSubmenu);
  if (text && !(flags & MF_SEPARATOR)) info.text = text;
  return info;
}

// Sets the item's flags under mask to those of request (which also says MF_BYPOSITION or
// not); answers the flags it had under mask, or -1 when there is no such item.
UINT replaceFlags(HMENU menu, UINT item, UINT request, UINT mask) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  HMENU holder;
  size_t index;
  if (!locate(menu, item, request, &holder, &index)) return static_cast<UINT>(-1);
  UINT& flags = findMenu(holder)->items[index].flags;
  UINT old = flags & mask;
  // Bits outside mask survive. Flags 0x9 (checked, grayed) with request 0 and mask 0x3 answer 0x1
  // and become 0x8: enabled, still checked.
  flags = (flags & ~mask) | (request & mask);
  return old;
}

// A submenu is complete before its item joins the parent. The result has no CMenu yet, so the
// caller must attach or destroy it.
HMENU build(const std::vector<platform::MenuItemTemplate>& items) {
  HMENU menu = newMenu();
  for (const auto& t : items) {
    MenuItemInfo info;
    info.flags = t.flags;
    info.text = t.text;
    if (t.flags & MF_POPUP)
      info.submenu = build(t.children);
    else
      info.id = t.id;
    std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
    findMenu(menu)->items.push_back(info);
  }
  return menu;
}

}  // namespace

BOOL DestroyMenu(HMENU menu) {
  // Declared outside the locked block so that the owned object dies at return, with the entry gone
  // and the lock released. Its m_hMenu is null by then, so its destructor does nothing.
  std::unique_ptr<CMenu> own;
  std::vector<HMENU> subs;
  {
    std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
    MenuData* d = findMenu(menu);
    if (!d) return FALSE;
    for (auto& item : d->items)
      if (item.flags & MF_POPUP) subs.push_back(item.submenu);
    if (d->object) d->object->m_hMenu = nullptr;
    own = std::move(d->ownObject);
    menus().erase(menu);
  }
  for (HMENU s : subs) DestroyMenu(s);
  return TRUE;
}

// Destroys the menu still held. Call Detach first if the menu must live on, for example as a
// submenu of another one.
CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandle(HMENU menu) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  MenuData* d = findMenu(menu);
  if (!d) return nullptr;
  // Later calls give the same object. It dies with the menu or when another CMenu attaches, so
  // callers must not delete it.
  if (!d->object) {
    d->ownObject = std::make_unique<CMenu>();
    d->ownObject->m_hMenu = menu;
    d->object = d->ownObject.get();
  }
  return d->object;
}

BOOL CMenu::CreateMenu() { return CreatePopupMenu(); }

BOOL CMenu::CreatePopupMenu() {
  if (m_hMenu) return FALSE;
  return Attach(newMenu());
}

BOOL CMenu::LoadMenu(HINSTANCE module, UINT id) {
  // Checked before building: a tree that Attach then refused would have no owner.
  if (m_hMenu) return FALSE;
  auto t = platform::FindMenuTemplate(module, id);
  if (!t) return FALSE;
  return Attach(build(t->items));
}

BOOL CMenu::DestroyMenu() {
  HMENU menu = m_hMenu;
  if (!menu) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
    // Another CMenu may have attached to this handle since; its binding is left for ::DestroyMenu
    // to clear.
    if (MenuData* d = findMenu(menu); d && d->object == this) d->object = nullptr;
  }
  m_hMenu = nullptr;
  // If the entry owns this object, the call deletes it, so no member may be touched afterwards.
  return ::DestroyMenu(menu);
}

BOOL CMenu::Attach(HMENU menu) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  MenuData* d = findMenu(menu);
  if (!d || m_hMenu) return FALSE;
  // The FromHandle object must lose its handle before it is deleted, or its destructor would
  // destroy the menu being attached.
  if (d->ownObject) d->ownObject->m_hMenu = nullptr;
  d->ownObject.reset();
  d->object = this;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  HMENU menu = m_hMenu;
  if (MenuData* d = findMenu(menu); d && d->object == this) d->object = nullptr;
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  MenuData* d = findMenu(m_hMenu);
  if (!d) return FALSE;
  d->items.push_back(makeItem(flags, idOrSubmenu, text));
  return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  HMENU holder = m_hMenu;
  size_t index = 0;
  // By command, the new item goes before the match, even inside a submenu. With three items,
  // position 1 puts it second, while position 3 or an unknown command appends it to this menu.
  if (!locate(m_hMenu, position, flags, &holder, &index)) {
    MenuData* d = findMenu(m_hMenu);
    if (!d) return FALSE;
    holder = m_hMenu, index = d->items.size();  // past the end: appended
  }
  auto& items = findMenu(holder)->items;
  items.insert(items.begin() + static_cast<long>(index), makeItem(flags, idOrSubmenu, text));
  return TRUE;
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  HMENU holder;
  size_t index;
  if (!locate(m_hMenu, position, flags, &holder, &index)) return FALSE;
  auto& items = findMenu(holder)->items;
  // Only the item goes: a submenu stays alive under its handle, whereas DeleteMenu destroys it
  // too.
  items.erase(items.begin() + static_cast<long>(index));
  return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
  HMENU sub = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
    HMENU holder;
    size_t index;
    if (!locate(m_hMenu, position, flags, &holder, &index)) return FALSE;
    auto& items = findMenu(holder)->items;
    if (items[index].flags & MF_POPUP) sub = items[index].submenu;
    items.erase(items.begin() + static_cast<long>(index));
  }
  if (sub) ::DestroyMenu(sub);
  return TRUE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  HMENU holder;
  size_t index;
  if (!locate(m_hMenu, position, flags, &holder, &index)) return FALSE;
  // The item is replaced whole, so a check mark or gray state lasts only if flags repeats it.
  findMenu(holder)->items[index] = makeItem(flags, id, text);
  return TRUE;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
  return replaceFlags(m_hMenu, item, enable, MF_GRAYED | MF_DISABLED);
}

UINT CMenu::CheckMenuItem(UINT item, UINT check) { return replaceFlags(m_hMenu, item, check, MF_CHECKED); }

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  HMENU holder;
  size_t index;
  if (!locate(m_hMenu, item, flags, &holder, &index)) return static_cast<UINT>(-1);
  return findMenu(holder)->items[index].flags;
}

CMenu* CMenu::GetSubMenu(int position) const {
  HMENU sub = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
    MenuData* d = findMenu(m_hMenu);
    if (!d || position < 0 || static_cast<size_t>(position) >= d->items.size()) return nullptr;
    sub = d->items[static_cast<size_t>(position)].submenu;
  }
  return sub ? FromHandle(sub) : nullptr;
}

int CMenu::GetMenuItemCount() const {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  MenuData* d = findMenu(m_hMenu);
  return d ? static_cast<int>(d->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  MenuData* d = findMenu(m_hMenu);
  if (!d || position < 0 || static_cast<size_t>(position) >= d->items.size()) return static_cast<UINT>(-1);
  const auto& item = d->items[static_cast<size_t>(position)];
  return (item.flags & MF_POPUP) ? static_cast<UINT>(-1) : item.id;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  HMENU holder;
  size_t index;
  if (!locate(m_hMenu, item, flags, &holder, &index)) {
    // An item without text also gives 0, so the result alone does not tell that the item is
    // missing.
    text.Empty();
    return 0;
  }
  text = findMenu(holder)->items[index].text;
  return text.GetLength();
}

std::vector<MenuItemInfo> CMenu::Items() const {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  MenuData* d = findMenu(m_hMenu);
  return d ? d->items : std::vector<MenuItemInfo>();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
  platform::PopupMenuHandler handler;
  {
    std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
    if (!findMenu(menu)) return FALSE;
    // Copied under the lock but called without it, so other threads can use menus or set another
    // handler while a choice is pending.
    handler = g_popupHandler;
  }
  UINT chosen = 0;
  if (handler) {
    CMenu* popup = CMenu::FromHandle(menu);
    chosen = handler(*popup, owner, POINT{x, y});
    // Only an enabled command of this menu can be chosen.
    UINT state = popup->GetMenuState(chosen, MF_BYCOMMAND);
    // The lookup by command includes submenus, so a command in a nested popup is accepted too.
    if (chosen != 0 && (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))))
      chosen = 0;
  }
  // TPM_RETURNCMD comes first: the command goes back to the caller and nothing is posted.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen != 0 && owner && !(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, chosen, 0);
  return chosen != 0 ? TRUE : FALSE;
}

namespace platform {

void SetPopupMenuHandler(PopupMenuHandler handler) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  g_popupHandler = std::move(handler);
}

// Submenus count as menus of their own: a loaded menu with two submenus adds 3.
size_t LiveMenuCount() {
  std::lock_guard<std::recursive_mutex> lock(g_menuMutex);
  return menus().size();
}

}  // namespace platform
