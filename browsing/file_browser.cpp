// The repository file browser.
#include "browsing/file_browser.h"

#include <libcmis/exception.hxx>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "browsing/document_open.h"
#include "browsing/file_names.h"
#include "browsing/save_as.h"
#include "browsing/service_endpoints.h"
#include "hostaccess/dialog_colours.h"
#include "hostaccess/host_api.h"
#include "hostaccess/host_objects.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/message_box.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/result_targets.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/upcalls.h"
#include "hostaccess/worker_messages.h"
#include "platform/mfc/menu.h"
#include "repository/account_client.h"
#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/json.h"
#include "repository/reply_check.h"
#include "repository/repository_entry.h"
#include "repository/text.h"
#include "repository/transport.h"
#include "resources/resource_ids.h"

namespace vesko {

// Runs the modal repository dialog, in which the user opens a document or picks where to save one.
// The UI thread sets the wanted path or repository and starts one worker; the worker asks the
// server, stores the sorted listing in CurrentFolderItems and posts a result, which OnRootListed
// or OnFolderListed turns into rows. Worker and dialog share the dialog's fields and these globals
// by taking turns: workerRunning_ and disabled controls hold the user off until the result
// arrives. Failed listings return to the path last shown, or close a dialog that never showed one.
Listing CurrentFolderItems;
// Holds a type key and not the combo's text; the two coincide only for the all-files item.
// FillFileList reads it each time it rebuilds the rows.
CString CurrentTypeFilter;
std::vector<std::string> RepositoryList;
// Flipped by each click on a column header. The workers sort every new listing by name in this
// direction, whichever column was clicked last.
bool SortDescending = false;

namespace {

constexpr const char* kArchiveRoot = "/Archive/My Archives";
// How long a browser that goes waits for a worker still running: its transfers are stopped
// first, so this only bounds a fault.
constexpr auto kWorkerWait = std::chrono::seconds(30);

const char* DefaultRoot(int kind) { return IsArchiveKind(kind) ? kArchiveRoot : "/"; }

// Worker messages carry a browser as a bare pointer in LPARAM. The pointer is checked against this
// register before it is used, since the dialog may have gone while the message was queued.
ResultTargets<DlgEcmFileBrowser> browsers;

// The longest name that can be typed for Save As.
constexpr int kTypedNameLimit = 80;

// What a mode does with one of the dialog's controls: shows and enables it, hides and disables
// it, or leaves it as the dialog template has it; ArchiveOnly hides it in the Alfresco edition
// and leaves it in the archive's.
enum class ControlUse { Untouched, Shown, Hidden, ArchiveOnly };

// One table row gives a control's treatment in both modes; ShowControlsOfMode picks the column by
// saveMode. A new mode-dependent control needs only a new row.
struct ModeControl {
  int id;
  ControlUse save;
  ControlUse open;
};

// The controls that depend on the mode, in the order they are set.
constexpr ModeControl kModeControls[] = {
    {res::kIdcBrowserCheckOutAndOpen, ControlUse::Hidden, ControlUse::Untouched},
    {res::kIdcBrowserOpen, ControlUse::Hidden, ControlUse::Shown},
    {res::kIdcBrowserOpenCancel, ControlUse::Hidden, ControlUse::Shown},
    {res::kIdcBrowserTypeCombo, ControlUse::Hidden, ControlUse::Shown},
    {res::kIdcBrowserTypeLabel, ControlUse::Hidden, ControlUse::Shown},
    {res::kIdcBrowserWebsiteLink, ControlUse::Hidden, ControlUse::ArchiveOnly},
    {res::kIdcBrowserFileNameLabel, ControlUse::Shown, ControlUse::Hidden},
    {res::kIdcBrowserFileName, ControlUse::Shown, ControlUse::Hidden},
    {res::kIdcBrowserSave, ControlUse::Shown, ControlUse::Hidden},
    {res::kIdcBrowserSaveCancel, ControlUse::Shown, ControlUse::Hidden},
    {res::kIdcBrowserNewFolder, ControlUse::Untouched, ControlUse::Hidden},
};

CString Text(UINT id) { return LanguageResource::Instance().LoadString(id); }

// What a path holds before its last "/": the folder of a document or the parent of a folder,
// the folder itself for a path that ends in "/", and "/" for an entry at the top.
std::string PathBeforeLastSlash(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A slash at position 0 is handled apart because substr(0, 0) would give an empty path. "/a/b"
  // gives "/a", "/a" gives "/", and "/a/b/" gives "/a/b".
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The text that names why a listing failed, from its first failed transfer and the reply
// check; 0 when the network or the server failed it (the caller's usual text).
UINT ListingFailureText(const FirstTransferFailure& failure) {
  // This comes before the transfer test because a reply can arrive complete, with no failed
  // transfer, and still be unreadable. Taking the problem also clears it for the next listing.
  if (!reply_check::TakeProblem().empty()) return res::kStrReplyUnreadable;
  if (!failure.failed()) return 0;
  if (failure.leftOrigin()) return res::kStrOtherOrigin;
  // A reply cut short is as unreadable as a broken one.
  if (failure.code() == CURLE_PARTIAL_FILE) return res::kStrReplyUnreadable;
  if (failure.code() == CURLE_FILESIZE_EXCEEDED) return res::kStrReplyTooLarge;
  // Both statuses lead to the account text; any other HTTP status falls through to 0 and the
  // caller's own wording.
  if (failure.httpStatus() == 401 || failure.httpStatus() == 403) return res::kStrWrongAccountOrPassword;
  return 0;
}

}  // namespace

// Lets a browser that goes wait until its worker has returned.
struct BrowserWorkerGate {
  // The worker's stop request: a browser that goes stops its transfers before it waits.
  WorkerStopRequest stop = std::make_shared<std::atomic<bool>>(false);
  std::mutex mutex;
  std::condition_variable done;
  bool running = true;
  // The flag changes under the mutex, so a waiter that has tested it but is not yet asleep cannot
  // miss the notification.
  void Finish() {
    std::lock_guard<std::mutex> lock(mutex);
    running = false;
    done.notify_all();
  }
  bool WaitUntilDone(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers a worker that finished before the wait began as well as spurious
    // wake-ups. The result is false when the limit passes with the worker still running.
    return done.wait_for(lock, limit, [this] { return !running; });
  }
};

namespace {

// Allocated by StartBrowserWorker and owned by the thread once it runs. Its share in the gate
// keeps the gate alive even if the browser that made it is gone.
struct WorkerStart {
  AFX_THREADPROC proc;
  DlgEcmFileBrowser* browser;
  std::shared_ptr<BrowserWorkerGate> gate;
};

UINT BrowserWorkerMain(LPVOID param) {
  // Takes ownership at once, so the record is freed when the thread function returns.
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(param));
  const UINT result = start->proc(start->browser);
  // After this call a waiting destructor may go on and free the browser, so nothing below may
  // touch start->browser.
  start->gate->Finish();
  return result;
}

}  // namespace

std::vector<std::wstring> RepositoryComboTexts(const std::vector<std::string>& entries) {
  std::map<std::string, int> uses;
  // A first pass counts the names, because an entry has to show its id even when its double comes
  // later. Names Main, Main and Lab with ids 1, 2 and 3 give "Main (1)", "Main (2)" and "Lab". The
  // order is kept, so a combo index is also an index into the entries.
  for (const std::string& entry : entries) ++uses[NameOfRepositoryEntry(entry)];
  std::vector<std::wstring> texts;
  for (const std::string& entry : entries) {
    const std::string name = NameOfRepositoryEntry(entry);
    texts.push_back(Utf8ToWide(uses[name] > 1 ? name + " (" + IdOfRepositoryEntry(entry) + ")" : name));
  }
  return texts;
}

std::string OrganisationServerUrl(const std::string& serverUrl, const std::string& organisationId) {
  // The id becomes part of a host name, so anything but a DNS label is turned down. The empty
  // result makes ConnectRepository fail before any client is asked for.
  if (!IsDnsLabel(organisationId)) return std::string();
  const std::string lower = AsciiLower(serverUrl);
  const std::size_t scheme = lower.find("://");
  if (scheme == std::string::npos) return std::string();
  const std::size_t hostStart = scheme + 3;
  const std::size_t dot = lower.find('.', hostStart);
  const std::size_t hostEnd = lower.find_first_of(":/?#", hostStart);
  // The first dot has to lie within the host. In "localhost/a.b" it comes after the host's end and
  // gives an empty result, since there is no first label to replace.
  if (dot == std::string::npos || (hostEnd != std::string::npos && dot > hostEnd)) return std::string();
  return lower.substr(0, hostStart) + organisationId + lower.substr(dot);
}

IMPLEMENT_DYNAMIC(DlgEcmFileBrowser, CDialogEx)

BEGIN_MESSAGE_MAP(DlgEcmFileBrowser, CDialogEx)
  ON_WM_CTLCOLOR()
  ON_NOTIFY(LVN_ITEMCHANGED, res::kIdcBrowserFileList, &DlgEcmFileBrowser::OnItemChanged)
  ON_BN_CLICKED(res::kIdcBrowserOpenCancel, &DlgEcmFileBrowser::OnBnClickedCancel)
  ON_BN_CLICKED(res::kIdcBrowserOpen, &DlgEcmFileBrowser::OnBnClickedOpen)
  ON_BN_CLICKED(res::kIdcBrowserCheckOutAndOpen, &DlgEcmFileBrowser::OnBnClickedCheckOutAndOpen)
  ON_NOTIFY(NM_DBLCLK, res::kIdcBrowserFileList, &DlgEcmFileBrowser::OnNMDblclkFileList)
  ON_CBN_SELCHANGE(res::kIdcBrowserTypeCombo, &DlgEcmFileBrowser::OnCbnSelchangeFileType)
  ON_CBN_EDITCHANGE(res::kIdcBrowserTypeCombo, &DlgEcmFileBrowser::OnCbnSelchangeFileType)
  ON_CBN_SELCHANGE(res::kIdcBrowserRepositoryCombo, &DlgEcmFileBrowser::OnCbnSelchangeRepository)
  ON_MESSAGE(WM_MOVING, &DlgEcmFileBrowser::OnMoving)
  ON_NOTIFY(LVN_COLUMNCLICK, res::kIdcBrowserFileList, &DlgEcmFileBrowser::OnLvnColumnclickFileList)
  ON_WM_CLOSE()
  ON_BN_CLICKED(res::kIdcBrowserSave, &DlgEcmFileBrowser::OnBnClickedSave)
  ON_BN_CLICKED(res::kIdcBrowserSaveCancel, &DlgEcmFileBrowser::OnBnClickedCancel)
  ON_WM_WINDOWPOSCHANGING()
  ON_BN_CLICKED(res::kIdcBrowserRefresh, &DlgEcmFileBrowser::OnBnClickedRefresh)
  ON_NOTIFY(NM_CLICK, res::kIdcBrowserFileList, &DlgEcmFileBrowser::OnNMClickFileList)
  ON_NOTIFY(NM_CLICK, res::kIdcBrowserWebsiteLink, &DlgEcmFileBrowser::OnNMClickWebsiteLink)
  ON_BN_CLICKED(res::kIdcBrowserNewFolder, &DlgEcmFileBrowser::OnBnClickedNewFolder)
  ON_EN_CHANGE(res::kIdcBrowserFileName, &DlgEcmFileBrowser::OnEnChangeFileName)
END_MESSAGE_MAP()

DlgEcmFileBrowser::DlgEcmFileBrowser(int kind, CWnd* parent)
    : CDialogEx(res::kDlgFileBrowser, parent),
      whiteBrush(new CBrush(kWhite)),
      serverKind(kind),
      ownerWindow(parent ? parent->GetSafeHwnd() : nullptr),
      rootPath(DefaultRoot(kind)) {
  // From here on messages that carry this pointer are accepted by TakeWorkerResult and Alive,
  // until the destructor removes it.
  browsers.Add(this);
}

DlgEcmFileBrowser::~DlgEcmFileBrowser() {
  // A worker still running reads and writes this browser: it must have returned first. Its
  // transfers are stopped first, so that it returns at once.
  if (gate_) {
    gate_->stop->store(true);
    gate_->WaitUntilDone(kWorkerWait);
  }
  browsers.Remove(this, workerRunning_);
  delete whiteBrush;
  if (refreshButton) CallHost(hostfn::ButtonDestroy, refreshButton);
  if (newFolderButton) CallHost(hostfn::ButtonDestroy, newFolderButton);
  if (toolTip) {
    toolTip->DestroyWindow();
    delete toolTip;
  }
  // The session's currentListing is a vector of its own, so the objects it shares with this one
  // stay alive after the clearing.
  CurrentFolderItems.clear();
}

DlgEcmFileBrowser* DlgEcmFileBrowser::TakeWorkerResult(LPARAM lParam) {
  auto* browser = reinterpret_cast<DlgEcmFileBrowser*>(lParam);
  // The order of the tests matters: the pointer is dereferenced only after the register has
  // confirmed it. A result is refused when no worker is marked as running.
  if (browser == nullptr || !browsers.Reaches(browser) || !browser->workerRunning_) return nullptr;
  // Clearing the flag here makes each result count once, and lets the next worker be started from
  // the handler.
  browser->workerRunning_ = false;
  return browser;
}

// For messages that do not end a worker: it checks the pointer as TakeWorkerResult does but leaves
// workerRunning_ alone. The pointer itself is never dereferenced.
DlgEcmFileBrowser* DlgEcmFileBrowser::Alive(LPARAM lParam) {
  auto* browser = reinterpret_cast<DlgEcmFileBrowser*>(lParam);
  return browsers.IsLive(browser) ? browser : nullptr;
}

int DlgEcmFileBrowser::ShowBrowser(bool save) {
  if (!save) return static_cast<int>(DoModal());
  // The active document is saved to the file the upload reads before the browser shows.
  if (!SaveActiveDocumentForUpload(serverKind, &temporaryDocument)) return 0;
  // Set before the modal loop starts, because OnInitDialog reads it to choose between the two
  // layouts.
  saveMode = true;
  return static_cast<int>(CDialogEx::DoModal());  // past DoModal, which is open mode
}

INT_PTR DlgEcmFileBrowser::DoModal() {
  saveMode = false;
  return CDialogEx::DoModal();
}

void DlgEcmFileBrowser::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  DDX_Control(dx, res::kIdcBrowserFileList, fileList);
  DDX_Control(dx, res::kIdcBrowserTypeCombo, typeCombo);
  DDX_Control(dx, res::kIdcBrowserPath, pathLabel);
  DDX_Control(dx, res::kIdcBrowserRepositoryCombo, repositoryCombo);
  DDX_Control(dx, res::kIdcBrowserFileName, fileNameEdit);
}

void DlgEcmFileBrowser::EnableItem(int itemId, bool enable) {
  if (CWnd* item = GetDlgItem(itemId)) item->EnableWindow(enable ? TRUE : FALSE);
}

void DlgEcmFileBrowser::ShowItem(int itemId, bool show) {
  if (CWnd* item = GetDlgItem(itemId)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Returns 0 when the dialog lacks the item or the host makes no button. Callers store the handle
// as it comes; the destructor and EnableBrowserControls skip a zero one.
HostHandle DlgEcmFileBrowser::WrapHostButton(int itemId, UINT pngId, UINT tipId) {
  CWnd* item = GetDlgItem(itemId);
  if (item == nullptr) return 0;
  const HostHandle button = CallHost(hostfn::WrapControl, static_cast<void*>(item), itemId, hostfn::kHostButton, 0);
  if (button == 0) return 0;
  // The host's window object takes over the dialog's own item, which stays where it is.
  if (auto* object = static_cast<CWnd*>(CallHost(hostfn::ButtonGetWnd, button))) {
    object->Detach();
    object->Attach(item->GetSafeHwnd());
  }
  HostBitmap bitmap(pngId);
  CallHost(hostfn::ButtonSetBitmap, button, bitmap.handle());
  CallHost(hostfn::ButtonSetAlignment, button, 2);
  CallHost(hostfn::ButtonSetSpacing, button, 1);
  CallHost(hostfn::ButtonSetStyle, button, 2);
  if (toolTip) toolTip->AddTool(GetDlgItem(itemId), Text(tipId));
  bitmap.Release();
  return button;
}

BOOL DlgEcmFileBrowser::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches fileList, the combos, the path label and the
  // name edit to their windows. None of them can be used before it.
  CDialogEx::OnInitDialog();
  LanguageResource::Instance().PrepareDialog(GetSafeHwnd(), res::kDlgFileBrowser);
  SetIcon(LoadIconW(GetModuleInstance(),
                    MAKEINTRESOURCEW(IsArchiveKind(serverKind) ? res::kIconArchive : res::kIconAlfresco)),
          FALSE);
  // While this is 0, OnWindowPosChanging strips the show flag, so the modal loop cannot bring up
  // an empty dialog. FillFileList and ShowBrowserWindow set it to 1.
  mayShow = 0;
  InitListColumns();
  InitImageList();
  // Has to precede the host buttons, because WrapHostButton registers their tips with this control
  // and leaves the tip out when it is missing.
  CreateToolTip();
  refreshButton = WrapHostButton(res::kIdcBrowserRefresh, res::kPngRefresh, res::kStrRefreshTip);
  if (saveMode)
    PrepareSaveMode();
  else
    PrepareOpenMode();
  InitTypeCombo();
  if (toolTip) toolTip->Activate(TRUE);

  // Comes last because the start disables controls that the steps above create and set up, and
  // because its result may be posted at any moment afterwards.
  StartEnumeration();
  return TRUE;
}

void DlgEcmFileBrowser::CreateToolTip() {
  toolTip = new CToolTipCtrl;
  if (!toolTip->Create(this)) {
    // A failed creation leaves the pointer null, which the users of toolTip test for; the dialog
    // then works without tips.
    delete toolTip;
    toolTip = nullptr;
  }
}

void DlgEcmFileBrowser::PrepareSaveMode() {
  SetWindowText(Text(res::kStrSaveAsTitle));
  // Before Save is shown: the edit's change notification sets Save from the name.
  fileNameEdit.SetWindowText(
      ProposedSaveName(SessionInstance ? SessionInstance->localFilePath : std::wstring()).c_str());
  ShowControlsOfMode();
  // The limit of an edit control applies to what the user types, not to text set by code, so a
  // longer proposed name stays whole.
  fileNameEdit.SetLimitText(kTypedNameLimit);
  newFolderButton = WrapHostButton(res::kIdcBrowserNewFolder, res::kPngNewFolder, res::kStrNewFolderTip);
}

void DlgEcmFileBrowser::PrepareOpenMode() {
  SetWindowText(Text(res::kStrOpenTitle));
  ShowControlsOfMode();
  // The path line reaches as far right as the New Folder button would.
  CRect path, newFolder;
  pathLabel.GetWindowRect(&path);
  if (CWnd* button = GetDlgItem(res::kIdcBrowserNewFolder)) button->GetWindowRect(&newFolder);
  path.right = newFolder.right;
  // GetWindowRect gives screen coordinates while MoveWindow takes the parent's client coordinates,
  // so the rectangle has to be converted in between.
  ScreenToClient(&path);
  pathLabel.MoveWindow(&path);
}

void DlgEcmFileBrowser::ShowControlsOfMode() {
  for (const ModeControl& control : kModeControls) {
    ControlUse use = saveMode ? control.save : control.open;
    // Resolved before the Untouched test, so that in the archive edition the control is skipped
    // and keeps its template state, while in the other edition it is hidden like any Hidden one.
    if (use == ControlUse::ArchiveOnly) use = IsArchiveKind(serverKind) ? ControlUse::Untouched : ControlUse::Hidden;
    if (use == ControlUse::Untouched) continue;
    EnableItem(control.id, use == ControlUse::Shown);
    ShowItem(control.id, use == ControlUse::Shown);
  }
}

void DlgEcmFileBrowser::InitTypeCombo() {
  for (int i = 0; i < 3; ++i) typeCombo.InsertString(i, kTypeFilterItems[i]);
  typeCombo.InsertString(3, Text(res::kStrAllFiles));
  typeCombo.SetCurSel(0);
  // SetCurSel sends no change notification, so the key belonging to item 0 has to be set by hand.
  CurrentTypeFilter = kTypeKeyPdfAndPpdf;
}

void DlgEcmFileBrowser::InitListColumns() {
  fileList.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // Column widths are given at scale 1.0 and grow with the display: a scale of 1.5 gives 300
  // pixels.
  const int width = static_cast<int>(theApp.DpiScale * 200.0);
  fileList.InsertColumn(0, Text(res::kStrColumnName), LVCFMT_LEFT, width);
  fileList.InsertColumn(1, Text(res::kStrColumnDate), LVCFMT_LEFT, width);
  fileList.InsertColumn(2, Text(res::kStrColumnSize), LVCFMT_LEFT, width);
  // A zero width hides the column. It carries the type text of SizeColumnTexts, which
  // UpdateCheckOutButton reads back, so its index 3 has to match there and in FillFileList.
  fileList.InsertColumn(3, L"type", LVCFMT_LEFT, 0);
}

void DlgEcmFileBrowser::InitImageList() {
  imageList.Create(24, 24, ILC_COLOR32 | ILC_MASK, 8, 1);
  // The load order fixes the image numbers that RowImage names. The first bitmap has to supply
  // images 0 to 4, so that the dark PDF image becomes 5 and the orange one 6. Black is the
  // transparent colour.
  for (UINT id : {res::kPngListImages, res::kPngPdfDark, res::kPngPdfOrange}) {
    CPngImage image;
    if (image.Load(id, GetModuleInstance())) imageList.Add(&image, RGB(0, 0, 0));
  }
  fileList.SetImageList(&imageList, LVSIL_SMALL);
}

// ---- workers ----

bool DlgEcmFileBrowser::StartBrowserWorker(AFX_THREADPROC proc) {
  EnableBrowserControls(false);
  auto gate = std::make_shared<BrowserWorkerGate>();
  // The flag and the gate are set before the thread exists, because a quick worker may post its
  // result at once and TakeWorkerResult drops results while the flag is false.
  workerRunning_ = true;
  gate_ = gate;
  if (StartModuleWorker(&BrowserWorkerMain, new WorkerStart{proc, this, gate}, gate->stop) == nullptr) {
    // The start record is lost with the thread that did not start; nothing else holds it.
    workerRunning_ = false;
    // Without this the destructor would wait the full 30 seconds for a worker that never ran.
    gate->Finish();
    EnableBrowserControls(true);
    return false;
  }
  return true;
}

void DlgEcmFileBrowser::StartEnumeration() {
  // The combo is read here on the UI thread and copied into plain fields, so the worker never
  // touches a control. On the first run the combo is empty and the index is -1, which
  // LoadRepositories takes as the first repository.
  pickedRepositoryIndex = repositoryCombo.GetCurSel();
  pickedRepositoryText.Empty();
  pickedRepositoryId.clear();
  if (pickedRepositoryIndex >= 0) repositoryCombo.GetLBText(pickedRepositoryIndex, pickedRepositoryText);
  // The index is checked against comboRepositories, the list the items were made from, and not
  // against RepositoryList, which each enumeration replaces.
  if (pickedRepositoryIndex >= 0 && static_cast<std::size_t>(pickedRepositoryIndex) < comboRepositories.size())
    pickedRepositoryId = IdOfRepositoryEntry(comboRepositories[pickedRepositoryIndex]);
  StartBrowserWorker(&EnumerateRootThreadProc);
}

void DlgEcmFileBrowser::StartFolderListing() { StartBrowserWorker(&FetchFolderThreadProc); }

UINT EnumerateRootThreadProc(LPVOID param) {
  auto* browser = static_cast<DlgEcmFileBrowser*>(param);
  const LPARAM self = reinterpret_cast<LPARAM>(browser);
  PostToHideWindow(WM_PROGRESS_TEXT, res::kStrEnumeratingRoot, 1);
  PostToHideWindow(WM_PROGRESS_POS, 0, 30);
  browser->failureText = 0;
  browser->entriesLeftOut = false;
  ConnectorSession* session = SessionInstance;
  // A switch leaves the repository shown connected until the new one has been listed.
  const bool switching = browser->repositoryIndex != -1;
  // ConnectRepository resets the session's client before it makes a new one, so this copy is what
  // keeps the old connection alive during a switch.
  const boost::shared_ptr<CCmisClient> previous = session ? session->client : boost::shared_ptr<CCmisClient>();
  bool connected = false;
  {
    FirstTransferFailure failure;
    // Throws away a problem left by an earlier reply; otherwise ListingFailureText would blame it
    // for a failure of this connection.
    reply_check::TakeProblem();
    connected = browser->ConnectRepository();
    if (!connected && switching) browser->failureText = ListingFailureText(failure);
  }
  // The archive's repository listing is refused once the editor has asked running work to
  // stop: that is what the user hears, not that the account or the network is wrong.
  const bool refusedForStop =
      !connected && IsArchiveKind(browser->serverKind) && session != nullptr && session->stopRequested.load();
  if (refusedForStop) browser->failureText = res::kStrEditorStopping;
  if (!connected) {
    // The code chooses the reaction: a failed switch keeps the dialog, while the first enumeration
    // ends it. Without a stop request, the archive edition's failure leads to the offer to create
    // an organisation.
    const WPARAM code = switching                            ? kRepositoryConnectFailed
                        : refusedForStop                     ? kOrganizationInfoFailed
                        : IsArchiveKind(browser->serverKind) ? kNoOrganization
                                                             : kOrganizationInfoFailed;
    // Put back before the result is posted, so the folder still on show can be refreshed or opened
    // from as soon as the controls return.
    if (switching && session) session->client = previous;
    PostToHideWindow(WM_PROGRESS_POS, 0, 100);
    ReleaseThreadTlsState();
    // Posted last, since the handler may close the dialog; after it the worker does not use the
    // browser again.
    PostToHideWindow(WM_ROOT_LISTED, code, self);
    return 0;
  }
  PostToHideWindow(WM_PROGRESS_POS, 0, 80);
  Listing items;
  if (!FetchStartFolder(items, browser)) {
    ReleaseThreadTlsState();
    if (switching) {
      if (session) session->client = previous;
      PostToHideWindow(WM_ROOT_LISTED, kRepositoryConnectFailed, self);
    } else {
      // The first enumeration reports a start folder that could not be listed through the folder
      // message. OnFolderListed can therefore run before the dialog has ever been shown.
      PostToHideWindow(WM_FOLDER_LISTED, browser->failureText ? kFolderListingRefused : kFolderListingFailed, self);
    }
    return 0;
  }
  SortListing(items, SortColumn::Name, SortDescending);
  // The listing is published before the message is posted, because the handler fills the rows from
  // this global and not from the message.
  CurrentFolderItems = items;
  if (SessionInstance) SessionInstance->currentListing = items;
  PostToHideWindow(WM_PROGRESS_POS, 0, 100);
  ReleaseThreadTlsState();
  PostToHideWindow(WM_ROOT_LISTED, kRootListed, self);
  return 0;
}

bool DlgEcmFileBrowser::ConnectRepository() {
  ConnectorSession* session = SessionInstance;
  if (session == nullptr) return false;
  try {
    const std::string id = LoadRepositories();
    // A failed listing above does not leave the previous client standing in for this one.
    session->client.reset();
    // Empty when no repository was listed, or when the picked one is no longer in the new list.
    if (id.empty()) return false;
    auto factory = CCmisClientFactory::Instance();
    if (!IsArchiveKind(serverKind)) {
      session->client = factory->getClient(session->serverUrl, session->userName, session->password, id, serverKind);
      return static_cast<bool>(session->client);
    }
    // The archive edition serves each organisation under its own host name and signs in with a
    // member name. Both are derived from the chosen entry, and if either the organisation or its
    // address cannot be formed, no client is made.
    const std::optional<std::string> found = RepositoryEntry::OrganisationOf(id);
    if (!found) return false;
    const std::string& organisation = *found;
    const std::string organisationUrl = OrganisationServerUrl(session->serverUrl, organisation);
    if (organisationUrl.empty()) return false;
    const std::string member = FetchOrgMemberName(organisation, session->serverUrl, session->userName,
                                                  session->password, session->accessToken);
    PostToHideWindow(WM_PROGRESS_POS, 0, 50);
    // The member name stands in for the user name typed at sign-in, while the password stays the
    // same.
    session->client = factory->getClient(organisationUrl, member, session->password, id, serverKind);
    return static_cast<bool>(session->client);
  } catch (...) {
    session->client.reset();
    return false;
  }
}

// Refreshes RepositoryList and returns the id to connect to. A preset repositoryId comes first,
// then the item picked in the combo, then the first entry of the new list. Empty means there is
// nothing to connect to.
std::string DlgEcmFileBrowser::LoadRepositories() {
  ConnectorSession* session = SessionInstance;
  std::vector<std::string> list;
  if (!IsArchiveKind(serverKind)) {
    list = CCmisClientFactory::Instance()->getRepositories(session->serverUrl, session->userName, session->password);
  } else {
    if (ServiceEndpoints* endpoints = ServiceEndpointsInstance) session->SetSubscriptionUrl(endpoints->GetOrgInfoUrl());
    list = ListArchiveRepositories(session->serverUrl, session->userName, session->password, session->accessToken);
  }
  // Returning before the assignment keeps the earlier RepositoryList, so RepositoryNameFromId
  // still finds its names after a failed listing.
  if (list.empty()) return std::string();
  RepositoryList = list;
  try {
    repositoriesJson = CString(Utf8ToWide(RepositoryNamesJson(list)));
  } catch (const libcmis::Exception&) {
    // The record keeps its old text; the choice below still stands.
  }
  // A preset id is returned without being looked up in the new list, so an unknown one shows only
  // when the client is made or used.
  if (!repositoryId.IsEmpty()) return WideToUtf8(repositoryId.str());
  // The repository of the item picked, by its id: names of two repositories may be equal.
  if (pickedRepositoryIndex < 0) return IdOfRepositoryEntry(list.front());
  for (const std::string& entry : list) {
    if (IdOfRepositoryEntry(entry) == pickedRepositoryId) return pickedRepositoryId;
  }
  return std::string();
}

// Tries up to three folders in turn: the start folder, the root path if the start was not found,
// and "/". It stores the one that was listed in currentPath. It posts no result message itself;
// its caller does that.
bool FetchStartFolder(Listing& items, DlgEcmFileBrowser* browser) {
  ConnectorSession* session = SessionInstance;
  boost::shared_ptr<CCmisClient> client = session ? session->client : boost::shared_ptr<CCmisClient>();
  const std::string defaultRoot = DefaultRoot(browser->serverKind);
  std::string start;
  if (browser->currentPath.empty()) {
    browser->rootPath = defaultRoot;
    start = browser->rootPath;
  } else {
    // The preset path is taken as that of an entry, and its containing folder is listed: "/a/b"
    // lists "/a". A folder that is itself to be listed has to end in "/", so "/a/b/" lists "/a/b".
    start = PathBeforeLastSlash(browser->currentPath);
  }
  FirstTransferFailure failure;
  reply_check::TakeProblem();
  // The count is cleared first, so entries left out of an earlier reply are not reported for this
  // folder.
  reply_check::TakeEntriesLeftOut();
  try {
    if (!client) throw libcmis::Exception("no connected client", "runtime");
    bool listed = false;
    try {
      items = client->getChildren(start);
      listed = true;
    } catch (const libcmis::Exception& e) {
      if (e.getType() == "objectNotFound" && start != browser->rootPath) {
        try {
          start = browser->rootPath;
          items = client->getChildren(start);
          listed = true;
        } catch (const libcmis::Exception&) {}
      }
    }
    if (!listed) {
      // Every libcmis failure above ends up here, not only a missing folder. If this request fails
      // too, its exception goes to the outer handler, which names the cause.
      items = client->getChildren("/");
      start = "/";
      browser->rootPath = "/";
    }
    // Written only after a listing has succeeded, so a failure leaves the path as it was.
    browser->currentPath = start;
    browser->entriesLeftOut = reply_check::TakeEntriesLeftOut() > 0;
    return true;
  } catch (...) {
    browser->failureText = ListingFailureText(failure);
    PostToHideWindow(WM_PROGRESS_POS, 0, 100);
    return false;
  }
}

UINT FetchFolderThreadProc(LPVOID param) {
  auto* browser = static_cast<DlgEcmFileBrowser*>(param);
  PostToHideWindow(WM_PROGRESS_TEXT, res::kStrFetchingFolders, 1);
  PostToHideWindow(WM_PROGRESS_POS, 0, 20);
  Listing items;
  if (FetchCurrentFolder(items, browser)) {
    SortListing(items, SortColumn::Name, SortDescending);
    PostToHideWindow(WM_PROGRESS_POS, 0, 40);
    CurrentFolderItems = items;
    if (SessionInstance) SessionInstance->currentListing = items;
    PostToHideWindow(WM_PROGRESS_POS, 0, 100);
    ReleaseThreadTlsState();
    PostToHideWindow(WM_FOLDER_LISTED, kFolderListed, reinterpret_cast<LPARAM>(browser));
  } else {
    // FetchCurrentFolder posted the failure; its handler gives the controls back.
    ReleaseThreadTlsState();
  }
  return 0;
}

// Lists the path the UI thread has put into currentPath. On failure it posts WM_FOLDER_LISTED
// itself, and on success it leaves that to FetchFolderThreadProc, so each run posts exactly one
// result.
bool FetchCurrentFolder(Listing& items, DlgEcmFileBrowser* browser) {
  ConnectorSession* session = SessionInstance;
  boost::shared_ptr<CCmisClient> client = session ? session->client : boost::shared_ptr<CCmisClient>();
  const LPARAM self = reinterpret_cast<LPARAM>(browser);
  browser->failureText = 0;
  browser->entriesLeftOut = false;
  FirstTransferFailure failure;
  reply_check::TakeProblem();
  reply_check::TakeEntriesLeftOut();
  try {
    if (!client) throw libcmis::Exception("no connected client", "runtime");
    items = client->getChildren(browser->currentPath);
    browser->entriesLeftOut = reply_check::TakeEntriesLeftOut() > 0;
    return true;
  } catch (const libcmis::Exception& e) {
    browser->failureText = ListingFailureText(failure);
    // A known cause outweighs a missing folder: with a failure text set, the dialog stays where it
    // is, while kFolderNotFound would send it to the root.
    const WPARAM code = browser->failureText              ? kFolderListingRefused
                        : e.getType() == "objectNotFound" ? kFolderNotFound
                                                          : kFolderListingFailed;
    PostToHideWindow(WM_PROGRESS_POS, 0, 100);
    PostToHideWindow(WM_FOLDER_LISTED, code, self);
  } catch (...) {
    PostToHideWindow(WM_PROGRESS_POS, 0, 100);
    PostToHideWindow(WM_FOLDER_LISTED, kFolderListingFailed, self);
  }
  return false;
}

// ---- the listing ----

CString DlgEcmFileBrowser::RepositoryNameFromId(const CString& id) const {
  if (id.IsEmpty()) return CString();
  const std::string wanted = WideToUtf8(id.str());
  for (const std::string& entry : RepositoryList) {
    if (IdOfRepositoryEntry(entry) == wanted) return CString(Utf8ToWide(NameOfRepositoryEntry(entry)));
  }
  return CString();
}

void DlgEcmFileBrowser::FillFileList(bool selectFirstRepository) {
  fileList.DeleteAllItems();
  // The combo is filled only while empty. Later calls, for a sort, a filter or another folder,
  // must leave its items and the user's choice alone.
  if (repositoryCombo.GetCount() == 0) {
    // A copy is kept because RepositoryList may be replaced by a later enumeration, while combo
    // indices go on referring to the list shown.
    comboRepositories = RepositoryList;
    for (const std::wstring& text : RepositoryComboTexts(comboRepositories))
      repositoryCombo.InsertString(repositoryCombo.GetCount(), text.c_str());
    if (!repositoryId.IsEmpty()) {
      const std::string id = WideToUtf8(repositoryId.str());
      for (std::size_t i = 0; i < comboRepositories.size(); ++i) {
        if (IdOfRepositoryEntry(comboRepositories[i]) == id) {
          repositoryCombo.SetCurSel(static_cast<int>(i));
          break;
        }
      }
    } else if (selectFirstRepository) {
      repositoryCombo.SetCurSel(0);
    }
    typeCombo.SetCurSel(0);
  }
  int row = 0;
  // The root gets no parent row, so the user cannot climb above it. Elsewhere the parent row takes
  // row 0 and moves every object down by one.
  if (currentPath != rootPath) fileList.InsertItem(row++, Text(res::kStrParentFolderRow), kImageParentFolder);
  const std::wstring typeKey = CurrentTypeFilter.str();
  const std::wstring hostName = GetHostAppName();
  for (const ListingItem& item : CurrentFolderItems) {
    if (!item) continue;
    if (item->kind != CmisKindFolder && !TypeFilterShows(typeKey, *item)) continue;
    const SizeColumns columns = SizeColumnTexts(*item);
    fileList.InsertItem(row, Utf8ToWide(item->name).c_str(), RowImageOf(*item, hostName));
    fileList.SetItemText(row, 1, Utf8ToWide(item->lastModificationDate).c_str());
    fileList.SetItemText(row, 3, columns.type.c_str());
    fileList.SetItemText(row, 2, columns.size.c_str());
    // Counts shown rows only. With null and filtered items skipped, a row number is no index into
    // CurrentFolderItems, which is why rows are looked up by name.
    ++row;
  }
  // Remembers the path that belongs to the rows now visible; KeepShownFolder returns to it when
  // the next listing fails.
  shownPath_ = currentPath;
  pathLabel.SetWindowText(ShortenPathForDisplay(CString(Utf8ToWide(currentPath))));
  if (fileList.GetItemCount() > 0) fileList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  mayShow = 1;
  CRect label;
  pathLabel.GetWindowRect(&label);
  ScreenToClient(&label);
  InvalidateRect(&label, TRUE);
}

CString DlgEcmFileBrowser::ShortenPathForDisplay(const CString& path) {
  CRect rect;
  pathLabel.GetWindowRect(&rect);
  CClientDC dc(&pathLabel);
  // The qualifier is needed because the member of the same name hides the free function. 15 pixels
  // are held back from the label's width, and the lambda measures with the label's device context.
  const std::wstring shown = vesko::ShortenPathForDisplay(
      path.str(), rect.Width() - 15, [&dc](const std::wstring& text) { return dc.GetTextExtent(text.c_str()).cx; });
  return CString(shown);
}

void DlgEcmFileBrowser::OnLvnColumnclickFileList(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* click = reinterpret_cast<const NMLISTVIEW*>(header);
  try {
    wchar_t text[129] = {};
    HDITEM item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    fileList.GetHeaderCtrl()->GetItem(click->iSubItem, &item);
    // Flipped before sorting, so the first click after start, with the flag false, sorts
    // descending. The direction is shared by all columns and does not start afresh when another
    // column is clicked.
    SortDescending = !SortDescending;
    if (auto column = SortColumnOfHeader(text, Text(res::kStrColumnName).str(), Text(res::kStrColumnDate).str(),
                                         Text(res::kStrColumnSize).str())) {
      SortListing(CurrentFolderItems, *column, SortDescending);
    }
    FillFileList(rootListed);
  } catch (...) {}
}

void DlgEcmFileBrowser::OnCbnSelchangeFileType() {
  try {
    const int selected = typeCombo.GetCurSel();
    // The map also sends edit changes here, and then no item may be selected. The empty text
    // matches none of the three patterns, so the rows are shown unfiltered.
    const CString text = selected >= 0 ? typeCombo.GetLBText(selected) : CString();
    CurrentTypeFilter = CString(TypeKeyOfFilterItem(text.str(), Text(res::kStrAllFiles).str()));
    // Only the rows are rebuilt, from the listing already held; the server is not asked again.
    FillFileList(false);
  } catch (...) {}
}

void DlgEcmFileBrowser::FallBackToRootFolder() {
  // fellBackToRoot is 1 once a fallback has been tried without a successful listing since. A
  // missing archive folder thus leads to the archive root, then to "/", and if that is missing
  // too, the dialog closes. OnFolderListed resets it after a success.
  if (fellBackToRoot == 1) {
    if (rootPath == "/") {
      EndDialog(IDCANCEL);
      return;
    }
    rootPath = "/";
  }
  currentPath = rootPath;
  fellBackToRoot = 1;
  StartFolderListing();
}

// Undoes what OnCbnSelchangeRepository changed, from the three values it saved. The rows were
// never cleared, so they fit the restored path again.
void DlgEcmFileBrowser::KeepListedRepository() {
  currentPath = switchedFromPath_;
  rootPath = switchedFromRootPath_;
  repositoryId = switchedFromRepositoryId_;
  // With no repository listed so far, the first item is chosen. SetCurSel sends no notification,
  // so going back does not start another enumeration.
  repositoryCombo.SetCurSel(lastRepositoryIndex == -1 ? 0 : lastRepositoryIndex);
  repositoryIndex = -1;
  EnableBrowserControls(true);
}

void DlgEcmFileBrowser::KeepShownFolder() {
  // OpenSelectedItem moves currentPath before the listing is fetched, so a refused or cancelled
  // listing has to take it back to the folder still on show.
  currentPath = shownPath_;
  EnableBrowserControls(true);
}

void DlgEcmFileBrowser::ReportEntriesLeftOut() {
  if (!entriesLeftOut) return;
  // Cleared before the box opens, so one incomplete listing is reported once.
  entriesLeftOut = false;
  ShowMessageBox(res::kStrReplyUnreadable, kBoxWarning, serverKind, GetSafeHwnd());
}

// ---- listing results ----

void DlgEcmFileBrowser::OnRootListingCancelled() {
  // A dialog that has been shown still has a usable listing to return to; one that has not would
  // be left empty, so it ends.
  if (everShown_)
    KeepListedRepository();
  else
    EndDialog(IDCANCEL);
}

void DlgEcmFileBrowser::OnFolderListingCancelled() {
  if (everShown_)
    KeepShownFolder();
  else
    EndDialog(IDCANCEL);
}

void DlgEcmFileBrowser::OnRootListed(WPARAM code) {
  HWND owner = GetSafeHwnd();
  switch (code) {
    case kRepositoryConnectFailed:
      ShowMessageBox(failureText ? failureText : res::kStrServiceUnreachable, kBoxWarning, serverKind, owner);
      KeepListedRepository();
      return;
    case kOrganizationInfoFailed:
      // The organisation text is the archive edition's; an Alfresco server simply failed.
      ShowMessageBox(failureText                 ? failureText
                     : IsArchiveKind(serverKind) ? res::kStrNoOrganizationInfo
                                                 : res::kStrServiceUnreachable,
                     kBoxWarning, serverKind, owner);
      EndDialog(IDCANCEL);
      return;
    case kNoOrganization: {
      const CString appStoreUrl(ServiceEndpoints::Instance()->GetAppStoreUrl());
      int answer = 0;
      {
        MessageBoxButtonHook hook(res::kStrCreateOrganization, res::kStrCancel);
        answer = ShowMessageBox(res::kStrNoOrganization, kBoxOkCancelTask, serverKind, owner);
      }
      if (answer == kAnswerOk && !appStoreUrl.IsEmpty()) {
        ShellExecuteW(nullptr, L"open", appStoreUrl, nullptr, nullptr, SW_SHOWNORMAL);
      }
      EndDialog(IDCANCEL);
      return;
    }
    default: break;
  }

  if (!signInKey.IsEmpty()) upcall::RememberListedAccount(serverKind, signInKey.str(), repositoriesJson.str());
  EnableBrowserControls(true);
  // Has to follow EnableBrowserControls, which in save mode enables Save, the file name and New
  // Folder without regard to rights; this call then takes back what the folder does not allow.
  UpdateSaveControls();
  rootListed = true;
  CenterWindow();
  FillFileList(true);
  // The item of the repository now listed, which a failed switch goes back to.
  lastRepositoryIndex = repositoryCombo.GetCurSel();
  ShowBrowserWindow();
  ReportEntriesLeftOut();
}

void DlgEcmFileBrowser::OnFolderListed(WPARAM code) {
  HWND owner = GetSafeHwnd();
  switch (code) {
    case kFolderNotFound:
      // Only the first miss is announced. The fallbacks to the root and to "/" that follow it stay
      // silent.
      if (fellBackToRoot == 0) {
        CString text;
        text.Format(Text(res::kStrFolderMissing), Utf8ToWide(currentPath).c_str());
        ShowMessageBox(text, kBoxWarning, serverKind, owner);
      }
      if (fileList.GetSafeHwnd()) fileList.EnableWindow(TRUE);
      FallBackToRootFolder();
      return;
    case kFolderListingFailed:
      ShowMessageBox(res::kStrServiceUnreachable, kBoxWarning, serverKind, owner);
      EndDialog(IDCANCEL);
      return;
    case kFolderListingRefused:
      // The box names the cause; what the browser shows stays, usable.
      ShowMessageBox(failureText, kBoxWarning, serverKind, owner);
      // A refusal can arrive before the first show, when the start folder of the first enumeration
      // is refused. There is no earlier folder to keep then, so the dialog ends.
      if (!everShown_) {
        EndDialog(IDCANCEL);
        return;
      }
      KeepShownFolder();
      return;
    default: break;
  }

  // The same order as after a root listing: the general enabling first, then the narrowing by the
  // folder's rights.
  EnableBrowserControls(true);
  UpdateSaveControls();
  fellBackToRoot = 0;
  rootListed = false;
  FillFileList(false);
  if (fileList.GetSafeHwnd()) {
    fileList.EnableWindow(TRUE);
    fileList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    fileList.SetFocus();
  }
  ShowBrowserWindow();
  CenterWindow();
  ReportEntriesLeftOut();
}

void DlgEcmFileBrowser::OnBnClickedRefresh() {
  // Listing needs a connected client, and a second worker must not start while one is using the
  // browser's fields.
  if (workerRunning_ || SessionInstance == nullptr || !SessionInstance->client) return;
  EnableBrowserControls(false);
  // Done before the worker starts, so that the folder is read from the server again and not
  // answered from the client's caches.
  SessionInstance->client->clearCaches();
  StartFolderListing();
}

// ---- controls ----

void DlgEcmFileBrowser::EnableBrowserControls(bool enable) {
  const BOOL state = enable ? TRUE : FALSE;
  if (refreshButton) {
    if (auto* button = static_cast<CWnd*>(CallHost(hostfn::ButtonGetWnd, refreshButton))) button->EnableWindow(state);
  }
  fileList.EnableWindow(state);
  EnableItem(res::kIdcBrowserRepositoryCombo, enable);
  // The close box follows the controls because CancelBrowser ignores a close while a worker runs;
  // a live box would seem to do nothing.
  if (CMenu* menu = GetSystemMenu(FALSE))
    menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_DISABLED));
  if (saveMode) {
    if (newFolderButton) {
      if (auto* button = static_cast<CWnd*>(CallHost(hostfn::ButtonGetWnd, newFolderButton)))
        button->EnableWindow(state);
    }
    for (int id : {res::kIdcBrowserSave, res::kIdcBrowserSaveCancel, res::kIdcBrowserFileName}) EnableItem(id, enable);
  } else {
    // Check Out and Open is left out of this group, since its state depends on the selected row
    // and is set by UpdateCheckOutButton.
    for (int id : {res::kIdcBrowserOpen, res::kIdcBrowserOpenCancel, res::kIdcBrowserTypeCombo}) EnableItem(id, enable);
  }
}

void DlgEcmFileBrowser::UpdateSaveControls() {
  if (!saveMode) return;
  // Both start as false, so without a client, without the folder object or after an exception,
  // nothing can be saved or created here.
  bool canFolder = false, canDocument = false;
  try {
    if (SessionInstance && SessionInstance->client) {
      CmisObjectPtr folder = SessionInstance->client->getObjectByPath(currentPath, false);
      canFolder = folder && folder->canCreateFolder;
      canDocument = folder && folder->canCreateDocument;
    }
  } catch (...) {}
  EnableItem(res::kIdcBrowserNewFolder, canFolder);
  EnableItem(res::kIdcBrowserSave, canDocument);
  EnableItem(res::kIdcBrowserFileName, canDocument);
}

void DlgEcmFileBrowser::UpdateCheckOutButton() {
  POSITION position = fileList.GetFirstSelectedItemPosition();
  std::optional<std::wstring> rowText;
  std::wstring rowType;
  if (position != nullptr) {
    const int row = fileList.GetNextSelectedItem(position);
    rowText = fileList.GetItemText(row, 0).str();
    rowType = fileList.GetItemText(row, 3).str();
  }
  // No value means that no row is selected, and the button then keeps its state; false actively
  // disables it.
  if (auto enabled = CheckOutAndOpenEnabled(rowText, rowType, Text(res::kStrParentFolderRow).str(), CurrentFolderItems))
    EnableItem(res::kIdcBrowserCheckOutAndOpen, *enabled);
}

BOOL DlgEcmFileBrowser::PreTranslateMessage(MSG* msg) {
  if (toolTip && (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP))
    toolTip->RelayEvent(msg);
  if (msg->message == WM_KEYDOWN) {
    // Swallowed because the dialog manager would turn Escape into a cancel command of its own,
    // past the test in CancelBrowser that waits for the worker.
    if (msg->wParam == VK_ESCAPE) return TRUE;
    if (msg->hwnd == fileList.GetSafeHwnd()) {
      // Caught before the dialog manager sees it, which would press the default button. Enter on a
      // selected row opens it without check-out.
      if (msg->wParam == VK_RETURN) {
        if (fileList.GetSelectedCount() > 0) OpenSelectedItem(false);
        return TRUE;
      }
      // Posted and not handled on the spot, because the list moves its selection only when it
      // receives this key, after the present call has returned.
      if (msg->wParam == VK_UP || msg->wParam == VK_DOWN)
        PostToHideWindow(WM_LIST_KEY_MOVED, 0, reinterpret_cast<LPARAM>(this));
    }
  }
  return CDialogEx::PreTranslateMessage(msg);
}

void DlgEcmFileBrowser::OnNMClickFileList(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (saveMode) return;
  const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // A click beside the rows reports item -1, and the button is then disabled directly, because
  // UpdateCheckOutButton judges by the selection and not by the click.
  if (click->iItem < 0) {
    EnableItem(res::kIdcBrowserCheckOutAndOpen, false);
  } else {
    UpdateCheckOutButton();
  }
}

void DlgEcmFileBrowser::OnItemChanged(NMHDR*, LRESULT* result) { *result = 0; }

void DlgEcmFileBrowser::OnEnChangeFileName() {
  CString name;
  fileNameEdit.GetWindowText(name);
  CString lower = name;
  lower.MakeLower();
  // The lower-case copy catches ".PDF" as well: an ending alone is no name. Other checks wait
  // until Save is pressed.
  EnableItem(res::kIdcBrowserSave, !name.IsEmpty() && lower != L".pdf");
}

void DlgEcmFileBrowser::OnNMClickWebsiteLink(NMHDR*, LRESULT* result) {
  *result = 0;
  if (SessionInstance == nullptr || !SessionInstance->client || ServiceEndpointsInstance == nullptr) return;
  ShellExecuteW(nullptr, L"open", ServiceEndpointsInstance->GetSiteLoginUrl().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT DlgEcmFileBrowser::OnMoving(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = Default(WM_MOVING, wParam, lParam);
  // Overwrites the rectangle Windows proposes for the drag with the present one, which pins the
  // dialog in place.
  if (auto* proposed = reinterpret_cast<RECT*>(lParam)) GetWindowRect(proposed);
  return result;
}

void DlgEcmFileBrowser::OnWindowPosChanging(WINDOWPOS* pos) {
  // Until a listing is shown only the host's progress dialog is on screen.
  if (mayShow == 0 && pos != nullptr) pos->flags &= ~SWP_SHOWWINDOW;
  CDialogEx::OnWindowPosChanging(pos);
}

HBRUSH DlgEcmFileBrowser::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (HBRUSH brush = WhiteDialogColours(dc, ctlColor, *whiteBrush)) return brush;
  return CDialogEx::OnCtlColor(dc, wnd, ctlColor);
}

void DlgEcmFileBrowser::ShowBrowserWindow() {
  // Set before ShowWindow, whose position message passes through OnWindowPosChanging; with 0 there
  // the window would stay hidden.
  mayShow = 1;
  everShown_ = true;
  ShowWindow(SW_SHOW);
}

// ---- saving ----

void DlgEcmFileBrowser::OnBnClickedSave() {
  CString name;
  fileNameEdit.GetWindowText(name);
  name.Trim();
  // The trimmed name is written back because SaveAsNewDocument reads the edit again instead of
  // receiving the name.
  fileNameEdit.SetWindowText(name);
  if (name.IsEmpty()) {
    ShowMessageBox(res::kStrEmptyFileName, kBoxError, serverKind, m_hWnd);
    fileNameEdit.SetFocus();
    return;
  }
  if (HasForbiddenNameCharacter(name)) {
    ShowMessageBox(res::kStrForbiddenCharacters, kBoxError, serverKind, m_hWnd);
    fileNameEdit.SetFocus();
    fileNameEdit.SetSel(name.GetLength(), name.GetLength());
    return;
  }
  SaveAsNewDocument();
}

void DlgEcmFileBrowser::SaveAsNewDocument() {
  try {
    CString typed;
    fileNameEdit.GetWindowText(typed);
    const CString name = UploadName(typed);
    if (!IsNameFreeInFolder(m_hWnd, serverKind, name)) return;
    // The browser closes once the UI thread is back in its loop, before the upload's
    // progress and result are handled.
    PostMessage(WM_CLOSE);
    const HostHandle temporary = temporaryDocument;
    // The field is cleared as the handle goes to the upload, so the closing browser no longer
    // refers to that document.
    temporaryDocument = 0;
    upcall::UploadNewDocument(serverKind, ownerWindow, currentPath, WideToUtf8(std::wstring(name.GetString())),
                              temporary);
  } catch (...) {
    // Nothing is said: the upload reports its own failures.
  }
}

// ---- opening and closing ----

void DlgEcmFileBrowser::OnBnClickedOpen() { OpenSelectedItem(false); }

void DlgEcmFileBrowser::OnBnClickedCheckOutAndOpen() { OpenSelectedItem(true); }

void DlgEcmFileBrowser::OnNMDblclkFileList(NMHDR*, LRESULT* result) {
  *result = 0;
  // Disabled ahead of the decision; each path through OpenSelectedItem that starts no worker has
  // to enable the controls again.
  EnableBrowserControls(false);
  OpenSelectedItem(false);
}

// Sorts out what the first selected row stands for: the parent row and folders start a listing, a
// document in save mode lends its name, and in open mode it goes on to OpenSelectedDocument. The
// checkOut argument matters only in that last case.
void DlgEcmFileBrowser::OpenSelectedItem(bool checkOut) {
  if (workerRunning_) return;  // the browser's one worker is busy
  if (mayShow == 0) mayShow = 1;
  POSITION position = fileList.GetFirstSelectedItemPosition();
  if (position == nullptr) {
    EnableBrowserControls(true);
    return;
  }
  const CString text = fileList.GetItemText(fileList.GetNextSelectedItem(position), 0);
  // Tested before the lookup, as the parent row has no object in the listing.
  if (text == Text(res::kStrParentFolderRow)) {
    currentPath = PathBeforeLastSlash(currentPath);
    StartFolderListing();
    return;
  }
  // Equal names give the first match in the present sort order. Objects whose kind is not 1, 2 or
  // 3 are not found, and the click then has no effect.
  const ListingItem item = FindListedObject(CurrentFolderItems, text.str(), kAnyReadKind);
  if (!item) {
    EnableBrowserControls(true);
    return;
  }
  if (item->kind == CmisKindFolder) {
    currentPath = item->path;
    StartFolderListing();
    return;
  }
  if (saveMode) {
    // Save As never opens a document: the chosen one names the document to save.
    fileNameEdit.SetWindowText(text);
    EnableBrowserControls(true);
    return;
  }
  OpenSelectedDocument(item, checkOut);
}

void DlgEcmFileBrowser::OpenSelectedDocument(const ListingItem& document, bool checkOut) {
  switch (PrepareDocumentOpen(document, checkOut, serverKind, GetSafeHwnd())) {
    case DocumentOpenStep::Download:
      // From here on, requests to show the window are stripped again while the download runs.
      mayShow = 0;
      StartBrowserWorker(&DownloadThreadProc);
      return;
    case DocumentOpenStep::ListAgain: StartFolderListing(); return;
    case DocumentOpenStep::Stop: break;
  }
  EnableBrowserControls(true);
}

void DlgEcmFileBrowser::CancelBrowser() {
  // A worker's result still needs this browser; the close box and Cancel are disabled then.
  if (workerRunning_) return;
  const HostHandle active = CallHost(hostfn::AppGetActiveDoc);
  // Only when the host reports the active document as new is the remembered file path dropped; for
  // any other document it stays as it was.
  if (active != 0 && CallHost(hostfn::DocIsNew, active) != 0 && SessionInstance) SessionInstance->localFilePath.clear();
  EndDialog(IDCANCEL);
}

void DlgEcmFileBrowser::OnBnClickedCancel() { CancelBrowser(); }

void DlgEcmFileBrowser::OnClose() { CancelBrowser(); }

void DlgEcmFileBrowser::OnCbnSelchangeRepository() {
  try {
    // The combo's choice is not acted on while a worker runs, since that worker reads the picked
    // repository and the path set below.
    if (workerRunning_) return;
    const int index = repositoryCombo.GetCurSel();
    const bool known = index >= 0 && static_cast<std::size_t>(index) < comboRepositories.size();
    // The item's repository is the one connected: nothing to do.
    if (SessionInstance && SessionInstance->client && known &&
        IdOfRepositoryEntry(comboRepositories[index]) == SessionInstance->client->repositoryId)
      return;
    // Saved before they are overwritten, so that KeepListedRepository can restore them if the
    // switch fails or is cancelled.
    switchedFromPath_ = currentPath;
    switchedFromRootPath_ = rootPath;
    switchedFromRepositoryId_ = repositoryId;
    repositoryIndex = index;
    // LoadRepositories prefers a preset id over the picked item, so leaving it in place would
    // connect to the old repository again.
    repositoryId.Empty();
    // An empty path makes FetchStartFolder begin at the edition's default root; the old path
    // belongs to the other repository.
    currentPath.clear();
    StartEnumeration();
  } catch (...) {}
}

}  // namespace vesko
