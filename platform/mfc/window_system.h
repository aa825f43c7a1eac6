// The window system as tests and the host see it: colour answers, painting, the list of windows
// and the dialog-unit mapping.
#pragma once

#include <vector>

#include "platform/mfc/geometry.h"
#include "platform/win/window_calls.h"

// One colour answer as the class library recorded it.
struct CtlColorRecord {
  HWND dialog;
  HWND control;
  UINT kind;  // CTLCOLOR_*
  HBRUSH brush;
  COLORREF textColor;
  COLORREF bkColor;
  int bkMode;
};

namespace platform {
// Asks a window for the colours of one of its controls (or of itself, kind CTLCOLOR_DLG), as
// painting would, and records the answer.
CtlColorRecord RequestCtlColor(HWND window, HWND control, UINT kind);
// Every colour answer recorded for a window.
std::vector<CtlColorRecord> CtlColorRecords(HWND window);
// Delivers WM_PAINT to a window and its visible children (painting is recorded, not drawn).
void PaintWindow(HWND window);
// The rectangles drawn through the window's CPaintDC, CClientDC or CWindowDC, in order.
std::vector<RECT> PaintedRects(HWND window);
// Dialog units of a template to pixels at the host's DPI (see platform/mfc/dialog.h).
CRect DialogUnitsToPixels(int x, int y, int cx, int cy);
// The HWND of every window, top-level and child, in creation order.
std::vector<HWND> AllWindows();
}  // namespace platform
