// Code-page conversion.  The ANSI code page is the locale's code set, which is UTF-8 here, so
// CP_ACP and CP_UTF8 convert alike.  Wide text is UTF-32 (wchar_t is 4 bytes).
#pragma once

#include <string>

#include "platform/win/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080

// cbMultiByte / cchWideChar of -1 mean "up to and including the terminating NUL".  Output
// sizes of 0 ask for the needed size.  Malformed UTF-8 becomes U+FFFD (unless
// MB_ERR_INVALID_CHARS); wide characters that are no Unicode scalar value become '?'.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst, int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar, LPSTR dst, int cbMultiByte,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);

namespace platform {
// Lenient UTF-8 <-> wide conversion used for POSIX paths and the host's files.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
}  // namespace platform
