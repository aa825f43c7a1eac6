#include "browsing/login_dialog.h"

#include "hostaccess/unfinished_calls.h"
#include "resources/resource_ids.h"

namespace vesko {

DlgLogin::DlgLogin(int kind, CWnd* parent) : CDialogEx(res::kDlgSignIn, parent), serverKind(kind) {}

INT_PTR DlgLogin::DoModal() {
  NoteUnfinishedCall("DlgLogin::DoModal");
  return IDCANCEL;
}

}  // namespace vesko
