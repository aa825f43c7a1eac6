// What the controls share (internal to the class library): making a control's window, whether
// simulated input may reach it, and telling its parent.
#pragma once

#include "platform/mfc/window_state.h"

namespace platform {
namespace detail {

// Creates a control window bound to the object.
BOOL CreateControl(CWnd* object, WindowKind kind, const wchar_t* className, LPCWSTR text, DWORD style, const RECT& rect,
                   CWnd* parent, UINT id);
// Whether the user can reach the control now.
bool Usable(const Window& w);
// WM_COMMAND with the notification code to the control's parent.
void SendCommand(const Window& w, UINT code);
// WM_NOTIFY to the control's parent; the header's sender fields are filled in.
LRESULT SendNotify(const Window& w, NMHDR& header);
// Selects exactly one row of a list view (or none) and reports every changed row with
// LVN_ITEMCHANGED (list_view.cpp).
void SelectOnlyRow(HWND list, int item);

}  // namespace detail
}  // namespace platform
