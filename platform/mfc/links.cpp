// Link controls.
#include "platform/mfc/links.h"

#include "platform/mfc/control_support.h"
#include "platform/win/shell.h"

// The class library's window records and the calls its controls share.
using namespace platform::detail;

// Plays a user's click on a link: the button opens prefix and URL through the shell and then sends
// BN_CLICKED, the text control just sends NM_CLICK.
const CRuntimeClass CMFCLinkCtrl::classCMFCLinkCtrl{"CMFCLinkCtrl", &CButton::classCButton};

bool CMFCLinkCtrl::UserClick() {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !Usable(*w)) return false;
    if (!url_.IsEmpty()) {
      CString target = prefix_ + url_;
      ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
    }
    // The record is looked up again, as the window may be gone after the shell call.
    if ((w = Find(m_hWnd))) SendCommand(*w, BN_CLICKED);
    return true;
  });
}

bool CLinkCtrl::UserClick() {
  return OnUi([&] {
    Window* w = Find(m_hWnd);
    if (!w || !Usable(*w)) return false;
    NMHDR nm{};
    nm.code = NM_CLICK;
    SendNotify(*w, nm);
    return true;
  });
}
