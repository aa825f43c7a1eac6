// The backstage places and the recent-file lists of the module's code linked into a test,
// connected to the stand-in editor as the plug-in's init connects them: the editor's place
// clicks, recent-list notifications and ribbon rebuilds reach this folder's handlers.
#pragma once

#include "hostaccess/host_api.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/tests/host_connection.h"
#include "locations/backstage_places.h"
#include "locations/place_page.h"
#include "locations/recent_lists.h"
#include "platform/abi/host_functions.h"
#include "platform/abi/records.h"
#include "platform/host/host.h"
#include "platform/win/messages.h"

namespace vtest {

// What this folder keeps of an editor, as it is when the module has just been loaded.
inline void ForgetLocationsState() {
  vesko::CurrentFolderPinned = false;
  vesko::ArchiveRecentListCreated = false;
  vesko::AlfrescoRecentListCreated = false;
  vesko::PendingPlaceRemoval.Empty();
  vesko::NextPlaceNumber = 0;
}

class LocationsInEditor {
 public:
  explicit LocationsInEditor(vhost::Host& host) : host_(host) {
    ForgetLocationsState();
    ConnectModuleToEditor();
    vesko::theApp.UiThreadId = GetCurrentThreadId();
    vesko::theApp.DpiScale = 1.0;
    vesko::SetModuleRunning(true);
    places_[0] = hostabi::place_record::kBytes;
    places_[hostabi::place_record::kClicked] = hostabi::SlotWord<HostPlaceClickedProc>(&PlaceClicked);
    placesHandle_ = vesko::CallHost(hostfn::RibbonRegisterPlaceCallbacks, places_);
    recent_[0] = hostabi::recent_list_record::kBytes;
    recent_[hostabi::recent_list_record::kPinChanged] = hostabi::SlotWord<HostRecentPinChangedProc>(&PinChanged);
    recent_[hostabi::recent_list_record::kRemoved] = hostabi::SlotWord<HostRecentRemovedProc>(&Removed);
    recentHandle_ = vesko::CallHost(hostfn::AppRegisterRecentListCallbacks, recent_);
    std::vector<HostWord>& events = host_.appEventRecords[kPluginId];
    events.assign(hostabi::app_event_record::kWords, 0);
    events[0] = hostabi::app_event_record::kBytes;
    events[hostabi::app_event_record::kRebuildUi] = hostabi::SlotWord<HostAppEventProc>(&Rebuilt);
    vesko::CreateRecentFileLists();
  }
  ~LocationsInEditor() {
    vesko::SetModuleRunning(false);
    host_.appEventRecords.erase(kPluginId);
    vesko::ReleaseBackstagePlaces();
    vesko::CallHost(hostfn::AppUnregisterRecentListCallbacks, recentHandle_);
    vesko::CallHost(hostfn::RibbonUnregisterPlaceCallbacks, placesHandle_);
    ForgetLocationsState();
    ForgetEditorState();
  }
  LocationsInEditor(const LocationsInEditor&) = delete;
  LocationsInEditor& operator=(const LocationsInEditor&) = delete;

 private:
  static constexpr int kPluginId = 0;
  static void PlaceClicked(HostWord, const char* name) { vesko::OnPlaceClicked(name ? name : ""); }
  static void PinChanged(HostWord, const char* list, HostWord, const wchar_t* key, int pinned) {
    vesko::OnRecentItemPinChanged(list ? list : "", CString(key), pinned);
  }
  static void Removed(HostWord, const char* list, HostWord, const wchar_t* key) {
    vesko::OnRecentItemRemoved(list ? list : "", CString(key));
  }
  // What the ribbon's rebuild gives this folder: the places of the remembered accounts and the
  // recent lists, again.
  static void Rebuilt() {
    vesko::RestoreSavedPlaces();
    vesko::CreateRecentFileLists();
  }

  vhost::Host& host_;
  HostWord places_[hostabi::place_record::kWords] = {};
  HostWord recent_[hostabi::recent_list_record::kWords] = {};
  HostHandle placesHandle_ = 0, recentHandle_ = 0;
};

}  // namespace vtest
