// The white dialogs' answer to a colour request.
#include "hostaccess/dialog_colours.h"

namespace vesko {

HBRUSH WhiteDialogColours(CDC* dc, UINT kind, CBrush& whiteBrush) {
  if (kind == CTLCOLOR_DLG) return whiteBrush;
  if (kind == CTLCOLOR_STATIC) {
    dc->SetTextColor(kBlack);
    dc->SetBkColor(kWhite);
    return whiteBrush;
  }
  return nullptr;
}

}  // namespace vesko
