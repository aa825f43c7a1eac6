// Module resources as data: string tables, dialog templates, menus and images, registered by
// each module under its own instance handle and read by the module and the host alike.
//
// A module registers its resources at load time with a static object:
//
//   static const platform::ResourceRegistration kStrings(
//       platform::ThisModuleInstance(), platform::ModuleResources{.strings = {{12112, L"..."}}});
//
// Registrations of one module merge; the object's destructor (at unload) withdraws them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/types.h"

// Window styles of templates and windows.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define DS_MODALFRAME 0x80u
#define DS_SETFONT 0x40u
#define DS_CENTER 0x0800u
#define DS_CONTROL 0x0400u

// Button styles.
#define BS_PUSHBUTTON 0x0u
#define BS_DEFPUSHBUTTON 0x1u
#define BS_CHECKBOX 0x2u
#define BS_AUTOCHECKBOX 0x3u
#define BS_RADIOBUTTON 0x4u
#define BS_AUTORADIOBUTTON 0x9u
#define BS_GROUPBOX 0x7u
#define BS_OWNERDRAW 0xBu
#define BS_TYPEMASK 0xFu
// Edit styles.
#define ES_LEFT 0x0u
#define ES_MULTILINE 0x4u
#define ES_UPPERCASE 0x8u
#define ES_LOWERCASE 0x10u
#define ES_PASSWORD 0x20u
#define ES_AUTOHSCROLL 0x80u
#define ES_READONLY 0x800u
#define ES_NUMBER 0x2000u
// Static styles.
#define SS_LEFT 0x0u
#define SS_CENTER 0x1u
#define SS_RIGHT 0x2u
#define SS_ICON 0x3u
#define SS_BLACKFRAME 0x7u
#define SS_LEFTNOWORDWRAP 0xCu
#define SS_BITMAP 0xEu
#define SS_TYPEMASK 0x1Fu  // the static's kind: text, frame, icon, bitmap, ...
#define SS_NOTIFY 0x100u
#define SS_CENTERIMAGE 0x200u
// Combo box styles.
#define CBS_SIMPLE 0x1u
#define CBS_DROPDOWN 0x2u
#define CBS_DROPDOWNLIST 0x3u
#define CBS_SORT 0x100u
// List box styles.
#define LBS_NOTIFY 0x1u
#define LBS_OWNERDRAWVARIABLE 0x20u
#define LBS_HASSTRINGS 0x40u
#define LBS_NOINTEGRALHEIGHT 0x100u
// List view styles.
#define LVS_ICON 0x0u
#define LVS_REPORT 0x1u
#define LVS_SMALLICON 0x2u
#define LVS_LIST 0x3u
#define LVS_SINGLESEL 0x4u
#define LVS_SHOWSELALWAYS 0x8u
#define LVS_NOSORTHEADER 0x8000u

namespace platform {

// What a template item becomes when the dialog is made.
enum class ControlKind {
  Button,  // push, check box, radio button or group box, by its BS_ style
  Static,  // text or picture (SS_BITMAP)
  Edit,
  ComboBox,
  ListView,
  ListBox,       // a list box (LB_ messages); an owner-drawn one gets its item heights from its owner
  Link,          // a link button (CMFCLinkCtrl): BN_CLICKED, opens its URL
  SysLink,       // a link text ("<a>...</a>"): NM_CLICK
  PropertyGrid,  // CMFCPropertyGridCtrl
  Custom,        // a placeholder that the dialog's code or the host covers
};

// One control of a dialog template; the rectangle is in dialog units.
struct DialogItemTemplate {
  UINT id = 0;
  ControlKind kind = ControlKind::Static;
  DWORD style = 0;
  DWORD exStyle = 0;  // extended style (WS_EX_)
  std::wstring text;
  bool visible = true;
  int x = 0, y = 0, cx = 0, cy = 0;
  // The template's init data for the control (name, value), read by the class library's
  // controls that keep settings there (the property grid).
  std::vector<std::pair<std::wstring, std::wstring>> initData;
};

// A modal dialog is shown after OnInitDialog when its style holds WS_VISIBLE; without it the
// dialog stays hidden until its own code shows it.
struct DialogTemplate {
  UINT id = 0;
  DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
  DWORD exStyle = 0;  // extended style (WS_EX_)
  std::wstring caption;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::vector<DialogItemTemplate> items;
};

#define MF_STRING 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_SEPARATOR 0x0800u

struct MenuItemTemplate {
  UINT id = 0;  // command id; 0 for separators and popups
  std::wstring text;
  UINT flags = MF_STRING;
  std::vector<MenuItemTemplate> children;  // items of a popup (MF_POPUP)
};

struct MenuTemplate {
  UINT id = 0;
  std::vector<MenuItemTemplate> items;
};

// Raw bytes of an image resource (PNG), kept by the module as static data.
struct ImageResource {
  UINT id = 0;
  std::wstring type = L"PNG";
  std::vector<unsigned char> bytes;
};

struct ModuleResources {
  std::map<UINT, std::wstring> strings;
  std::vector<DialogTemplate> dialogs;
  std::vector<MenuTemplate> menus;
  std::vector<ImageResource> images;
};

// Registers resources of a module for as long as the object lives.
class ResourceRegistration {
 public:
  ResourceRegistration(HINSTANCE module, ModuleResources resources);
  ~ResourceRegistration();
  ResourceRegistration(const ResourceRegistration&) = delete;
  ResourceRegistration& operator=(const ResourceRegistration&) = delete;

 private:
  HINSTANCE module_;
  unsigned long serial_;
};

// Look-ups; nothing when the module or the id is unknown.
std::optional<std::wstring> FindString(HINSTANCE module, UINT id);
std::optional<DialogTemplate> FindDialogTemplate(HINSTANCE module, UINT id);
std::optional<MenuTemplate> FindMenuTemplate(HINSTANCE module, UINT id);
std::optional<ImageResource> FindImage(HINSTANCE module, UINT id);
// Every string id of a module, in ascending order (the host's language service lists them).
std::vector<UINT> StringIds(HINSTANCE module);

// The instance handle of the loaded object (executable or shared object) that holds an
// address: the base address it is mapped at.  Null for an address outside every object.
HINSTANCE ModuleInstanceOf(const void* address);

}  // namespace platform

// Every loaded object defines its own hidden __dso_handle, so this names the object that
// the calling code is compiled into.  Functions that stand for "the calling module" are
// inline and hidden (PLATFORM_CALLER_LOCAL), so that each object keeps its own copy even
// when it exports its inline functions.
extern "C" __attribute__((visibility("hidden"))) void* __dso_handle;
#define PLATFORM_CALLER_LOCAL __attribute__((visibility("hidden")))

namespace platform {
PLATFORM_CALLER_LOCAL inline HINSTANCE ThisModuleInstance() { return ModuleInstanceOf(&__dso_handle); }
}  // namespace platform
