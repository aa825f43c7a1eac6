// The ribbon category "Vesko Archive" with its four document commands.
#include "shell/ribbon.h"

#include <string>
#include <vector>

#include "browsing/document_open.h"
#include "documents/open_documents.h"
#include "hostaccess/host_api.h"
#include "hostaccess/host_objects.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/message_box.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "locations/backstage_places.h"
#include "platform/abi/host_interface.h"
#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/cmis_object.h"
#include "resources/resource_ids.h"
#include "shell/document_events.h"
#include "shell/file_properties.h"
#include "shell/versioning_dialog.h"

namespace vesko {

// Builds the host's ribbon category and runs its check-out, check-in, discard and properties
// commands against the server. The host calls back through small template wrappers, which lead to
// the handlers below. Handlers and enabled states share CurrentDocument: checking out puts the
// working copy there, and discarding puts back the object it was made from. Each swap also moves
// the local file path from one object to the other, so that open-document tracking follows the
// object in use.
boost::shared_ptr<CmisObject> CurrentDocument;

namespace {

constexpr const char* kCategoryId = "Ribbon_Category_Vesko_Archive";
constexpr const char* kPanelId = "VeskoArchive_Panel_ID_File";
constexpr const char* kHomeCategoryId = "Home";

struct ButtonDef {
  const char* id;
  UINT label;
  UINT tooltip;
  UINT largeImage;
  UINT smallImage;
};

// Row order must match ButtonIndex: CreateArchiveRibbon stores each button handle under its row
// number and attaches callbacks by enum value. kDiscard is 2, so the discard button has to stay
// the third row.
const ButtonDef kButtons[] = {
    {"VeskoArchive_Toolbar_ID_Check_Out", res::kStrCheckOutButton, res::kStrCheckOutTip, res::kPngCheckOutLarge,
     res::kPngCheckOutSmall},
    {"VeskoArchive_Toolbar_ID_Check_In", res::kStrCheckInButton, res::kStrCheckInTip, res::kPngCheckInLarge,
     res::kPngCheckInSmall},
    {"VeskoArchive_Toolbar_ID_Discard_CheckOut", res::kStrDiscardButton, res::kStrDiscardTip, res::kPngDiscardLarge,
     res::kPngDiscardSmall},
    {"VeskoArchive_Toolbar_ID_Document_Properties", res::kStrPropertiesButton, res::kStrPropertiesTip,
     res::kPngPropertiesLarge, res::kPngPropertiesSmall},
};
enum ButtonIndex { kCheckOut, kCheckIn, kDiscard, kProperties };

// What the host calls: nothing once the module has stopped, and nothing thrown crosses back.
template <void (*Command)()>
void ExecuteSlot() {
  // The command is a template argument because the host takes a plain function address without
  // context; each instantiation is a separate function bound to one command.
  if (!IsModuleRunning()) return;
  AtHostBoundary([] { Command(); });
}
template <int (*State)()>
int EnabledSlot() {
  if (!IsModuleRunning()) return 0;
  // A state query that throws yields 0, which leaves the button disabled.
  return AtHostBoundary(0, [] { return State(); });
}

HWND MainHwnd() { return reinterpret_cast<HWND>(HostMainWindow()); }

CString LoadText(UINT id) { return LanguageResource::Instance().LoadString(id); }

}  // namespace

void ResetCurrentDocument() { CurrentDocument.reset(); }

void CreateArchiveRibbon() {
  // Holds every image that kButtons names. An image missing here is never loaded, and bitmapOf
  // then gives the button a handle of 0.
  const UINT images[] = {res::kPngCheckOutLarge,   res::kPngCheckInLarge,   res::kPngDiscardLarge,
                         res::kPngPropertiesLarge, res::kPngCheckOutSmall,  res::kPngCheckInSmall,
                         res::kPngDiscardSmall,    res::kPngPropertiesSmall};
  std::vector<HostBitmap> bitmaps;
  bitmaps.reserve(std::size(images));
  for (UINT id : images) bitmaps.emplace_back(id);
  // Relies on bitmaps being filled in the order of images, so that one index serves both.
  auto bitmapOf = [&](UINT id) -> HostHandle {
    for (std::size_t i = 0; i < std::size(images); ++i) {
      if (images[i] == id) return bitmaps[i].handle();
    }
    return 0;
  };

  const HostHandle bar = CallHost(hostfn::AppGetRibbonBar, 0);
  // When the category already exists, a repeated call changes nothing in the ribbon; it only loads
  // the bitmaps and releases them again below.
  if (bar != 0 && CallHost(hostfn::RibbonFindCategory, bar, kCategoryId) == 0) {
    const HostHandle category =
        CallHost(hostfn::RibbonAddCategory, bar, kCategoryId, LoadText(res::kStrArchiveCategory).GetString());
    const HostHandle panel =
        CallHost(hostfn::RibbonCategoryAddPanel, category, kPanelId, LoadText(res::kStrFilePanel).GetString(), 0);
    // Command ids run on from the panel's base in row order: with a base of 100, the four buttons
    // get 100 to 103.
    const int base = CallHost(hostfn::RibbonPanelGetCommandBase, panel);
    HostHandle buttons[std::size(kButtons)] = {};
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
      const ButtonDef& def = kButtons[i];
      CallHost(hostfn::RibbonPanelAddButton, panel, 0, def.id, LoadText(def.label).GetString(),
               base + static_cast<int>(i));
      // Images, tooltip and callbacks are all set through the button's handle, which is looked up
      // by id once the button has been added.
      buttons[i] = CallHost(hostfn::RibbonPanelFindButton, panel, def.id);
      CallHost(hostfn::RibbonButtonSetImages, buttons[i], bitmapOf(def.largeImage), bitmapOf(def.smallImage));
      CallHost(hostfn::RibbonButtonSetTooltip, buttons[i], LoadText(def.tooltip).GetString());
    }
    CallHost(hostfn::RibbonButtonSetExecuteCallback, buttons[kCheckIn], &ExecuteSlot<&OnCheckIn>);
    CallHost(hostfn::RibbonButtonSetExecuteCallback, buttons[kCheckOut], &ExecuteSlot<&OnCheckOut>);
    CallHost(hostfn::RibbonButtonSetExecuteCallback, buttons[kDiscard], &ExecuteSlot<&OnDiscardCheckOut>);
    CallHost(hostfn::RibbonButtonSetExecuteCallback, buttons[kProperties], &ExecuteSlot<&OnDocumentProperties>);
    CallHost(hostfn::RibbonButtonSetEnabledCallback, buttons[kCheckIn], &EnabledSlot<&IsCheckInEnabled>);
    CallHost(hostfn::RibbonButtonSetEnabledCallback, buttons[kCheckOut], &EnabledSlot<&IsCheckOutEnabled>);
    // Properties gets no enabled callback; its handler returns by itself when there is no current
    // document.
    CallHost(hostfn::RibbonButtonSetEnabledCallback, buttons[kDiscard], &EnabledSlot<&IsDiscardCheckOutEnabled>);

    CallHost(hostfn::RibbonCategorySetOption, category, 1);
    const HostHandle name = CallHost(hostfn::ByteStringNewFromText, kCategoryId, -1);
    CallHost(hostfn::AppRegisterRibbonCategory, name);
    CallHost(hostfn::ByteStringRelease, name);
    // The category starts hidden, with the Home tab selected. The kind passed here is not read
    // when hiding.
    ShowArchiveCategory(false, 0);
    RestoreSavedPlaces();
  }
  for (auto bitmap = bitmaps.rbegin(); bitmap != bitmaps.rend(); ++bitmap) bitmap->Release();
}

void ShowArchiveCategory(bool show, int serverKind) {
  const HostHandle bar = CallHost(hostfn::AppGetRibbonBar, 0);
  const HostHandle category = bar ? CallHost(hostfn::RibbonFindCategory, bar, kCategoryId) : 0;
  // Without a ribbon bar or before the category is built, the call has no effect.
  if (category == 0) return;
  if (show) {
    const UINT title = IsArchiveKind(serverKind) ? res::kStrArchiveCategory : res::kStrAlfrescoCategory;
    CallHost(hostfn::RibbonCategorySetTitle, category, LoadText(title).GetString());
    CallHost(hostfn::RibbonCategorySetOption, category, 1);
  }
  CallHost(hostfn::RibbonCategoryShow, category, show ? 1 : 0);
  CallHost(hostfn::RibbonActivateCategory, bar, show ? kCategoryId : kHomeCategoryId);
  CallHost(hostfn::RibbonUpdate, bar, 0);
}

// An empty CurrentDocument gives 0 before the flag is read, as in the two states below.
int IsCheckOutEnabled() { return CurrentDocument && CurrentDocument->canCheckOut ? 1 : 0; }

int IsCheckInEnabled() { return CurrentDocument && CurrentDocument->canCheckIn ? 1 : 0; }

int IsDiscardCheckOutEnabled() { return CurrentDocument && CurrentDocument->canCancelCheckOut ? 1 : 0; }

// While a save's upload runs on its worker, the document's objects are that worker's: the
// commands that reach the server let it end first, the editor taking input meanwhile.
void OnCheckOut() {
  WaitForSaveUpload();
  // Read only after the wait, during which the user may have switched documents. The local pointer
  // also keeps this object alive when CurrentDocument is replaced further down.
  const CmisObjectPtr doc = CurrentDocument;
  if (!doc) return;
  const int kind = doc->serverKind;
  try {
    const boost::shared_ptr<CCmisClient> client = doc->getClient();
    // Kept from before the refresh to detect a newer server version: if the object says 1.2 and
    // the refresh brings 1.3, the command warns and stops before checking anything out.
    const std::string remembered = doc->versionLabel;
    if (!doc->tryRefresh()) {
      ShowMessageBox(res::kStrCheckOutFailed, kBoxInformation, kind, MainHwnd());
      return;
    }
    if (doc->versionLabel != remembered) {
      ShowMessageBox(res::kStrServerVersionNewer, kBoxWarning, kind, MainHwnd());
      return;
    }
    CmisObjectPtr workingCopy;
    if (!doc->checkOut(workingCopy)) {
      ShowMessageBox(res::kStrCheckOutFailed, kBoxInformation, kind, MainHwnd());
      return;
    }
    // Without a working copy in hand nothing could be edited or checked in.
    if (!workingCopy) workingCopy = FetchWorkingCopy(*doc, client);
    if (!workingCopy) {
      ShowMessageBox(res::kStrCheckOutFailed, kBoxInformation, kind, MainHwnd());
      return;
    }
    // The open file now belongs to the working copy. The original's path is cleared below, so that
    // the two objects do not both claim the same file.
    const std::wstring path = HostDocumentPath(CallHost(hostfn::AppGetActiveDoc)).str();
    workingCopy->setLocalFilePath(path);
    workingCopy->sessionUser = doc->sessionUser;
    doc->setLocalFilePath(std::wstring());
    CurrentDocument = workingCopy;
    TrackOpenDocument(path, workingCopy);
    ShowMessageBox(res::kStrCheckedOut, kBoxInformation, kind, MainHwnd());
    CCmisClientFactory::Instance()->markOtherUsersStale(doc->sessionUser);
  } catch (...) {
    ShowMessageBox(res::kStrCheckOutFailed, kBoxInformation, kind, MainHwnd());
  }
}

void CheckInDocument(HostHandle document, const boost::shared_ptr<CmisObject>& object) {
  if (!object) return;
  WaitForSaveUpload();
  {
    // The document goes to the server with the check-in, not as an upload of its own.
    struct SuppressSave {
      // The flag is tied to this inner scope, so it is cleared even if the save throws, and before
      // the dialog opens.
      SuppressSave() { theApp.SuppressSaveEvent = 1; }
      ~SuppressSave() { theApp.SuppressSaveEvent = 0; }
    } suppress;
    CallHost(hostfn::DocSave, document, 0, 0, 1, 1);
  }
  DlgVersioning dialog(object->serverKind, CWnd::FromHandle(MainHwnd()));
  dialog.document = object;
  dialog.DoModal();
}

void OnCheckIn() {
  if (!CurrentDocument) return;
  CheckInDocument(CallHost(hostfn::AppGetActiveDoc), CurrentDocument);
}

void OnDiscardCheckOut() {
  WaitForSaveUpload();
  CmisObjectPtr doc = CurrentDocument;
  if (!doc) return;
  const int kind = doc->serverKind;
  const std::string sessionUser = doc->sessionUser;
  // On a false return the working copy stays current and keeps its path. The call stands outside
  // the try block, so an exception ends the command at the host boundary without a success
  // message.
  if (!doc->cancelCheckOut()) {
    ShowMessageBox(res::kStrDiscardFailed, kBoxInformation, kind, MainHwnd());
    return;
  }
  try {
    // The document the working copy was made from takes its place in the editor, read again
    // from the server.
    if (CmisObjectPtr other = doc->getClient()->detachFromListing(doc)) {
      // Copied before the working copy's path is cleared, because both the new object and the
      // tracking need it.
      const std::wstring path = doc->localFilePath;
      other->setLocalFilePath(path);
      other->sessionUser = sessionUser;
      doc->setLocalFilePath(std::wstring());
      if (!path.empty()) TrackOpenDocument(path, other);
      CurrentDocument = other;
      // The swap is already complete, so a failed refresh does not undo it.
      other->tryRefresh();
    }
  } catch (...) {
    // The check-out is discarded; the object in hand stays the current document.
  }
  // Reached even when no original was found or the swap threw, because the server has already
  // cancelled the check-out.
  ShowMessageBox(res::kStrCheckOutDiscarded, kBoxInformation, kind, MainHwnd());
  CCmisClientFactory::Instance()->markOtherUsersStale(sessionUser);
}

void OnDocumentProperties() {
  WaitForSaveUpload();
  if (!CurrentDocument) return;
  DlgFileProperties dialog(CurrentDocument, CWnd::FromHandle(MainHwnd()));
  dialog.DoModal();
}

}  // namespace vesko
