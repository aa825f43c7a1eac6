// The plug-in's menus: the context menu of a place page's recent folders.
#include "platform/win/resources.h"
#include "resources/resource_ids.h"

namespace vesko {
namespace {

// Leaves the flags at their default, which makes a plain command.
platform::MenuItemTemplate Command(UINT id, const wchar_t* text) {
  platform::MenuItemTemplate item;
  item.id = id;
  item.text = text;
  return item;
}

platform::ModuleResources Menus() {
  using namespace res;
  // TrackPopupMenu needs a popup, so the commands sit one level down, in the submenu at position
  // 0; the text RecentFolder only labels that submenu.
  platform::MenuItemTemplate popup;
  popup.flags = MF_POPUP;
  popup.text = L"RecentFolder";
  popup.children = {Command(kCmdRecentFolderOpen, L"Open"), Command(kCmdRecentFolderPin, L"Pin to list"),
                    Command(kCmdRecentFolderUnpin, L"Unpin from list"),
                    Command(kCmdRecentFolderRemove, L"Remove from list")};
  platform::MenuTemplate menu;
  menu.id = kMenuRecentFolder;
  // Copies `popup`, so its children have to be complete by now.
  menu.items = {popup};

  platform::ModuleResources resources;
  resources.menus = {menu};
  return resources;
}

const platform::ResourceRegistration kMenus(platform::ThisModuleInstance(), Menus());

}  // namespace
}  // namespace vesko
