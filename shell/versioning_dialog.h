// The Check In dialog and the upload and check-in procedure.
//
// Check-in mode: the dialog runs modally on its caller's stack; OK starts the check-in worker
// and the dialog stays open, closed by nothing but the worker's result. Upload mode: a heap
// object that is never shown carries a new document's type, folder and name through the
// upload, which runs on the UI thread; it is deleted once its result has been handled.
#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

#include "history/location_entry.h"
#include "platform/abi/types.h"
#include "platform/mfc/mfc.h"

namespace vesko {

class CmisObject;

// The radio button texts offered for a document's version label. When `changed` is false the
// template's texts stay. `showNone`: the document has no label, so None is offered.
struct VersionChoiceTexts {
  bool changed = false;
  bool showNone = false;
  CString major;
  CString minor;
};
// majorText, minorText and noVersionText are the localised "Major Version", "Minor Version"
// and " No Version".
VersionChoiceTexts WorkOutVersionChoices(const CString& versionLabel, const CString& majorText,
                                         const CString& minorText, const CString& noVersionText);

class DlgVersioning : public CDialogEx {
  DECLARE_DYNAMIC(DlgVersioning)
  DECLARE_MESSAGE_MAP()

 public:
  DlgVersioning(int serverKind, bool uploadNew, CWnd* parent);
  ~DlgVersioning() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  // Ignored while the worker runs (Escape and the close box come here too).
  void OnCancel() override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

  // On the UI thread, with the worker's result.
  void OnWorkDone(bool ok);
  bool IsWorking() const { return working_; }

  CBrush* whiteBrush;
  CButton majorButton;
  CButton minorButton;
  CButton noneButton;
  bool uploadNew;
  int versionChoice = 0;  // 0 Major, 1 Minor, 2 None
  std::string typeId;
  std::string folderPath;
  std::string fileName;
  boost::shared_ptr<CmisObject> document;
  int serverKind;
  HWND ownerWindow;
  // Upload mode: the editor document that had no file of its own and was saved into the
  // temporary folder for this upload; closed (by this handle, whatever is active then) once
  // the upload succeeded.  0 for none.
  HostHandle temporaryDocument = 0;

 private:
  void SetWorking(bool working);
  void TakeOverFromWorkingCopy();
  bool working_ = false;
  // The document as it was handed to the check-in (the working copy open in the editor).
  boost::shared_ptr<CmisObject> checkedOut_;
};

// The procedure: a worker in check-in mode, a plain call on the UI thread in upload mode.
// Whatever happens it posts the progress end and its result for the dialog.
UINT UploadOrCheckInThreadProc(LPVOID dialog);
// After an upload: downloads the new document and posts WM_DOWNLOAD_DONE with the dialog.
UINT DownloadAndOpenThreadProc(LPVOID dialog);
// Save As: a heap dialog in upload mode for the new document, run on the UI thread.
void UploadNewDocument(int serverKind, HWND ownerWindow, const std::string& folderPath, const std::string& fileName,
                       HostHandle temporaryDocument);

}  // namespace vesko
