#include "shell/plugin_entry.h"
#include "documents/open_documents.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "browsing/login_dialog.h"
#include "browsing/service_endpoints.h"
#include "history/location_history.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/unfinished_calls.h"
#include "hostaccess/worker_messages.h"
#include "locations/backstage_places.h"
#include "locations/place_page.h"
#include "platform/abi/login_table.h"
#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "resources/resource_ids.h"
#include "shell/document_events.h"
#include "shell/hide_wnd.h"
#include "shell/ribbon.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

using vhost::RecordKind;

// Only live registrations are counted, so a record the host has been told to drop no longer shows.
// That lets the same call check both start and unload.
int CountRegistrations(vhost::Host& host, RecordKind kind) {
  auto live = host.registrations.Live();
  return static_cast<int>(
      std::count_if(live.begin(), live.end(), [kind](const auto& entry) { return entry.second->kind == kind; }));
}

class PluginEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { vhost::ClearProblems(); }
  // gtest calls this after the test body has returned, when the body's Host and LinkedModule are
  // already destroyed, so problems noted during their destruction fail the test too. Comparing
  // with an empty vector prints the entries on failure.
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  // The defaults describe an active editor with a login table at 96 dpi; a test names only what it
  // changes.
  vhost::HostOptions Options(bool inactive = false, bool loginTable = true, int dpi = 96) {
    vhost::HostOptions options;
    options.inactiveMode = inactive;
    options.loginTable = loginTable;
    options.dpi = dpi;
    return options;
  }
};

TEST_F(PluginEntryTest, EntryPointAnswersTheInterfaceVersionAndTheFirstStage) {
  // Both out values start at something the entry point must not answer, so a call that returned 1
  // without filling them in would be caught.
  int version = 0;
  PlugInHandshakeProc handshake = nullptr;
  EXPECT_EQ(PlugInMain(&version, &handshake), 1);
  EXPECT_EQ(version, 0x10000);
  EXPECT_NE(handshake, nullptr);
}

TEST_F(PluginEntryTest, HandshakeNamesThePluginAndHandsOverTheSdkVersion) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  ASSERT_TRUE(module.accepted());
  EXPECT_EQ(module.sdkVersion(), 0x0B000000u);
  EXPECT_EQ(module.innerName(), "VeskoInnerPluginVeskoArchiveConnector");
  EXPECT_EQ(module.displayName(), L"Alfresco");
  const auto& events = host.appEventRecords.at(0);
  // Word 0 holds the record's size in bytes: 36 bytes at four a word are 9 words, so words 7 and 8
  // checked below are the last two.
  EXPECT_EQ(events[0], 36u);
  EXPECT_NE(events[hostabi::app_event_record::kRebuildUi], 0u);
  EXPECT_EQ(events[7], 0u);
  EXPECT_EQ(events[8], 0u);
}

TEST_F(PluginEntryTest, EitherStageRefusesAnyOtherVersion) {
  // One above the accepted 0x10000, one below it, and 0: the version must match exactly, and a
  // newer one is refused like an older one.
  for (int version : {0x10001, 0x0FFFF, 0}) {
    vhost::Host host(Options());
    vtest::LinkedModule module(host, version);
    EXPECT_FALSE(module.accepted()) << std::hex << version;
    // A refused module must not have handed over its event record, or the editor would go on
    // calling into a plugin it has turned down.
    EXPECT_TRUE(host.appEventRecords.empty()) << std::hex << version;
  }
  // The second stage on its own, after a good first one.
  HostWord record[hostabi::registration_record::kWords] = {hostabi::registration_record::kBytes};
  // The record's size word is filled in, so the version is the only thing left to refuse.
  EXPECT_EQ(PlugInRegisterCallbacks(0x10001, record), 0);
}

// Inactive mode is not a refusal: the handshake is accepted, and it is Start that answers 0 before
// anything is made. Unload still answers 1 and must cope with a window, session and endpoints that
// never existed.
TEST_F(PluginEntryTest, InactiveModeStartsNothingAndUnloadTakesNothingDown) {
  vhost::Host host(Options(/*inactive=*/true));
  vtest::LinkedModule module(host);
  ASSERT_TRUE(module.accepted());
  EXPECT_EQ(module.Start(), 0);
  EXPECT_EQ(HideWindowInstance, nullptr);
  EXPECT_EQ(SessionInstance, nullptr);
  EXPECT_EQ(ServiceEndpointsInstance, nullptr);
  EXPECT_EQ(host.registrations.Live().size(), 0u);
  EXPECT_TRUE(host.registeredCategories.empty());
  EXPECT_FALSE(WasUnfinishedCallReached("RestoreSavedPlaces"));
  EXPECT_FALSE(IsModuleRunning());

  EXPECT_EQ(module.Unload(), 1);
  EXPECT_FALSE(WasUnfinishedCallReached("StopAutoConnectThread"));
}

TEST_F(PluginEntryTest, InitBuildsEverythingInOrderAndUnloadLeavesOnlyTheKeptRecords) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  ASSERT_TRUE(module.accepted());
  ASSERT_EQ(module.Start(), 1);

  EXPECT_TRUE(IsModuleRunning());
  // ASSERT rather than EXPECT, because the next line dereferences the pointer; the same holds for
  // the endpoints below.
  ASSERT_NE(HideWindowInstance, nullptr);
  EXPECT_TRUE(IsWindow(HideWindowInstance->GetSafeHwnd()));
  EXPECT_NE(SessionInstance, nullptr);
  ASSERT_NE(ServiceEndpointsInstance, nullptr);
  EXPECT_FALSE(SessionInstance->tokenUrl.empty());  // the endpoints handed it over
  EXPECT_EQ(CountRegistrations(host, RecordKind::App), 1);
  EXPECT_EQ(CountRegistrations(host, RecordKind::Document), 1);
  EXPECT_EQ(CountRegistrations(host, RecordKind::Place), 1);
  EXPECT_EQ(CountRegistrations(host, RecordKind::RecentList), 1);
  EXPECT_NE(PlaceCallbacksHandle, 0u);
  EXPECT_NE(RecentListCallbacksHandle, 0u);
  EXPECT_TRUE(UnfinishedCallsReached().empty());
  ASSERT_EQ(host.recentLists.size(), 2u);
  EXPECT_EQ(host.recentLists[0].name, "Ribbon_Recent_File_List_ID_VESKO_ARCHIVE");
  EXPECT_EQ(host.recentLists[1].name, "Ribbon_Recent_File_List_ID_ALFRESCO");
  EXPECT_EQ(host.registeredCategories, std::vector<std::string>{"Ribbon_Category_Vesko_Archive"});

  // A place page as the backstage code would keep it.
  OpenPagePlaces[L"Alfresco_bob_1"] = new DlgLastLocation(AlfrescoOpen, L"key", 1, nullptr);
  // A null page sits in this map on purpose: emptying the maps at unload has to cope with an entry
  // that has no page behind it.
  SaveAsPagePlaces[L"Alfresco_bob_1"] = nullptr;

  // The recent-list record is still readable while the host is told to drop it.
  HostWord recordSizeSeenByHost = 0;
  // The replacement host function has to be a plain function pointer, so its lambda can capture
  // nothing and reaches the local through this static. The address is assigned in a separate
  // statement because a static's initializer runs only once per process.
  static HostWord* seen = nullptr;
  seen = &recordSizeSeenByHost;
  // The replacement notes the record's first word at the moment of the call, or 0 if the record is
  // already gone. Unload therefore has to unregister first and free the record second; the reverse
  // order would leave 0 where 16 is expected below.
  host.registry().Add(hostfn::AppUnregisterRecentListCallbacks, "AppUnregisterRecentListCallbacks",
                      reinterpret_cast<HostFunction>(
                          +[](HostHandle) { *seen = RecentListCallbacksRecord ? RecentListCallbacksRecord[0] : 0; }),
                      vhost::Threads::UiOnly);

  // A worker's progress dialog is still open.
  ASSERT_TRUE(PostToHideWindow(WM_PROGRESS_TEXT, 12103, 0));
  // The message is only posted, so the progress dialog does not exist until the queue has been
  // pumped.
  platform::PumpMessages();
  ASSERT_EQ(host.progressHistory.size(), 1u);
  EXPECT_FALSE(host.progressHistory[0].second->destroyed);

  // Taken before unload, since the window object is gone afterwards and its handle could no longer
  // be asked for.
  HWND hidden = HideWindowInstance->GetSafeHwnd();
  // The count runs on across tests of the same process, so unload is checked by its difference of
  // one and not by a fixed value.
  const int decoderReleases = CPngImage::CleanUpCount();
  EXPECT_EQ(module.Unload(), 1);
  EXPECT_EQ(CPngImage::CleanUpCount(), decoderReleases + 1);
  EXPECT_FALSE(IsModuleRunning());
  EXPECT_EQ(recordSizeSeenByHost, 16u);
  EXPECT_EQ(RecentListCallbacksRecord, nullptr);
  EXPECT_EQ(RecentListCallbacksHandle, 0u);
  EXPECT_EQ(PlaceCallbacksHandle, 0u);
  EXPECT_EQ(HideWindowInstance, nullptr);
  EXPECT_FALSE(IsWindow(hidden));
  // The host's history keeps the entry after the dialog has gone, which is why index 0 can still
  // be read here.
  EXPECT_TRUE(host.progressHistory[0].second->destroyed);
  EXPECT_EQ(SessionInstance, nullptr);
  EXPECT_EQ(ServiceEndpointsInstance, nullptr);
  EXPECT_TRUE(OpenPagePlaces.empty());
  EXPECT_TRUE(SaveAsPagePlaces.empty());
  EXPECT_EQ(RunningModuleWorkers(), 0u);
  EXPECT_EQ(theApp.AutoConnectThread, nullptr);
  // Application and document records stay with the host; the place record is dropped (the
  // recent-list one was dropped by the replaced host function above).
  EXPECT_EQ(CountRegistrations(host, RecordKind::App), 1);
  EXPECT_EQ(CountRegistrations(host, RecordKind::Document), 1);
  EXPECT_EQ(CountRegistrations(host, RecordKind::Place), 0);
}

// The byte offsets of the handlers in each record the module hands the host; every other
// word after the size is 0.
TEST_F(PluginEntryTest, CallbackRecordsCarryHandlersOnlyAtTheirOffsets) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);

  // Finds the first live record of a kind, or null when none is registered; the loop below asserts
  // against null before it reads a record.
  auto registered = [&](RecordKind kind) -> const HostWord* {
    for (const auto& [handle, registration] : host.registrations.Live()) {
      if (registration->kind == kind) return registration->record;
    }
    return nullptr;
  };
  // Sizes and offsets are in the interface's bytes, four to a word, whatever HostWord takes in
  // memory. Offset 56 of the application record is thus word 14, and its 152 bytes are 38 words.
  const struct {
    const char* name;
    const HostWord* record;
    std::size_t bytes;
    std::vector<std::size_t> handlerOffsets;
  } cases[] = {
      {"application events", host.appEventRecords.at(0).data(), 36, {4, 8, 12, 16, 20, 24}},
      {"application", registered(RecordKind::App), 152, {56, 60, 100}},
      {"documents", registered(RecordKind::Document), 332, {12, 16, 28, 32, 144, 168}},
      {"places", registered(RecordKind::Place), 20, {8}},
      {"recent lists", registered(RecordKind::RecentList), 16, {8, 12}},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.record, nullptr) << c.name;
    EXPECT_EQ(c.record[0], c.bytes) << c.name;
    // Starts at 4 because word 0 is the size, checked above.
    for (std::size_t offset = 4; offset < c.bytes; offset += 4) {
      const bool handler =
          std::find(c.handlerOffsets.begin(), c.handlerOffsets.end(), offset) != c.handlerOffsets.end();
      // Checks both directions: a handler missing from its offset fails, and so does a stray value
      // at an offset where the host would take it for a handler.
      EXPECT_EQ(c.record[offset / 4] != 0, handler) << c.name << " byte " << offset;
    }
  }

  // The no-op slots do nothing: firing them reaches no handler and asks for no stop.
  const auto reachedBefore = UnfinishedCallsReached();
  // Slots are word numbers, so these are bytes 4, 8, 12, 16 and 24 of the event record. Byte 20,
  // slot 5, also holds a handler and is left out.
  for (std::size_t slot : {1, 2, 3, 4, 6}) host.FireAppEvent(slot);
  host.FireAppCallback(hostabi::app_record::kIdle);
  host.FireAppCallback(hostabi::app_record::kBeforeQuit);
  EXPECT_EQ(UnfinishedCallsReached(), reachedBefore);
  EXPECT_FALSE(SessionInstance->stopRequested);
}

// Atomic because two workers raise it at the same time.
std::atomic<int> workersThatSawTheSessionLast{0};

// A worker that still uses the session for a while after it was asked to stop.
UINT UseSessionAfterStop(LPVOID) {
  // The pointer is taken once. Unload sets SessionInstance to null, but the worker goes on using
  // the object it took, which therefore has to outlive the worker.
  ConnectorSession* session = SessionInstance;
  while (!session->stopRequested) Sleep(1);
  // Gives an unload that did not wait the time to delete the session before the read below.
  Sleep(20);
  if (session->stopRequested) ++workersThatSawTheSessionLast;
  return 0;
}

// Unload must ask the session to stop, wait for the workers and only then delete the session.
// Without the request the workers would loop for ever and the wait would never end; without the
// wait they would read a deleted session.
TEST_F(PluginEntryTest, UnloadWaitsForRunningWorkersBeforeTheSessionGoes) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  ASSERT_NE(StartModuleWorker(&UseSessionAfterStop, nullptr), nullptr);
  ASSERT_NE(StartModuleWorker(&UseSessionAfterStop, nullptr), nullptr);

  EXPECT_EQ(module.Unload(), 1);
  // Both workers sleep before they count themselves, so finding 2 right after Unload shows that it
  // returned only once they were through.
  EXPECT_EQ(workersThatSawTheSessionLast, 2);
  EXPECT_EQ(RunningModuleWorkers(), 0u);
  EXPECT_EQ(platform::LiveWorkerCount(), 0);
  EXPECT_EQ(SessionInstance, nullptr);
}

// A worker running one transfer of the document workflow; `succeeded` says how it ended.
struct WorkflowTransfer {
  enum { Download, CheckIn } kind;
  // The shared pointer keeps the document object alive for as long as the transfer needs it.
  CmisObjectPtr object;
  std::wstring localPath;
  // Written by the worker and read by the test's thread, hence atomic, like the outcome below.
  std::atomic<bool> ended{false};
  std::atomic<bool> succeeded{false};
};

// The parameter is the caller's own WorkflowTransfer, not a copy: it must outlive the worker,
// which still writes to it as its last act.
UINT RunWorkflowTransfer(LPVOID param) {
  auto* transfer = static_cast<WorkflowTransfer*>(param);
  if (transfer->kind == WorkflowTransfer::Download)
    transfer->succeeded = transfer->object->downloadContent(transfer->localPath);
  else
    transfer->succeeded = transfer->object->checkIn("", true);
  // Set after the outcome, so that whoever sees ended as true reads a final value of succeeded.
  transfer->ended = true;
  return 0;
}

// A server that takes the requests and then sends nothing: unload stops the transfers of the
// download and the check-in, and its wait for their workers ends.
TEST_F(PluginEntryTest, UnloadEndsWorkersWhoseServerStalls) {
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1");
  server.addDocument("/Reports/q2.pdf", "%PDF-1.4 q2");
  vtest::TempDir dir;
  // The download's target already holds a file of its own, so the end of the test can tell whether
  // a broken-off transfer has damaged it.
  const std::string kept = dir.write("q1.pdf", "%PDF-1.4 the local copy");
  const std::string changed = dir.write("q2.pdf", "%PDF-1.4 q2 changed");

  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  // Each worker with its own client: a client is used by one thread at a time.
  auto factory = CCmisClientFactory::Instance();
  auto bobs = factory->getClient(server.bindingUrl(), vtest::CmisServer::kBob, vtest::CmisServer::kBobPassword,
                                 server.repositoryId(), 2);
  auto alices = factory->getClient(server.bindingUrl(), vtest::CmisServer::kAlice, vtest::CmisServer::kAlicePassword,
                                   server.repositoryId(), 2);
  ASSERT_TRUE(bobs && alices);
  CmisObjectPtr download = bobs->getObjectByPath("/Reports/q1.pdf", false);
  CmisObjectPtr document = alices->getObjectByPath("/Reports/q2.pdf", false);
  ASSERT_TRUE(download && document);
  CmisObjectPtr workingCopy;
  // The check-in needs a working copy, so the document is checked out first, while the server
  // still answers at once.
  ASSERT_TRUE(document->checkOut(workingCopy) && workingCopy);
  workingCopy->setLocalFilePath(Utf8ToWide(changed));

  // The stalls are set only now, because the lookups and the check-out above need prompt answers.
  // At 30 seconds they far outlast the 5 seconds allowed to Unload below, so a pass cannot come
  // from the server having answered after all.
  server.stall("GET", "/content", std::chrono::milliseconds(30000), 0);
  server.stall("PUT", "checkin=true", std::chrono::milliseconds(30000), 0);
  // Filled in completely before the workers start; from then on the workers own the two flags
  // until they have ended.
  WorkflowTransfer transfers[2];
  transfers[0].kind = WorkflowTransfer::Download;
  transfers[0].object = download;
  transfers[0].localPath = Utf8ToWide(kept);
  transfers[1].kind = WorkflowTransfer::CheckIn;
  transfers[1].object = workingCopy;
  for (auto& transfer : transfers) ASSERT_NE(StartModuleWorker(&RunWorkflowTransfer, &transfer), nullptr);
  Sleep(500);  // both requests reach the server and wait there
  // Guards the test itself: a transfer that had already ended would leave unload nothing to
  // interrupt.
  for (auto& transfer : transfers) EXPECT_FALSE(transfer.ended);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(module.Unload(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(RunningModuleWorkers(), 0u);
  EXPECT_EQ(platform::LiveWorkerCount(), 0);
  // Both flags matter: ended shows that the worker ran to its finish and was not abandoned, and a
  // false succeeded shows that an interrupted transfer is not reported as done.
  for (auto& transfer : transfers) {
    EXPECT_TRUE(transfer.ended);
    EXPECT_FALSE(transfer.succeeded);
  }
  // An interrupted transfer changes neither side: the download leaves the existing local file
  // whole, and the check-in leaves the server's document with its old content.
  EXPECT_EQ(vtest::readFile(kept), "%PDF-1.4 the local copy");
  EXPECT_EQ(server.content("/Reports/q2.pdf"), std::optional<std::string>("%PDF-1.4 q2"));
  // The factory is shared by the whole process, so the clients of this test's server are taken out
  // before the server goes.
  factory->removeClients(server.bindingUrl(), "", "", 2);
}

TEST_F(PluginEntryTest, RecordsTheHostKeepsReachNothingAfterUnload) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  EXPECT_EQ(module.Unload(), 1);

  const HostHandle document = host.NewDocument(L"local.pdf", "%PDF-1.4");
  // Read after the unload and after the new document, so only what the events below cause could
  // change it. Its value is not 0 by rule, since the module ran before; the checks compare with
  // this reading.
  const int ribbonUpdates = host.ribbonBars.Get(host.frames.Get(host.frameOrder.at(0))->ribbonBar)->updates;
  const int listRefreshes = host.recentLists.empty() ? 0 : host.recentLists[0].refreshes;
  // The cancel handler is the telling one: while the module runs, a request that finds no session
  // makes one, which after unload nobody would delete.
  host.FireAppCallback(hostabi::app_record::kCancelRequest);
  host.FireDocEvent(hostabi::doc_record::kActivated, document);
  host.FireDocDeactivated();
  host.FireAppEvent(hostabi::app_event_record::kRebuildUi);
  EXPECT_EQ(SessionInstance, nullptr);  // the cancel request made no session
  // Neither document event touched the ribbon, and no rebuild happened.
  EXPECT_EQ(host.ribbonBars.Get(host.frames.Get(host.frameOrder.at(0))->ribbonBar)->updates, ribbonUpdates);
  EXPECT_EQ(host.recentLists.empty() ? 0 : host.recentLists[0].refreshes, listRefreshes);
}

TEST_F(PluginEntryTest, HostEventsReachTheirHandlersWhileRunning) {
  vhost::Host host(Options());
  // Set before the module starts, because init reads the stored accounts. The key joins server
  // URL, user, password and kind with #{SMX}; here the password is left empty.
  host.preferences().Set(L"Alfresco\\LastEnterLocation", L"http://h/atom#{SMX}bob#{SMX}#{SMX}2", L"");
  vtest::LinkedModule module(host);
  // Place numbers go on across tests, so the one restored account is checked as an increase of
  // one.
  const int placeNumbers = NextPlaceNumber;
  ASSERT_EQ(module.Start(), 1);
  EXPECT_EQ(NextPlaceNumber, placeNumbers + 1);

  const int listRefreshes = host.recentLists.at(0).refreshes;
  host.FireAppEvent(hostabi::app_event_record::kRebuildUi);
  // The second build finds the category: no second one, no places restored again.
  EXPECT_EQ(NextPlaceNumber, placeNumbers + 1);
  EXPECT_EQ(host.registeredCategories.size(), 1u);
  EXPECT_EQ(host.recentLists.size(), 2u);  // the lists are requested again, not added
  EXPECT_EQ(host.recentLists.at(0).refreshes, listRefreshes + 1);

  // The document events reach their handlers: a server document that cannot go back to the
  // server shows the category while in front, warns when saved, and leaves the tracking when
  // it closes.
  const HostHandle document = host.NewDocument(L"copy.pdf", "%PDF-1.4");
  const std::wstring path = host.documentTable.Get(document)->path;
  auto object = boost::make_shared<CmisObject>("http://h/atom", "-default-", "bob", "pw", AlfrescoOpen, nullptr);
  // The document is tracked by its path, so the path must be the one the host holds for the handle
  // the events below carry.
  TrackOpenDocument(path, object);
  HostHandle bar = host.frames.Get(host.frameOrder.at(0))->ribbonBar;
  auto category = host.categories.Get(host.FindCategory(bar, "Ribbon_Category_Vesko_Archive"));
  host.FireDocEvent(hostabi::doc_record::kActivated, document);
  EXPECT_TRUE(category->visible);
  EXPECT_EQ(CurrentDocument, object);
  // Queued before the event: the handler shows its message box from within FireDocSaved, which
  // could not go on without an answer.
  host.QueueMessageBoxAnswer(IDCANCEL);
  host.FireDocSaved(document, 0);
  ASSERT_EQ(host.messageBoxes().size(), 1u);
  EXPECT_EQ(host.messageBoxes()[0].style, 0x2041u);
  EXPECT_EQ(host.FireDocTempCopyQuery(document).size(), 1u);
  host.FireDocDeactivated();
  EXPECT_FALSE(category->visible);
  EXPECT_EQ(CurrentDocument, nullptr);
  host.FireDocEvent(hostabi::doc_record::kWillClose, document);
  EXPECT_TRUE(theApp.OpenDocuments.empty());
  // The answer is No, so the click shows that the question is asked without the account being
  // removed.
  host.QueueMessageBoxAnswer(IDNO);
  host.FirePlaceClicked("Alfresco_bob_1");
  ASSERT_FALSE(host.messageBoxes().empty());
  EXPECT_EQ(host.messageBoxes().back().text, L"Do you want to remove this account?");
  LocationEntry pinned, removed;
  pinned.Assign(1, L"bob", L"pw", L"http://h/atom", L"-default-", L"bob", L"/a.pdf", AlfrescoOpen, 5);
  removed.Assign(1, L"bob", L"pw", L"http://h/atom", L"-default-", L"bob", L"/b.pdf", AlfrescoOpen, 6);
  // Both files start in the unpinned list. Removing b.pdf and pinning a.pdf then empties that list
  // and leaves one entry, a.pdf, in the pinned one. The host hands back only a list name and a
  // key, so the handlers must find the entry from those.
  SaveFileEntry(pinned, false, false);
  SaveFileEntry(removed, false, false);
  host.FireRecentRemoved("Ribbon_Recent_File_List_ID_ALFRESCO", removed.ToKey().str());
  host.FireRecentPinChanged("Ribbon_Recent_File_List_ID_ALFRESCO", pinned.ToKey().str(), 1);
  EXPECT_TRUE(LoadFileEntries(AlfrescoOpen, false).empty());
  ASSERT_EQ(LoadFileEntries(AlfrescoOpen, true).size(), 1u);
  EXPECT_EQ(LoadFileEntries(AlfrescoOpen, true)[0].Path, L"/a.pdf");
  // An account without a token: its key is built, and no worker starts.
  host.SetAccount(vhost::Host::Account{L"Bob@Example.com", L"pw", L""});
  host.FireLogin();
  EXPECT_EQ(theApp.AccountEmail, L"bob@example.com");
  EXPECT_FALSE(theApp.SingleSignOnKey.IsEmpty());
  EXPECT_EQ(theApp.AutoConnectThread, nullptr);
  host.FireLogout();
  EXPECT_TRUE(theApp.AccountEmail.IsEmpty());
  EXPECT_TRUE(theApp.SingleSignOnKey.IsEmpty());

  ASSERT_NE(SessionInstance, nullptr);
  // Checked just before the request, since a flag already set would make the check after it
  // meaningless.
  EXPECT_FALSE(SessionInstance->stopRequested);
  host.FireAppCallback(hostabi::app_record::kCancelRequest);
  EXPECT_TRUE(SessionInstance->stopRequested);

  // A stop request without a session makes one to carry it.
  ConnectorSession::Destroy();
  // With the session destroyed, the handler has to create one and set the flag on it; a request
  // dropped here would leave SessionInstance null.
  host.FireAppCallback(hostabi::app_record::kCancelRequest);
  ASSERT_NE(SessionInstance, nullptr);
  EXPECT_TRUE(SessionInstance->stopRequested);
}

TEST_F(PluginEntryTest, ExportsTheAlfrescoTableWhoseEntriesRunTheSignInDialog) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);

  // The table is looked up through the host's own functions, as another plugin would do it. Fetch
  // returns an untyped function, and the cast restores the signature declared for it in hostfn.
  auto find = reinterpret_cast<decltype(hostfn::HftFind)::Pointer>(
      vhost::FunctionRegistry::Current().Fetch(hostfn::HftFind.table, hostfn::HftFind.function, 0));
  const HostHandle table = find("Alfresco Extension HFT", 1);
  ASSERT_NE(table, 0u);
  ASSERT_EQ(table, ExportedHftHandle);
  auto entry = reinterpret_cast<decltype(hostfn::HftGetEntry)::Pointer>(
      vhost::FunctionRegistry::Current().Fetch(hostfn::HftGetEntry.table, hostfn::HftGetEntry.function, 0));
  // Each entry runs the Alfresco Sign In dialog modally, for its own kind; the user closes it
  // at once.
  std::vector<std::wstring> captions;
  std::vector<int> kinds;
  // The observer hears of other dialogs and events too, hence the filter. It works from inside the
  // modal run, the only time the dialog can be looked at, since the entry returns after it has
  // closed.
  const int observer = platform::AddDialogObserver([&](CDialog& dialog, platform::DialogEvent event) {
    if (event != platform::DialogEvent::Opened || dialog.TemplateId() != res::kDlgSignIn) return;
    captions.push_back(dialog.GetWindowTextString().str());
    auto* login = dynamic_cast<DlgLogin*>(&dialog);
    // A dialog of another class is recorded as -1, so a wrong type shows up as a failed comparison
    // and not as a crash.
    kinds.push_back(login ? login->serverKind : -1);
    // Posted, not sent, so that the dialog finishes opening and its modal loop takes the message.
    // Without it the entry's call would sit waiting for a user.
    dialog.PostMessage(WM_CLOSE);
  });
  for (int index : {0, 1}) {
    HostFunction open = entry(table, index);
    ASSERT_NE(open, nullptr) << index;
    open();
  }
  // The observer holds references to this test's vectors, so it must be removed before they go out
  // of scope.
  platform::RemoveDialogObserver(observer);
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"Alfresco Login", L"Alfresco Login"}));
  // Entry 0 opens the dialog for AlfrescoOpen and entry 1 for AlfrescoSaveAs; the captions are the
  // same, so only the kind tells them apart.
  EXPECT_EQ(kinds, (std::vector<int>{AlfrescoOpen, AlfrescoSaveAs}));
}

// One module start per test program run: the module opens the editor's resource service once
// per process, as it does in the editor.
TEST_F(PluginEntryTest, ImportHooksTheLoginTableWhenTheHostHasOne) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  EXPECT_NE(theApp.LoginHft, 0u);
  EXPECT_NE(host.loginCallback, nullptr);
  EXPECT_NE(host.logoutCallback, nullptr);
}

TEST_F(PluginEntryTest, ImportHooksTheLogoutEntryOfATableWithoutItsLoginEntry) {
  // theApp outlives a test's host, so a handle left by an earlier test is cleared first; the value
  // found after Start is then this import's own.
  theApp.LoginHft = 0;
  vhost::Host host(Options());
  // The entry is emptied before the module imports, so import meets a table that exists but lacks
  // this one function. It must skip that hook and still set the logout one.
  host.functionTables.Get(host.loginTable)->entries[loginfn::SetLoginCallback.index] = nullptr;
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  EXPECT_EQ(theApp.LoginHft, host.loginTable);
  EXPECT_EQ(host.loginCallback, nullptr);
  EXPECT_NE(host.logoutCallback, nullptr);
}

TEST_F(PluginEntryTest, ImportWithoutALoginTableHooksNothing) {
  // Cleared for the same reason: a handle from an earlier test would look as if import had found a
  // table.
  theApp.LoginHft = 0;
  vhost::Host host(Options(false, /*loginTable=*/false));
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  EXPECT_EQ(theApp.LoginHft, 0u);
}

TEST_F(PluginEntryTest, AnInitThatFailsAtItsLastStepTakesDownWhatItMade) {
  vhost::Host host(Options());
  // The display scale, the last step, cannot be read.
  host.registry().Add(hostfn::AppGetMainWindow, "AppGetMainWindow",
                      reinterpret_cast<HostFunction>(+[]() -> HostWindow { throw std::runtime_error("no window"); }),
                      vhost::Threads::Any);
  // This account and the recent file below give init a place and a list item to make before it
  // fails. Without them the checks for empty places and lists would hold even if nothing were
  // taken down.
  host.preferences().Set(L"Alfresco\\LastEnterLocation", L"http://h/atom#{SMX}bob#{SMX}#{SMX}2", L"");
  vtest::LinkedModule module(host);
  LocationEntry file;
  file.Assign(1, L"bob", L"pw", L"http://h/atom", L"-default-", L"bob", L"/a.pdf", AlfrescoOpen, 5);
  SaveFileEntry(file, false, false);

  // The exception from the replaced host function must not leave the module: Start turns it into
  // the answer 0.
  EXPECT_EQ(module.Start(), 0);
  EXPECT_FALSE(IsModuleRunning());
  EXPECT_EQ(HideWindowInstance, nullptr);
  EXPECT_EQ(SessionInstance, nullptr);
  EXPECT_EQ(ServiceEndpointsInstance, nullptr);
  EXPECT_EQ(CountRegistrations(host, RecordKind::Place), 0);
  EXPECT_EQ(CountRegistrations(host, RecordKind::RecentList), 0);
  EXPECT_EQ(PlaceCallbacksHandle, 0u);
  EXPECT_EQ(RecentListCallbacksHandle, 0u);
  // The handle and the record go together; a record freed while still registered would leave the
  // host with a dangling pointer.
  EXPECT_EQ(RecentListCallbacksRecord, nullptr);
  EXPECT_TRUE(OpenPagePlaces.empty());
  for (const auto& [handle, page] : host.backstagePages.Live()) EXPECT_TRUE(page->places.empty()) << page->name;
  // The two lists themselves remain with the host after the failure; only their items are taken
  // back.
  ASSERT_EQ(host.recentLists.size(), 2u);
  for (const auto& list : host.recentLists) EXPECT_TRUE(list.items.empty()) << list.name;
  // The host has no call that drops these; they reach nothing.
  EXPECT_EQ(CountRegistrations(host, RecordKind::App), 1);
  EXPECT_EQ(CountRegistrations(host, RecordKind::Document), 1);

  // Unload after a failed init has nothing left to take down, and it must neither fail nor delete
  // anything twice.
  EXPECT_EQ(module.Unload(), 1);
  EXPECT_EQ(HideWindowInstance, nullptr);
}

TEST_F(PluginEntryTest, ALoginTheHostAnnouncesBeforeInitIsActedOnOnceInitHasRun) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  // Export and Import are called apart from Init to open the gap the test needs: the login hook is
  // in place, but init has not run.
  module.Export();
  module.Import();
  // Without a token: the account's key is built, and no worker starts.
  host.SetAccount(vhost::Host::Account{L"Bob@Example.com", L"pw", L""});
  // The hook may only remember the login here. Init then picks it up and reads the account, which
  // is why the key is empty on the next line and filled after Init.
  host.FireLogin();
  EXPECT_TRUE(theApp.SingleSignOnKey.IsEmpty()) << "nothing is built before init";
  ASSERT_EQ(module.Init(), 1);
  EXPECT_EQ(theApp.AccountEmail, L"bob@example.com");
  EXPECT_FALSE(theApp.SingleSignOnKey.IsEmpty());
  EXPECT_EQ(theApp.AutoConnectThread, nullptr);
}

TEST_F(PluginEntryTest, ALogoutBeforeInitForgetsTheLoginBeforeIt) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  module.Export();
  module.Import();
  host.SetAccount(vhost::Host::Account{L"bob@example.com", L"pw", L""});
  host.FireLogin();
  host.SetAccount(vhost::Host::Account{});
  // The logout has to clear the remembered login as well; otherwise Init would act on the account
  // set again below and fill in the address and the key.
  host.FireLogout();
  host.SetAccount(vhost::Host::Account{L"bob@example.com", L"pw", L""});  // read at init, were it acted on
  ASSERT_EQ(module.Init(), 1);
  EXPECT_TRUE(theApp.AccountEmail.IsEmpty());
  EXPECT_TRUE(theApp.SingleSignOnKey.IsEmpty());
}

TEST_F(PluginEntryTest, DisplayScaleFollowsTheMainWindowsDpi) {
  vhost::Host host(Options(false, true, 144));
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  // The scale is the dpi divided by 96, so 144 gives 1.5. The expected values here and in the
  // table are exact in binary, so comparing doubles for equality is sound.
  EXPECT_EQ(theApp.DpiScale, 1.5);

  const struct {
    int dpi;
    double scale;
  } cases[] = {{96, 1.0}, {120, 1.25}, {144, 1.5}, {168, 1.75}};
  for (const auto& c : cases) {
    platform::SetScreenDpi(c.dpi);
    // The scale is a stored value that does not follow the screen by itself; it has to be computed
    // again after each change of dpi.
    theApp.ComputeDpiScale();
    EXPECT_EQ(theApp.DpiScale, c.scale) << c.dpi;
  }
}

}  // namespace
}  // namespace vesko
