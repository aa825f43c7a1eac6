// The colours of the module's dialogs, which are drawn on white: the one white, and the answer
// every dialog gives to a colour request for its own background and its static texts.
#pragma once

#include "platform/mfc/mfc.h"

namespace vesko {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// A dialog's answer to WM_CTLCOLOR: for its own background (CTLCOLOR_DLG) the white brush;
// for a static control black text on white, with the white brush. nullptr for every other
// kind, which the dialog's base class answers.
HBRUSH WhiteDialogColours(CDC* dc, UINT kind, CBrush& whiteBrush);

}  // namespace vesko
