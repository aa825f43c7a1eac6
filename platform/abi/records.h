// Records exchanged between the editor and a plug-in module: the entry point, the two
// handshake records, the core table, and the callback records that a plug-in registers.
//
// A record is an array of pointer-sized words. The byte offsets below are those of the
// documented 32-bit layout; word i sits at index i = offset / 4, and word 0 always holds the
// record's documented size in bytes so that the receiver can check it. Every slot a plug-in
// leaves without a handler is 0.
#pragma once

#include "platform/abi/types.h"

extern "C" {

// ---- Entry point and handshake ------------------------------------------------------------

typedef int (*PlugInHandshakeProc)(int version, HostWord* handshakeRecord);
typedef int (*PlugInRegisterCallbacksProc)(int version, HostWord* registrationRecord);
// The one export of a plug-in module: "PlugInMain".
typedef int (*PlugInMainProc)(int* versionOut, PlugInHandshakeProc* handshakeOut);
// Export, import, init and unload callbacks.
typedef int (*PlugInLifecycleProc)(void);

// Slots of the first-stage record (the module calls each with the record itself, unless noted).
typedef int (*HostHandshakeSetRegistrationProc)(HostWord* record, PlugInRegisterCallbacksProc);
typedef HostWord* (*HostHandshakeGetCoreTableProc)(void);
typedef int (*HostHandshakeGetPluginIdProc)(HostWord* record);
typedef int (*HostHandshakeSetVersionProc)(HostWord* record, HostWord version);

// Slots of the second-stage record.
typedef int (*HostRegisterNamesProc)(HostWord* record, const char* innerName, const wchar_t* displayName);
typedef int (*HostRegisterCallbackProc)(HostWord* record, PlugInLifecycleProc callback);
// The host copies the application-event record during the call.
typedef int (*HostRegisterAppEventsProc)(HostWord* record, const HostWord* appEventRecord);

// Entry 1 of the core table.
typedef HostFunction (*HostGetFunctionProc)(int table, int function, int pluginId);

// ---- Handlers that callback records and host calls carry ----------------------------------

// Application events and application callbacks: called with no arguments.
typedef void (*HostAppEventProc)(void);
// Document events: the first word is the registration's client word, then the document.
typedef void (*HostDocEventProc)(HostWord clientWord, HostHandle document);
typedef void (*HostDocSavedProc)(HostWord clientWord, HostHandle document, int flag);
typedef int (*HostDocTempCopyQueryProc)(HostWord clientWord, HostHandle document, int* out);
typedef void (*HostDocDeactivatedProc)(void);
// A click on a backstage place: the name of the place.
typedef void (*HostPlaceClickedProc)(HostWord clientWord, const char* placeName);
// Recent-file list notifications: list name (narrow), item key (wide).
typedef void (*HostRecentPinChangedProc)(HostWord clientWord, const char* listName, HostWord unused,
                                         const wchar_t* itemKey, int pinned);
typedef void (*HostRecentRemovedProc)(HostWord clientWord, const char* listName, HostWord unused,
                                      const wchar_t* itemKey);
// The open handler of one recent-file item; returns 1.
typedef int (*HostRecentItemOpenProc)(const wchar_t* itemKey);
// Ribbon buttons.
typedef void (*HostRibbonExecuteProc)(void);
typedef int (*HostRibbonEnabledProc)(void);
// Backstage place pages: make (or return) the page window under the given parent, and release it.
typedef HostWindow (*HostPlaceWindowProc)(HostWindow parent, void* userData);
typedef void (*HostPlaceReleaseProc)(HostWord unused, void* userData);
// Host-made list controls: item = zero-based row index, userData as set with ListSetUserData.
typedef void (*HostListItemProc)(int item, void* userData);
// "login" table notifications.
typedef void (*HostLoginNotifyProc)(void);

}  // extern "C"

namespace hostabi {

// Version both handshake stages are called with; any other is refused by the module.
inline constexpr int kInterfaceVersion = 0x10000;
// Value a module hands to the first stage's SetVersion slot.
inline constexpr HostWord kModuleSdkVersion = 0x0B000000;

// Byte offset -> word index, checked at compile time where the offsets are listed.
constexpr std::size_t Word(std::size_t byteOffset) { return byteOffset / 4; }

namespace core_table {
inline constexpr std::size_t kBytes = 8;
inline constexpr std::size_t kWords = kBytes / 4;
inline constexpr std::size_t kGetFunction = 1;  // HostGetFunctionProc
static_assert(4 / 4 == kGetFunction);
}  // namespace core_table

// HostHandshakeTable: handed to the first stage.
namespace handshake_record {
inline constexpr std::size_t kBytes = 24;
inline constexpr std::size_t kWords = kBytes / 4;
inline constexpr std::size_t kSetRegistration = 2;  // HostHandshakeSetRegistrationProc
inline constexpr std::size_t kGetCoreTable = 3;     // HostHandshakeGetCoreTableProc
inline constexpr std::size_t kGetPluginId = 4;      // HostHandshakeGetPluginIdProc
inline constexpr std::size_t kSetVersion = 5;       // HostHandshakeSetVersionProc
static_assert(8 / 4 == kSetRegistration && 12 / 4 == kGetCoreTable);
static_assert(16 / 4 == kGetPluginId && 20 / 4 == kSetVersion);
}  // namespace handshake_record

// HostRegistrationTable: handed to the second stage.
namespace registration_record {
inline constexpr std::size_t kBytes = 36;
inline constexpr std::size_t kWords = kBytes / 4;
inline constexpr std::size_t kRegisterNames = 3;   // HostRegisterNamesProc
inline constexpr std::size_t kExportCallback = 4;  // HostRegisterCallbackProc
inline constexpr std::size_t kImportCallback = 5;  // HostRegisterCallbackProc
inline constexpr std::size_t kInitCallback = 6;    // HostRegisterCallbackProc
inline constexpr std::size_t kAppEvents = 7;       // HostRegisterAppEventsProc
inline constexpr std::size_t kUnloadCallback = 8;  // HostRegisterCallbackProc
static_assert(12 / 4 == kRegisterNames && 16 / 4 == kExportCallback && 20 / 4 == kImportCallback);
static_assert(24 / 4 == kInitCallback && 28 / 4 == kAppEvents && 32 / 4 == kUnloadCallback);
}  // namespace registration_record

// AppEventCallbacks (second-stage handshake). Slots 4 to 24 are HostAppEventProc.
namespace app_event_record {
inline constexpr std::size_t kBytes = 36;
inline constexpr std::size_t kWords = kBytes / 4;
inline constexpr std::size_t kFirstEvent = 1;  // byte 4
inline constexpr std::size_t kLastEvent = 6;   // byte 24
inline constexpr std::size_t kRebuildUi = 5;   // the host's UI was rebuilt: recreate ribbon elements
static_assert(4 / 4 == kFirstEvent && 24 / 4 == kLastEvent && 20 / 4 == kRebuildUi);
}  // namespace app_event_record

// AppCallbacks (HostAppRegisterAppCallbacks, 20/21). Slots are HostAppEventProc.
namespace app_record {
inline constexpr std::size_t kBytes = 152;
inline constexpr std::size_t kWords = kBytes / 4;
inline constexpr std::size_t kClientWord = 1;      // byte 4
inline constexpr std::size_t kIdle = 14;           // byte 56
inline constexpr std::size_t kBeforeQuit = 15;     // byte 60
inline constexpr std::size_t kCancelRequest = 25;  // byte 100: the user asked to stop running work
static_assert(4 / 4 == kClientWord && 56 / 4 == kIdle && 60 / 4 == kBeforeQuit);
static_assert(100 / 4 == kCancelRequest);
}  // namespace app_record

// DocumentCallbacks (HostAppRegisterDocCallbacks, 20/26).
namespace doc_record {
inline constexpr std::size_t kBytes = 332;
inline constexpr std::size_t kWords = kBytes / 4;
inline constexpr std::size_t kClientWord = 1;      // byte 4: passed back as every handler's first word
inline constexpr std::size_t kOpened = 3;          // byte 12: HostDocEventProc, a document was opened
inline constexpr std::size_t kActivated = 4;       // byte 16: HostDocEventProc
inline constexpr std::size_t kSaved = 7;           // byte 28: HostDocSavedProc, after a save
inline constexpr std::size_t kWillClose = 8;       // byte 32: HostDocEventProc
inline constexpr std::size_t kTempCopyQuery = 36;  // byte 144: HostDocTempCopyQueryProc, before a close
inline constexpr std::size_t kDeactivated = 42;    // byte 168: HostDocDeactivatedProc, no active document
static_assert(4 / 4 == kClientWord && 12 / 4 == kOpened && 16 / 4 == kActivated);
static_assert(28 / 4 == kSaved && 32 / 4 == kWillClose && 144 / 4 == kTempCopyQuery);
static_assert(168 / 4 == kDeactivated);
}  // namespace doc_record

// PlaceCallbacks (HostRibbonRegisterPlaceCallbacks, 151/23).
namespace place_record {
inline constexpr std::size_t kBytes = 20;
inline constexpr std::size_t kWords = kBytes / 4;
inline constexpr std::size_t kClientWord = 1;  // byte 4
inline constexpr std::size_t kClicked = 2;     // byte 8: HostPlaceClickedProc
static_assert(4 / 4 == kClientWord && 8 / 4 == kClicked);
}  // namespace place_record

// RecentListCallbacks (HostAppRegisterRecentListCallbacks, 20/143).
namespace recent_list_record {
inline constexpr std::size_t kBytes = 16;
inline constexpr std::size_t kWords = kBytes / 4;
inline constexpr std::size_t kClientWord = 1;  // byte 4
inline constexpr std::size_t kPinChanged = 2;  // byte 8: HostRecentPinChangedProc
inline constexpr std::size_t kRemoved = 3;     // byte 12: HostRecentRemovedProc
static_assert(4 / 4 == kClientWord && 8 / 4 == kPinChanged && 12 / 4 == kRemoved);
}  // namespace recent_list_record

// A slot's word from a handler, and back.
template <typename Proc>
HostWord SlotWord(Proc proc) {
  return reinterpret_cast<HostWord>(proc);
}
template <typename Proc>
Proc SlotProc(HostWord word) {
  return reinterpret_cast<Proc>(word);
}

}  // namespace hostabi
