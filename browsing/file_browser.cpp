// Not built yet: each operation records that it was reached and does nothing else.
#include "browsing/file_browser.h"

#include "hostaccess/unfinished_calls.h"
#include "resources/resource_ids.h"

namespace vesko {

DlgEcmFileBrowser::DlgEcmFileBrowser(int kind, CWnd* parent)
    : CDialogEx(res::kDlgFileBrowser, parent), serverKind(kind) {}

int DlgEcmFileBrowser::ShowBrowser(bool) {
  NoteUnfinishedCall("DlgEcmFileBrowser::ShowBrowser");
  return IDCANCEL;
}

void DlgEcmFileBrowser::EnableBrowserControls(bool) { NoteUnfinishedCall("DlgEcmFileBrowser::EnableBrowserControls"); }

void DlgEcmFileBrowser::UpdateSaveControls() { NoteUnfinishedCall("DlgEcmFileBrowser::UpdateSaveControls"); }

void DlgEcmFileBrowser::FillFileList(bool) { NoteUnfinishedCall("DlgEcmFileBrowser::FillFileList"); }

void DlgEcmFileBrowser::FallBackToRootFolder() { NoteUnfinishedCall("DlgEcmFileBrowser::FallBackToRootFolder"); }

void DlgEcmFileBrowser::UpdateCheckOutButton() { NoteUnfinishedCall("DlgEcmFileBrowser::UpdateCheckOutButton"); }

}  // namespace vesko
