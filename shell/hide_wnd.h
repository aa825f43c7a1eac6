// The hidden dispatcher window.  Workers post their progress and results to it; its handlers
// run on the UI thread, drive the host's progress dialog (the one the progress holder keeps,
// documents/progress_holder.h), show message boxes, update or end the dialog that started the
// work and open downloaded documents.
#pragma once

#include "platform/abi/types.h"
#include "platform/mfc/mfc.h"

namespace vesko {

class DlgEcmFileBrowser;

class CHideWnd : public CWnd {
 public:
  // The window, created on the first call (by init, on the UI thread).  On any other thread
  // it is never created: null before init and after unload.
  static CHideWnd* Instance();
  // Unload: destroys the window (closing an open progress dialog) and deletes the object.
  static void DestroyInstance();
  // The window's handle for posting; null before init and after unload.
  static HWND PostTarget();

  ~CHideWnd() override;

  // Whether the user cancelled the open progress dialog; false when none is open.  Safe to
  // call from a worker while the UI thread updates or closes the dialog.
  bool IsProgressCancelled();
  // For result handlers: whether the user cancelled the work whose result this is, seen on
  // the open dialog or recorded when its last position closed it.  Consumes the record.
  bool WorkWasCancelled();
  // The open host progress dialog, 0 when none.
  HostHandle progressDialog() const;

  LRESULT OnSignInResult(WPARAM wParam, LPARAM lParam);
  LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
  LRESULT OnUploadDone(WPARAM wParam, LPARAM lParam);
  LRESULT OnDownloadDone(WPARAM wParam, LPARAM lParam);
  LRESULT OnFolderListed(WPARAM wParam, LPARAM lParam);
  LRESULT OnRootListed(WPARAM wParam, LPARAM lParam);
  LRESULT OnOpenSessionDocument(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnLocationMissing(WPARAM wParam, LPARAM lParam);
  LRESULT OnSingleSignOnReady(WPARAM wParam, LPARAM lParam);
  LRESULT OnBrowserSelectionMoved(WPARAM wParam, LPARAM lParam);
  LRESULT OnSaveUploaded(WPARAM wParam, LPARAM lParam);
  LRESULT OnNewDocumentUploaded(WPARAM wParam, LPARAM lParam);
  LRESULT OnRecentItemDone(WPARAM wParam, LPARAM lParam);

 private:
  DECLARE_MESSAGE_MAP()
  // Runs one handler; the host's message loop runs these, so nothing thrown may leave.
  template <LRESULT (CHideWnd::*Handler)(WPARAM, LPARAM)>
  LRESULT Guarded(WPARAM wParam, LPARAM lParam);

  CHideWnd() = default;
  // UI thread: destroys a dialog that is no longer the open one, or, while a worker still uses
  // it, leaves that to the timer.
  void CloseProgress(HostHandle progress);
  void OnTimer(UINT_PTR id);
  // The browser a listing result is for; null when it is gone or the user cancelled the
  // listing, which the browser is then told of (`cancelled`). The cancel stopped the
  // listing's transfers, so whatever the result says, it is not shown.
  DlgEcmFileBrowser* BrowserOfListing(LPARAM lParam, void (DlgEcmFileBrowser::*cancelled)());

  // UI thread: while a progress dialog is open, asks it now and then whether the user has
  // cancelled it, and stops the work that opened it as soon as they have.
  void WatchForCancel();

  static constexpr UINT_PTR kRetiredProgressTimer = 1;
  static constexpr UINT kRetiredProgressInterval = 10;  // ms
  static constexpr UINT_PTR kCancelWatchTimer = 2;
  static constexpr UINT kCancelWatchInterval = 100;  // ms
};

// The one window; null until init creates it and again after unload.
extern CHideWnd* HideWindowInstance;

}  // namespace vesko
