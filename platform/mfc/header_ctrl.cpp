// The header of a list view or property grid.
#include "platform/mfc/header_ctrl.h"

#include <algorithm>

#include "platform/mfc/control_support.h"

// The class library's window records and the calls its controls share.
using namespace platform::detail;

// Reads and writes the columns in the window record of the owning control, since the header keeps
// no data of its own. The owner's handle must be set first, as CListCtrl::GetHeaderCtrl does;
// GetItem and SetItem then move just the fields the mask names, and refuse a bad index.
int CHeaderCtrl::GetItemCount() const {
  return WithWindow(
      owner_, [](Window& w) { return static_cast<int>(w.columns.size()); }, -1);
}

BOOL CHeaderCtrl::GetItem(int index, HDITEM* item) const {
  if (!item) return FALSE;
  return WithWindow(
      owner_,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.columns.size())) return FALSE;
        const auto& c = w.columns[static_cast<size_t>(index)];
        if (item->mask & HDI_WIDTH) item->cxy = c.width;
        if (item->mask & HDI_FORMAT) item->fmt = c.format;
        if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
          // One place is kept for the terminator: "Name" into a buffer of 4 gives "Nam".
          size_t n = std::min(c.text.size(), static_cast<size_t>(item->cchTextMax - 1));
          std::wmemcpy(item->pszText, c.text.c_str(), n);
          item->pszText[n] = L'\0';
        }
        return TRUE;
      },
      FALSE);
}

BOOL CHeaderCtrl::SetItem(int index, const HDITEM* item) {
  if (!item) return FALSE;
  return WithWindow(
      owner_,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.columns.size())) return FALSE;
        auto& c = w.columns[static_cast<size_t>(index)];
        if (item->mask & HDI_WIDTH) c.width = item->cxy;
        if (item->mask & HDI_FORMAT) c.format = item->fmt;
        // The text is read up to its terminator and cchTextMax plays no part; a null pointer
        // leaves the old heading.
        if ((item->mask & HDI_TEXT) && item->pszText) c.text = item->pszText;
        return TRUE;
      },
      FALSE);
}
