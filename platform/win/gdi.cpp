// The flat GDI calls.
#include "platform/win/gdi.h"

#include "platform/win/messages.h"

HDC GetDC(HWND window) {
  // One screen context for every window; it carries nothing but its capabilities.
  static char screen;
  (void)window;
  return reinterpret_cast<HDC>(&screen);
}

int ReleaseDC(HWND, HDC dc) { return dc != nullptr ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index) {
  if (dc == nullptr) return 0;
  int dpi = platform::ScreenDpi();
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case HORZRES: return 1920 * dpi / 96;
    case VERTRES: return 1080 * dpi / 96;
    default: return 0;
  }
}
