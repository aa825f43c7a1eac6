// The list view.
#include "platform/mfc/list_view.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/mfc/control_support.h"

// The class library's window records and the calls its controls share.
using namespace platform::detail;

// Holds the list view's rows, columns and selection in its window record. The program's calls edit
// that record directly, with bad indices refused or clamped, while the User calls act out mouse
// input: they set the focus, change row states through ChangeRowStates and then send the click
// notification. Handlers of those notifications can destroy the window, so the record is looked up
// again after sending. The selection mark is a row index, and inserting or deleting rows moves it
// along.
const CRuntimeClass CListCtrl::classCListCtrl{"CListCtrl", &CWnd::classCWnd};

namespace platform {
namespace detail {

namespace {

// Gives every row the state `stateOf` makes of its old one and moves the selection mark to
// `mark` (unless negative), then reports each row that changed with LVN_ITEMCHANGED, as the
// control does; a list that goes meanwhile hears no more.
void ChangeRowStates(HWND list, int mark, const std::function<UINT(int row, UINT old)>& stateOf) {
  // Changes are gathered first and reported afterwards, so a handler of the first notification
  // already sees the final state of all rows.
  std::vector<std::pair<int, std::pair<UINT, UINT>>> changed;
  {
    Window* w = Find(list);
    if (!w) return;
    for (size_t i = 0; i < w->items.size(); ++i) {
      const UINT old = w->items[i].state;
      const UINT now = stateOf(static_cast<int>(i), old);
      w->items[i].state = now;
      // Rows whose state stays the same are left out: clicking the only selected and focused row
      // again reports nothing.
      if (old != now) changed.push_back({static_cast<int>(i), {old, now}});
    }
    if (mark >= 0) w->selectionMark = mark;
  }
  for (auto& c : changed) {
    // Found anew for each row, because the handler of the notification before may have destroyed
    // the list.
    Window* w = Find(list);
    if (!w) return;
    NMLISTVIEW nm{};
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = c.first;
    nm.uOldState = c.second.first;
    nm.uNewState = c.second.second;
    nm.uChanged = LVIF_STATE;
    nm.lParam = static_cast<LPARAM>(w->items[static_cast<size_t>(c.first)].data);
    SendNotify(*w, nm.hdr);
  }
}

}  // namespace

// Clears all other state bits too, not just selection and focus, since each row gets a whole new
// state. With item -1 no row matches: everything is cleared and the mark stays where it was.
void SelectOnlyRow(HWND list, int item) {
  ChangeRowStates(list, item, [item](int row, UINT) { return row == item ? UINT{LVIS_SELECTED | LVIS_FOCUSED} : 0u; });
}

}  // namespace detail
}  // namespace platform

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WindowKind::ListView, L"SysListView32", L"", style, rect, parent, id);
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
  return WithWindow(
      m_hWnd, [&](Window& w) { return std::exchange(w.listExStyle, exStyle); }, DWORD(0));
}

DWORD CListCtrl::GetExtendedStyle() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.listExStyle; }, DWORD(0));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
  // The kind is used as an index into the record's image list slots, so it must be checked before
  // the access.
  if (kind < 0 || kind > 2) return nullptr;
  // Hands back the list set before, or null. Only the pointer is stored here, so the image list
  // must live as long as it is set.
  return WithWindow(
      m_hWnd, [&](Window& w) { return std::exchange(w.imageLists[kind], list); }, static_cast<CImageList*>(nullptr));
}

CImageList* CListCtrl::GetImageList(int kind) const {
  if (kind < 0 || kind > 2) return nullptr;
  return WithWindow(
      m_hWnd, [&](Window& w) { return w.imageLists[kind]; }, static_cast<CImageList*>(nullptr));
}

int CListCtrl::InsertColumn(int index, LPCWSTR heading, int format, int width, int) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        // The position is clamped instead of refused: with 2 columns, -3 becomes 0 and 9 becomes
        // 2. The return value is where the column really went.
        size_t at = std::min(static_cast<size_t>(std::max(index, 0)), w.columns.size());
        // A negative width stands for the default of 100.
        w.columns.insert(w.columns.begin() + static_cast<long>(at),
                         {heading ? heading : L"", format, width < 0 ? 100 : width});
        // Cells at and after the new column move right so that they stay under their headings.
        // Shorter rows need nothing, as a missing cell reads as empty.
        for (auto& item : w.items)
          if (item.texts.size() > at) item.texts.insert(item.texts.begin() + static_cast<long>(at), L"");
        return static_cast<int>(at);
      },
      -1);
}

BOOL CListCtrl::DeleteColumn(int index) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.columns.size())) return FALSE;
        w.columns.erase(w.columns.begin() + index);
        // The column's cells go with it, or the later texts would end up one heading too far
        // right.
        for (auto& item : w.items)
          if (static_cast<int>(item.texts.size()) > index) item.texts.erase(item.texts.begin() + index);
        return TRUE;
      },
      FALSE);
}

int CListCtrl::GetColumnWidth(int index) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        return index >= 0 && index < static_cast<int>(w.columns.size()) ? w.columns[static_cast<size_t>(index)].width
                                                                        : 0;
      },
      0);
}

BOOL CListCtrl::SetColumnWidth(int index, int width) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.columns.size())) return FALSE;
        w.columns[static_cast<size_t>(index)].width = width;
        return TRUE;
      },
      FALSE);
}

// The header is a member of this object, so the pointer is good only as long as the list object.
// Its owner is set on each call because the list's handle may have changed since the last one.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
  header_.owner_ = m_hWnd;
  return &header_;
}

int CListCtrl::InsertItem(int index, LPCWSTR text, int image) {
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = index;
  // The cast only satisfies the struct's type; the other overload reads the text and doesn't write
  // to it.
  item.pszText = const_cast<LPWSTR>(text ? text : L"");
  item.iImage = image;
  return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEM* item) {
  if (!item) return -1;
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        // Clamped like a column position, so a large index appends. Use the returned index, which
        // can differ from the one asked for.
        size_t at = std::min(static_cast<size_t>(std::max(item->iItem, 0)), w.items.size());
        platform::detail::ListItem row;
        // A row has at least one cell even before there are columns, because the text below goes
        // into cell 0.
        row.texts.resize(std::max<size_t>(w.columns.size(), 1));
        if ((item->mask & LVIF_TEXT) && item->pszText) row.texts[0] = item->pszText;
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        if (item->mask & LVIF_PARAM) row.data = static_cast<DWORD_PTR>(item->lParam);
        // Only bits named in stateMask count; the rest of a new row's state starts as 0.
        if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
        w.items.insert(w.items.begin() + static_cast<long>(at), row);
        // Keeps the mark on its row: with mark 2, inserting at 1 makes it 3. A mark of -1 stays,
        // as the position is never negative.
        if (w.selectionMark >= static_cast<int>(at)) ++w.selectionMark;
        return static_cast<int>(at);
      },
      -1);
}

BOOL CListCtrl::SetItem(const LVITEM* item) {
  if (!item) return FALSE;
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (item->iItem < 0 || item->iItem >= static_cast<int>(w.items.size()) || item->iSubItem < 0) return FALSE;
        auto& row = w.items[static_cast<size_t>(item->iItem)];
        if ((item->mask & LVIF_TEXT) && item->pszText) {
          // Rows can be shorter than the columns, so the cell is made on demand: writing subitem 3
          // to a row of 2 texts grows it to 4, with subitem 2 empty.
          if (row.texts.size() <= static_cast<size_t>(item->iSubItem))
            row.texts.resize(static_cast<size_t>(item->iSubItem) + 1);
          row.texts[static_cast<size_t>(item->iSubItem)] = item->pszText;
        }
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        if (item->mask & LVIF_PARAM) row.data = static_cast<DWORD_PTR>(item->lParam);
        // Bits outside the mask survive: a selected and focused row given state 0 with mask
        // LVIS_SELECTED keeps its focus.
        if (item->mask & LVIF_STATE) row.state = (row.state & ~item->stateMask) | (item->state & item->stateMask);
        return TRUE;
      },
      FALSE);
}

// The caller sets iItem, iSubItem and mask, and for text also a buffer and its size. Fields not
// named in the mask are left untouched.
BOOL CListCtrl::GetItem(LVITEM* item) const {
  if (!item) return FALSE;
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (item->iItem < 0 || item->iItem >= static_cast<int>(w.items.size())) return FALSE;
        const auto& row = w.items[static_cast<size_t>(item->iItem)];
        if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
          // A cell the row doesn't have reads as empty. A negative subitem does too, since the
          // cast turns it into a huge index.
          std::wstring t = static_cast<size_t>(item->iSubItem) < row.texts.size()
                               ? row.texts[static_cast<size_t>(item->iSubItem)]
                               : L"";
          // Cut to leave room for the terminator: a buffer of 4 takes 3 characters.
          size_t n = std::min(t.size(), static_cast<size_t>(item->cchTextMax - 1));
          std::wmemcpy(item->pszText, t.c_str(), n);
          item->pszText[n] = L'\0';
        }
        if (item->mask & LVIF_IMAGE) item->iImage = row.image;
        if (item->mask & LVIF_PARAM) item->lParam = static_cast<LPARAM>(row.data);
        if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
        return TRUE;
      },
      FALSE);
}

// Null text empties the cell. SetItem on its own would skip a null pointer and keep the old text,
// hence the replacement by an empty string.
BOOL CListCtrl::SetItemText(int item, int subItem, LPCWSTR text) {
  LVITEM lv{};
  lv.mask = LVIF_TEXT;
  lv.iItem = item;
  lv.iSubItem = subItem;
  lv.pszText = const_cast<LPWSTR>(text ? text : L"");
  return SetItem(&lv);
}

// An empty result can mean an empty cell, a missing cell or a bad index.
CString CListCtrl::GetItemText(int item, int subItem) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (item < 0 || item >= static_cast<int>(w.items.size()) || subItem < 0) return CString();
        const auto& texts = w.items[static_cast<size_t>(item)].texts;
        return static_cast<size_t>(subItem) < texts.size() ? CString(texts[static_cast<size_t>(subItem)]) : CString();
      },
      CString());
}

// Goes through SetItem, which checks the row. The value is what SortItems hands to its compare
// function and what LVN_ITEMCHANGED carries as lParam.
BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  LVITEM lv{};
  lv.mask = LVIF_PARAM;
  lv.iItem = item;
  lv.lParam = static_cast<LPARAM>(data);
  return SetItem(&lv);
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) -> DWORD_PTR {
        return item >= 0 && item < static_cast<int>(w.items.size()) ? w.items[static_cast<size_t>(item)].data : 0;
      },
      DWORD_PTR(0));
}

int CListCtrl::GetItemImage(int item) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        return item >= 0 && item < static_cast<int>(w.items.size()) ? w.items[static_cast<size_t>(item)].image : -1;
      },
      -1);
}

BOOL CListCtrl::DeleteItem(int item) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        if (item < 0 || item >= static_cast<int>(w.items.size())) return FALSE;
        w.items.erase(w.items.begin() + item);
        // A mark on the deleted row is dropped, and one further down follows its row: with mark 3,
        // deleting row 1 makes it 2.
        if (w.selectionMark == item)
          w.selectionMark = -1;
        else if (w.selectionMark > item)
          --w.selectionMark;
        return TRUE;
      },
      FALSE);
}

BOOL CListCtrl::DeleteAllItems() {
  return WithWindow(
      m_hWnd,
      [](Window& w) {
        w.items.clear();
        // No row is left for the mark to point at.
        w.selectionMark = -1;
        return TRUE;
      },
      FALSE);
}

int CListCtrl::GetItemCount() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return static_cast<int>(w.items.size()); }, 0);
}

// Writes the state without sending LVN_ITEMCHANGED; that is sent from ChangeRowStates.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        auto apply = [&](platform::detail::ListItem& row) { row.state = (row.state & ~mask) | (state & mask); };
        // Here -1 means every row, and it succeeds on an empty list too.
        if (item == -1) {
          for (auto& row : w.items) apply(row);
          return TRUE;
        }
        if (item < 0 || item >= static_cast<int>(w.items.size())) return FALSE;
        // A single-selection list loses its old selection first. This has to come before the
        // change is applied, or the new row would be cleared as well.
        if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (w.style & LVS_SINGLESEL))
          for (auto& row : w.items) row.state &= ~LVIS_SELECTED;
        // Only one row can have the focus, whatever the list's style, so it is taken from the
        // others first.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
          for (auto& row : w.items) row.state &= ~LVIS_FOCUSED;
        apply(w.items[static_cast<size_t>(item)]);
        return TRUE;
      },
      FALSE);
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        return item >= 0 && item < static_cast<int>(w.items.size()) ? w.items[static_cast<size_t>(item)].state & mask
                                                                    : 0u;
      },
      0u);
}

UINT CListCtrl::GetSelectedCount() const {
  return WithWindow(
      m_hWnd,
      [](Window& w) {
        return static_cast<UINT>(std::count_if(w.items.begin(), w.items.end(),
                                               [](const auto& r) { return (r.state & LVIS_SELECTED) != 0; }));
      },
      0u);
}

// The search begins after start, so -1 covers the list from the top and passing the last result
// continues it. Flags add up: with both LVNI_SELECTED and LVNI_FOCUSED a row must have both
// states. With neither, the next row is returned.
int CListCtrl::GetNextItem(int start, UINT flags) const {
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        for (size_t i = static_cast<size_t>(start + 1); i < w.items.size(); ++i) {
          UINT s = w.items[i].state;
          if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
          if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
          return static_cast<int>(i);
        }
        return -1;
      },
      -1);
}

// A position is the selected row's index + 1 (0 ends the walk).
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  // With nothing selected this is -1, and adding 1 gives the null position that ends a walk at
  // once.
  int first = GetNextItem(-1, LVNI_SELECTED);
  return reinterpret_cast<POSITION>(static_cast<intptr_t>(first + 1));
}

// Returns the row the position names and moves on to the next selected one. With rows 2 and 5
// selected the positions run 3, 6, 0 and the calls return 2, then 5. Call it only with a non-null
// position. It holds an index, so inserting, deleting or sorting rows during the walk makes it
// name a different row.
int CListCtrl::GetNextSelectedItem(POSITION& position) const {
  int item = static_cast<int>(reinterpret_cast<intptr_t>(position)) - 1;
  int next = GetNextItem(item, LVNI_SELECTED);
  position = reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
  return item;
}

int CListCtrl::GetSelectionMark() const {
  return WithWindow(
      m_hWnd, [](Window& w) { return w.selectionMark; }, -1);
}

// Returns the mark set before. The new value is stored without a range check, and -1 means no
// mark.
int CListCtrl::SetSelectionMark(int item) {
  return WithWindow(
      m_hWnd, [&](Window& w) { return std::exchange(w.selectionMark, item); }, -1);
}

// Nothing scrolls; the answer only tells whether the row exists.
BOOL CListCtrl::EnsureVisible(int item, BOOL) {
  return WithWindow(
      m_hWnd, [&](Window& w) { return item >= 0 && item < static_cast<int>(w.items.size()) ? TRUE : FALSE; }, FALSE);
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
  if (!compare) return FALSE;
  return WithWindow(
      m_hWnd,
      [&](Window& w) {
        // The compare function gets the rows' data values, not their indices or texts, and a
        // negative result puts the first one ahead. Rows that compare equal keep their order.
        // Whole rows are moved, so texts, image and state stay together.
        std::stable_sort(w.items.begin(), w.items.end(), [&](const auto& a, const auto& b) {
          return compare(static_cast<LPARAM>(a.data), static_cast<LPARAM>(b.data), static_cast<LPARAM>(data)) < 0;
        });
        return TRUE;
      },
      FALSE);
}

// Sends the state changes first and NM_CLICK after them, so a click handler finds the row already
// selected. An index past the end fails, while a negative one is a click on empty space.
bool CListCtrl::UserClickItem(int item) {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !Usable(*w) || item >= static_cast<int>(w->items.size())) return false;
    ::SetFocus(w->hwnd);
    // A click on empty space clears the selection, as the control does.
    SelectOnlyRow(w->hwnd, item < 0 ? -1 : item);
    // A handler destroyed the list during the state changes; the click did happen, so the answer
    // is still true.
    if (!(w = Find(m_hWnd))) return true;
    NMITEMACTIVATE nm{};
    nm.hdr.code = NM_CLICK;
    nm.iItem = item < 0 ? -1 : item;
    SendNotify(*w, nm.hdr);
    return true;
  });
}

bool CListCtrl::UserControlClickItem(int item) {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !Usable(*w) || item < 0 || item >= static_cast<int>(w->items.size())) return false;
    // Such a list can't hold several selected rows, so the click acts as a plain one.
    if (w->style & LVS_SINGLESEL) return UserClickItem(item);
    ::SetFocus(w->hwnd);
    // Control and click: the row's selection turns over, the focus moves to it.
    ChangeRowStates(w->hwnd, item, [item](int row, UINT old) {
      // Other rows keep their selection and lose only the focus.
      if (row != item) return old & ~UINT{LVIS_FOCUSED};
      // The clicked row has the focus either way: if it was selected it keeps just that, otherwise
      // it gets both.
      return (old & LVIS_SELECTED) ? UINT{LVIS_FOCUSED} : UINT{LVIS_SELECTED | LVIS_FOCUSED};
    });
    if (!(w = Find(m_hWnd))) return true;
    NMITEMACTIVATE nm{};
    nm.hdr.code = NM_CLICK;
    nm.iItem = item;
    nm.uKeyFlags = 0x0001;  // LVKF_CONTROL
    SendNotify(*w, nm.hdr);
    return true;
  });
}

// A double click is a full single click followed by NM_DBLCLK, so handlers see the selection
// change and NM_CLICK first. If the first click is refused, nothing more is sent.
bool CListCtrl::UserDoubleClickItem(int item) {
  return OnUi([&] {
    if (!UserClickItem(item)) return false;
    Window* w = Find(m_hWnd);
    if (!w) return true;
    NMITEMACTIVATE nm{};
    nm.hdr.code = NM_DBLCLK;
    nm.iItem = item < 0 ? -1 : item;
    SendNotify(*w, nm.hdr);
    return true;
  });
}

// Only the notification is sent; sorting is left to its handler. A list with LVS_NOSORTHEADER has
// headings that can't be clicked, so it returns false.
bool CListCtrl::UserClickColumn(int column) {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !Usable(*w) || column < 0 || column >= static_cast<int>(w->columns.size()) ||
        (w->style & LVS_NOSORTHEADER))
      return false;
    NMLISTVIEW nm{};
    nm.hdr.code = LVN_COLUMNCLICK;
    // No row is involved, so the item is -1 and the column travels in iSubItem.
    nm.iItem = -1;
    nm.iSubItem = column;
    SendNotify(*w, nm.hdr);
    return true;
  });
}
