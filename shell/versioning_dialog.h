// The Check In dialog and its check-in procedure.
//
// The dialog runs modally on its caller's stack; OK starts the check-in worker with a heap
// request (CheckInRequest, hostaccess/worker_messages.h) and the dialog stays open, closed by
// nothing of the user's but the worker's result. Should the editor end it meanwhile, the
// result finds no dialog waiting for it and is dropped. (Save As's upload of a new document
// is shell/new_document_upload.h.)
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/mfc/mfc.h"

namespace vesko {

class CmisObject;
struct CheckInRequest;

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

// The version a check-in makes, as the dialog's radio buttons offer it. None (for a document
// without a label) checks in a minor version, as Minor does.
enum class VersionChoice { Major, Minor, None };

class DlgVersioning : public CDialogEx {
  DECLARE_DYNAMIC(DlgVersioning)
  DECLARE_MESSAGE_MAP()

 public:
  DlgVersioning(int serverKind, CWnd* parent);
  ~DlgVersioning() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  // Ignored while the worker runs (Escape and the close box come here too).
  void OnCancel() override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

  // On the UI thread, with the worker's result.
  void OnWorkDone(bool ok);
  // UI thread: the dialog that is waiting for this request's result, which it no longer waits
  // for from now on; null when none is (the dialog has ended).
  static DlgVersioning* TakeCheckInResult(const CheckInRequest* request);
  bool IsWorking() const { return working_; }

  CBrush* whiteBrush;
  CButton majorButton;
  CButton minorButton;
  CButton noneButton;
  VersionChoice versionChoice = VersionChoice::Major;
  boost::shared_ptr<CmisObject> document;
  int serverKind;
  HWND ownerWindow;

 private:
  void SetWorking(bool working);
  void TakeOverFromWorkingCopy();
  bool working_ = false;
  const CheckInRequest* running_ = nullptr;  // the check-in whose result this dialog waits for
  // The document as it was handed to the check-in (the working copy open in the editor).
  boost::shared_ptr<CmisObject> checkedOut_;
};

// The check-in worker. Whatever happens it posts the progress end and WM_VERSIONING_DONE with
// the request.
UINT CheckInThreadProc(LPVOID request);

}  // namespace vesko
