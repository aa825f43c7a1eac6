// Basic types of the host interface, as the editor and its plug-in modules both see them.
//
// Every value that crosses the boundary is a pointer-sized word. Handles are opaque words handed
// out by the host; 0 always means "none" or "failed". Wide text is wchar_t (UTF-32 here), and a
// size in bytes of wide text counts sizeof(wchar_t) per character. Narrow text is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

using HostWord = std::uintptr_t;

// Documents, strings, bitmaps, progress dialogs, ribbon elements, function tables,
// registrations, host-made controls: 0 is none.
using HostHandle = std::uintptr_t;

// A window handle (HWND) carried as a word; 0 is none.
using HostWindow = std::uintptr_t;

// The module's own instance handle (HINSTANCE) carried as a word.
using HostModuleInstance = std::uintptr_t;

// A colour as the system encodes it: 0x00BBGGRR.
using HostColor = std::uint32_t;

extern "C" {
// What HostGetFunction returns: the address of one host function, to be cast to its signature.
typedef void (*HostFunction)(void);
}
