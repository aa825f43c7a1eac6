/*
 * Drives the emulated MFC controls, menus, dialogs and device contexts as a program and its user
 * would, and checks the answers they give. Tests build on one fixture, whose top-level window
 * records the WM_COMMAND and WM_NOTIFY traffic of its children, so a test acts on a control and
 * then reads what reached the parent. Several results are read from state kept by the platform
 * layer, such as shell requests, paint records and live object counts. Because that state and the
 * DPI, popup handler and resources lie outside the fixture, tests clear, restore or scope what
 * they touch.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/mfc.h"

namespace {

// A parent window that records the notifications its controls send.
class Parent : public CWnd {
 public:
  std::vector<std::pair<UINT, UINT>> commands;  // (id, code)
  std::vector<std::pair<UINT, UINT>> notes;     // (id, code)
  // The starting values differ from real results: columns count from 0, and a list view reports
  // item -1 for a click that hits no row, so -2 still means that no click arrived.
  int lastColumn = -1;
  int lastItem = -2;
  BOOL OnCommand(WPARAM w, LPARAM) override {
    // The low word is the control or menu id and the high word the notification code. A menu
    // command carries code 0, so choosing command 12146 is stored as (12146, 0).
    commands.push_back({LOWORD(w), HIWORD(w)});
    return TRUE;
  }
  BOOL OnNotify(WPARAM, LPARAM l, LRESULT*) override {
    // NMHDR is the first member of the larger notification structures, so it can be read before
    // the code tells which one was sent. The casts below hold for list view notifications, the
    // only control here whose notes are checked.
    auto* h = reinterpret_cast<NMHDR*>(l);
    notes.push_back({static_cast<UINT>(h->idFrom), h->code});
    if (h->code == LVN_COLUMNCLICK) lastColumn = reinterpret_cast<NMLISTVIEW*>(l)->iSubItem;
    if (h->code == NM_DBLCLK || h->code == NM_CLICK) lastItem = reinterpret_cast<NMITEMACTIVATE*>(l)->iItem;
    return TRUE;
  }
};

// The parent is a fixture member, so it outlives the controls declared in a test body. SetUp names
// the UI thread before it creates the window, since window calls are carried out on that thread.
// If creation fails, the ASSERT keeps the test body from running.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetUiThread();
    ASSERT_TRUE(parent.CreateEx(0, L"Frame", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
  }
  Parent parent;
};

// Follows three rows through insertion, selection, sorting and deletion. The notification list is
// compared whole, so an extra, missing or reordered message fails the test, including one sent by
// the setup calls.
TEST_F(Controls, ListViewRowsSelectionAndNotifications) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 300, 200), &parent, 40));
  list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
  list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 60);
  EXPECT_EQ(0, list.InsertItem(0, L"b.pdf", 3));
  // Inserting at 0 again pushes b.pdf down to row 1. With c.txt appended the order is a.pdf,
  // b.pdf, c.txt, and the item data set below is 30, 10, 20 in that order.
  EXPECT_EQ(0, list.InsertItem(0, L"a.pdf", 2));
  EXPECT_EQ(2, list.InsertItem(5, L"c.txt")) << "past the end appends";
  list.SetItemText(0, 1, L"10 KB");
  list.SetItemData(0, 30);
  list.SetItemData(1, 10);
  list.SetItemData(2, 20);
  EXPECT_EQ(L"10 KB", list.GetItemText(0, 1));
  EXPECT_EQ(L"", list.GetItemText(2, 1));
  EXPECT_EQ(2, list.GetItemImage(0));
  EXPECT_EQ(3, list.GetItemCount());

  ASSERT_TRUE(list.UserDoubleClickItem(1));
  EXPECT_EQ(1, parent.lastItem);
  EXPECT_EQ(1u, list.GetSelectedCount());
  // GetNextSelectedItem returns the row and moves the position on. Row 1 is the only selected one,
  // so the position is null after a single call.
  POSITION pos = list.GetFirstSelectedItemPosition();
  EXPECT_EQ(1, list.GetNextSelectedItem(pos));
  EXPECT_EQ(nullptr, pos);
  // Up and Down reach the list as posted key presses and move its selection.
  PostMessageW(list.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
  // The key press is only queued until the pump runs, so the selection must not be checked
  // earlier. Down then moves it from row 1 to row 2.
  platform::PumpMessages();
  EXPECT_EQ(2, list.GetNextItem(-1, LVNI_SELECTED));
  ASSERT_TRUE(list.UserClickColumn(1));
  EXPECT_EQ(1, parent.lastColumn);

  std::vector<UINT> codes;
  for (auto& n : parent.notes) codes.push_back(n.second);
  // The double click gives the first three codes: the selection change, a click and the double
  // click. The Down key gives two item changes, one for the row losing the selection and one for
  // the row gaining it, and the column click comes last.
  EXPECT_EQ(
      (std::vector<UINT>{LVN_ITEMCHANGED, NM_CLICK, NM_DBLCLK, LVN_ITEMCHANGED, LVN_ITEMCHANGED, LVN_COLUMNCLICK}),
      codes);

  // The callback compares item data, not row numbers or text. Ascending data 10, 20, 30 puts b.pdf
  // first, c.txt second and a.pdf last.
  list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b); }, 0);
  EXPECT_EQ(L"b.pdf", list.GetItemText(0, 0));
  EXPECT_EQ(L"a.pdf", list.GetItemText(2, 0));
  CHeaderCtrl* header = list.GetHeaderCtrl();
  EXPECT_EQ(2, header->GetItemCount());
  // The mask limits the change to the width, so the other fields are not applied. The width set
  // through the header must show up as the list's own column width.
  HDITEM hd{HDI_WIDTH, 0, nullptr, 0, 0};
  hd.cxy = 200;
  header->SetItem(0, &hd);
  EXPECT_EQ(200, list.GetColumnWidth(0));
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(0u, list.GetSelectedCount());
}

// Separates changes made by the program from those made by the user: SetCurSel stays silent, while
// UserSelect notifies the parent.
TEST_F(Controls, ComboAndEditBehaveLikeTheirControls) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 100, 20), &parent, 45));
  combo.AddString(L"repo:Beta");
  combo.AddString(L"repo:alpha");
  // A plain comparison of character codes would put "Beta" first, because capital B (66) sorts
  // before small a (97).
  EXPECT_EQ(L"repo:alpha", combo.GetLBText(0)) << "sorted without regard to case";
  EXPECT_EQ(CB_ERR, combo.GetCurSel());
  EXPECT_EQ(1, combo.SetCurSel(1));
  EXPECT_EQ(L"repo:Beta", combo.GetWindowTextString());
  EXPECT_TRUE(parent.commands.empty()) << "SetCurSel does not notify";
  EXPECT_TRUE(combo.UserSelect(0));
  EXPECT_EQ((std::pair<UINT, UINT>(45, CBN_SELCHANGE)), parent.commands.back());
  // A start index of -1 searches from the first entry. The match ignores case but needs the whole
  // string.
  EXPECT_EQ(0, combo.FindStringExact(-1, L"REPO:ALPHA"));
  // There are only two entries, so index 7 is refused.
  EXPECT_FALSE(combo.UserSelect(7));

  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, CRect(0, 30, 100, 50), &parent, 62));
  edit.SetLimitText(4);
  EXPECT_TRUE(edit.UserType(L"secret"));
  EXPECT_EQ(L"secr", edit.GetWindowTextString()) << "typing stops at the limit";
  EXPECT_NE(L'\0', edit.GetPasswordChar());
  // The selection covers positions 1 up to but not including 3, the "ec" of "secr". Replacing it
  // with "X" leaves "sXr".
  edit.SetSel(1, 3);
  edit.ReplaceSel(L"X");
  EXPECT_EQ(L"sXr", edit.GetWindowTextString());
  EXPECT_EQ((std::pair<UINT, UINT>(62, EN_CHANGE)), parent.commands.back());
  edit.EnableWindow(FALSE);
  EXPECT_FALSE(edit.UserType(L"no"));
  EXPECT_EQ(nullptr, CWnd::GetFocus()) << "a disabled control loses the focus";
}

// Moves one button window between two objects. Text, size and enabled state live under the handle,
// so what one object changes is still there when the other is bound.
TEST_F(Controls, AttachAndDetachRebindTheObjectNotTheState) {
  CButton original;
  ASSERT_TRUE(original.Create(L"Refresh", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 20, 20), &parent, 25));
  HWND hwnd = original.m_hWnd;
  CButton host;
  EXPECT_FALSE(host.Attach(reinterpret_cast<HWND>(0x99)));
  ASSERT_TRUE(host.Attach(hwnd));
  // A window has one bound object at a time, so attaching host also clears the handle in original.
  EXPECT_EQ(nullptr, original.m_hWnd);
  EXPECT_EQ(&host, CWnd::FromHandle(hwnd));
  host.EnableWindow(FALSE);
  EXPECT_EQ(L"Refresh", host.GetWindowTextString());
  EXPECT_EQ(hwnd, host.Detach());
  EXPECT_TRUE(IsWindow(hwnd)) << "detaching keeps the window";
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  ASSERT_TRUE(original.Attach(hwnd));
  CRect r;
  ::GetClientRect(hwnd, &r);
  EXPECT_EQ(CRect(0, 0, 20, 20), r);
}

TEST_F(Controls, PopupMenusAnswerFromTheScriptAndOnlyEnabledCommands) {
  // Builds a menu resource with one popup of three commands. It must be registered with the module
  // before LoadMenu can find it by id.
  platform::MenuTemplate t;
  t.id = 12139;
  platform::MenuItemTemplate popup;
  popup.flags = MF_POPUP;
  popup.text = L"Recent";
  popup.children = {{12146, L"Open", MF_STRING, {}},
                    {12134, L"Pin to list", MF_STRING, {}},
                    {12135, L"Unpin from list", MF_STRING, {}}};
  t.items = {popup};
  platform::ResourceRegistration reg(platform::ThisModuleInstance(), platform::ModuleResources{{}, {}, {t}, {}});
  {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(12139));
    CMenu* sub = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, sub);
    EXPECT_TRUE(sub->RemoveMenu(12134, MF_BYCOMMAND));
    EXPECT_EQ(2, sub->GetMenuItemCount());
    UINT asked = 0;
    // The handler stands in for the user and returns the command to pick. It captures asked by
    // reference, so each assignment below changes the next answer without installing a new
    // handler.
    platform::SetPopupMenuHandler([&](CMenu& m, HWND owner, POINT) {
      EXPECT_EQ(parent.m_hWnd, owner);
      EXPECT_EQ(2, m.GetMenuItemCount());
      return asked;
    });
    asked = 12135;
    EXPECT_EQ(12135, sub->TrackPopupMenu(TPM_RETURNCMD, 5, 5, &parent));
    sub->EnableMenuItem(12135, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(0, sub->TrackPopupMenu(TPM_RETURNCMD, 5, 5, &parent)) << "a greyed command cannot be chosen";
    asked = 12134;
    EXPECT_EQ(0, sub->TrackPopupMenu(TPM_RETURNCMD, 5, 5, &parent)) << "a removed command cannot be chosen";
    asked = 12146;
    // Without TPM_RETURNCMD the result only says that tracking succeeded. The command is posted to
    // the owner, so it reaches OnCommand once the messages are pumped.
    EXPECT_TRUE(sub->TrackPopupMenu(0, 5, 5, &parent));
    platform::PumpMessages();
    EXPECT_EQ((std::pair<UINT, UINT>(12146, 0)), parent.commands.back()) << "posted to the owner";
    // The handler refers to locals of this block and would outlive them if it stayed installed.
    platform::SetPopupMenuHandler(nullptr);
  }
  EXPECT_EQ(0u, platform::LiveMenuCount()) << "the popup goes with its menu";
}

// A user edit succeeds only on an enabled property, and it leaves the original value readable
// beside the new one.
TEST_F(Controls, PropertyGridEditsOnlyWhatIsAllowed) {
  CMFCPropertyGridCtrl grid;
  ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 90));
  grid.EnableHeaderCtrl(TRUE, L"Property", L"Value");
  auto* name = new CMFCPropertyGridProperty(L"Name", COleVariant(L"a.pdf"), L"");
  name->Enable(FALSE);
  auto* description = new CMFCPropertyGridProperty(L"Description", COleVariant(L"old"), L"");
  grid.AddProperty(name, FALSE, TRUE);
  EXPECT_EQ(1, grid.AddProperty(description, FALSE, TRUE));
  EXPECT_FALSE(grid.UserEditProperty(0, L"b.pdf"));
  EXPECT_TRUE(grid.UserEditProperty(1, L"new text"));
  EXPECT_EQ(L"new text", grid.GetProperty(1)->GetValue().ToText());
  EXPECT_TRUE(grid.GetProperty(1)->IsModified());
  EXPECT_EQ(L"old", CString(grid.GetProperty(1)->GetOriginalValue().bstrVal));
  HDITEM hd{HDI_WIDTH, 225, nullptr, 0, 0};
  // Header item 0 is the name column, so its width is the grid's left column width.
  grid.GetHeaderCtrl().SetItem(0, &hd);
  EXPECT_EQ(225, grid.GetLeftColumnWidth());
  COleVariant number(42L);
  EXPECT_EQ(L"42", number.ToText());
  COleVariant text(L"x");
  // "x" cannot be read as a number, so the conversion throws rather than yielding 0.
  EXPECT_THROW(text.ChangeType(VT_I4), COleException);
}

TEST_F(Controls, LinksOpenTheirAddressAndImagesKnowTheirSize) {
  CMFCLinkCtrl link;
  ASSERT_TRUE(link.Create(L"Sign Up", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 14), &parent, 54));
  // The request record is shared by the whole process, so it is emptied before requests are
  // counted.
  platform::ClearShellRequests();
  EXPECT_TRUE(link.UserClick());
  EXPECT_TRUE(platform::ShellRequests().empty()) << "no address, nothing opened";
  link.SetURL(L"https://example.localhost/signup");
  EXPECT_TRUE(link.UserClick());
  ASSERT_EQ(1u, platform::ShellRequests().size());
  EXPECT_EQ(L"open", platform::ShellRequests()[0].verb);
  EXPECT_EQ(L"https://example.localhost/signup", platform::ShellRequests()[0].file);
  EXPECT_EQ((std::pair<UINT, UINT>(54, BN_CLICKED)), parent.commands.back());

  // The smallest PNG header: signature, IHDR length and type, 24 x 16.
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,  0, 0, 13, 'I', 'H', 'D',
                                    'R',  0,   0,   0,   24,   0,    0,    0,    16, 8, 6, 0,  0,   0};
  platform::ImageResource image;
  image.id = 12010;
  image.bytes = png;
  platform::ResourceRegistration reg(platform::ThisModuleInstance(), platform::ModuleResources{{}, {}, {}, {image}});
  // The count is compared with this earlier value rather than with zero, so bitmaps alive
  // elsewhere do not matter. The inner block ends the lives of the picture and the image list
  // before the second reading.
  size_t before = platform::LiveBitmapCount();
  {
    CPngImage picture;
    ASSERT_TRUE(picture.Load(12010));
    BITMAP info{};
    ASSERT_TRUE(picture.GetBitmap(&info));
    EXPECT_EQ(24, info.bmWidth);
    EXPECT_EQ(16, info.bmHeight);
    CPngImage missing;
    EXPECT_FALSE(missing.Load(4242));
    CImageList images;
    images.Create(24, 24, ILC_COLOR32, 4, 4);
    EXPECT_EQ(0, images.Add(&picture, static_cast<CBitmap*>(nullptr)));
    EXPECT_EQ(1, images.GetImageCount());
  }
  EXPECT_EQ(before, platform::LiveBitmapCount());
}

// Paints a frame around its first child, as the properties dialog frames its grid.
class Framed : public CWnd {
 public:
  void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    // Child 42 must exist before this window is painted. Its rectangle comes back in screen
    // coordinates and is converted to this window's own: (10, 10, 60, 40) grows by 1 on each side
    // to (9, 9, 61, 41).
    GetDlgItem(42)->GetWindowRect(&r);
    ScreenToClient(&r);
    r.InflateRect(1, 1);
    CBrush black(RGB(0, 0, 0));
    dc.FrameRect(&r, &black);
  }
  // OnPaint is not virtual in CWnd, so WM_PAINT reaches this version only through the message map
  // entry.
  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(Framed, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()
// clang-format on

TEST_F(Controls, PaintAndColourRequestsAreRecorded) {
  Framed framed;
  ASSERT_TRUE(framed.CreateEx(0, L"Frame", L"", WS_CHILD | WS_VISIBLE, CRect(5, 5, 200, 100), &parent, 7));
  CStatic inner;
  ASSERT_TRUE(inner.Create(L"Grid", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), &framed, 42));
  framed.UpdateWindow();
  EXPECT_EQ(1, framed.PaintCount());
  ASSERT_EQ(1u, platform::PaintedRects(framed.m_hWnd).size());
  EXPECT_EQ(CRect(9, 9, 61, 41), CRect(platform::PaintedRects(framed.m_hWnd)[0]));
  platform::SetScreenDpi(144);
  CDC* dc = framed.GetDC();
  EXPECT_EQ(144, dc->GetDeviceCaps(LOGPIXELSX)) << "the host's DPI";
  EXPECT_EQ(1, framed.ReleaseDC(dc));
  // The DPI is a global setting, so it is put back for the check below and for later tests.
  platform::SetScreenDpi(96);
  CDC* foreign = CDC::FromHandle(GetDC(nullptr));  // a handle, not a CDC of ours
  EXPECT_EQ(GetDC(nullptr), foreign->GetSafeHdc());
  EXPECT_EQ(96, foreign->GetDeviceCaps(LOGPIXELSX));

  CStatic label;
  // This label shares id 42 with the earlier control but has a different parent, and ids are
  // looked up among a window's own children.
  ASSERT_TRUE(label.Create(L"Path", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 12), &parent, 42));
  parent.Invalidate();
  parent.UpdateWindow();
  auto records = platform::CtlColorRecords(parent.m_hWnd);
  // Only the label asks this parent for a colour. The other static control is a child of framed,
  // so its request does not belong here.
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(label.m_hWnd, records[0].control);
  EXPECT_EQ(static_cast<UINT>(CTLCOLOR_STATIC), records[0].kind);
  EXPECT_GE(parent.InvalidationCount(), 1);
}

}  // namespace

namespace {

// Describes a dialog with two list boxes that differ in one style: list 10 is owner-drawn with
// variable row heights, list 11 is not. The test can then send both the same messages and compare
// the results.
platform::DialogTemplate ListBoxDialog() {
  platform::DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 200;
  t.cy = 200;
  for (UINT id : {10u, 11u}) {
    platform::DialogItemTemplate item;
    item.id = id;
    item.kind = platform::ControlKind::ListBox;
    // An owner-drawn list box keeps text only with LBS_HASSTRINGS; without it, LB_ADDSTRING stores
    // the pointer as item data and LB_GETTEXT could not return the string.
    item.style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_HASSTRINGS | (id == 10 ? LBS_OWNERDRAWVARIABLE : 0u);
    item.x = 0, item.y = id == 10 ? 0 : 100, item.cx = 100, item.cy = 80;
    t.items.push_back(item);
  }
  return t;
}

}  // namespace

TEST_F(Controls, ListBoxRowsHaveTheHeightsTheirOwnerGivesAndRealRectangles) {
  CDialog dialog;
  ASSERT_TRUE(dialog.CreateIndirect(ListBoxDialog(), &parent));
  CWnd* variable = dialog.GetDlgItem(10);
  CWnd* fixed = dialog.GetDlgItem(11);
  ASSERT_NE(variable, nullptr);
  ASSERT_NE(fixed, nullptr);
  for (CWnd* list : {variable, fixed}) {
    EXPECT_EQ(list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one")), 0);
    EXPECT_EQ(list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two\nlines")), 1);
    // The new height is in the low word. List 10 applies it to row 1 alone, while list 11 ignores
    // the row and uses it for every row.
    EXPECT_EQ(list->SendMessage(LB_SETITEMHEIGHT, 1, MAKELPARAM(40, 0)), 0);
    EXPECT_EQ(list->SendMessage(LB_GETCOUNT), 2);
  }
  // Owner-drawn with variable heights: each row its own height, stacked.
  EXPECT_EQ(variable->SendMessage(LB_GETITEMHEIGHT, 0), 16);
  EXPECT_EQ(variable->SendMessage(LB_GETITEMHEIGHT, 1), 40);
  EXPECT_EQ(variable->SendMessage(LB_GETITEMHEIGHT, 2), LB_ERR);
  RECT row{};
  ASSERT_EQ(variable->SendMessage(LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)), 0);
  CRect client;
  variable->GetClientRect(&client);
  EXPECT_EQ(row.top, 16);
  // Row 1 starts below the 16 pixels of row 0 and is 40 high, so it ends at 16 + 40 = 56.
  EXPECT_EQ(row.bottom, 56);
  EXPECT_EQ(row.right, client.Width() - 17);  // the scroll bar takes its part
  EXPECT_EQ(variable->SendMessage(LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row)), LB_ERR);
  // Any other list box has one height for all rows.
  EXPECT_EQ(fixed->SendMessage(LB_GETITEMHEIGHT, 0), 40);
  ASSERT_EQ(fixed->SendMessage(LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)), 0);
  EXPECT_EQ(row.top, 40);
  wchar_t text[16] = {};
  // The result is the length without the terminator: 3 for "two", 1 for the line break and 5 for
  // "lines". The buffer must also have room for the terminator.
  EXPECT_EQ(variable->SendMessage(LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 9);
  EXPECT_STREQ(text, L"two\nlines");
  variable->SendMessage(LB_RESETCONTENT);
  EXPECT_EQ(variable->SendMessage(LB_GETCOUNT), 0);
  dialog.DestroyWindow();
}

// Each recorded call keeps the pen, brush, font and text colour in force when it was made.
// Selecting another pen afterwards must not change the records already taken.
TEST_F(Controls, DrawingCallsAreRecordedWithWhatWasSelected) {
  CClientDC dc(&parent);
  CPen pen(PS_SOLID, 1, 0x112233);
  CBrush brush(0x445566);
  CFont font;
  // The size is in tenths of a point, so 90 means 9 points; the recorded font name keeps the 90.
  font.CreatePointFont(90, L"Tahoma");
  EXPECT_EQ(dc.SelectObject(&pen), nullptr);
  EXPECT_EQ(dc.SelectObject(&brush), nullptr);
  EXPECT_EQ(dc.SelectObject(&font), nullptr);
  dc.SetTextColor(0x778899);
  const RECT box{1, 2, 30, 40};
  dc.Rectangle(&box);
  dc.TextOut(21, 7, CString(L"Open"));
  CPen other(PS_SOLID, 1, 0);
  EXPECT_EQ(dc.SelectObject(&other), &pen);  // the previous one of its sort comes back
  // Only Rectangle and TextOut count as drawing; selecting objects and setting the text colour add
  // no record.
  ASSERT_EQ(dc.DrawCalls().size(), 2u);
  EXPECT_EQ(dc.DrawCalls()[0].kind, DrawCall::Rectangle);
  EXPECT_EQ(dc.DrawCalls()[0].pen, 0x112233u);
  EXPECT_EQ(dc.DrawCalls()[0].brush, 0x445566u);
  EXPECT_EQ(dc.DrawCalls()[1].text, L"Open");
  EXPECT_EQ(dc.DrawCalls()[1].rect.left, 21);
  EXPECT_EQ(dc.DrawCalls()[1].textColor, 0x778899u);
  EXPECT_EQ(dc.DrawCalls()[1].font, L"Tahoma 90");
  dc.SelectObject(&pen);
}
