// The Check In dialog and its check-in procedure.
#include "shell/versioning_dialog.h"

#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cmath>
#include <cwchar>
#include <map>
#include <mutex>
#include <stdexcept>

#include "documents/open_documents.h"
#include "history/location_entry.h"
#include "history/location_history.h"
#include "history/object_location.h"
#include "hostaccess/dialog_colours.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/message_box.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/worker_messages.h"
#include "locations/recent_lists.h"
#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "repository/transfer_policy.h"
#include "resources/resource_ids.h"
#include "shell/document_events.h"
#include "shell/ribbon.h"

namespace vesko {

namespace {

// The integer part of the decimal number the text begins with (after white space), truncated
// toward zero; 0 when it begins with none. False when the number does not fit an int.
bool ReadTruncated(const CString& text, long long& value) {
  const double read = std::wcstod(text.GetString(), nullptr);
  if (!std::isfinite(read) || std::fabs(read) > 2147483647.0) return false;
  value = static_cast<long long>(read);
  return true;
}

CString Decimal(long long value) { return CString(std::to_wstring(value)); }

void Post(UINT message, WPARAM wParam, LPARAM lParam) { PostToHideWindow(message, wParam, lParam); }

// Converted documents the check-in worker renamed to ".pdf" on the server, with their
// remembered entry under the old path. The entry moves once a check-in of that document has
// succeeded; after a failed one the rename stays on the server and the entry waits here for
// the next attempt, which no longer sees a document to convert.
std::mutex pendingRenamesMutex;
std::map<const CmisObject*, std::pair<boost::weak_ptr<CmisObject>, LocationEntry>> pendingRenames;

void KeepPendingPdfRename(const CmisObjectPtr& document, const LocationEntry& entry) {
  std::lock_guard<std::mutex> lock(pendingRenamesMutex);
  pendingRenames[document.get()] = {document, entry};
}

bool TakePendingPdfRename(const CmisObjectPtr& document, LocationEntry& entry) {
  std::lock_guard<std::mutex> lock(pendingRenamesMutex);
  bool found = false;
  for (auto pending = pendingRenames.begin(); pending != pendingRenames.end();) {
    const CmisObjectPtr held = pending->second.first.lock();
    if (held && held == document) {
      entry = pending->second.second;
      found = true;
    }
    if (!held || held == document) {
      pending = pendingRenames.erase(pending);
    } else {
      ++pending;
    }
  }
  return found;
}

// The dialogs whose check-in runs, by their request. UI thread only.
std::map<const CheckInRequest*, DlgVersioning*> waitingDialogs;

}  // namespace

VersionChoiceTexts WorkOutVersionChoices(const CString& versionLabel, const CString& majorText,
                                         const CString& minorText, const CString& noVersionText) {
  VersionChoiceTexts texts;
  CString text;
  if (!versionLabel.IsEmpty()) {
    text = CString(L" ") + versionLabel;
  } else {
    text = noVersionText;
    texts.showNone = true;
  }
  text.Trim();
  if (text == noVersionText) return texts;

  long long major = 0;
  if (!ReadTruncated(text, major)) return texts;
  const int dot = text.Find(L'.');
  CString tail = dot >= 0 ? text.Mid(dot + 1) : text;
  const int limit = text.GetLength() - 1;
  if (tail.GetLength() > limit) tail = tail.Left(limit < 0 ? 0 : limit);
  long long minor = 0;
  if (!ReadTruncated(tail, minor)) return texts;

  texts.changed = true;
  texts.major = majorText + L" " + Decimal(major + 1) + L".0";
  texts.minor = minorText + L" " + Decimal(major) + L"." + Decimal(minor + 1);
  return texts;
}

IMPLEMENT_DYNAMIC(DlgVersioning, CDialogEx)

BEGIN_MESSAGE_MAP(DlgVersioning, CDialogEx)
  ON_BN_CLICKED(IDOK, &DlgVersioning::OnOK)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

DlgVersioning::DlgVersioning(int kind, CWnd* parent)
    : CDialogEx(res::kDlgCheckIn, parent),
      whiteBrush(new CBrush(kWhite)),
      serverKind(kind),
      ownerWindow(parent ? parent->GetSafeHwnd() : nullptr) {}

DlgVersioning::~DlgVersioning() {
  if (running_ != nullptr) waitingDialogs.erase(running_);
  delete whiteBrush;
}

DlgVersioning* DlgVersioning::TakeCheckInResult(const CheckInRequest* request) {
  const auto found = waitingDialogs.find(request);
  if (found == waitingDialogs.end()) return nullptr;
  DlgVersioning* dialog = found->second;
  waitingDialogs.erase(found);
  dialog->running_ = nullptr;
  return dialog;
}

void DlgVersioning::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  DDX_Control(dx, res::kIdcCheckInMinor, minorButton);
  DDX_Control(dx, res::kIdcCheckInMajor, majorButton);
  DDX_Control(dx, res::kIdcCheckInNone, noneButton);
}

BOOL DlgVersioning::OnInitDialog() {
  CDialogEx::OnInitDialog();
  LanguageResource::Instance().PrepareDialog(GetSafeHwnd(), res::kDlgCheckIn);
  minorButton.SetCheck(BST_CHECKED);

  // The labels count on from the version that was checked out: a working copy's own label
  // ("pwc" on common servers) says nothing about it.
  std::string label;
  if (document)
    label = document->checkedOutVersionLabel.empty() ? document->versionLabel : document->checkedOutVersionLabel;
  const LanguageResource& strings = LanguageResource::Instance();
  const VersionChoiceTexts texts =
      WorkOutVersionChoices(CString(Utf8ToWide(label)), strings.LoadString(res::kStrMajorVersion),
                            strings.LoadString(res::kStrMinorVersion), strings.LoadString(res::kStrNoVersion));
  noneButton.EnableWindow(texts.showNone ? TRUE : FALSE);
  noneButton.ShowWindow(texts.showNone ? SW_SHOW : SW_HIDE);
  if (texts.changed) {
    majorButton.SetWindowText(texts.major);
    minorButton.SetWindowText(texts.minor);
  }
  return TRUE;
}

HBRUSH DlgVersioning::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // The dialog's own background is black on white too.
  if (ctlColor == CTLCOLOR_DLG) ctlColor = CTLCOLOR_STATIC;
  if (HBRUSH brush = WhiteDialogColours(dc, ctlColor, *whiteBrush)) return brush;
  return CDialogEx::OnCtlColor(dc, wnd, ctlColor);
}

void DlgVersioning::SetWorking(bool working) {
  working_ = working;
  for (int id : {IDOK, IDCANCEL}) {
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(working ? FALSE : TRUE);
  }
}

void DlgVersioning::OnOK() {
  if (IsWorking()) return;
  UpdateData(TRUE);
  const bool major = majorButton.GetCheck() == BST_CHECKED;
  const bool minor = minorButton.GetCheck() == BST_CHECKED;
  const bool none = noneButton.GetCheck() == BST_CHECKED;
  if (!major && !minor && !none) {
    ShowMessageBox(res::kStrSelectVersionType, kBoxError, serverKind, GetSafeHwnd());
    return;
  }
  versionChoice = major ? VersionChoice::Major : (minor ? VersionChoice::Minor : VersionChoice::None);
  checkedOut_ = document;
  // Nothing of the user's may end the dialog before the worker's result has been handled.
  auto* request = new CheckInRequest;
  request->document = document;
  request->major = versionChoice == VersionChoice::Major;
  SetWorking(true);
  running_ = request;
  waitingDialogs[request] = this;
  if (StartModuleWorker(&CheckInThreadProc, request) == nullptr) {
    waitingDialogs.erase(request);
    running_ = nullptr;
    delete request;
    SetWorking(false);
    ShowMessageBox(res::kStrCheckInFailed, kBoxInformation, serverKind, ownerWindow);
  }
}

void DlgVersioning::OnCancel() {
  if (IsWorking()) return;
  CDialogEx::OnCancel();
}

void DlgVersioning::OnWorkDone(bool ok) {
  working_ = false;
  if (ok) {
    LocationEntry entry;
    if (TakePendingPdfRename(checkedOut_, entry)) {
      // The converted document is remembered under its new ".pdf" name from now on.
      RemoveFileEntry(entry);
      entry.Path += L".pdf";
      SaveFileEntry(entry, false, true);
      RebuildRecentFileList(entry.Kind);
    }
    TakeOverFromWorkingCopy();
    ShowMessageBox(res::kStrCheckedIn, kBoxInformation, serverKind, ownerWindow);
    if (document) CCmisClientFactory::Instance()->markOtherUsersStale(document->sessionUser);
  } else {
    ShowMessageBox(res::kStrCheckInFailed, kBoxInformation, serverKind, ownerWindow);
  }
  EndDialog(IDOK);
}

void DlgVersioning::TakeOverFromWorkingCopy() {
  // The working copy is gone from the server: the document that came back in its place is
  // what the editor's copy now stands for, so that the next save or command reaches it.
  if (!checkedOut_ || !document || document == checkedOut_) return;
  const std::wstring path = checkedOut_->localFilePath;
  const auto open = theApp.OpenDocuments.find(path);
  if (path.empty() || open == theApp.OpenDocuments.end() || open->second != checkedOut_) return;
  document->setLocalFilePath(path);
  if (document->sessionUser.empty()) document->sessionUser = checkedOut_->sessionUser;
  checkedOut_->setLocalFilePath(std::wstring());
  TrackOpenDocument(path, document);
  if (CurrentDocument == checkedOut_) CurrentDocument = document;
  if (SessionInstance != nullptr && SessionInstance->currentObject == checkedOut_)
    SessionInstance->currentObject = document;
}

UINT CheckInThreadProc(LPVOID param) {
  auto* request = static_cast<CheckInRequest*>(param);
  bool ok = false;
  Post(WM_PROGRESS_TEXT, res::kStrCheckingIn, 0);
  Post(WM_PROGRESS_POS, 0, kProgressCheckInStarted);
  try {
    const CmisObjectPtr document = request->document;
    if (!document) throw std::runtime_error("no document");
    std::string contentName = document->name;
    if (document->kind == CmisKindDocument) {
      if (!document->sessionUser.empty()) {
        KeepPendingPdfRename(document, ObjectLocation(1, document->sessionUser, document->password, *document,
                                                      document->path, CurrentStamp()));
      }
      contentName += ".pdf";
      document->updateProperties({{"cmis:name", contentName}, {"cmis:contentStreamMimeType", "application/pdf"}});
      document->kind = CmisKindPdf;
    }
    Post(WM_PROGRESS_POS, 0, kProgressCheckInSent);
    ok = document->checkIn(contentName, request->major);
  } catch (...) {
    ok = false;
  }
  Post(WM_PROGRESS_POS, 0, kProgressDone);
  if (ok) {
    // The check-in stands, also when the user cancelled while its answer was awaited: the
    // new version is read whatever the cancel.
    std::atomic<bool> notStopped{false};
    ThreadStopRequest finish(notStopped);
    try {
      const CmisObjectPtr document = request->document;
      boost::shared_ptr<CCmisClient> client = document->getClient();
      // The document the client holds for the path (listed, or fetched on its own) takes the
      // working copy's place.
      CmisObjectPtr replacement = client->detachFromListing(document);
      if (!replacement) replacement = client->findCached(document->path);
      if (replacement && replacement != document) request->document = replacement;
      request->document->tryRefresh();
    } catch (...) {
      // The check-in stands; only the re-read of the new version failed.
    }
  }
  request->ok = ok;
  Post(WM_VERSIONING_DONE, ok ? 1 : 0, reinterpret_cast<LPARAM>(request));
  ReleaseThreadTlsState();
  return 0;
}

}  // namespace vesko
