// The editor's numbered function tables: every (table, function) pair a plug-in fetches with
// HostGetFunction, with the signature the host serves it under.
//
//   HostFunction f = getFunction(hostfn::PrefSetString.table, hostfn::PrefSetString.function, id);
//   auto set = reinterpret_cast<decltype(hostfn::PrefSetString)::Pointer>(f);
//
// Wide text is const wchar_t* (NUL-terminated), narrow text const char* (UTF-8). A "string"
// argument is the handle of a host string object (tables 17 and 18) that the callee fills.
// Window arguments are HWND values as words; the host-made control tables (166 to 169) hand
// out and take window-class-library objects (CWnd*) as void*.
#pragma once

#include "platform/abi/records.h"

struct HostFunctionId {
  int table;
  int function;
};

constexpr bool operator==(HostFunctionId a, HostFunctionId b) { return a.table == b.table && a.function == b.function; }
constexpr bool operator!=(HostFunctionId a, HostFunctionId b) { return !(a == b); }
constexpr bool operator<(HostFunctionId a, HostFunctionId b) {
  return a.table != b.table ? a.table < b.table : a.function < b.function;
}

// One host function: its number and its signature.
template <typename Signature>
struct HostFunctionDef : HostFunctionId {
  using Type = Signature;
  using Pointer = Signature*;
};

namespace hostfn {

template <typename Signature>
constexpr HostFunctionDef<Signature> Def(int table, int function) {
  return HostFunctionDef<Signature>{{table, function}};
}

// ---- 0: function tables ----
inline constexpr auto HftNew = Def<HostHandle(int entryCount)>(0, 0);
inline constexpr auto HftRegister = Def<int(const char* name, int version, HostHandle hft)>(0, 1);
inline constexpr auto HftFind = Def<HostHandle(const char* name, int version)>(0, 2);
inline constexpr auto HftSetEntry = Def<int(HostHandle hft, int index, HostFunction entry)>(0, 3);
inline constexpr auto HftGetEntry = Def<HostFunction(HostHandle hft, int index)>(0, 4);

// ---- 2: bitmaps from a module's resources ----
inline constexpr auto BitmapRelease = Def<int(HostHandle bitmap)>(2, 2);
inline constexpr auto BitmapLoadResource = Def<HostHandle(HostModuleInstance module, std::uint16_t id)>(2, 50);

// ---- 9: typed values read from the preference store ----
inline constexpr auto ValueNew = Def<HostHandle()>(9, 0);
inline constexpr auto ValueGetString = Def<int(HostHandle value, int index, HostHandle wideString)>(9, 2);
inline constexpr auto ValueGetCount = Def<int(HostHandle value)>(9, 3);

// ---- 17: byte strings ----
inline constexpr auto ByteStringNew = Def<HostHandle()>(17, 0);
inline constexpr auto ByteStringNewFromText = Def<HostHandle(const char* text, int length)>(17, 2);  // -1: up to NUL
inline constexpr auto ByteStringFromWide = Def<HostHandle(HostHandle wideString)>(17, 5);  // a new byte string
inline constexpr auto ByteStringRelease = Def<void(HostHandle string)>(17, 6);
inline constexpr auto ByteStringCopy = Def<void(HostHandle destination, HostHandle source)>(17, 12);
inline constexpr auto ByteStringGetText = Def<const char*(HostHandle string)>(17, 42);

// ---- 18: wide strings ----
inline constexpr auto WideStringNew = Def<HostHandle()>(18, 0);
inline constexpr auto WideStringNewFromText = Def<HostHandle(const wchar_t* text, int length)>(18, 2);  // -1: up to NUL
inline constexpr auto WideStringRelease = Def<void(HostHandle string)>(18, 3);
inline constexpr auto WideStringSetText = Def<void(HostHandle string, const wchar_t* text)>(18, 11);
inline constexpr auto WideStringGetText = Def<const wchar_t*(HostHandle string)>(18, 42);

// ---- 20: application ----
inline constexpr auto AppGetName = Def<void(HostHandle byteString)>(20, 0);
inline constexpr auto AppRegisterAppCallbacks = Def<HostHandle(const HostWord* record)>(20, 21);
inline constexpr auto AppGetDocCount = Def<int()>(20, 22);
inline constexpr auto AppGetDoc = Def<HostHandle(int index)>(20, 23);
inline constexpr auto AppGetActiveDoc = Def<HostHandle()>(20, 24);
inline constexpr auto AppActivateDoc = Def<int(HostHandle document)>(20, 25);
inline constexpr auto AppRegisterDocCallbacks = Def<HostHandle(const HostWord* record)>(20, 26);
inline constexpr auto AppGetMainWindow = Def<HostWindow()>(20, 36);
inline constexpr auto PrefSetString =
    Def<int(const wchar_t* section, const wchar_t* key, const wchar_t* value)>(20, 47);
inline constexpr auto PrefGetString =
    Def<int(const wchar_t* section, const wchar_t* key, HostHandle wideString)>(20, 50);
inline constexpr auto PrefGetKeyCount = Def<int(const wchar_t* section)>(20, 51);
inline constexpr auto PrefGetKeyName = Def<int(const wchar_t* section, int index, HostHandle wideString)>(20, 52);
inline constexpr auto PrefRemoveSection = Def<int(const wchar_t* section)>(20, 53);
inline constexpr auto PrefRemoveKey = Def<int(const wchar_t* section, const wchar_t* key)>(20, 54);
inline constexpr auto AppGetRecentItemStyle = Def<int()>(20, 60);
inline constexpr auto AppGetRibbonBar = Def<HostHandle(HostHandle frame)>(20, 80);  // frame 0: the current one
inline constexpr auto AppGetThemeColor = Def<HostColor(int element, int state)>(20, 82);
inline constexpr auto AppCreateRecentList =
    Def<int(const char* list, const wchar_t* extension, int option, const wchar_t* title, int position)>(20, 86);
inline constexpr auto AppRemoveRecentItem = Def<void(const char* list, const wchar_t* key)>(20, 87);
inline constexpr auto AppClearRecentList = Def<void(const char* list)>(20, 89);
inline constexpr auto AppGetVersion = Def<void(HostHandle byteString)>(20, 99);
inline constexpr auto AppGetDirectory = Def<void(HostHandle wideString)>(20, 101);
inline constexpr auto AppRefreshRecentLists = Def<void()>(20, 114);
inline constexpr auto AppAddRecentItem =
    Def<void(const char* list, const wchar_t* key, const wchar_t* text, const wchar_t* tooltip,
             HostRecentItemOpenProc open, int option, int pinned, int reserved)>(20, 142);
inline constexpr auto AppRegisterRecentListCallbacks = Def<HostHandle(const HostWord* record)>(20, 143);
inline constexpr auto AppUnregisterRecentListCallbacks = Def<void(HostHandle registration)>(20, 144);
inline constexpr auto AppGetFrameCount = Def<int()>(20, 183);
inline constexpr auto AppGetFrame = Def<HostHandle(int index)>(20, 184);
inline constexpr auto AppIsInactiveMode = Def<int()>(20, 226);
inline constexpr auto AppRegisterRibbonCategory = Def<void(HostHandle byteString)>(20, 262);

// ---- 21: resources and language ----
inline constexpr auto ResOpen = Def<HostHandle(HostModuleInstance module)>(21, 0);
inline constexpr auto ResClose = Def<void(HostHandle service)>(21, 1);
inline constexpr auto ResSetLanguage = Def<void(HostHandle service, int language)>(21, 2);
inline constexpr auto ResGetLanguage = Def<int()>(21, 3);
inline constexpr auto ResTranslateMenu = Def<void(HostHandle service, HostWord menu, int menuId)>(21, 4);
inline constexpr auto ResTranslateDialog = Def<void(HostHandle service, HostWindow dialog, int templateId)>(21, 5);
// With a null buffer: the text's size in bytes (0: no text). Otherwise fills at most bufferBytes.
inline constexpr auto ResLoadString = Def<int(HostHandle service, int id, wchar_t* buffer, int bufferBytes)>(21, 6);

// ---- 22: progress dialog ----
inline constexpr auto ProgressCreate = Def<HostHandle(HostWindow owner, int option)>(22, 0);
inline constexpr auto ProgressSetText = Def<void(HostHandle dialog, const wchar_t* text)>(22, 1);
inline constexpr auto ProgressSetRange = Def<void(HostHandle dialog, int low, int high)>(22, 2);
inline constexpr auto ProgressSetPos = Def<void(HostHandle dialog, int position)>(22, 3);
inline constexpr auto ProgressPump = Def<void(HostHandle dialog)>(22, 4);
inline constexpr auto ProgressIsCancelled = Def<int(HostHandle dialog)>(22, 5);
inline constexpr auto ProgressDestroy = Def<void(HostHandle dialog)>(22, 7);

// ---- 26: documents ----
inline constexpr auto DocOpen =
    Def<HostHandle(const wchar_t* path, const wchar_t* password, int show, int option)>(26, 0);
inline constexpr auto DocClose = Def<int(HostHandle document, int noSave, int option, int reserved)>(26, 3);
inline constexpr auto DocUpdateState = Def<void(HostHandle document, int a, int b, int c)>(26, 6);
inline constexpr auto DocTestState = Def<int(HostHandle document)>(26, 9);
inline constexpr auto DocApplyState = Def<void(HostHandle document)>(26, 10);
inline constexpr auto DocGetFilePath = Def<int(HostHandle document, HostHandle wideString)>(26, 27);
inline constexpr auto DocIsNew = Def<int(HostHandle document)>(26, 54);
inline constexpr auto DocSaveAs =
    Def<int(HostHandle document, const wchar_t* path, int a, int b, int c, int d)>(26, 69);
inline constexpr auto DocSave = Def<int(HostHandle document, int a, int b, int c, int d)>(26, 79);

// ---- 30: message box, theming ----
// The pressed button as a message-box result: 1 OK, 2 Cancel, 6 Yes, 7 No.
inline constexpr auto MessageBox =
    Def<int(const wchar_t* text, unsigned style, const wchar_t* caption, int reserved, HostWindow owner)>(30, 3);
inline constexpr auto ThemeWindow = Def<void(HostWindow window)>(30, 4);

// ---- 149: preference store ----
inline constexpr auto ConfigGetRoot = Def<HostHandle()>(149, 415);
// Reads (path, section, key) as the named type ("String") into the value object (ValueNew) whose
// handle *value holds; its strings are replaced.
inline constexpr auto ConfigReadValue = Def<int(HostHandle root, const wchar_t* path, const wchar_t* section,
                                                const wchar_t* key, const char* type, HostHandle* value)>(149, 422);

// ---- 151: ribbon bar ----
inline constexpr auto RibbonAddCategory = Def<HostHandle(HostHandle bar, const char* id, const wchar_t* title)>(151, 0);
inline constexpr auto RibbonFindCategory = Def<HostHandle(HostHandle bar, const char* id)>(151, 6);
inline constexpr auto RibbonFindBackstagePage = Def<HostHandle(HostHandle bar, const char* page)>(151, 11);
inline constexpr auto RibbonShowBackstagePage = Def<void(HostHandle bar, const char* page)>(151, 12);
inline constexpr auto RibbonCloseBackstage = Def<void(HostHandle bar)>(151, 14);
inline constexpr auto RibbonUpdate = Def<void(HostHandle bar, int option)>(151, 17);
inline constexpr auto RibbonActivateCategory = Def<void(HostHandle bar, const char* id)>(151, 19);
inline constexpr auto RibbonRegisterPlaceCallbacks = Def<HostHandle(const HostWord* record)>(151, 23);
inline constexpr auto RibbonUnregisterPlaceCallbacks = Def<void(HostHandle registration)>(151, 24);

// ---- 152: ribbon category ----
inline constexpr auto RibbonCategorySetTitle = Def<void(HostHandle category, const wchar_t* title)>(152, 0);
inline constexpr auto RibbonCategoryShow = Def<void(HostHandle category, int show)>(152, 6);
inline constexpr auto RibbonCategoryAddPanel =
    Def<HostHandle(HostHandle category, const char* id, const wchar_t* title, int option)>(152, 8);
inline constexpr auto RibbonCategorySetOption = Def<void(HostHandle category, int option)>(152, 15);

// ---- 153: ribbon panel ----
inline constexpr auto RibbonPanelAddButton =
    Def<int(HostHandle panel, int option, const char* id, const wchar_t* label, int commandId)>(153, 0);
inline constexpr auto RibbonPanelFindButton = Def<HostHandle(HostHandle panel, const char* id)>(153, 9);
inline constexpr auto RibbonPanelGetCommandBase = Def<int(HostHandle panel)>(153, 10);

// ---- 154: ribbon button ----
inline constexpr auto RibbonButtonSetExecuteCallback = Def<void(HostHandle button, HostRibbonExecuteProc)>(154, 1);
inline constexpr auto RibbonButtonSetEnabledCallback = Def<void(HostHandle button, HostRibbonEnabledProc)>(154, 2);
inline constexpr auto RibbonButtonSetTooltip = Def<void(HostHandle button, const wchar_t* tooltip)>(154, 13);
inline constexpr auto RibbonButtonSetImages = Def<void(HostHandle button, HostHandle large, HostHandle small)>(154, 19);

// ---- 166: backstage places, wrapped dialog controls ----
inline constexpr auto BackstageRemovePlace = Def<void(HostHandle page, const char* place)>(166, 3);
// The kinds of host-made control that WrapControl lays over a dialog item.
enum HostControlKind : int { kHostButton = 0, kHostLabel = 9, kHostList = 10 };
// Lays a host-made control of a HostControlKind over a dialog item.
inline constexpr auto WrapControl = Def<HostHandle(void* itemWindowObject, int itemId, int code, int reserved)>(166, 9);
inline constexpr auto BackstageHasPlace = Def<int(HostHandle page, const char* place)>(166, 12);
inline constexpr auto BackstageSetPlaceOption = Def<void(HostHandle page, const char* place, int option)>(166, 15);
inline constexpr auto BackstageRefreshPage = Def<void(HostHandle page)>(166, 16);
inline constexpr auto BackstageAddPlace =
    Def<void(HostHandle page, const char* place, HostPlaceWindowProc window, HostPlaceReleaseProc release,
             void* userData, const wchar_t* title, const wchar_t* icon, int position)>(166, 20);

// ---- 167: host buttons ----
inline constexpr auto ButtonSetBitmap = Def<void(HostHandle button, HostHandle bitmap)>(167, 0);
inline constexpr auto ButtonSetStyle = Def<void(HostHandle button, int style)>(167, 1);
inline constexpr auto ButtonSetAlignment = Def<void(HostHandle button, int alignment)>(167, 2);
inline constexpr auto ButtonSetSpacing = Def<void(HostHandle button, int spacing)>(167, 4);
inline constexpr auto ButtonGetWnd = Def<void*(HostHandle button)>(167, 5);
inline constexpr auto ButtonDestroy = Def<void(HostHandle button)>(167, 6);
inline constexpr auto ButtonSetIcon = Def<void(HostHandle button, HostHandle iconName, int width, int height)>(167, 8);

// ---- 168: host lists ----
inline constexpr auto ListAddItem = Def<int(HostHandle list, const wchar_t* text, HostHandle image)>(168, 1);
inline constexpr auto ListGetItemData = Def<void*(HostHandle list, int item)>(168, 5);
inline constexpr auto ListSetItemData = Def<void(HostHandle list, int item, void* data)>(168, 6);
inline constexpr auto ListGetWnd = Def<void*(HostHandle list)>(168, 7);
inline constexpr auto ListDestroy = Def<void(HostHandle list)>(168, 8);
inline constexpr auto ListSetOption = Def<void(HostHandle list, int option)>(168, 10);
inline constexpr auto ListSetItemPinned = Def<void(HostHandle list, int item, int pinned, int notify)>(168, 12);
inline constexpr auto ListIsItemPinned = Def<int(HostHandle list, int item)>(168, 13);
inline constexpr auto ListEndUpdate = Def<void(HostHandle list)>(168, 15);
inline constexpr auto ListSetClickCallback = Def<void(HostHandle list, HostListItemProc)>(168, 16);
inline constexpr auto ListSetPinCallback = Def<void(HostHandle list, HostListItemProc)>(168, 17);
inline constexpr auto ListSetUserData = Def<void(HostHandle list, void* userData, int reserved)>(168, 18);
inline constexpr auto ListBeginUpdate = Def<void(HostHandle list)>(168, 19);
inline constexpr auto ListLoadImage =
    Def<HostHandle(HostHandle list, const wchar_t* name, int width, int height)>(168, 20);

// ---- 169: host labels ----
inline constexpr auto LabelGetWnd = Def<void*(HostHandle label)>(169, 1);
inline constexpr auto LabelSetFont = Def<void(HostHandle label, int size, int a, int b, int c, int d)>(169, 2);
inline constexpr auto LabelSetTextColor = Def<void(HostHandle label, HostColor colour)>(169, 3);
inline constexpr auto LabelDestroy = Def<void(HostHandle label)>(169, 6);
inline constexpr auto LabelSetIcon = Def<void(HostHandle label, HostHandle iconName, int width, int height)>(169, 8);

}  // namespace hostfn
