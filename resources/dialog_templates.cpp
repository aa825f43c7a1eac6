// The plug-in's dialog templates (positions and sizes in dialog units).  The host's language
// service translates their texts when each dialog initialises.
#include "platform/win/resources.h"
#include "platform/win/window_calls.h"
#include "resources/resource_ids.h"

namespace vesko {
namespace {

using platform::ControlKind;
using platform::DialogItemTemplate;
using platform::DialogTemplate;

// Windows itself uses -1 for such items, so several in one dialog may share it; an item that
// GetDlgItem has to find needs its own id.
constexpr UINT kNoId = static_cast<UINT>(-1);  // items the code never addresses
// These equal IDOK and IDCANCEL. Windows also sends 2 for Esc, so the key and a Cancel button with
// this id reach the same handler.
constexpr UINT kIdOk = 1;
constexpr UINT kIdCancel = 2;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTabChild = kChild | WS_TABSTOP;
// Without WS_VISIBLE the control exists but stays unseen until code shows it. There is no tab stop
// either, so hidden controls that take the keyboard add WS_TABSTOP themselves.
constexpr DWORD kHiddenChild = WS_CHILD;

// Derives `visible` from the style so that the two agree: kTabChild gives true, kHiddenChild |
// WS_TABSTOP gives false. Code that changes `style` on the returned item has to keep `visible` in
// step.
DialogItemTemplate Item(UINT id, ControlKind kind, DWORD style, const wchar_t* text, int x, int y, int cx, int cy) {
  DialogItemTemplate item;
  item.id = id;
  item.kind = kind;
  item.style = style;
  item.text = text;
  item.visible = (style & WS_VISIBLE) != 0;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  return item;
}

// The order of `items` matters: Windows creates controls in template order, and Tab and radio
// groups follow it. Fields without a parameter, such as exStyle, keep their defaults unless the
// caller sets them on the result.
DialogTemplate Dialog(UINT id, DWORD style, const wchar_t* caption, int cx, int cy,
                      std::vector<DialogItemTemplate> items) {
  DialogTemplate dialog;
  dialog.id = id;
  dialog.style = style | DS_SETFONT;  // Tahoma 9 throughout
  dialog.caption = caption;
  dialog.cx = cx;
  dialog.cy = cy;
  dialog.items = std::move(items);
  return dialog;
}

// Six items start hidden: the host label and field, Cancel, and the three at the bottom. The host
// field spans 33 to 47 vertically and the email field 42 to 56, so showing both rows also means
// moving one. The buttons carry 12014 and 12020, so their clicks do not arrive as IDOK or
// IDCANCEL.
DialogTemplate SignInDialog() {
  using namespace res;
  return Dialog(
      kDlgSignIn, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, L"Sign In", 279, 158,
      {
          Item(kIdcSignInTitle, ControlKind::Static, kChild | SS_LEFT, L"Sign in to connect to Vesko Archive", 25, 15,
               170, 8),
          Item(kIdcSignInHostLabel, ControlKind::Static, kHiddenChild | SS_LEFT, L"Host:", 25, 38, 18, 8),
          Item(kIdcSignInUserLabel, ControlKind::Static, kChild | SS_LEFT, L"Email:", 25, 47, 40, 8),
          Item(kIdcSignInPasswordLabel, ControlKind::Static, kChild | SS_LEFT, L"Password:", 25, 69, 34, 8),
          Item(kIdcSignInServerUrl, ControlKind::Edit, (kHiddenChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL), L"",
               72, 33, 180, 14),
          Item(kIdcSignInUser, ControlKind::Edit, kTabChild | WS_BORDER | ES_AUTOHSCROLL, L"", 72, 42, 180, 14),
          Item(kIdcSignInPassword, ControlKind::Edit, kTabChild | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, L"", 72, 64,
               180, 14),
          Item(kIdcSignInButton, ControlKind::Button, kTabChild | BS_DEFPUSHBUTTON, L"Sign In", 202, 94, 50, 14),
          Item(kIdcSignInCancel, ControlKind::Button, kHiddenChild | WS_TABSTOP | BS_PUSHBUTTON, L"Cancel", 24, 138, 50,
               14),
          Item(kIdcSignInNotMember, ControlKind::Static, kHiddenChild | SS_RIGHT, L"Not a member yet?", 157, 123, 61,
               14),
          Item(kIdcSignInSignUpLink, ControlKind::Link, kHiddenChild | WS_TABSTOP, L"Sign Up", 225, 122, 29, 14),
          Item(kIdcSignInForgotLink, ControlKind::Link, kHiddenChild | WS_TABSTOP, L"Forgot Password", 197, 135, 57,
               14),
      });
}

// One template holds the controls for opening and for saving, and creates them all visible. The
// file name field (55 to 250 across, at 200 down) shares its place with the type list and Check
// Out and Open, so the dialog's code has to choose which to show. Open and Save have separate ids,
// and so do their two Cancel buttons.
DialogTemplate FileBrowserDialog() {
  using namespace res;
  DialogTemplate dialog = Dialog(
      kDlgFileBrowser, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, L"Open", 395, 247,
      {
          Item(kIdcBrowserRepositoryLabel, ControlKind::Static, kChild | SS_LEFT, L"Repository:", 19, 10, 38, 8),
          Item(kIdcBrowserRepositoryCombo, ControlKind::ComboBox, kTabChild | CBS_DROPDOWNLIST | WS_VSCROLL, L"", 62, 9,
               137, 30),
          Item(kIdcBrowserNewFolder, ControlKind::Button, kTabChild | BS_PUSHBUTTON, L"", 337, 9, 16, 14),
          Item(kIdcBrowserRefresh, ControlKind::Button, kTabChild | BS_PUSHBUTTON, L"", 358, 9, 16, 14),
          Item(kIdcBrowserPathCaption, ControlKind::Static, kChild | SS_LEFT, L"Current Path:", 19, 29, 45, 12),
          Item(kIdcBrowserPath, ControlKind::Static, kChild | SS_LEFTNOWORDWRAP, L"/Archive/My Archives", 65, 29, 306,
               12),
          Item(kIdcBrowserFileList, ControlKind::ListView, kTabChild | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, L"",
               19, 48, 355, 144),
          Item(kIdcBrowserTypeLabel, ControlKind::Static, kChild | SS_LEFT, L"File Type:", 19, 200, 31, 8),
          Item(kIdcBrowserTypeCombo, ControlKind::ComboBox, kTabChild | CBS_DROPDOWNLIST, L"", 56, 200, 66, 30),
          Item(kIdcBrowserFileName, ControlKind::Edit, kTabChild | WS_BORDER | ES_AUTOHSCROLL, L"", 55, 200, 195, 14),
          Item(kIdcBrowserCheckOutAndOpen, ControlKind::Button, kTabChild | WS_DISABLED | BS_PUSHBUTTON,
               L"Check Out and Open", 167, 200, 80, 14),
          Item(kIdcBrowserOpen, ControlKind::Button, kTabChild | BS_DEFPUSHBUTTON, L"Open", 260, 200, 50, 14),
          Item(kIdcBrowserOpenCancel, ControlKind::Button, kTabChild | BS_PUSHBUTTON, L"Cancel", 323, 200, 50, 14),
          Item(kIdcBrowserSave, ControlKind::Button, kTabChild | BS_DEFPUSHBUTTON, L"Save", 260, 220, 50, 14),
          Item(kIdcBrowserSaveCancel, ControlKind::Button, kTabChild | BS_PUSHBUTTON, L"Cancel", 323, 220, 50, 14),
          Item(kIdcBrowserWebsiteLink, ControlKind::SysLink, kTabChild, L"<a>Go to Vesko Archive Website</a>", 19, 223,
               105, 14),
          Item(kIdcBrowserFileNameLabel, ControlKind::Static, kChild | SS_LEFT, L"File Name:", 19, 203, 33, 8),
      });
  // Set on the finished template because Dialog() has no parameter for extended styles.
  dialog.exStyle = WS_EX_STATICEDGE;
  return dialog;
}

// The place page's two list boxes are covered by host-made lists.
DialogTemplate PlacePageDialog() {
  using namespace res;
  // An owner-drawn list asks its parent for the height and painting of its rows. LBS_HASSTRINGS
  // makes it keep the item texts all the same, and LBS_NOTIFY reports clicks and double-clicks to
  // the parent.
  constexpr DWORD kListBox =
      kTabChild | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  // A child without caption or border, made to sit inside another window; DS_CONTROL lets Tab move
  // between its controls and those of the window around it. WS_VISIBLE is absent, so the page has
  // to be shown by code.
  return Dialog(
      kDlgPlacePage, WS_CHILD | DS_CONTROL, L"", 382, 349,
      {
          Item(kIdcPlaceTitle, ControlKind::Static, kChild | SS_LEFT, L"Alfresco", 12, 3, 85, 16),
          Item(kIdcPlaceBrowse, ControlKind::Button, kTabChild | BS_PUSHBUTTON, L"Browse", 12, 253, 57, 57),
          Item(kIdcPlaceRecentList, ControlKind::ListBox, kListBox, L"", 12, 113, 345, 126),
          Item(kIdcPlaceCurrentLabel, ControlKind::Static, kChild | SS_LEFT, L"Current Folder", 12, 46, 124, 13),
          Item(kIdcPlaceRecentLabel, ControlKind::Static, kChild | SS_LEFT, L"Recent Folders", 12, 100, 117, 10),
          Item(kIdcPlaceCurrentList, ControlKind::ListBox, kListBox, L"", 12, 59, 345, 29),
          Item(kIdcPlaceSite, ControlKind::Static, kChild | SS_LEFT, L"Site", 12, 26, 310, 8),
      });
}

DialogTemplate FilePropertiesDialog() {
  using namespace res;
  // Built apart from the list below because Item() takes no initial data.
  DialogItemTemplate grid =
      Item(kIdcPropertiesGrid, ControlKind::PropertyGrid, kTabChild | WS_BORDER, L"", 17, 41, 291, 172);
  // The control's settings travel as text pairs, so a switch is the word TRUE or FALSE, and a
  // misspelt name still compiles. They are filled in before the item list is built, since that
  // list copies `grid` and would miss later additions.
  grid.initData = {{L"MFCPropertyGrid_HeaderCtrl", L"TRUE"},      {L"MFCPropertyGrid_DescriptionArea", L"FALSE"},
                   {L"MFCPropertyGrid_AlphabeticMode", L"FALSE"}, {L"MFCPropertyGrid_ModifiedProperties", L"TRUE"},
                   {L"MFCPropertyGrid_VSDotNetLook", L"TRUE"},    {L"MFCPropertyGrid_DescriptionRows", L"0"}};
  return Dialog(kDlgFileProperties, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, L"Document Properties", 325, 244,
                {
                    Item(kIdOk, ControlKind::Button, kTabChild | BS_DEFPUSHBUTTON, L"OK", 202, 225, 50, 14),
                    Item(kIdCancel, ControlKind::Button, kTabChild | BS_PUSHBUTTON, L"Cancel", 258, 225, 50, 14),
                    grid,
                    Item(kIdcPropertiesTip, ControlKind::Static, kChild | SS_LEFT,
                         L"Tip: Double-click a property to edit it.", 44, 20, 120, 8),
                    // A frame in the template; the dialog turns it into the bitmap static.
                    Item(kIdcPropertiesIcon, ControlKind::Static, kChild | SS_BLACKFRAME, L"", 18, 15, 20, 20),
                });
}

DialogTemplate NewFolderDialog() {
  using namespace res;
  // Create has id 1 and starts disabled, matching the empty name field; it cannot be clicked until
  // code enables it.
  return Dialog(
      kDlgNewFolder, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, L"New Folder", 229, 85,
      {
          Item(kIdOk, ControlKind::Button, kTabChild | WS_DISABLED | BS_DEFPUSHBUTTON, L"Create", 108, 58, 50, 14),
          Item(kIdCancel, ControlKind::Button, kTabChild | BS_PUSHBUTTON, L"Cancel", 163, 58, 50, 14),
          Item(kNoId, ControlKind::Static, kChild | SS_LEFT, L"Folder Name:", 15, 21, 50, 8),
          Item(kIdcNewFolderName, ControlKind::Edit, kTabChild | WS_BORDER | ES_AUTOHSCROLL, L"", 68, 18, 145, 14),
      });
}

DialogTemplate CheckInDialog() {
  using namespace res;
  // WS_GROUP on the minor version button starts the radio group, which runs on to the next control
  // with that style. The three choices therefore clear one another, the hidden None included; a
  // WS_GROUP control placed between them would split the set. None is checked by the template. The
  // frame spans 28 to 100, enough for the third row at 78 to 90.
  return Dialog(kDlgCheckIn, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, L"Check In", 258, 141,
                {
                    Item(kIdOk, ControlKind::Button, kTabChild | BS_DEFPUSHBUTTON, L"OK", 138, 116, 50, 14),
                    Item(kIdCancel, ControlKind::Button, kTabChild | BS_PUSHBUTTON, L"Cancel", 196, 116, 50, 14),
                    Item(kIdcCheckInQuestion, ControlKind::Static, kChild | SS_LEFT,
                         L"Which version would you like to check in?", 18, 14, 220, 10),
                    Item(kIdcCheckInMinor, ControlKind::Button, kTabChild | WS_GROUP | BS_AUTORADIOBUTTON,
                         L"  Minor Version 0.1", 30, 38, 180, 12),
                    Item(kIdcCheckInMajor, ControlKind::Button, kTabChild | BS_AUTORADIOBUTTON, L"  Major Version 1.0",
                         30, 58, 180, 12),
                    Item(kIdcCheckInNone, ControlKind::Button, kHiddenChild | WS_TABSTOP | BS_AUTORADIOBUTTON, L"None",
                         30, 78, 180, 12),
                    Item(kNoId, ControlKind::Button, kHiddenChild | BS_GROUPBOX, L"", 18, 28, 222, 72),
                });
}

platform::ModuleResources DialogTemplates() {
  platform::ModuleResources resources;
  // A template function has effect only through this list; a new dialog that is not added here is
  // never registered.
  resources.dialogs = {SignInDialog(),         FileBrowserDialog(), PlacePageDialog(),
                       FilePropertiesDialog(), NewFolderDialog(),   CheckInDialog()};
  return resources;
}

// Runs while the module's static objects are initialised. The order among source files is not
// fixed, so static initialisers elsewhere must not count on these templates. Nothing refers to
// this object by name, so a linker may drop the file if it comes from a static library.
const platform::ResourceRegistration kDialogTemplates(platform::ThisModuleInstance(), DialogTemplates());

}  // namespace
}  // namespace vesko
