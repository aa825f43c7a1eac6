// Menus as data.  A popup menu is "shown" by TrackPopupMenu, whose choice comes from the
// handler the host or a test sets (no handler: nothing is chosen).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/wnd.h"

struct MenuItemInfo {
  UINT id = 0;
  std::wstring text;
  UINT flags = MF_STRING;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  HMENU submenu = nullptr;
};

class CMenu : public CObject {
 public:
  CMenu() = default;
  ~CMenu() override;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }
  // The object for a menu handle made here (a submenu's object is kept by the menu system).
  static CMenu* FromHandle(HMENU menu);

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // A menu of the calling module's resources (see platform/win/resources.h).
  PLATFORM_CALLER_LOCAL BOOL LoadMenu(UINT id) { return LoadMenu(platform::ThisModuleInstance(), id); }
  BOOL LoadMenu(HINSTANCE module, UINT id);
  BOOL DestroyMenu();  // the menu and its submenus
  BOOL Attach(HMENU menu);
  HMENU Detach();

  BOOL AppendMenu(UINT flags, UINT_PTR idOrSubmenu = 0, LPCWSTR text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrSubmenu = 0, LPCWSTR text = nullptr);
  BOOL RemoveMenu(UINT position, UINT flags);
  BOOL DeleteMenu(UINT position, UINT flags);
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
  UINT EnableMenuItem(UINT item, UINT enable);
  UINT CheckMenuItem(UINT item, UINT check);
  UINT GetMenuState(UINT item, UINT flags) const;
  CMenu* GetSubMenu(int position) const;
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  std::vector<MenuItemInfo> Items() const;

  // Returns the chosen command with TPM_RETURNCMD (0 for none); otherwise posts WM_COMMAND of
  // the choice to the owner and returns TRUE when something was chosen.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
};

namespace platform {
// Answers TrackPopupMenu: the popup, its owner and the point; returns a command id or 0.
using PopupMenuHandler = std::function<UINT(CMenu& popup, HWND owner, POINT at)>;
void SetPopupMenuHandler(PopupMenuHandler handler);
// Number of live menus (tests assert that loaded menus are destroyed).
size_t LiveMenuCount();
}  // namespace platform
