// The flat GDI calls: brushes and system colours, device contexts (which exist to be asked
// for the screen's pixels per inch), bitmaps and icons of a module's image resources.
// Brushes, bitmaps and icons are made by the class library (platform/mfc/gdi.cpp and
// platform/mfc/images.cpp), the same shared library.
#pragma once

#include "platform/win/types.h"

HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ object);
HBRUSH GetSysColorBrush(int index);
#define COLOR_WINDOW 5
#define COLOR_BTNFACE 15
COLORREF GetSysColor(int index);

// Device contexts exist only to be asked for the screen's pixels per inch.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define HORZRES 8
#define VERTRES 10
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// Image resources are named by number.
#define MAKEINTRESOURCEW(id) (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(static_cast<WORD>(id))))
#define MAKEINTRESOURCE(id) MAKEINTRESOURCEW(id)
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define LR_DEFAULTCOLOR 0x0000u
#define LR_SHARED 0x8000u
#define LR_DEFAULTSIZE 0x0040u
// Icons and bitmaps of a module's image resources; null when the module has no such image.
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
HICON LoadIconW(HINSTANCE module, LPCWSTR name);
BOOL DestroyIcon(HICON icon);
