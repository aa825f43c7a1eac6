// The hidden dispatcher window.
#include "shell/hide_wnd.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "browsing/file_browser.h"
#include "browsing/login_dialog.h"
#include "documents/progress_holder.h"
#include "history/location_entry.h"
#include "history/location_history.h"
#include "hostaccess/host_api.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/message_box.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/worker_messages.h"
#include "locations/backstage_places.h"
#include "locations/recent_lists.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "resources/resource_ids.h"
#include "shell/document_events.h"
#include "shell/new_document_upload.h"
#include "shell/versioning_dialog.h"

namespace vesko {

CHideWnd* HideWindowInstance = nullptr;

namespace {

constexpr const wchar_t* kWindowName = L"VeskoArchiveHideWindow";

HWND HostMainHwnd() { return reinterpret_cast<HWND>(HostMainWindow()); }

// The browser becomes visible and usable again after a failed or refused open.
void ShowBrowserAgain(DlgEcmFileBrowser* browser) {
  browser->EnableBrowserControls(true);
  browser->CenterWindow();
  browser->EnableWindow(TRUE);
  browser->ShowBrowserWindow();
}

}  // namespace

CHideWnd* CHideWnd::Instance() {
  // Only the UI thread makes the window (init does, and records that thread first); a worker
  // never brings it back.
  if (theApp.UiThreadId == 0) theApp.UiThreadId = GetCurrentThreadId();
  const bool onWorker = GetCurrentThreadId() != theApp.UiThreadId;
  if (HideWindowInstance != nullptr || onWorker) return HideWindowInstance;
  HideWindowInstance = new CHideWnd();
  HideWindowInstance->CreateEx(0, nullptr, kWindowName, WS_CHILD | WS_THICKFRAME, CRect(0, 0, 0, 0),
                               CWnd::FromHandle(GetDesktopWindow()), 0);
  SetHideWindowTarget(HideWindowInstance->GetSafeHwnd());
  return HideWindowInstance;
}

void CHideWnd::DestroyInstance() {
  SetHideWindowTarget(nullptr);
  if (HideWindowInstance == nullptr) return;
  CHideWnd* window = HideWindowInstance;
  HideWindowInstance = nullptr;
  // Messages still queued vanish with the window: take the workers' ones out first and free
  // what they hand over.
  MSG msg;
  while (PeekMessageW(&msg, window->GetSafeHwnd(), kFirstWorkerMessage, kLastWorkerMessage, PM_REMOVE))
    FreeWorkerPayload(msg.message, msg.wParam, msg.lParam);
  window->DestroyWindow();
  delete window;
}

HWND CHideWnd::PostTarget() { return HideWindowTarget(); }

// The progress dialog is the holder's (documents/progress_holder.h); this window opens,
// moves and closes it, destroys the dialogs put aside once unused (a timer), and watches for
// the user's cancel (another timer).
CHideWnd::~CHideWnd() {
  // Unload has ended every worker by now: nobody uses these any more.
  Progress().DestroyAll();
}

void CHideWnd::CloseProgress(HostHandle progress) {
  if (Progress().Close(progress)) SetTimer(kRetiredProgressTimer, kRetiredProgressInterval);
}

void CHideWnd::OnTimer(UINT_PTR id) {
  if (id == kCancelWatchTimer) {
    AtHostBoundary([this] { WatchForCancel(); });
    return;
  }
  if (id != kRetiredProgressTimer) return;
  bool inUse = false;
  AtHostBoundary([&inUse] { inUse = Progress().DestroyRetired(); });
  if (!inUse) KillTimer(kRetiredProgressTimer);
}

void CHideWnd::WatchForCancel() {
  const HostHandle progress = Progress().Use(nullptr);
  if (progress == 0) {
    KillTimer(kCancelWatchTimer);
    return;
  }
  CallHost(hostfn::ProgressPump, progress);
  const bool cancelled = CallHost(hostfn::ProgressIsCancelled, progress) != 0;
  Progress().DoneWith(progress);
  if (!cancelled) return;
  // The work stops at once; its result, which follows, finds the cancel recorded.
  KillTimer(kCancelWatchTimer);
  StopProgressOwner();
}

HostHandle CHideWnd::progressDialog() const { return Progress().Current(); }

bool CHideWnd::IsProgressCancelled() { return Progress().IsCancelled(); }

bool CHideWnd::WorkWasCancelled() { return Progress().WorkWasCancelled(); }

template <LRESULT (CHideWnd::*Handler)(WPARAM, LPARAM)>
LRESULT CHideWnd::Guarded(WPARAM wParam, LPARAM lParam) {
  AtHostBoundary([&] { (this->*Handler)(wParam, lParam); });
  return 0;
}

BEGIN_MESSAGE_MAP(CHideWnd, CWnd)
  ON_MESSAGE(WM_SIGNIN_RESULT, &CHideWnd::Guarded<&CHideWnd::OnSignInResult>)
  ON_MESSAGE(WM_PROGRESS_POS, &CHideWnd::Guarded<&CHideWnd::OnProgress>)
  ON_MESSAGE(WM_PROGRESS_TEXT, &CHideWnd::Guarded<&CHideWnd::OnStatusText>)
  ON_MESSAGE(WM_VERSIONING_DONE, &CHideWnd::Guarded<&CHideWnd::OnUploadDone>)
  ON_MESSAGE(WM_DOWNLOAD_DONE, &CHideWnd::Guarded<&CHideWnd::OnDownloadDone>)
  ON_MESSAGE(WM_FOLDER_LISTED, &CHideWnd::Guarded<&CHideWnd::OnFolderListed>)
  ON_MESSAGE(WM_ROOT_LISTED, &CHideWnd::Guarded<&CHideWnd::OnRootListed>)
  ON_MESSAGE(WM_OPEN_SESSION_DOC, &CHideWnd::Guarded<&CHideWnd::OnOpenSessionDocument>)
  ON_MESSAGE(WM_SHOW_MESSAGE, &CHideWnd::Guarded<&CHideWnd::OnShowMessage>)
  ON_MESSAGE(WM_LOCATION_MISSING, &CHideWnd::Guarded<&CHideWnd::OnLocationMissing>)
  ON_MESSAGE(WM_SSO_PLACE_READY, &CHideWnd::Guarded<&CHideWnd::OnSingleSignOnReady>)
  ON_MESSAGE(WM_LIST_KEY_MOVED, &CHideWnd::Guarded<&CHideWnd::OnBrowserSelectionMoved>)
  ON_MESSAGE(WM_SAVE_UPLOADED, &CHideWnd::Guarded<&CHideWnd::OnSaveUploaded>)
  ON_MESSAGE(WM_NEW_DOCUMENT_UPLOADED, &CHideWnd::Guarded<&CHideWnd::OnNewDocumentUploaded>)
  ON_MESSAGE(WM_RECENT_ITEM_DONE, &CHideWnd::Guarded<&CHideWnd::OnRecentItemDone>)
  ON_WM_TIMER()
END_MESSAGE_MAP()

// ---- progress ----

LRESULT CHideWnd::OnStatusText(WPARAM wParam, LPARAM) {
  const CString text = wParam ? LanguageResource::Instance().LoadString(static_cast<UINT>(wParam)) : CString();
  CloseProgress(Progress().Take());  // only one progress dialog at a time
  const HostHandle progress = CallHost(hostfn::ProgressCreate, HostMainWindow(), 0);
  CallHost(hostfn::ProgressSetRange, progress, 0, 100);
  if (wParam) CallHost(hostfn::ProgressSetText, progress, text.GetString());
  Progress().Open(progress);
  SetTimer(kCancelWatchTimer, kCancelWatchInterval);
  return 0;
}

LRESULT CHideWnd::OnProgress(WPARAM wParam, LPARAM lParam) {
  const CString text = wParam ? LanguageResource::Instance().LoadString(static_cast<UINT>(wParam)) : CString();
  const HostHandle progress = progressDialog();
  if (progress == 0) return 0;
  if (wParam) CallHost(hostfn::ProgressSetText, progress, text.GetString());
  CallHost(hostfn::ProgressSetPos, progress, static_cast<int>(lParam));
  if (lParam == kProgressDone) {
    // The result handlers that follow must still see a cancel pressed on this dialog.
    if (Progress().Finish(progress)) SetTimer(kRetiredProgressTimer, kRetiredProgressInterval);
  }
  return 0;
}

// ---- sign-in ----

LRESULT CHideWnd::OnSignInResult(WPARAM wParam, LPARAM lParam) {
  // A dialog closed before its result arrived is not touched.
  DlgLogin* login = DlgLogin::TakeSignInResult(lParam);
  if (login == nullptr) return 0;
  if (wParam != 0) {
    if (WorkWasCancelled()) {
      // The user stopped the sign-in: the dialog is back as it was, with nothing to report.
      login->ShowAgain();
      return 0;
    }
    ReportSignInFailure(*login, static_cast<int>(wParam));
    return 0;
  }

  const std::string startPath = WideToUtf8(login->startPath.str());
  const CString repository = login->repositoryId;
  const int kind = login->serverKind;
  const CString accountKey = FinishSignIn(*login);
  // The password was just protected for remembering: a key file that cannot do so is said.
  TellKeyFileProblem(kind, HostMainHwnd());
  login->EndDialog(IDCANCEL);  // closes once this handler has returned

  // The browser's workers list and download through the account's connection, which may be
  // the one a save is going up on; while the browser shows, the editor saves nothing.
  WaitForSaveUpload();
  if (!IsModuleRunning()) return 0;
  DlgEcmFileBrowser browser(kind, CWnd::FromHandle(HostMainHwnd()));
  browser.signInKey = accountKey;
  if (!startPath.empty()) browser.currentPath = startPath;
  if (!repository.IsEmpty()) browser.repositoryId = repository;
  browser.ShowBrowser(IsSaveAsKind(kind));
  return 0;
}

// ---- file browser ----

DlgEcmFileBrowser* CHideWnd::BrowserOfListing(LPARAM lParam, void (DlgEcmFileBrowser::*cancelled)()) {
  DlgEcmFileBrowser* browser = DlgEcmFileBrowser::TakeWorkerResult(lParam);
  if (browser == nullptr) return nullptr;
  if (!WorkWasCancelled()) return browser;
  (browser->*cancelled)();
  return nullptr;
}

LRESULT CHideWnd::OnRootListed(WPARAM wParam, LPARAM lParam) {
  if (DlgEcmFileBrowser* browser = BrowserOfListing(lParam, &DlgEcmFileBrowser::OnRootListingCancelled))
    browser->OnRootListed(wParam);
  return 0;
}

LRESULT CHideWnd::OnFolderListed(WPARAM wParam, LPARAM lParam) {
  if (DlgEcmFileBrowser* browser = BrowserOfListing(lParam, &DlgEcmFileBrowser::OnFolderListingCancelled))
    browser->OnFolderListed(wParam);
  return 0;
}

LRESULT CHideWnd::OnBrowserSelectionMoved(WPARAM, LPARAM lParam) {
  if (DlgEcmFileBrowser* browser = DlgEcmFileBrowser::Alive(lParam)) browser->UpdateCheckOutButton();
  return 0;
}

// ---- downloads and uploads ----

namespace {

// Why the download of the session's document, which the workers fetch, failed.
UINT SessionDownloadFailureText() {
  const ConnectorSession* session = SessionInstance;
  return DownloadFailureText(session != nullptr && session->currentObject ? session->currentObject->downloadFault
                                                                          : LocalCopyFault::NotReceived);
}

}  // namespace

LRESULT CHideWnd::OnDownloadDone(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0) return 0;
  if (wParam == kDownloadFailed) {
    DlgEcmFileBrowser* browser = DlgEcmFileBrowser::TakeWorkerResult(lParam);
    if (browser == nullptr) return 0;
    // A download the user cancelled needs no box of its own.
    if (!WorkWasCancelled())
      ShowMessageBox(SessionDownloadFailureText(), kBoxWarning, browser->serverKind, browser->GetSafeHwnd());
    // The check-out stands without the download: the user learns that it is theirs, and
    // opening the document again opens it.
    if (SessionInstance != nullptr && SessionInstance->currentObject &&
        SessionInstance->currentObject->isPrivateWorkingCopy())
      ShowMessageBox(res::kStrCheckedOut, kBoxInformation, browser->serverKind, browser->GetSafeHwnd());
    ShowBrowserAgain(browser);
  } else if (wParam == kDownloadOpened) {
    DlgEcmFileBrowser* browser = DlgEcmFileBrowser::TakeWorkerResult(lParam);
    if (browser == nullptr) return 0;
    ::EnableWindow(HostMainHwnd(), TRUE);
    if (OpenDownloadedDocument()) {
      browser->EndDialog(IDCANCEL);
    } else {
      ShowBrowserAgain(browser);
    }
  } else if (wParam == kRedownloadDone) {
    std::unique_ptr<NewDocumentUpload> upload(reinterpret_cast<NewDocumentUpload*>(lParam));
    AtHostBoundary([] { OpenDownloadedDocument(); });
    EndNewDocumentUpload();  // a save made meanwhile goes up now
  } else if (wParam == kRedownloadFailed) {
    std::unique_ptr<NewDocumentUpload> upload(reinterpret_cast<NewDocumentUpload*>(lParam));
    EndNewDocumentUpload();
    // The box has no owner window: the upload never had a window of its own.
    AtHostBoundary(
        [&upload] { ShowMessageBox(SessionDownloadFailureText(), kBoxWarning, upload->serverKind, nullptr); });
  }
  return 0;
}

LRESULT CHideWnd::OnSaveUploaded(WPARAM, LPARAM lParam) {
  std::unique_ptr<SaveUpload> upload(reinterpret_cast<SaveUpload*>(lParam));
  if (upload) FinishSaveUpload(*upload);
  return 0;
}

LRESULT CHideWnd::OnRecentItemDone(WPARAM, LPARAM) {
  EndNewDocumentUpload();  // a save made meanwhile goes up now
  return 0;
}

LRESULT CHideWnd::OnNewDocumentUploaded(WPARAM, LPARAM lParam) {
  std::unique_ptr<NewDocumentUpload> upload(reinterpret_cast<NewDocumentUpload*>(lParam));
  if (upload) FinishNewDocumentUpload(std::move(upload));
  return 0;
}

LRESULT CHideWnd::OnUploadDone(WPARAM wParam, LPARAM lParam) {
  std::unique_ptr<CheckInRequest> request(reinterpret_cast<CheckInRequest*>(lParam));
  if (!request) return 0;
  // A dialog that has ended meanwhile is not touched; the result goes with the request.
  if (DlgVersioning* dialog = DlgVersioning::TakeCheckInResult(request.get())) {
    dialog->document = request->document;
    dialog->OnWorkDone(wParam != 0);
  }
  return 0;
}

LRESULT CHideWnd::OnOpenSessionDocument(WPARAM, LPARAM lParam) {
  if (lParam != 0) {
    // A recent item's worker: its document and account become the session's here, on the UI
    // thread, where the session is read.
    std::unique_ptr<OpenedServerDocument> opened(reinterpret_cast<OpenedServerDocument*>(lParam));
    if (SessionInstance == nullptr || !opened->object) return 0;
    SessionInstance->currentObject = opened->object;
    SessionInstance->userName = opened->user;
    SessionInstance->password = opened->password;
  }
  if (SessionInstance != nullptr && SessionInstance->currentObject) OpenDownloadedDocument();
  return 0;
}

// ---- messages and remembered locations ----

LRESULT CHideWnd::OnShowMessage(WPARAM wParam, LPARAM lParam) {
  ShowMessageBox(static_cast<UINT>(wParam), kBoxWarning, static_cast<int>(lParam), GetSafeHwnd());
  return 0;
}

LRESULT CHideWnd::OnLocationMissing(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0) return 0;
  CString key;
  {
    auto* heapKey = reinterpret_cast<CString*>(wParam);
    key = *heapKey;
    delete heapKey;
  }
  LocationEntry entry;
  entry.FromKey(static_cast<int>(lParam), key);
  RemoveFileEntry(entry);
  RemoveRecentItem(entry, true);
  return 0;
}

LRESULT CHideWnd::OnSingleSignOnReady(WPARAM, LPARAM lParam) {
  std::unique_ptr<SingleSignOnResult> result(reinterpret_cast<SingleSignOnResult*>(lParam));
  if (!result || theApp.SingleSignOnKey.IsEmpty()) return 0;
  // The account has logged out, or another one in, since the worker started: its result
  // belongs to no account that is logged in now.
  if (theApp.SingleSignOnKey != CString(result->signInKey)) return 0;
  if (SessionInstance != nullptr && SessionInstance->stopRequested) return 0;
  theApp.SingleSignOnRepositories = CString(result->repositories);
  RememberListedAccount(ArchiveOpen, theApp.SingleSignOnKey, theApp.SingleSignOnRepositories);
  return 0;
}

}  // namespace vesko
